/*
 * Free functions behind the meter area. They cover mouse reactions on the loudness bars, which
 * write into UI-tree properties, and the profile queries that judge the maximum true peak against
 * a limit. They also provide the factories and colour setters for the "TP-OVER" and "GATE 10"
 * lights, the look of the per-channel true-peak numbers, theme tracking for the two colour scales,
 * and a button face that swaps its text with the toggle state. findCheckedTruePeakLimit serves
 * both the light and the numbers, so the two always judge against the same limit. Shared state
 * lives in ValueTree properties, not in this code.
 */
#include "editor/MeterArea.h"

#include "editor/ColorTheme.h"
#include "editor/DefaultColorDescriptions.h"
#include "engine/RealtimeParameters.h"
#include "engine/StateKeys.h"
#include "processor/PluginProcessor.h"
#include "profiles/Profile.h"
#include "profiles/ProfileManager.h"
#include "views/BaseNumericView.h"
#include "views/NumericViewableIDs.h"
#include "views/PeerInterface.h"

namespace MeterArea
{
namespace
{
// Fraction of the bar height where the reference sits after a reset; it also seeds a drag before
// its first press.
constexpr double defaultReferencePosition = 0.7;

const Processing::Value* findValue (const Processing::Profile& profile, const RealtimeParameterIdentifier& id)
{
    // Null when the profile lacks the value, which callers read as "not checked".
    return profile.hasValue (id) ? &profile.getValue (id) : nullptr;
}

// Whether the profile judges the overall maximum true peak, and against which limit.
const Processing::Value* findCheckedTruePeakLimit (const Processing::Profile& profile)
{
    const auto& id = RealtimeParameterIdentifiers::maxTruePeak();
    const auto* value = findValue (profile, id);
    // A value that exists but is not enabled counts the same as a missing one.
    return value != nullptr && profile.isValueEnabled (id) ? value : nullptr;
}
} // namespace

void onLoudnessMeterClick (juce::ValueTree uiTree, bool secondaryClick)
{
    if (secondaryClick)
    {
        uiTree.setProperty (StateKeys::Window::relativePositionOfReferenceValueInBargraph(),
                            defaultReferencePosition, nullptr);
        return;
    }
    const auto& wide = StateKeys::Window::loudnessScaleWideMode();
    // A missing property reads as false, so the first plain click turns the wide mode on.
    uiTree.setProperty (wide, !(bool)uiTree.getProperty (wide, false), nullptr);
}

std::function<void (const juce::MouseEvent&)> createReferenceDrag (juce::ValueTree uiTree,
                                                                   juce::Component& component)
{
    struct Drag
    {
        juce::Value reference;
        double start = defaultReferencePosition;
        juce::Time pressTime;
    };
    // The returned std::function and its copies share this state, so the press time and start
    // value survive between mouse events.
    auto drag = std::make_shared<Drag>();
    drag->reference.referTo (
        uiTree.getPropertyAsValue (StateKeys::Window::relativePositionOfReferenceValueInBargraph(), nullptr));
    // If the component is deleted, later events do nothing.
    juce::Component::SafePointer<juce::Component> safe (&component);

    return [drag, safe] (const juce::MouseEvent& e)
    {
        if (safe == nullptr)
            return;
        // A press that moved fast enough to count as a drag at its first event still starts from
        // the current reference, not from where the previous press left off.
        if (!e.mouseWasDraggedSinceMouseDown() || e.mouseDownTime != drag->pressTime)
        {
            // Each new press, recognised by its mouseDownTime, takes the reference's current value
            // as its start.
            drag->pressTime = e.mouseDownTime;
            drag->start = (double)drag->reference.getValue();
            if (!e.mouseWasDraggedSinceMouseDown())
                return;
        }
        // At least 1 pixel, so a zero-height component cannot cause a division by zero.
        const int height = juce::jmax (1, safe->getHeight());
        const auto moved = juce::roundToInt (e.position.y - e.mouseDownPosition.y);
        // Suppose the height is 200 and the start is 0.7. A drag of 50 pixels up gives moved = -50
        // and 0.7 + 0.25 = 0.95. A drag of 300 pixels down gives 0.7 - 1.5, which is clamped to 0.
        drag->reference = juce::jlimit (0.0, 1.0, drag->start - (double)moved / (double)height);
    };
}

bool isTruePeakInScope (const Processing::Profile& profile, float maxTruePeak)
{
    const auto* limit = findCheckedTruePeakLimit (profile);
    // At or below the limit counts as in scope. With a limit of -1.0, a maximum of -1.0 is in
    // scope and -0.9 is over.
    return limit == nullptr || maxTruePeak <= limit->value;
}

std::pair<juce::String, juce::String> getUnitSwitchLabels (const Processing::Profile& profile)
{
    const auto* value = findValue (profile, RealtimeParameterIdentifiers::integratedLoudness());
    if (value == nullptr)
        return {};
    return {juce::String (value->scale.getLabel()), juce::String (value->scaleRelative.unitLabel)};
}

std::unique_ptr<ValueInScopedView<float>> createTruePeakOverLight (std::function<bool (float)> isInScope)
{
    auto light = std::make_unique<ValueInScopedView<float>> (
        [f = std::move (isInScope)] (const float& v) { return f ? f (v) : true; }, "TP-OVER", "");
    light->setName ("");
    return light;
}

void setTruePeakOverColours (ValueInScopedView<float>& light, juce::Colour topZone)
{
    light.setColour (ValueInScopedView<float>::backgroundExceedsScopeColourId, topZone);
    // In scope, the light shows the top zone colour at dimAlpha; when over, it shows the full
    // colour.
    light.setColour (ValueInScopedView<float>::backgroundInScopeColourId, topZone.withAlpha (dimAlpha));
    light.setColour (ValueInScopedView<float>::textInScopeColourId, juce::Colour (lightBackground));
}

std::unique_ptr<ValueInScopedView<bool>> createGateLight()
{
    auto light =
        std::make_unique<ValueInScopedView<bool>> ([] (const bool& gated) { return !gated; }, "GATE 10", "");
    const juce::Colour colour (gateColour);
    light->setColour (ValueInScopedView<bool>::backgroundInScopeColourId, colour.withAlpha (dimAlpha));
    light->setColour (ValueInScopedView<bool>::textInScopeColourId, juce::Colour (lightBackground));
    light->setColour (ValueInScopedView<bool>::backgroundExceedsScopeColourId, colour);
    return light;
}

juce::Colour getTopZoneColour (const ColoredScaleDescription& description)
{
    const auto& colours = description.getColours();
    return colours.empty() ? juce::Colour() : colours.back();
}

TruePeakNumberLook getTruePeakNumberLook (const Processing::Profile& profile, juce::Colour topZone,
                                          float channelMaximum, float overallMaximum)
{
    const auto* limit = findCheckedTruePeakLimit (profile);
    const bool kept = limit == nullptr || channelMaximum <= limit->value;
    // With a limit of -1.0, a channel at -1.5 gets truePeakKeptColour and a channel at -0.5 gets
    // the top zone colour. The underline appears whenever the overall maximum does not exceed the
    // channel's value, so equal channels are all underlined.
    return {kept ? juce::Colour (truePeakKeptColour) : topZone, overallMaximum <= channelMaximum};
}

void applyTruePeakNumberLook (BaseNumericView& view, const TruePeakNumberLook& look)
{
    view.setColour (BaseNumericView::numberColourId, look.colour);
    view.setNumberUnderlined (look.underlined);
}

void updateTruePeakOverLight (ValueInScopedView<float>& light, const ColoredScaleDescription& truePeakZones,
                              float maxTruePeak)
{
    setTruePeakOverColours (light, getTopZoneColour (truePeakZones));
    // The var is built from a double rather than a float.
    light.setValue (&ValueInScopedView<float>::ViewableIDs::reflectedValue, juce::var ((double)maxTruePeak));
}

void updateTruePeakNumberColour (PeerInterface& editor, BaseNumericView& view,
                                 const RealtimeParameter<float>& channelMaximum,
                                 const ColoredScaleDescription& truePeakZones, bool handValue)
{
    auto& processor = editor.getProcessor();
    const float channel = channelMaximum.get();
    // Mid-reset the maxima are about to be cleared; their colours would flash the old verdict.
    if (!processor.isResetPending())
    {
        const auto& profile = processor.getProfileManager().getActiveProfile();
        // The verdict uses the active profile's limit and the overall maximum as they stand at
        // this call.
        applyTruePeakNumberLook (view,
                                 getTruePeakNumberLook (profile, getTopZoneColour (truePeakZones), channel,
                                                        processor.getRealtimeParameters().maxTruePeak.get()));
    }
    // The value itself is always shown, so a reset's cleared maximum is never missed.
    if (handValue)
        view.setValue (&NumericViewableIDs::numberDisplay, juce::var ((double)channel));
}

void applyColorThemeToMeterScales (ColorThemeManager& themes,
                                   juce::CachedValue<ColoredScaleDescription>& loudness,
                                   juce::CachedValue<ColoredScaleDescription>& truePeak)
{
    for (auto* description : {&loudness, &truePeak})
    {
        auto callback = [&themes, description]
        {
            // Themes the description as it is currently stored, so a stored description is
            // re-themed and not rebuilt.
            const auto themed = applyColorThemeToScale (themes.getTheme(), description->get());
            // The value is written back only when the theme changed it, or when the property is
            // not yet stored. This avoids needless tree writes and their notifications, while the
            // first run still stores the value.
            if (!(themed == description->get()) ||
                !description->getValueTree().hasProperty (description->getPropertyID()))
                *description = themed;
        };
        themes.listeners.push_back ({{}, callback});
        // Runs once at once, so the current theme applies before any theme change.
        callback();
    }
}

SwitchableTextButtonLookAndFeel::SwitchableTextButtonLookAndFeel (juce::String onText, juce::String offText)
    : textOn (std::move (onText)), textOff (std::move (offText))
{
    // Both states share the off colours, so only the text tells them apart.
    setColour (juce::TextButton::buttonOnColourId, findColour (juce::TextButton::buttonColourId));
    setColour (juce::TextButton::textColourOnId, findColour (juce::TextButton::textColourOffId));
}

void SwitchableTextButtonLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                                      bool shouldDrawButtonAsHighlighted,
                                                      bool shouldDrawButtonAsDown)
{
    // The text is chosen at paint time, so it follows the toggle state without a listener of its
    // own.
    const auto& text = button.getToggleState() ? textOn : textOff;
    if (button.getButtonText() != text)
        button.setButtonText (text);
    PluginLookAndFeel::drawButtonText (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}
} // namespace MeterArea
