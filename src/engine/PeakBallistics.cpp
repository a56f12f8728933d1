/*
 * Provides one-pole peak ballistics, a peak hold and a chain of the two that run once per update.
 * PeakMeterChain sends each value straight to one ballistics and, through the hold, to a second,
 * so setup must run first to derive the coefficients and hold length.
 */
#include "engine/PeakBallistics.h"

#include <cmath>

void PeakBallistics::setup (float ups, float attackMs, float releaseMs, float fromPct, float toPct)
{
    updatesPerSecond = ups;
    attackTimeMs = attackMs;
    releaseTimeMs = releaseMs;
    fromPercent = fromPct;
    toPercent = toPct;
    state = peakBallisticsFloor;
    setAttackTime (attackMs);
    setReleaseTime (releaseMs);
}

double PeakBallistics::keepFor (float timeMs) const noexcept
{
    // The log of how far a step still has to go at fromPercent over toPercent; for 0 and 95 it is
    // ln 20, about 3.0.
    const double g = std::log ((1.0 - static_cast<double> (fromPercent) / 100.0) /
                               (1.0 - static_cast<double> (toPercent) / 100.0));
    // With that 3.0, 10 updates per second and 1000 ms the state keeps exp(-0.3), about 0.74 per
    // update; with 1 ms it keeps almost nothing, so the attack follows the input at once.
    return std::exp (-g / static_cast<double> (updatesPerSecond) / (static_cast<double> (timeMs) * 0.001));
}

void PeakBallistics::setAttackTime (float ms)
{
    attackTimeMs = ms;
    attackCoefficient = 1.0 - keepFor (ms);
    attackKeep = 1.0 - attackCoefficient;
}

void PeakBallistics::setReleaseTime (float ms)
{
    releaseTimeMs = ms;
    releaseKeep = 1.0 - (1.0 - keepFor (ms));
}

float PeakBallistics::process (float x) noexcept
{
    const float a = std::abs (x);
    if (a > state)
        state = static_cast<float> (attackCoefficient) * a + static_cast<float> (attackKeep) * state;
    else
        state = std::max (a, static_cast<float> (releaseKeep) * state);
    return state;
}

void PeakHold::setup (float updatesPerSecond, float holdSeconds, float resetValueToUse)
{
    // At 10 updates per second a 2-second hold is 20 updates.
    holdLength = static_cast<juce::int64> (
        std::llround (static_cast<double> (holdSeconds) * static_cast<double> (updatesPerSecond)));
    resetValue = resetValueToUse;
}

float PeakHold::process (float x) noexcept
{
    // A larger input, or the end of the hold, takes the new value and restarts the count.
    if (counter < holdLength && !(x > held))
    {
        ++counter;
        return held;
    }
    held = x;
    counter = 0;
    return x;
}

void PeakMeterChain::setup (float updatesPerSecond)
{
    peak.setup (updatesPerSecond, 1.0f, 1000.0f, 0.0f, 95.0f);
    heldPeak.setup (updatesPerSecond, 1.0f, 1000.0f, 0.0f, 95.0f);
    hold.setup (updatesPerSecond, 2.0f, -120.0f);
}

void PeakMeterChain::reset() noexcept
{
    peak.reset();
    heldPeak.reset();
    hold.reset();
}

void PeakMeterChain::process (float x) noexcept
{
    peak.process (x);
    const float h = hold.process (x);
    heldPeak.process (h);
}
