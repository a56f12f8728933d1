/*
 * Implements the engine's small numeric decisions as stateless noexcept functions: dB conversions
 * with floors, block timing, jump detection, result-time choice, the length limit and sample
 * sanitising. Each guards its input first, so NaN, zero or negative rates and sizes give a fixed
 * fallback rather than a division or logarithm of a bad value.
 */
#include "engine/EngineRules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KESTRA_ENGINE_SSE2 1
#endif

namespace Audio
{

float EngineRules::inputGainFactor (float gainInDecibels) noexcept
{
    // The negated comparison also catches NaN. -6 dB gives about 0.501.
    if (!(gainInDecibels > -100.0f))
        return 0.0f;
    return std::pow (10.0f, gainInDecibels * 0.05f);
}

int EngineRules::blocksPerSecond (double sampleRate, int blockSize) noexcept
{
    if (!(sampleRate > 0.0) || !std::isfinite (sampleRate) || blockSize <= 0)
        return 0;
    // 48000 / 512 = 93.75 rounds up to 94 blocks per second.
    return static_cast<int> (std::ceil (sampleRate / static_cast<double> (static_cast<float> (blockSize))));
}

bool EngineRules::isWorkerActive (juce::int64 nowMs, juce::int64 lastBlockMs, double sampleRate,
                                  int blockSize) noexcept
{
    if (!(sampleRate > 0.0) || !std::isfinite (sampleRate) || blockSize <= 0)
        return false;
    // 48000 Hz with 512 samples gives 10.67 ms, truncated to 10, so a block under 20 ms ago counts
    // as active.
    const auto periodMs = static_cast<juce::int64> (std::trunc (1000.0 / sampleRate * blockSize));
    return nowMs - lastBlockMs < 2 * periodMs;
}

bool EngineRules::isJump (bool resetPerformed, const Time& lastHostTime, const Time& position,
                          int blockSize) noexcept
{
    if (resetPerformed)
        return true;
    // Without a usable rate on both times, or with differing rates, the distance means nothing and
    // no jump is reported.
    if (!(lastHostTime.sampleRate >= 1.0) || lastHostTime.sampleRate != position.sampleRate)
        return false;
    const auto distance = lastHostTime.samples - position.samples;
    // With a block size of 512, a distance of 513 is a jump and 512 is not.
    return (distance < 0 ? -distance : distance) > static_cast<juce::int64> (blockSize);
}

Time EngineRules::latestResultTime (const Time& integratedMomentary, const Time& rangeShortTerm,
                                    const Time& dialog) noexcept
{
    // Starts from the dialogue time and uses >=, so later arguments win ties.
    Time latest = dialog;
    if (integratedMomentary.samples >= latest.samples)
        latest = integratedMomentary;
    if (rangeShortTerm.samples >= latest.samples)
        latest = rangeShortTerm;
    return latest;
}

bool EngineRules::exceedsMeasurementLimit (const std::optional<TimeRange>& recorded) noexcept
{
    if (!recorded.has_value())
        return false;
    const auto& end = recorded->getEnd();
    if (!(end.sampleRate > 0.0))
        return false;
    // Both ends are converted with the end's rate; 86400 seconds is one day.
    const double seconds = static_cast<double> (end.samples - recorded->getStart().samples) / end.sampleRate;
    return seconds > measurementLimitSeconds;
}

float EngineRules::loudnessToLevel (float loudness, float floor, bool measuring) noexcept
{
    if (!measuring || !(loudness > floor))
        return 0.0f;
    return std::pow (10.0f, loudness * 0.05f);
}

float EngineRules::levelToDecibels (float level, float floor) noexcept
{
    if (!(level > 0.0f))
        return floor;
    return std::max (20.0f * std::log10 (level), floor);
}

float EngineRules::maximumTruePeakDecibels (float level) noexcept
{
    if (!(level > 0.0f))
        return -100.0f;
    return std::max (20.0f * std::log10 (level), -100.0f);
}

float EngineRules::rangeUpperEdge (const std::optional<float>& first) noexcept
{
    // numeric_limits<float>::min is the smallest positive normal, not the most negative float.
    return first.value_or (std::numeric_limits<float>::min());
}

float EngineRules::rangeLowerEdge (const std::optional<float>& second) noexcept
{
    return second.value_or (std::numeric_limits<float>::max());
}

void EngineRules::copySanitisedAndScaled (float* destination, const float* source, int numSamples,
                                          float gain) noexcept
{
    // Each sample gets the one multiplication of the plain loop; a result is kept when its
    // magnitude is within the limit, which no NaN and no infinity is (an unordered comparison is
    // false). Four samples at a time where SSE2 is there, the rest one by one.
    int i = 0;
#if KESTRA_ENGINE_SSE2
    const __m128 g = _mm_set1_ps (gain);
    const __m128 limit = _mm_set1_ps (wildSampleLimit);
    const __m128 sign = _mm_set1_ps (-0.0f);
    for (; i + 4 <= numSamples; i += 4)
    {
        const __m128 x = _mm_mul_ps (_mm_loadu_ps (source + i), g);
        // andnot with -0.0 clears the sign bit, giving |x|. The ordered compare yields an all-zero
        // mask for NaN, so the and stores 0.
        const __m128 keep = _mm_cmple_ps (_mm_andnot_ps (sign, x), limit);
        _mm_storeu_ps (destination + i, _mm_and_ps (keep, x));
    }
#endif
    // Handles the samples left after the four-wide loop, or all of them without SSE2.
    for (; i < numSamples; ++i)
    {
        const float x = source[i] * gain;
        destination[i] = std::fabs (x) <= wildSampleLimit ? x : 0.0f;
    }
}

} // namespace Audio
