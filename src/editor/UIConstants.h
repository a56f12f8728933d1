/*
 * Holds the editor's shared colour constants and tooltip texts, and declares the tooltip list and
 * the icon builder. The constants are C++17 inline variables, so every translation unit that
 * includes the header shares one instance of each rather than keeping a copy.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace UI
{
namespace Colours
{
inline const juce::Colour darkBackground{0xff171b21};
inline const juce::Colour white{0xffffffff};
inline const juce::Colour separator{0xff3c3d43};
inline const juce::Colour background{0xff1b2028};
inline const juce::Colour lightText{0xffb9bcc5};
// The three text colours share one value today; each follows its own surface.
inline const juce::Colour pageText{0xff8f95a3};
inline const juce::Colour panelText{0xff8f95a3};
inline const juce::Colour aboutText{0xff8f95a3};
} // namespace Colours

namespace Tooltips
{
// Each text is what its control's tooltip shows. getAllTooltips lists them by hand, so a new entry
// must be added there as well to be included.
inline const juce::String integratedLoudnessLayer{"Enable/disable Integrated Loudness"};
inline const juce::String shortTermLoudnessLayer{"Enable/disable Short-term Loudness"};
inline const juce::String momentaryLoudnessLayer{"Enable/disable Momentary Loudness"};
inline const juce::String varianceLayer{"Enable/disable Variance"};
inline const juce::String followCursor{"Enable/disable Follow Cursor"};
inline const juce::String timeModeWithHost{"Choose Time Mode (ELAPSED / SYSTEM  / HOST)"};
inline const juce::String timeMode{"Choose Time Mode (ELAPSED / SYSTEM)"};
inline const juce::String overview{"Zoombar/scrollbar"};
inline const juce::String historyTimeScale{"Select History View Time Scale"};
inline const juce::String profileSelector{"Select Loudness Measurement Standard"};
inline const juce::String measurementValue{"Select Measurement Value (e.g. Integrated Loudness, LRA, etc.)"};
inline const juce::String unitSwitch{"Switch absolute/relative unit display"};
inline const juce::String startMeasurement{"Start measurement"};
inline const juce::String resetMeasurement{"Reset measurement"};
inline const juce::String lockToHost{"Enable/disable Lock to Host"};
inline const juce::String barMeterRange{"Switch barmeter range"};
inline const juce::String historyView{"Enable/disable History View"};
inline const juce::String truePeakView{"Enable/disale True Peak View"};
inline const juce::String setupPanel{"Show Setup Panel"};
inline const juce::String exportData{"Export measurement data"};
} // namespace Tooltips

// Every tooltip in declaration order.
const juce::StringArray& getAllTooltips();
} // namespace UI

// The drop target's plus sign in a rounded square, in a 512 x 512 unit space.
juce::Path createDropTargetPlusIcon();
