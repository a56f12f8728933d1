#pragma once

#include "engine/RealtimeParameter.h"
#include "engine/StateKeys.h"
#include "engine/Time.h"

namespace Audio
{

// The engine's block of realtime values: written by the worker after each block (and with defaults
// by a preparation or a reset), read by the window, the compliance check, the logger and the report.
class RealtimeParameters
{
public:
    enum MeasurementState : int
    {
        noMeasurement = 0,
        measuring = 1,
        measurementStopped = 2
    };

    // The time values start at sample 0 of the given rate (the host's rate at construction).
    explicit RealtimeParameters (double sampleRate = 0.0);

    RealtimeParameters (const RealtimeParameters&) = delete;
    RealtimeParameters& operator= (const RealtimeParameters&) = delete;

    // Rebuilds the five per-channel true-peak lists with one element per internal channel.
    void buildChannelLists (int numChannels);

    RealtimeParameter<float> integratedLoudness;
    RealtimeParameter<float> momentaryLoudness;
    RealtimeParameter<float> momentaryLoudnessPpm;
    RealtimeParameter<float> maxMomentaryLoudness;
    RealtimeParameter<float> shortTermLoudness;
    RealtimeParameter<float> shortTermLoudnessPpm;
    RealtimeParameter<float> maxShortTermLoudness;
    RealtimeParameter<float> loudnessRange;
    RealtimeParameter<float> loudnessRangeUpper;
    RealtimeParameter<float> loudnessRangeLower;
    RealtimeParameter<float> dialogLoudness;
    RealtimeParameter<float> dialogLoudnessRange;
    RealtimeParameter<float> dialogLoudnessRangeUpper;
    RealtimeParameter<float> dialogLoudnessRangeLower;
    RealtimeParameter<float> dialogRatio;
    RealtimeParameter<bool> lastLoudnessBlockIsGated;
    RealtimeParameter<bool> hasBeenResetSignal;
    RealtimeParameter<float> maxTruePeak;
    RealtimeParameter<float> lrCorrelation;
    RealtimeParameterList<float> truePeaks;
    RealtimeParameterList<float> truePeaksPpm;
    RealtimeParameterList<float> truePeaksHold;
    RealtimeParameterList<float> truePeaksHoldPpm;
    RealtimeParameterList<float> maxTruePeaks;
    RealtimeParameter<Time> hostTime;
    RealtimeParameter<Time> hostTimeAfterJump;
    RealtimeParameter<TimeRange> hostTimeRange;
    RealtimeParameter<TimeRange> measuredTimeRange;
    RealtimeParameter<Time> nextValidResultTime;
    RealtimeParameter<double> totalAggregatedTimeInSeconds;
    RealtimeParameter<bool> hostIsRunning;
    RealtimeParameter<MeasurementState> measurementState;
    // The host's frame rate (frames per second may be fractional, as 29.97).
    RealtimeParameter<float> framesPerSecond;
    RealtimeParameter<int> blocksPerSecond;
    RealtimeParameter<bool> isOfflineMode;
    RealtimeParameter<bool> isRestoringState;
    RealtimeParameter<bool> isAsyncRestoreState;
    RealtimeParameter<int> errorId;
};

} // namespace Audio
