/*
 * Keeps integer counts in equal-width bins beginning at start, for counting float values and
 * reading percentiles. The counts buffer is either owned, allocated by setup and freed with the
 * histogram, or borrowed from another histogram, as a Section does for a tail of bins. Copies of
 * an owning histogram get their own buffer, while copies of a borrowing one share the same counts.
 * Values outside the range land in the first or last bin.
 */
#include "metering/Histogram.h"

#include "framework/VectorLib.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace vantor
{

namespace
{
// The alignment passed for every counts buffer.
constexpr std::size_t countAlignment = 8;
} // namespace

Histogram<int>::Histogram (const Histogram& other)
    : numberOfBins (other.numberOfBins), counts (other.counts), owning (false), start (other.start),
      binWidth (other.binWidth)
{
    // Only an owned buffer is duplicated; copying a non-owning histogram such as a Section shares
    // the counts, so the copy must not outlive the histogram those counts belong to.
    if (other.owning && other.numberOfBins > 0)
    {
        counts = nullptr;
        allocateCounts (other.numberOfBins);
        std::memcpy (counts, other.counts, sizeof (std::int32_t) * static_cast<std::size_t> (numberOfBins));
    }
}

Histogram<int>::Histogram (Histogram&& other) noexcept
    : numberOfBins (other.numberOfBins), counts (other.counts), owning (other.owning), start (other.start),
      binWidth (other.binWidth)
{
    // The source is left with no bins, so a later call that needs bins throws instead of reading
    // the moved buffer.
    other.numberOfBins = 0;
    other.counts = nullptr;
    other.owning = false;
    other.start = 0.0f;
    other.binWidth = 0.0f;
}

Histogram<int>& Histogram<int>::operator= (const Histogram& other)
{
    if (this != &other)
    {
        // Copies into a temporary first and then moves it in, so a copy that throws leaves this
        // histogram unchanged.
        Histogram copy (other);
        *this = std::move (copy);
    }
    return *this;
}

Histogram<int>& Histogram<int>::operator= (Histogram&& other) noexcept
{
    if (this != &other)
    {
        freeCounts();
        numberOfBins = other.numberOfBins;
        counts = other.counts;
        owning = other.owning;
        start = other.start;
        binWidth = other.binWidth;
        other.numberOfBins = 0;
        other.counts = nullptr;
        other.owning = false;
        other.start = 0.0f;
        other.binWidth = 0.0f;
    }
    return *this;
}

Histogram<int>::~Histogram()
{
    freeCounts();
}

void Histogram<int>::freeCounts() noexcept
{
    // Borrowed counts are only dropped, never freed.
    if (owning && counts != nullptr)
        VectorLib::free (counts);
    counts = nullptr;
    owning = false;
}

void Histogram<int>::allocateCounts (std::int32_t n)
{
    freeCounts();
    numberOfBins = 0;
    const auto numBytes = sizeof (std::int32_t) * static_cast<std::uint64_t> (n);
    counts = static_cast<std::int32_t*> (VectorLib::allocate (numBytes, countAlignment));
    owning = true;
    numberOfBins = n;
    std::memset (counts, 0, static_cast<std::size_t> (numBytes));
}

void Histogram<int>::setup (float newStart, float newBinWidth, std::int32_t newNumberOfBins)
{
    // The negated test also rejects a NaN width.
    if (!(newBinWidth > 0.0f))
        throw std::invalid_argument ("binWidth must be greater than 0.");
    if (newNumberOfBins <= 0)
        throw std::invalid_argument ("numberOfBins must be greater than 0.");
    allocateCounts (newNumberOfBins);
    start = newStart;
    binWidth = newBinWidth;
    clear();
}

void Histogram<int>::clear() noexcept
{
    if (counts != nullptr && numberOfBins > 0)
        std::memset (counts, 0, sizeof (std::int32_t) * static_cast<std::size_t> (numberOfBins));
}

void Histogram<int>::deallocate() noexcept
{
    freeCounts();
    numberOfBins = 0;
    start = 0.0f;
    binWidth = 0.0f;
}

void Histogram<int>::requireBins() const
{
    if (numberOfBins <= 0)
        throw std::runtime_error ("histogram does not contain any bins");
}

void Histogram<int>::checkBinIndex (std::int32_t binIndex) const
{
    if (binIndex < 0 || binIndex >= numberOfBins)
        throw std::invalid_argument ("binIndex out of range");
}

std::int32_t Histogram<int>::getCount (std::int32_t binIndex) const
{
    checkBinIndex (binIndex);
    return counts[binIndex];
}

std::int32_t Histogram<int>::getBinIndex (float value) const
{
    requireBins();
    const float quotient = (value - start) / binWidth;
    if (std::isnan (quotient))
        return 0;
    // Rounds to the nearest bin, with halves away from zero, so bins are centred on getBinValue.
    // Example: start -70, width 0.5 and 141 bins; the value -23.3 gives a quotient of 93.4, which
    // rounds to bin 93. Anything below -70 goes to bin 0, and anything rounding past the last bin
    // goes to bin 140.
    const double rounded = std::trunc (quotient >= 0.0f ? double (quotient) + 0.5 : double (quotient) - 0.5);
    if (rounded <= 0.0)
        return 0;
    if (rounded >= double (numberOfBins - 1))
        return numberOfBins - 1;
    return static_cast<std::int32_t> (rounded);
}

float Histogram<int>::getBinValue (std::int32_t binIndex) const
{
    checkBinIndex (binIndex);
    return start + static_cast<float> (binIndex) * binWidth;
}

std::int32_t Histogram<int>::getTotalCount() const noexcept
{
    std::int64_t total = 0;
    for (std::int32_t i = 0; i < numberOfBins; ++i)
        total += counts[i];
    // Summed in 64 bits, so many large counts cannot overflow; the result saturates at the 32-bit
    // maximum.
    return total > std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                            : static_cast<std::int32_t> (total);
}

float Histogram<int>::getPercentile (float percentage) const
{
    requireBins();
    return getPercentile (percentage, getTotalCount());
}

float Histogram<int>::getPercentile (float percentage, std::int32_t total) const
{
    requireBins();
    if (total == 0)
        throw std::runtime_error ("Cannot compute a percentile of an empty histogram.");
    if (percentage < 0.0f || percentage > 100.0f)
        throw std::invalid_argument ("Percentage must be between 0.f and 100.f");

    // Example: counts {1, 1, 2} at 50 percent give a target of 2; bin 0 reaches 1 and bin 1
    // reaches 2, so bin 1's value is returned. At 0 percent bin 0 always answers.
    const double target = static_cast<float> (total) * (percentage / 100.0f);
    std::int64_t runningSum = counts[0];
    if (static_cast<double> (runningSum) >= target)
        return getBinValue (0);
    // After the first bin the test can only change where the running count does, so runs of empty
    // bins are passed eight at a time.
    std::int32_t i = 1;
    while (i < numberOfBins)
    {
        if (i + 8 <= numberOfBins && eightEmptyBinsFrom (i))
        {
            i += 8;
            continue;
        }
        runningSum += counts[i];
        if (static_cast<double> (runningSum) >= target)
            break;
        ++i;
    }
    // If a total larger than the counts' sum is passed in, the loop can end with i at
    // numberOfBins, and getBinValue then throws invalid_argument.
    return getBinValue (i);
}

Histogram<int>::Section Histogram<int>::getSection (std::int32_t binIndex) const
{
    checkBinIndex (binIndex);
    return Section (*this, binIndex);
}

void Histogram<int>::countValue (float value)
{
    ++counts[getBinIndex (value)];
}

void Histogram<int>::uncountValue (float value)
{
    auto& count = counts[getBinIndex (value)];
    // Never goes below zero, even for a value that was never counted.
    count = count > 0 ? count - 1 : 0;
}

Histogram<int>::Section::Section (const Histogram<int>& histogram, std::int32_t firstBin)
{
    histogram.checkBinIndex (firstBin);
    // Example: with start -70, width 0.5 and firstBin 20, the section starts at -60 and has 20
    // fewer bins; it borrows the counts, so it must not outlive the histogram.
    numberOfBins = histogram.numberOfBins - firstBin;
    counts = histogram.counts + firstBin;
    owning = false;
    start = histogram.start + static_cast<float> (firstBin) * histogram.binWidth;
    binWidth = histogram.binWidth;
}

} // namespace vantor
