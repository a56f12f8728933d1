/*
 * Turns counts on a grid of loudness bins into gated energy means and percentile ranges. setup
 * sizes the base histogram and, for grids up to 65536 bins, tables each bin's energy.
 * getIntegratedLoudness walks the counts from a threshold's bin and takes the energy mean.
 * getLoudnessRange chains that mean into a relative gate and reads two percentiles from a Section
 * that starts at the gate's bin.
 */
#include "metering/LoudnessHistogram.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace vantor
{

float LoudnessHistogram::binWidthForDecimalPlaces (std::int32_t decimalPlaces)
{
    // Example: 1 decimal place gives 0.1f, 0 gives 1 and −1 gives 10.
    return static_cast<float> (1.0 / std::pow (10.0, static_cast<double> (decimalPlaces)));
}

std::int32_t LoudnessHistogram::numberOfBinsFor (float lowerBoundInLUFS, float upperBoundInLUFS, float width)
{
    // Rounding rather than truncating keeps a quotient such as 749.9999 from 75 / 0.1f at 750
    // bins. A negative span gives a negative count. A zero width gives an infinite quotient, which
    // is out of range and returns 0.
    const float quotient = (upperBoundInLUFS - lowerBoundInLUFS) / width;
    if (std::isnan (quotient))
        return 0;
    const double rounded = std::trunc (quotient >= 0.0f ? double (quotient) + 0.5 : double (quotient) - 0.5);
    // A quotient beyond 32 bits cannot be a number of bins.
    if (rounded > double (std::numeric_limits<std::int32_t>::max()) ||
        rounded < double (std::numeric_limits<std::int32_t>::min()))
        return 0;
    return static_cast<std::int32_t> (rounded);
}

void LoudnessHistogram::setup (float lowerBoundInLUFS, float upperBoundInLUFS, std::int32_t decimalPlaces)
{
    const float width = binWidthForDecimalPlaces (decimalPlaces);
    const std::int32_t n = numberOfBinsFor (lowerBoundInLUFS, upperBoundInLUFS, width);
    // !(width > 0) also rejects NaN. Both checks come before allocateCounts, so a rejected grid
    // leaves the histogram as it was.
    if (!(width > 0.0f))
        throw std::invalid_argument ("binWidth must be greater than 0.");
    if (n <= 0)
        throw std::invalid_argument ("numberOfBins must be greater than 0.");
    allocateCounts (n);
    start = lowerBoundInLUFS;
    binWidth = width;
    clear();

    constexpr std::int32_t maxTabledBins = 1 << 16;
    binEnergies.clear();
    binEnergiesStart = start;
    binEnergiesWidth = binWidth;
    // A grid of more than 65536 bins gets no table, and binEnergy then computes each energy with a
    // power.
    if (n <= maxTabledBins)
    {
        binEnergies.resize (static_cast<std::size_t> (n));
        for (std::int32_t i = 0; i < n; ++i)
            binEnergies[static_cast<std::size_t> (i)] =
                std::pow (10.0f, (static_cast<float> (i) * binWidth + start + loudnessOffset) / 10.0f);
    }
}

float LoudnessHistogram::binEnergy (std::int32_t i) const
{
    // The table is used only while its size, start and width match the current grid, since the
    // base class's setup or deallocate can change the grid without refilling it.
    if (binEnergies.size() == static_cast<std::size_t> (numberOfBins) && binEnergiesStart == start &&
        binEnergiesWidth == binWidth)
        return binEnergies[static_cast<std::size_t> (i)];
    return std::pow (10.0f, (static_cast<float> (i) * binWidth + start + loudnessOffset) / 10.0f);
}

float LoudnessHistogram::getIntegratedLoudness (float thresholdInLUFS) const
{
    // getBinIndex clamps the threshold into the grid, so a threshold below start sums every bin.
    const std::int32_t first = getBinIndex (thresholdInLUFS);
    const bool tabled = binEnergies.size() == static_cast<std::size_t> (numberOfBins) &&
                        binEnergiesStart == start && binEnergiesWidth == binWidth;
    std::int32_t sum = 0;
    float total = 0.0f;
    std::int32_t i = first;
    while (i < numberOfBins)
    {
        // An empty bin adds exactly 0 to both sums; runs of them are passed eight at a time.
        if (i + 8 <= numberOfBins && eightEmptyBinsFrom (i))
        {
            i += 8;
            continue;
        }
        const std::int32_t c = counts[i];
        if (c != 0)
        {
            const float e = tabled ? binEnergies[static_cast<std::size_t> (i)] : binEnergy (i);
            sum += c;
            total += e * static_cast<float> (c);
        }
        ++i;
    }
    // Example: a single count in the bin of −23 LUFS gives total = 10^((−23 + loudnessOffset)/10),
    // so the result is −23 again up to float rounding. With no counts, 0/0 gives NaN.
    return 10.0f * std::log10 (total / static_cast<float> (sum) + energyFloor) - loudnessOffset;
}

float LoudnessHistogram::getRelativeGatingThreshold (float absoluteThresholdInLUFS,
                                                     float relativeThresholdInLU) const
{
    return getIntegratedLoudness (absoluteThresholdInLUFS) + relativeThresholdInLU;
}

Range<float> LoudnessHistogram::getLoudnessRange (float absoluteThresholdInLUFS, float relativeThresholdInLU,
                                                  float lowPercentage, float highPercentage) const
{
    return getLoudnessRangeAboveGate (getRelativeGatingThreshold (absoluteThresholdInLUFS, relativeThresholdInLU),
                                      lowPercentage, highPercentage);
}

Range<float> LoudnessHistogram::getLoudnessRangeAboveGate (float gate, float lowPercentage,
                                                           float highPercentage) const
{
    // The section begins at the gate's bin, so bins below the gate take no part in either
    // percentile.
    const Section gated = getSection (getBinIndex (gate));
    // Both percentiles walk the same counts: their total is taken once.
    const std::int32_t total = gated.getTotalCount();
    const float high = gated.getPercentile (highPercentage, total);
    const float low = gated.getPercentile (lowPercentage, total);
    // The end is raised to the start when the high percentile comes out below the low one.
    return Range<float> (low, high > low ? high : low);
}

} // namespace vantor
