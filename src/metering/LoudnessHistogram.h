#pragma once

#include "framework/Range.h"
#include "metering/Histogram.h"

#include <cstdint>
#include <vector>

namespace vantor
{

/** Block loudness in LUFS counted on a grid of 10^-d LU, with the gating, energy-mean and percentile
    arithmetic of the loudness meters. Every result is quantised to the grid; all arithmetic is in
    single precision. */
class LoudnessHistogram : public Histogram<int>
{
public:
    LoudnessHistogram() noexcept = default;

    /** A grid from lowerBoundInLUFS towards upperBoundInLUFS in steps of 10^-decimalPlaces LU.
        Throws std::invalid_argument when the step or the number of bins comes out as 0 or less. */
    void setup (float lowerBoundInLUFS, float upperBoundInLUFS, std::int32_t decimalPlaces) override;

    /** The energy mean of the bins at or above the threshold's bin; NaN when they hold no count. */
    float getIntegratedLoudness (float thresholdInLUFS) const;
    /** The energy mean above the absolute gate, plus the relative gate. */
    float getRelativeGatingThreshold (float absoluteThresholdInLUFS, float relativeThresholdInLU) const;
    /** The low and high percentiles of the relatively gated bins; the end is never below the start. */
    Range<float> getLoudnessRange (float absoluteThresholdInLUFS, float relativeThresholdInLU,
                                   float lowPercentage, float highPercentage) const;
    /** getLoudnessRange for a relative gating threshold the caller has from getRelativeGatingThreshold. */
    Range<float> getLoudnessRangeAboveGate (float relativeGatingThresholdInLUFS, float lowPercentage,
                                            float highPercentage) const;

    /** The smallest normal float; keeps the logarithm of silence finite. */
    static constexpr float energyFloor = 1.1754944e-38f;
    static constexpr float loudnessOffset = 0.691f;

    /** The width of one bin for d decimal places: 10^-d, rounded to single precision. */
    static float binWidthForDecimalPlaces (std::int32_t decimalPlaces);
    /** The number of bins setup makes; 0 or less when it cannot make a grid. */
    static std::int32_t numberOfBinsFor (float lowerBoundInLUFS, float upperBoundInLUFS, float binWidth);

private:
    float binEnergy (std::int32_t binIndex) const;

    // The energy of every bin of the grid setup made, so the energy mean needs no power per query;
    // left empty for very fine grids.
    std::vector<float> binEnergies;
    float binEnergiesStart = 0.0f;
    float binEnergiesWidth = 0.0f;
};

} // namespace vantor
