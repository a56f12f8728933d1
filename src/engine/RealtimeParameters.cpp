/*
 * Gives every realtime value its identifier and the default that a reset returns it to. Levels
 * start at a floor of -120, the ranges and the dialog ratio at -1, flags at false, and times at
 * sample 0 of the given rate. The per-channel true-peak lists start empty and gain elements only
 * through buildChannelLists.
 */
#include "engine/RealtimeParameters.h"

namespace Audio
{

namespace
{
namespace Names = RealtimeParameterIdentifiers;
// Every level value and every element a true-peak list builds starts here, and reset or resetAll
// sets them back to it.
constexpr float levelFloor = -120.0f;
} // namespace

// hostIsRunning and blocksPerSecond both take the unnamed identifier, so their identifiers compare
// equal. maxTruePeak and the maxTruePeaks list share a base identifier; the list's elements differ
// from it only by their channel decoration.
RealtimeParameters::RealtimeParameters (double sampleRate)
    : integratedLoudness (Names::integratedLoudness(), levelFloor),
      momentaryLoudness (Names::momentaryLoudness(), levelFloor),
      momentaryLoudnessPpm (Names::momentaryLoudnessPpm(), levelFloor),
      maxMomentaryLoudness (Names::maxMomentaryLoudness(), levelFloor),
      shortTermLoudness (Names::shortTermLoudness(), levelFloor),
      shortTermLoudnessPpm (Names::shortTermLoudnessPpm(), levelFloor),
      maxShortTermLoudness (Names::maxShortTermLoudness(), levelFloor),
      loudnessRange (Names::loudnessRange(), -1.0f),
      loudnessRangeUpper (Names::loudnessRangeUpper(), levelFloor),
      loudnessRangeLower (Names::loudnessRangeLower(), levelFloor),
      dialogLoudness (Names::dialogLoudness(), levelFloor),
      dialogLoudnessRange (Names::dialogLoudnessRange(), -1.0f),
      dialogLoudnessRangeUpper (Names::dialogLoudnessRangeUpper(), levelFloor),
      dialogLoudnessRangeLower (Names::dialogLoudnessRangeLower(), levelFloor),
      dialogRatio (Names::dialogRatio(), -1.0f),
      lastLoudnessBlockIsGated (Names::lastLoudnessBlockIsGated(), false),
      hasBeenResetSignal (Names::hasBeenResetSignal(), false), maxTruePeak (Names::maxTruePeak(), levelFloor),
      lrCorrelation (Names::lrCorrelation(), 0.0f), truePeaks (Names::truePeak(), levelFloor),
      truePeaksPpm (Names::truePeakPpm(), levelFloor), truePeaksHold (Names::truePeakHold(), levelFloor),
      truePeaksHoldPpm (Names::truePeakHoldPpm(), levelFloor),
      maxTruePeaks (Names::maxTruePeak(), levelFloor), hostTime (Names::hostTime(), Time (sampleRate)),
      hostTimeAfterJump (Names::hostTimeAfterJump(), Time (sampleRate)),
      hostTimeRange (Names::hostTimeRange(), TimeRange (sampleRate)),
      measuredTimeRange (Names::measuredTimeRange(), TimeRange (sampleRate)),
      nextValidResultTime (Names::nextValidResultTime(), Time (sampleRate)),
      totalAggregatedTimeInSeconds (Names::totalAggregatedTimeInSeconds(), 0.0),
      hostIsRunning (RealtimeParameterIdentifier(), false),
      measurementState (Names::measurementState(), noMeasurement),
      framesPerSecond (Names::framesPerSecond(), 0.0f), blocksPerSecond (RealtimeParameterIdentifier(), 0),
      isOfflineMode (Names::isOfflineMode(), false),
      isRestoringState (RealtimeParameterIdentifier ("isRestoringState"), false),
      isAsyncRestoreState (RealtimeParameterIdentifier ("isAsyncRestoreState"), false),
      errorId (Names::errorId(), 0)
{
}

void RealtimeParameters::buildChannelLists (int numChannels)
{
    // Each list is swapped on its own, so a reader taking snapshots of two lists between these
    // calls can find them of different lengths. A count of zero or less leaves every list empty.
    // Previous values are dropped in favour of the element default.
    truePeaks.build (numChannels);
    truePeaksPpm.build (numChannels);
    truePeaksHold.build (numChannels);
    truePeaksHoldPpm.build (numChannels);
    maxTruePeaks.build (numChannels);
}

} // namespace Audio
