#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The window's commands. Buttons bind to them with juce::Button::setCommandToTrigger; keys reach
// them through the window's command manager.
namespace CommandIds
{
enum : juce::CommandID
{
    clearTruePeak = 3001,
    resetMeasurement = 3002,
    toggleTruePeakView = 3003,
    toggleHistoryView = 3004,
    toggleSetup = 3005,
    toggleExport = 3006,
    unitFullScale = 3007,
    unitRelative = 3008,
    startStopMeasurement = 3009,
    hostControlsMeasurement = 3011,
    historyLayerIntegrated = 3012,
    historyLayerShortTerm = 3013,
    historyLayerMomentary = 3014,
    historyLayerVariance = 3015,
    historyLayerTruePeak = 3016,
    historyAutoFollow = 3017,
    historyLegend = 3018,
    relativeTime = 3019,
    fitViewport = 3020,
    saveReportToFile = 3021,
    sendReportViaMail = 3022
};
} // namespace CommandIds
