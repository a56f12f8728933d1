#pragma once

#include "history/HistoryLookColours.h"

#include "editor/EditorHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ComponentViewControllerBase;
class EventOnComponentMouseActivity;
class LayeredTimeLineView;
class LayeredTimeLineViewRefresher;
class TimeInvariantValueLayer;
namespace Audio
{
class PluginProcessor;
}

// Fills the history panel of the window: the layers of the history view and of its overview with
// their data, looks and bindings, the loudness-range bar, the two combo boxes and the row of layer
// toggles. Every run starts again from scratch, so it is run again whenever the channel layout
// changes. Message thread only.
namespace HistoryPanelBuilder
{
// What the panel is built from. The window owns all of it; the functions stand for the window's
// controllers, so that each may be missing (nothing is then handed over).
struct Parts
{
    Audio::PluginProcessor* processor = nullptr;
    juce::ValueTree uiTree;
    LayeredTimeLineView* historyView = nullptr;
    LayeredTimeLineView* overviewView = nullptr;
    // The layout's content root; the panel's sections are looked up below it.
    vantor::Layout::Section* contentRoot = nullptr;
    juce::ApplicationCommandManager* commandManager = nullptr;
    ComponentViewControllerBase* scaleController = nullptr;
    ComponentViewControllerBase* truePeakController = nullptr;
    LayeredTimeLineViewRefresher* refresher = nullptr;
    // The mouse activity of the history view: the inspection cursor shows while the mouse is over it.
    EventOnComponentMouseActivity* historyMouseActivity = nullptr;

    // The layer-highlight controller: given the history view, then the toggles of its layers.
    std::function<void (LayeredTimeLineView&)> setHighlightedView;
    LayerButtonRegistration registerLayerButton;
    std::function<void()> removeAllLayerButtons;
    // The view-port controller fills the time-window box; the time-base controller the other.
    std::function<void (juce::ComboBox&)> takeTimeScaleComboBox;
    std::function<void (juce::ComboBox&)> takeTimeBaseComboBox;
    // Colours the integrated-loudness line by the zone its value lies in.
    std::function<void (TimeInvariantValueLayer&)> colourIntegratedLine;
};

void build (Parts& parts);

// The paths of the panel's sections below the content root.
namespace Paths
{
inline const juce::String historyView{"*/LoudnessHistoryView"};
inline const juce::String rangeBar{"*/LoudnessRangeView"};
inline const juce::String overview{"*/HistoryOverView"};
inline const juce::String timeWindowCombo{"*/TimeWindowCombo"};
inline const juce::String topRowLeftColumn{"*/HistoryPanel/TopRow/LeftColumn"};
} // namespace Paths

constexpr int truePeakStripHeight = HistoryLookColours::truePeakStripHeight;
constexpr juce::uint32 backgroundColour = HistoryLookColours::background;
constexpr juce::uint32 labelBackgroundColour = HistoryLookColours::labelBackground;
constexpr juce::uint32 gridLineColour = HistoryLookColours::gridLine;
constexpr juce::uint32 gridTextColour = HistoryLookColours::gridText;
constexpr juce::uint32 inspectionCursorColour = HistoryLookColours::inspectionCursor;
constexpr juce::uint32 notMeasuredColour = 0x11ffffff;
constexpr juce::uint32 preRollColour = 0x19ff0000;
constexpr juce::uint32 viewPortFrameColour = 0x77ffffff;
constexpr juce::uint32 viewPortFillColour = 0x18ffffff;
} // namespace HistoryPanelBuilder
