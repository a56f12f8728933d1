#pragma once

#include "editor/PluginLookAndFeel.h"
#include "engine/RealtimeParameter.h"
#include "views/BarMeterCollection.h"
#include "views/ColoredScaleDescription.h"
#include "views/ValueInScopedView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>

class BaseNumericView;
class ColorThemeManager;
class PeerInterface;
namespace Audio
{
class RealtimeParameters;
}
namespace Processing
{
class Profile;
}

// The reactions and small parts of the meter area that do not need the whole window: clicks and
// drags on the loudness bars, the two status lights, the unit labels and the colouring of the
// true-peak numbers. Message thread only.
namespace MeterArea
{
// A plain click toggles the wide loudness scale; a right or Ctrl click puts the reference back
// to 70 % of the bar.
void onLoudnessMeterClick (juce::ValueTree uiTree, bool secondaryClick);

// Moves the reference along the bar as the mouse is dragged over the component: up raises it,
// a drag over the component's whole height moves it from bottom to top; kept within 0 ... 1.
std::function<void (const juce::MouseEvent&)> createReferenceDrag (juce::ValueTree uiTree,
                                                                   juce::Component& component);

// The light stays in scope while the profile does not check the overall maximum true peak (an
// optional value not switched on, or none at all); otherwise while the maximum is at or below
// the profile's limit.
bool isTruePeakInScope (const Processing::Profile& profile, float maxTruePeak);

// The texts of the unit buttons: the integrated loudness's unit ("LUFS", "LKFS") and its relative
// unit ("LU"). Empty texts when the profile has no integrated-loudness value.
std::pair<juce::String, juce::String> getUnitSwitchLabels (const Processing::Profile& profile);

// "TP-OVER": dim in the top zone's colour while in scope, bright in it when over.
std::unique_ptr<ValueInScopedView<float>> createTruePeakOverLight (std::function<bool (float)> isInScope);
void setTruePeakOverColours (ValueInScopedView<float>& light, juce::Colour topZone);

// "GATE 10": dim while the last loudness block passed the relative gate, bright while it was gated.
std::unique_ptr<ValueInScopedView<bool>> createGateLight();

// The last colour of a description, the one above the profile's limit; transparent without colours.
juce::Colour getTopZoneColour (const ColoredScaleDescription& description);

// How one channel's maximum true peak is shown: light while the profile's limit is kept (or not
// checked), in the top zone's colour when exceeded; underlined when the channel holds the
// overall maximum (each of several equal ones).
struct TruePeakNumberLook
{
    juce::Colour colour;
    bool underlined = false;
};
TruePeakNumberLook getTruePeakNumberLook (const Processing::Profile& profile, juce::Colour topZone,
                                          float channelMaximum, float overallMaximum);
// Applies the look; tells the view its value changed when only the underline changed.
void applyTruePeakNumberLook (BaseNumericView& view, const TruePeakNumberLook& look);

// Recolours "TP-OVER" in the true-peak description's top zone and shows the value.
void updateTruePeakOverLight (ValueInScopedView<float>& light, const ColoredScaleDescription& truePeakZones,
                              float maxTruePeak);

// Colours and underlines one channel's maximum true peak against the active profile's limit and the
// overall maximum; the colours stay while a reset is still pending. With handValue the channel's
// maximum is also shown.
void updateTruePeakNumberColour (PeerInterface& editor, BaseNumericView& view,
                                 const RealtimeParameter<float>& channelMaximum,
                                 const ColoredScaleDescription& truePeakZones, bool handValue);

// Follows the colour theme with both bar-meter colour descriptions: registers one callback per
// description with the theme manager and runs each at once. The cached values must outlive the
// manager's callbacks.
void applyColorThemeToMeterScales (ColorThemeManager& themes,
                                   juce::CachedValue<ColoredScaleDescription>& loudness,
                                   juce::CachedValue<ColoredScaleDescription>& truePeak);

// A text button that names its state: the on-text while toggled on, else the off-text; both states
// share one face.
class SwitchableTextButtonLookAndFeel : public PluginLookAndFeel
{
public:
    SwitchableTextButtonLookAndFeel (juce::String onText, juce::String offText);

    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    const juce::String textOn, textOff;
};

constexpr juce::uint32 lightBackground = 0xff1b2028;
constexpr juce::uint32 gateColour = 0xffa8b46b;
constexpr juce::uint8 dimAlpha = 0x4c;
constexpr juce::uint32 truePeakKeptColour = 0xfffbfafb;
} // namespace MeterArea
