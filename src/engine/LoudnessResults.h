#pragma once

#include "engine/AbstractThreadSafeProcessingUnit.h"
#include "engine/LazyValue.h"
#include "framework/Parameter.h"
#include "framework/Range.h"

#include <cmath>

namespace Audio
{

// |end - start| of a loudness range when both ends are present, else the largest float.
inline float widthOfLoudnessRange (const vantor::Range<float>& range) noexcept
{
    if (range.hasStart() && range.hasEnd())
        return std::abs (range.getEnd().value() - range.getStart().value());
    return 3.4028235e38f;
}

// The six results of a loudness unit, in the order the realtime values number them, each computed
// on demand from the unit's current meter under the unit's state lock. 1 to 3 are loudness
// outputs of the meter raised to at least -120, which the unit names; 4 says whether the loudness
// lies below the gate (false unless the unit gives it a provider); 5 is the loudness range and 6
// its width.
template <class Meter> class LoudnessResults
{
public:
    static constexpr float fallbackLoudness = -120.0f;

    LoudnessResults (const LoudnessResults&) = delete;
    LoudnessResults& operator= (const LoudnessResults&) = delete;

    const LazyValue<bool>& getIsBelowGate() const noexcept { return belowGate; }
    const LazyValue<vantor::Range<float>>& getLoudnessRange() const noexcept { return loudnessRange; }
    const LazyValue<float>& getLoudnessRangeWidth() const noexcept { return loudnessRangeWidth; }

protected:
    LoudnessResults (const vantor::AbstractThreadSafeProcessingUnit<Meter>& owner,
                     const juce::CriticalSection& stateLock, const vantor::Parameter<float>& firstOutput,
                     const vantor::Parameter<float>& secondOutput,
                     const vantor::Parameter<float>& thirdOutput)
        : firstResult (fallbackLoudness, &stateLock), secondResult (fallbackLoudness, &stateLock),
          thirdResult (fallbackLoudness, &stateLock), belowGate (false, &stateLock),
          loudnessRange (vantor::Range<float> (fallbackLoudness, fallbackLoudness), &stateLock),
          loudnessRangeWidth (-1.0f, &stateLock), unit (owner), guard (stateLock)
    {
        firstResult.setProvider ([this, &firstOutput] { return readLoudness (firstOutput); });
        secondResult.setProvider ([this, &secondOutput] { return readLoudness (secondOutput); });
        thirdResult.setProvider ([this, &thirdOutput] { return readLoudness (thirdOutput); });
        loudnessRange.setProvider (
            [this]
            {
                const juce::ScopedLock lock (guard);
                auto* meter = unit.getCurrentInstance();
                if (meter == nullptr)
                    return loudnessRange.getFallback();
                return meter->getAuxOutputOr (Meter::loudnessRangeInLUFS(), loudnessRange.getFallback());
            });
        loudnessRangeWidth.setProvider (
            [this]
            {
                const juce::ScopedLock lock (guard);
                if (unit.getCurrentInstance() == nullptr)
                    return loudnessRangeWidth.getFallback();
                return widthOfLoudnessRange (loudnessRange.get());
            });
    }

    ~LoudnessResults() = default;

    void resetResultsToFallbacks()
    {
        firstResult.resetToFallback();
        secondResult.resetToFallback();
        thirdResult.resetToFallback();
        belowGate.resetToFallback();
        loudnessRange.resetToFallback();
        loudnessRangeWidth.resetToFallback();
    }

    // Computed by the next reader, under the state lock, from the meter as it is then.
    void markResultsDirty() noexcept
    {
        firstResult.markDirty();
        secondResult.markDirty();
        thirdResult.markDirty();
        belowGate.markDirty();
        loudnessRange.markDirty();
        loudnessRangeWidth.markDirty();
    }

    LazyValue<float> firstResult;
    LazyValue<float> secondResult;
    LazyValue<float> thirdResult;
    LazyValue<bool> belowGate;
    LazyValue<vantor::Range<float>> loudnessRange;
    LazyValue<float> loudnessRangeWidth;

private:
    float readLoudness (const vantor::Parameter<float>& output) const
    {
        const juce::ScopedLock lock (guard);
        auto* meter = unit.getCurrentInstance();
        if (meter == nullptr)
            return fallbackLoudness;
        return juce::jmax (fallbackLoudness, meter->getAuxOutputOr (output, fallbackLoudness));
    }

    const vantor::AbstractThreadSafeProcessingUnit<Meter>& unit;
    const juce::CriticalSection& guard;
};

} // namespace Audio
