#pragma once

#include "engine/RealtimeParameterIdentifier.h"

#include <juce_core/juce_core.h>

// The names shared by every part of the system that reads or writes the state trees or names a
// measured value. Code never spells one of these texts itself, so two forms of one key cannot
// arise. Each constant is built on first use (a function-local static) and lives until unload:
// no static initialiser anywhere can meet one half-made, whatever order translation units start in.
namespace StateKeys
{
namespace Trees
{
const juce::Identifier& engine(); // "Engine"
const juce::Identifier& ui();     // "UI"
} // namespace Trees

namespace Engine
{
const juce::Identifier& syncToHostMode();         // "syncToHostMode"
const juce::Identifier& shouldMeasure();          // "shouldMeasure"
const juce::Identifier& audioInputGainInDB();     // "audioInputGainInDB"
const juce::Identifier& timelineGenerationType(); // "timelineGenerationType"
const juce::Identifier& resetAllSignal();         // "resetAllSignal"
const juce::Identifier& bypassMeasuring();        // "bypassMeasuring"
const juce::Identifier& hostIsPlaying();          // "hostIsPlaying"
const juce::Identifier& activeMeasuredChannels(); // "activeMeasuredChannels"

namespace Defaults
{
constexpr bool syncToHostMode = true;
constexpr bool shouldMeasure = false;
constexpr float audioInputGainInDB = 0.0f;
constexpr bool resetAllSignal = false;
constexpr bool bypassMeasuring = false;
// "processedSampleCounter" for a processor that runs without a host, else "hostTime".
const juce::Identifier& timelineGenerationType (bool withoutHost);
} // namespace Defaults
} // namespace Engine

namespace Window
{
const juce::Identifier& loudnessScaleWideMode();  // "loudnessScaleWideMode"
const juce::Identifier& loudnessScaleFullScale(); // "loudnessScaleFullScale"
const juce::Identifier&
relativePositionOfReferenceValueInBargraph();                 // "relativePositionOfReferenceValueInBargraph"
const juce::Identifier& showTruePeakView();                   // "showTruePeakView"
const juce::Identifier& showHistoryView();                    // "showHistoryView"
const juce::Identifier& showRelativeTime();                   // "showRelativeTime"
const juce::Identifier& showSetup();                          // "showSetup"
const juce::Identifier& showReportMenu();                     // "showReportMenu"
const juce::Identifier& historyAutoScroll();                  // "historyAutoScroll"
const juce::Identifier& showHistoryLegend();                  // "showHistoryLegend"
const juce::Identifier& fitViewportSignal();                  // "fitViewportSignal"
const juce::Identifier& showHistoryLayerIntegratedLoudness(); // "showHistoryLayerIntegratedLoudness"
const juce::Identifier& showHistoryLayerShortTermLoudness();  // "showHistoryLayerShortTermLoudness"
const juce::Identifier& showHistoryLayerMomentaryLoudness();  // "showHistoryLayerMomentaryLoudness"
const juce::Identifier& showHistoryLayerLoudnessVariance();   // "showHistoryLayerLoudnessVariance"
const juce::Identifier& showHistoryLayerTruePeak();           // "showHistoryLayerTruePeak"
const juce::Identifier& showOverviewLayerMomentaryLoudness(); // "showOverviewLayerMomentaryLoudness"
const juce::Identifier& showOverviewLayerShortTermLoudness(); // "showOverviewLayerShortTermLoudness"
const juce::Identifier& animationContext();                   // "animationContext"
const juce::Identifier& barMeterTruePeakColorDescription();   // "barMeterTruePeakColorDescription"
const juce::Identifier& barMeterLoudnessColorDescription();   // "barMeterLoudnessColorDescription"
const juce::Identifier& rangeShiftInDBInBargraph();           // "rangeShiftInDBInBargraph"
const juce::Identifier& truePeakOverThresholdInDB();          // "truePeakOverThresholdInDB"
const juce::Identifier& truePeakSafeThresholdInDB();          // "truePeakSafeThresholdInDB"
const juce::Identifier& integratedLoudnessTarget();           // "integratedLoudnessTarget"
const juce::Identifier&
integratedLoudnessTargetLowerToleranceTreshold(); // "integratedLoudnessTargetLowerToleranceTreshold"
const juce::Identifier&
integratedLoudnessTargetUpperToleranceTreshold();       // "integratedLoudnessTargetUpperToleranceTreshold"
const juce::Identifier& maxMomentaryLoudnessTreshold(); // "maxMomentaryLoudnessTreshold"
const juce::Identifier& maxShortTermLoudnessTreshold(); // "maxShortTermLoudnessTreshold"
const juce::Identifier& showDebugLayer();               // "showDebugLayer"
const juce::Identifier& largeNumericView1Config();      // "largeNumericView1Config"
const juce::Identifier& largeNumericView2Config();      // "largeNumericView2Config"
const juce::Identifier& smallNumericView1Config();      // "smallNumericView1Config"
const juce::Identifier& smallNumericView2Config();      // "smallNumericView2Config"
const juce::Identifier& bounds();                       // "bounds", the window's size as "0 0 w h"
const juce::Identifier& colorThemeManager();            // "colorThemeManager"
const juce::Identifier& placementManagerState(); // "ComponentViewInSectionPlacementManagerState" (child tree)

namespace Defaults
{
constexpr bool loudnessScaleWideMode = true;
constexpr bool loudnessScaleFullScale = true;
constexpr float relativePositionOfReferenceValueInBargraph = 0.7f;
constexpr bool showTruePeakView = true;
constexpr bool showHistoryView = true;
constexpr bool showRelativeTime = false;
constexpr bool showSetup = false;
constexpr bool showReportMenu = false;
constexpr bool historyAutoScroll = true;
constexpr bool showHistoryLegend = true;
constexpr bool fitViewportSignal = false;
constexpr bool showHistoryLayerIntegratedLoudness = true;
constexpr bool showHistoryLayerShortTermLoudness = true;
constexpr bool showHistoryLayerMomentaryLoudness = true;
constexpr bool showHistoryLayerLoudnessVariance = true;
constexpr bool showHistoryLayerTruePeak = true;
constexpr bool showOverviewLayerMomentaryLoudness = false;
constexpr bool showOverviewLayerShortTermLoudness = true;
} // namespace Defaults
} // namespace Window

namespace HistoryLayers
{
const juce::Identifier& momentary();            // "momentary"
const juce::Identifier& shorterm();             // "shorterm"
const juce::Identifier& integrated();           // "integrated"
const juce::Identifier& variance();             // "variance"
const juce::Identifier& inspection();           // "inspection"
const juce::Identifier& truepeak();             // "truepeak"
const juce::Identifier& gridHidingTimeLabels(); // "gridHidingTimeLabels"
const juce::Identifier& gridTimeLabelsOnly();   // "gridTimeLabelsOnly"
const juce::Identifier& playHeadPosition();     // "playHeadPosition"
const juce::Identifier& preFillTimePosition();  // "preFillTimePosition"
const juce::Identifier& notMeasuredRegions();   // "notMeasuredRegions"
const juce::Identifier& subRegion();            // "subRegion"
} // namespace HistoryLayers

namespace TimeBases
{
const juce::Identifier& hostTime();               // "hostTime"
const juce::Identifier& processedSampleCounter(); // "processedSampleCounter"
const juce::Identifier& systemTime();             // "systemTime"
} // namespace TimeBases

namespace Units
{
const juce::Identifier& intergatedMomentary(); // "intergatedMomentary"
const juce::Identifier& rangeShortterm();      // "rangeShortterm"
const juce::Identifier& dialog();              // "dialog"
const juce::Identifier& truepeak();            // "truepeak"
} // namespace Units

} // namespace StateKeys

// The names of the realtime values.
namespace RealtimeParameterIdentifiers
{

namespace Decorations
{
const juce::String& maximum(); // "max. @"
const juce::String& minimum(); // "min. @"
const juce::String& hold();    // "@ hold"
const juce::String& ppm();     // "@ ppm"
// "@ [%]" with "%" replaced by the channel index in decimal.
juce::String channel (int channelIndex);
} // namespace Decorations

const RealtimeParameterIdentifier& hostTimeInSeconds();
const RealtimeParameterIdentifier& hostTime();
const RealtimeParameterIdentifier& hostTimeAfterJump();
const RealtimeParameterIdentifier& hostTimeRange();
const RealtimeParameterIdentifier& measurementState();
const RealtimeParameterIdentifier& framesPerSecond();
const RealtimeParameterIdentifier& integratedLoudness();
const RealtimeParameterIdentifier& dialogLoudness();
const RealtimeParameterIdentifier& momentaryLoudness();
const RealtimeParameterIdentifier& shortTermLoudness();
const RealtimeParameterIdentifier& loudnessRange();
const RealtimeParameterIdentifier& dialogLoudnessRange();
const RealtimeParameterIdentifier& loudnessRangeUpper();
const RealtimeParameterIdentifier& loudnessRangeLower();
const RealtimeParameterIdentifier& dialogLoudnessRangeUpper();
const RealtimeParameterIdentifier& dialogLoudnessRangeLower();
const RealtimeParameterIdentifier& lastLoudnessBlockIsGated();
const RealtimeParameterIdentifier& dialogRatio();
const RealtimeParameterIdentifier& lrCorrelation();
const RealtimeParameterIdentifier& measuredTimeRange();
const RealtimeParameterIdentifier& hasBeenResetSignal();
const RealtimeParameterIdentifier& errorId();
const RealtimeParameterIdentifier& nextValidResultTime();
const RealtimeParameterIdentifier& totalAggregatedTimeInSeconds();
const RealtimeParameterIdentifier& isOfflineMode();
const RealtimeParameterIdentifier& truePeak();

const RealtimeParameterIdentifier& maxMomentaryLoudness();
const RealtimeParameterIdentifier& maxShortTermLoudness();
const RealtimeParameterIdentifier& minMomentaryLoudness();
const RealtimeParameterIdentifier& minShortTermLoudness();
const RealtimeParameterIdentifier& maxTruePeak();
const RealtimeParameterIdentifier& truePeakPpm();
const RealtimeParameterIdentifier& truePeakHold();
const RealtimeParameterIdentifier& truePeakHoldPpm();
const RealtimeParameterIdentifier& momentaryLoudnessPpm();
const RealtimeParameterIdentifier& momentaryLoudnessHold();
const RealtimeParameterIdentifier& momentaryLoudnessHoldPpm();
const RealtimeParameterIdentifier& shortTermLoudnessPpm();
const RealtimeParameterIdentifier& shortTermLoudnessHold();
const RealtimeParameterIdentifier& shortTermLoudnessHoldPpm();

} // namespace RealtimeParameterIdentifiers
