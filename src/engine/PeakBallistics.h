#pragma once

#include <juce_core/juce_core.h>

// The level below which a ballistics state counts as silence (-120 dB), as a float.
constexpr float peakBallisticsFloor = 1.0e-6f;

// One-pole attack and release on a linear level, run once per processed block. The rise and fall
// times are measured from fromPercent to toPercent of a step.
struct PeakBallistics
{
    float updatesPerSecond = 0.0f;
    float attackTimeMs = 0.0f;
    float releaseTimeMs = 0.0f;
    float fromPercent = 0.0f;
    float toPercent = 0.0f;
    double attackCoefficient = 0.0;
    double attackKeep = 1.0;
    double releaseKeep = 1.0;
    float state = 0.0f;

    void setup (float updatesPerSecond, float attackTimeMs, float releaseTimeMs, float fromPercent,
                float toPercent);
    void setAttackTime (float ms);
    void setReleaseTime (float ms);
    void reset() noexcept { state = peakBallisticsFloor; }
    float process (float x) noexcept;

private:
    // The weight of the state after one update for a rise or fall time of timeMs.
    double keepFor (float timeMs) const noexcept;
};

// Holds a peak for a number of updates before it follows the input again.
struct PeakHold
{
    float resetValue = 0.0f;
    juce::int64 holdLength = 0;
    juce::int64 counter = 0;
    float held = 0.0f;

    void setup (float updatesPerSecond, float holdSeconds, float resetValueToUse);
    void reset() noexcept
    {
        held = resetValue;
        counter = 0;
    }
    float process (float x) noexcept;
};

// The peak-programme display of one level: the falling peak, and a held peak that falls the same way.
struct PeakMeterChain
{
    PeakBallistics peak;
    PeakHold hold;
    PeakBallistics heldPeak;

    void setup (float updatesPerSecond);
    void reset() noexcept;
    void process (float x) noexcept;
};
