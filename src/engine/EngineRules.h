#pragma once

#include "engine/Time.h"

#include <optional>

namespace Audio
{

// The engine's small decisions, kept apart from the threads that make them so each can be checked
// on its own.
struct EngineRules
{
    // A measurement ends after this many seconds of recorded time.
    static constexpr double measurementLimitSeconds = 86400.0;

    // 10^(dB / 20); silence at -100 dB and below, and for a gain that is not a number.
    static float inputGainFactor (float gainInDecibels) noexcept;

    // ceil(rate / block size), the rate at which the realtime values are published; 0 without a
    // rate or a block size.
    static int blocksPerSecond (double sampleRate, int blockSize) noexcept;

    // A block ran within the last two block periods, so a reset is left to the worker.
    static bool isWorkerActive (juce::int64 nowMs, juce::int64 lastBlockMs, double sampleRate,
                                int blockSize) noexcept;

    // The published host time jumps after a reset, and when the new position lies more than one
    // block away from the last one at the same rate.
    static bool isJump (bool resetPerformed, const Time& lastHostTime, const Time& position,
                        int blockSize) noexcept;

    // The latest of the three units' first valid result times, by sample count; on equal counts the
    // range-short-term unit wins over the integrated-momentary unit, and both over the dialogue unit.
    static Time latestResultTime (const Time& integratedMomentary, const Time& rangeShortTerm,
                                  const Time& dialog) noexcept;

    // Whether a recorded range is longer than the limit (strictly).
    static bool exceedsMeasurementLimit (const std::optional<TimeRange>& recorded) noexcept;

    // A loudness as the linear level the ppm chains run on: 0 when not measuring or at the floor.
    static float loudnessToLevel (float loudness, float floor, bool measuring) noexcept;

    // A chain state in dB, never below the floor (and the floor for a state that is not above 0).
    static float levelToDecibels (float level, float floor) noexcept;

    // A maximum true peak (linear) in dB, never below -100.
    static float maximumTruePeakDecibels (float level) noexcept;

    // The published edges of a loudness range, for a missing edge the smallest normal and the
    // largest float.
    static float rangeUpperEdge (const std::optional<float>& first) noexcept;
    static float rangeLowerEdge (const std::optional<float>& second) noexcept;

    // The largest sample magnitude the meters take as audio, +100 dBFS. Floating-point mixes
    // overload by some tens of dB at most, and a buffer scaled to the 16-bit integer range by
    // mistake (±32768, +90 dBFS) still measures; nothing above it is audio. Below it the squares
    // and window sums of the K-weighting and the gating stay many orders under the float range, so
    // no block can overflow a meter's state into infinities or NaN.
    static constexpr float wildSampleLimit = 1.0e5f;

    // destination = source × gain, with 0 for every result that is not a number, infinite or beyond
    // wildSampleLimit, so that one bad block cannot freeze the loudness for the rest of the
    // measurement: the meters take it as silence.
    static void copySanitisedAndScaled (float* destination, const float* source, int numSamples,
                                        float gain) noexcept;
};

} // namespace Audio
