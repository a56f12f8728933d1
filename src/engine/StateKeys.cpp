/*
 * Defines the shared names declared in the header. Each name is a function that builds a
 * function-local static object on its first call and returns a reference to that same object on
 * every later call. Two macros generate these functions, so each name's text is written only once,
 * here. The StateKeys group holds juce::Identifiers for state-tree types and properties, grouped
 * by tree, history layer, time base and unit. RealtimeParameterIdentifiers holds the names of
 * measured values. Its derived names call a base name's function inside their own static
 * initialiser, so the base is constructed before anything copies it.
 */
#include "engine/StateKeys.h"

// Generates one key function. C++ runs the static's initialisation once, even when several threads
// make the first call together. Every call returns the same object, so callers may keep the
// reference. The #undef after the StateKeys block confines this macro to that block.
#define KESTRA_IDENTIFIER(function, text)                                                                    \
    const juce::Identifier& function()                                                                       \
    {                                                                                                        \
        static const juce::Identifier id{text};                                                              \
        return id;                                                                                           \
    }

namespace StateKeys
{
namespace Trees
{
// Type names for the two top-level state trees.
KESTRA_IDENTIFIER (engine, "Engine")
KESTRA_IDENTIFIER (ui, "UI")
} // namespace Trees

namespace Engine
{
// Property keys of the engine tree; each text equals its function name. Their defaults are in
// Engine::Defaults in the header. timelineGenerationType's default is a function there because it
// depends on whether a host is present.
KESTRA_IDENTIFIER (syncToHostMode, "syncToHostMode")
KESTRA_IDENTIFIER (shouldMeasure, "shouldMeasure")
KESTRA_IDENTIFIER (audioInputGainInDB, "audioInputGainInDB")
KESTRA_IDENTIFIER (timelineGenerationType, "timelineGenerationType")
KESTRA_IDENTIFIER (resetAllSignal, "resetAllSignal")
KESTRA_IDENTIFIER (bypassMeasuring, "bypassMeasuring")
KESTRA_IDENTIFIER (hostIsPlaying, "hostIsPlaying")
KESTRA_IDENTIFIER (activeMeasuredChannels, "activeMeasuredChannels")

const juce::Identifier& Defaults::timelineGenerationType (bool withoutHost)
{
    // Returns a TimeBases key itself rather than a separate copy of its text, so the default
    // compares equal to that TimeBases name. Example: withoutHost true gives
    // processedSampleCounter(), false gives hostTime(). systemTime() is never chosen here.
    return withoutHost ? TimeBases::processedSampleCounter() : TimeBases::hostTime();
}
} // namespace Engine

namespace Window
{
// Property keys of the window tree. Most texts equal the function name. placementManagerState is
// the exception: its text is "ComponentViewInSectionPlacementManagerState". Renaming a function
// leaves stored trees unaffected, but changing a text changes what a stored tree must contain for
// the key to be found.
KESTRA_IDENTIFIER (loudnessScaleWideMode, "loudnessScaleWideMode")
KESTRA_IDENTIFIER (loudnessScaleFullScale, "loudnessScaleFullScale")
KESTRA_IDENTIFIER (relativePositionOfReferenceValueInBargraph, "relativePositionOfReferenceValueInBargraph")
KESTRA_IDENTIFIER (showTruePeakView, "showTruePeakView")
KESTRA_IDENTIFIER (showHistoryView, "showHistoryView")
KESTRA_IDENTIFIER (showRelativeTime, "showRelativeTime")
KESTRA_IDENTIFIER (showSetup, "showSetup")
KESTRA_IDENTIFIER (showReportMenu, "showReportMenu")
KESTRA_IDENTIFIER (historyAutoScroll, "historyAutoScroll")
KESTRA_IDENTIFIER (showHistoryLegend, "showHistoryLegend")
KESTRA_IDENTIFIER (fitViewportSignal, "fitViewportSignal")
KESTRA_IDENTIFIER (showHistoryLayerIntegratedLoudness, "showHistoryLayerIntegratedLoudness")
KESTRA_IDENTIFIER (showHistoryLayerShortTermLoudness, "showHistoryLayerShortTermLoudness")
KESTRA_IDENTIFIER (showHistoryLayerMomentaryLoudness, "showHistoryLayerMomentaryLoudness")
KESTRA_IDENTIFIER (showHistoryLayerLoudnessVariance, "showHistoryLayerLoudnessVariance")
KESTRA_IDENTIFIER (showHistoryLayerTruePeak, "showHistoryLayerTruePeak")
KESTRA_IDENTIFIER (showOverviewLayerMomentaryLoudness, "showOverviewLayerMomentaryLoudness")
KESTRA_IDENTIFIER (showOverviewLayerShortTermLoudness, "showOverviewLayerShortTermLoudness")
KESTRA_IDENTIFIER (animationContext, "animationContext")
KESTRA_IDENTIFIER (barMeterTruePeakColorDescription, "barMeterTruePeakColorDescription")
KESTRA_IDENTIFIER (barMeterLoudnessColorDescription, "barMeterLoudnessColorDescription")
KESTRA_IDENTIFIER (rangeShiftInDBInBargraph, "rangeShiftInDBInBargraph")
KESTRA_IDENTIFIER (truePeakOverThresholdInDB, "truePeakOverThresholdInDB")
KESTRA_IDENTIFIER (truePeakSafeThresholdInDB, "truePeakSafeThresholdInDB")
KESTRA_IDENTIFIER (integratedLoudnessTarget, "integratedLoudnessTarget")
KESTRA_IDENTIFIER (integratedLoudnessTargetLowerToleranceTreshold,
                   "integratedLoudnessTargetLowerToleranceTreshold")
KESTRA_IDENTIFIER (integratedLoudnessTargetUpperToleranceTreshold,
                   "integratedLoudnessTargetUpperToleranceTreshold")
KESTRA_IDENTIFIER (maxMomentaryLoudnessTreshold, "maxMomentaryLoudnessTreshold")
KESTRA_IDENTIFIER (maxShortTermLoudnessTreshold, "maxShortTermLoudnessTreshold")
KESTRA_IDENTIFIER (showDebugLayer, "showDebugLayer")
KESTRA_IDENTIFIER (largeNumericView1Config, "largeNumericView1Config")
KESTRA_IDENTIFIER (largeNumericView2Config, "largeNumericView2Config")
KESTRA_IDENTIFIER (smallNumericView1Config, "smallNumericView1Config")
KESTRA_IDENTIFIER (smallNumericView2Config, "smallNumericView2Config")
KESTRA_IDENTIFIER (bounds, "bounds")
KESTRA_IDENTIFIER (colorThemeManager, "colorThemeManager")
KESTRA_IDENTIFIER (placementManagerState, "ComponentViewInSectionPlacementManagerState")
} // namespace Window

namespace HistoryLayers
{
// Identifiers for history view layers and their helper entries. Lookups match the text exactly, so
// code reaches a key through these functions instead of retyping it.
KESTRA_IDENTIFIER (momentary, "momentary")
KESTRA_IDENTIFIER (shorterm, "shorterm")
KESTRA_IDENTIFIER (integrated, "integrated")
KESTRA_IDENTIFIER (variance, "variance")
KESTRA_IDENTIFIER (inspection, "inspection")
KESTRA_IDENTIFIER (truepeak, "truepeak")
KESTRA_IDENTIFIER (gridHidingTimeLabels, "gridHidingTimeLabels")
KESTRA_IDENTIFIER (gridTimeLabelsOnly, "gridTimeLabelsOnly")
KESTRA_IDENTIFIER (playHeadPosition, "playHeadPosition")
KESTRA_IDENTIFIER (preFillTimePosition, "preFillTimePosition")
KESTRA_IDENTIFIER (notMeasuredRegions, "notMeasuredRegions")
KESTRA_IDENTIFIER (subRegion, "subRegion")
} // namespace HistoryLayers

namespace TimeBases
{
// The time bases a timeline can follow; Engine::Defaults::timelineGenerationType chooses between
// the first two.
KESTRA_IDENTIFIER (hostTime, "hostTime")
KESTRA_IDENTIFIER (processedSampleCounter, "processedSampleCounter")
KESTRA_IDENTIFIER (systemTime, "systemTime")
} // namespace TimeBases

namespace Units
{
// Unit group names. Units::truepeak and HistoryLayers::truepeak are separate functions with the
// same text, so Identifiers from the two compare equal.
KESTRA_IDENTIFIER (intergatedMomentary, "intergatedMomentary")
KESTRA_IDENTIFIER (rangeShortterm, "rangeShortterm")
KESTRA_IDENTIFIER (dialog, "dialog")
KESTRA_IDENTIFIER (truepeak, "truepeak")
} // namespace Units

} // namespace StateKeys

#undef KESTRA_IDENTIFIER

namespace RealtimeParameterIdentifiers
{

namespace Decorations
{
// Decoration patterns each contain one "@". maximum and minimum put their words before it; hold
// and ppm put theirs after it. Like the keys above, each is built on first use and returned by
// reference.
const juce::String& maximum()
{
    static const juce::String pattern ("max. @");
    return pattern;
}

const juce::String& minimum()
{
    static const juce::String pattern ("min. @");
    return pattern;
}

const juce::String& hold()
{
    static const juce::String pattern ("@ hold");
    return pattern;
}

const juce::String& ppm()
{
    static const juce::String pattern ("@ ppm");
    return pattern;
}

// Returns a new string on every call, because the text depends on the index.
juce::String channel (int channelIndex)
{
    // Example: channelIndex 2 gives "@ [2]". A negative index keeps its sign, so -1 gives "@
    // [-1]".
    return juce::String ("@ [%]").replace ("%", juce::String (channelIndex));
}
} // namespace Decorations

// Works like the identifier macro but builds a RealtimeParameterIdentifier and is variadic. An
// argument such as juce::StringArray{"A", "B"} contains commas, which the preprocessor would
// otherwise split into separate macro arguments. __VA_ARGS__ passes them intact to the brace
// initialiser.
#define KESTRA_VALUE_NAME(function, ...)                                                                     \
    const RealtimeParameterIdentifier& function()                                                            \
    {                                                                                                        \
        static const RealtimeParameterIdentifier id{__VA_ARGS__};                                            \
        return id;                                                                                           \
    }

// A base name takes either one string or a juce::StringArray of forms; each array below lists its
// forms from longest to shortest. Derived names call their base's function inside their own
// initialiser. A chain such as truePeakHoldPpm → truePeakHold → truePeak therefore builds each
// link in order on first use, whichever function is called first.
KESTRA_VALUE_NAME (hostTimeInSeconds, "hostTimeInSeconds")
KESTRA_VALUE_NAME (hostTime, "hostTime")
KESTRA_VALUE_NAME (hostTimeAfterJump, "hostTimeAfterJump")
KESTRA_VALUE_NAME (hostTimeRange, "hostTimeRange")
KESTRA_VALUE_NAME (measurementState, "measurementState")
KESTRA_VALUE_NAME (framesPerSecond, "framesPerSecond")
KESTRA_VALUE_NAME (integratedLoudness, juce::StringArray{"Integrated Loudness", "Integrated", "IL"})
KESTRA_VALUE_NAME (dialogLoudness, juce::StringArray{"Dialog Loudness", "Dialog IL", "Dia IL"})
KESTRA_VALUE_NAME (momentaryLoudness, juce::StringArray{"Momentary Loudness", "Momentary", "M"})
KESTRA_VALUE_NAME (shortTermLoudness, juce::StringArray{"Short Term Loudness", "Short Term", "S"})
KESTRA_VALUE_NAME (loudnessRange, juce::StringArray{"Loudness Range", "LRA"})
KESTRA_VALUE_NAME (dialogLoudnessRange, juce::StringArray{"Dialog Loudness Range", "Dia LRA"})
KESTRA_VALUE_NAME (loudnessRangeUpper, "LRA_UP")
KESTRA_VALUE_NAME (loudnessRangeLower, "LRA_LOW")
KESTRA_VALUE_NAME (dialogLoudnessRangeUpper, "DIA_LRA_UP")
KESTRA_VALUE_NAME (dialogLoudnessRangeLower, "DIA_LRA_LOW")
KESTRA_VALUE_NAME (lastLoudnessBlockIsGated, "LastLoudnessBlockIsGated")
KESTRA_VALUE_NAME (dialogRatio, juce::StringArray{"Dialog Ratio", "Dia Ratio", "Dia %"})
KESTRA_VALUE_NAME (lrCorrelation, "LR Correlation; LR Corr")
KESTRA_VALUE_NAME (measuredTimeRange, "measuredTimeRange")
KESTRA_VALUE_NAME (hasBeenResetSignal, "hasBeenResetSignal")
KESTRA_VALUE_NAME (errorId, "errorId")
KESTRA_VALUE_NAME (nextValidResultTime, "nextValidResultTime")
KESTRA_VALUE_NAME (totalAggregatedTimeInSeconds, "totalAggregatedTimeInSeconds")
KESTRA_VALUE_NAME (isOfflineMode, "isOfflineMode")
KESTRA_VALUE_NAME (truePeak, juce::StringArray{"True Peak", "TP"})

// Derived names copy a base name and append one decoration; the two-decoration ones start from
// the matching hold name.
KESTRA_VALUE_NAME (maxMomentaryLoudness, momentaryLoudness().withDecoration (Decorations::maximum()))
KESTRA_VALUE_NAME (maxShortTermLoudness, shortTermLoudness().withDecoration (Decorations::maximum()))
KESTRA_VALUE_NAME (minMomentaryLoudness, momentaryLoudness().withDecoration (Decorations::minimum()))
KESTRA_VALUE_NAME (minShortTermLoudness, shortTermLoudness().withDecoration (Decorations::minimum()))
KESTRA_VALUE_NAME (maxTruePeak, truePeak().withDecoration (Decorations::maximum()))
KESTRA_VALUE_NAME (truePeakPpm, truePeak().withDecoration (Decorations::ppm()))
KESTRA_VALUE_NAME (truePeakHold, truePeak().withDecoration (Decorations::hold()))
KESTRA_VALUE_NAME (truePeakHoldPpm, truePeakHold().withDecoration (Decorations::ppm()))
KESTRA_VALUE_NAME (momentaryLoudnessPpm, momentaryLoudness().withDecoration (Decorations::ppm()))
KESTRA_VALUE_NAME (momentaryLoudnessHold, momentaryLoudness().withDecoration (Decorations::hold()))
KESTRA_VALUE_NAME (momentaryLoudnessHoldPpm, momentaryLoudnessHold().withDecoration (Decorations::ppm()))
KESTRA_VALUE_NAME (shortTermLoudnessPpm, shortTermLoudness().withDecoration (Decorations::ppm()))
KESTRA_VALUE_NAME (shortTermLoudnessHold, shortTermLoudness().withDecoration (Decorations::hold()))
KESTRA_VALUE_NAME (shortTermLoudnessHoldPpm, shortTermLoudnessHold().withDecoration (Decorations::ppm()))

#undef KESTRA_VALUE_NAME

} // namespace RealtimeParameterIdentifiers
