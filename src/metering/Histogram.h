#pragma once

#include <cstdint>

namespace vantor
{

template <class T> class Histogram;

/** Counts on a grid of equally wide bins; bin i stands for start + i × binWidth.

    The owner counts directly on the counts (getCounts, or countValue and uncountValue). Errors are
    the standard exceptions: std::runtime_error for queries without bins, std::invalid_argument for
    bad arguments. Copies follow ownership: a copy of an owning histogram owns a copy of the counts,
    a copy of a section is another view. */
template <> class Histogram<int>
{
public:
    class Section;

    Histogram() noexcept = default;
    Histogram (const Histogram& other);
    Histogram (Histogram&& other) noexcept;
    Histogram& operator= (const Histogram& other);
    Histogram& operator= (Histogram&& other) noexcept;
    virtual ~Histogram();

    /** numberOfBins counts, all 0. Throws std::invalid_argument, changing nothing, for a binWidth or
        numberOfBins of 0 or less; std::bad_alloc after the old counts are gone. */
    virtual void setup (float start, float binWidth, std::int32_t numberOfBins);
    /** Every count becomes 0; the grid stays. */
    virtual void clear() noexcept;
    /** No bins; start and binWidth become 0. */
    virtual void deallocate() noexcept;

    std::int32_t getNumberOfBins() const noexcept { return numberOfBins; }
    float getStart() const noexcept { return start; }
    float getBinWidth() const noexcept { return binWidth; }
    bool ownsCounts() const noexcept { return owning; }

    std::int32_t* getCounts() noexcept { return counts; }
    const std::int32_t* getCounts() const noexcept { return counts; }
    /** Throws std::invalid_argument "binIndex out of range". */
    std::int32_t getCount (std::int32_t binIndex) const;

    /** The bin whose value is nearest (halves away from zero); values off the grid land in the first
        or the last bin, NaN in the first. Throws std::runtime_error without bins. */
    std::int32_t getBinIndex (float value) const;
    /** Throws std::invalid_argument "binIndex out of range". */
    float getBinValue (std::int32_t binIndex) const;
    std::int32_t getTotalCount() const noexcept;
    /** The value of the first bin at which the running count reaches percentage % of the total. */
    float getPercentile (float percentage) const;
    /** getPercentile with the total the caller has taken from getTotalCount, for several percentiles
        of unchanged counts. */
    float getPercentile (float percentage, std::int32_t totalCount) const;
    /** A view from the bin to the last one; it must not outlive this histogram. */
    Section getSection (std::int32_t binIndex) const;

    /** Adds 1 to the value's bin. */
    void countValue (float value);
    /** Takes 1 from the value's bin, never below 0. */
    void uncountValue (float value);

protected:
    /** Frees owned counts and owns n new ones, all 0; n > 0. */
    void allocateCounts (std::int32_t n);
    void freeCounts() noexcept;
    void checkBinIndex (std::int32_t binIndex) const;
    void requireBins() const;
    /** Whether the eight counts from the index on are all 0 (the index plus 8 must not pass the end). */
    bool eightEmptyBinsFrom (std::int32_t binIndex) const noexcept
    {
        std::int32_t bits = 0;
        for (std::int32_t i = 0; i < 8; ++i)
            bits |= counts[binIndex + i];
        return bits == 0;
    }

    std::int32_t numberOfBins = 0;
    std::int32_t* counts = nullptr;
    bool owning = false;
    float start = 0.0f;
    float binWidth = 0.0f;
};

/** The upper part of a histogram, from one bin to the last, sharing its counts. For reading. */
class Histogram<int>::Section : public Histogram<int>
{
public:
    Section() noexcept = default;
    Section (const Histogram<int>& histogram, std::int32_t firstBin);
};

} // namespace vantor
