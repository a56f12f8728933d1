/*
 * Tests the loudness histogram and the plain integer histogram it builds on: bin layout, rounding
 * and clamping of values, gated energy means, percentiles, loudness range, sections, copying and
 * error messages. LoudnessHistogram::setup takes a lower bound, an upper bound and a count of
 * decimal places, while Histogram<int>::setup takes a start, a bin width and a bin count. The
 * final two tests rebuild the integrated mean and the percentile search bin by bin in single
 * precision and require bit-identical answers on dense and sparse counts, including a negative
 * count written directly into the array.
 */
#include "metering/LoudnessHistogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using vantor::Histogram;
using vantor::LoudnessHistogram;

namespace
{
// Returns what() of the first Exception the call throws, or "<no exception>" when it returns
// normally. Exceptions of any other type pass through to the test.
template <class Exception, class Call> std::string messageOf (Call&& call)
{
    try
    {
        call();
    }
    catch (const Exception& e)
    {
        return e.what();
    }
    return "<no exception>";
}

// The grid the meter uses for gates of -70 LUFS and -10 LU at 0.1 LU: -81.0 ... 79.9.
LoudnessHistogram momentaryGrid()
{
    LoudnessHistogram histogram;
    // A span of 80 − (−81) = 161 at 0.1 LU gives 1610 bins.
    histogram.setup (-81.0f, 80.0f, 1);
    return histogram;
}

// Bin i starts at i with width 1, so a bin's value equals its index and percentiles can be read
// directly as indices.
Histogram<int> withCounts (const std::vector<int>& counts)
{
    Histogram<int> histogram;
    histogram.setup (0.0f, 1.0f, static_cast<int> (counts.size()));
    for (size_t i = 0; i < counts.size(); ++i)
        histogram.getCounts()[i] = counts[i];
    return histogram;
}
} // namespace

TEST (LoudnessHistogram, GridSizes)
{
    struct Case
    {
        float lower, upper;
        int decimalPlaces;
        int expectedBins;
        float expectedWidth;
    };
    // The bin width is 10^-places, and the bin count is the span divided by it: 181/0.1 = 1810 and
    // 162/0.01 = 16200.
    const Case cases[] = {
        {-81.0f, 80.0f, 1, 1610, 0.1f},   // gates -70 / -10
        {-91.0f, 90.0f, 1, 1810, 0.1f},   // gates -70 / -20
        {-82.0f, 80.0f, 2, 16200, 0.01f}, // gates -70 / -10 at two decimal places
    };
    for (const auto& c : cases)
    {
        LoudnessHistogram histogram;
        histogram.setup (c.lower, c.upper, c.decimalPlaces);
        EXPECT_EQ (histogram.getNumberOfBins(), c.expectedBins);
        EXPECT_EQ (histogram.getBinWidth(), c.expectedWidth);
        EXPECT_EQ (histogram.getStart(), c.lower);
        EXPECT_EQ (histogram.getTotalCount(), 0);
    }
    const auto grid = momentaryGrid();
    EXPECT_FLOAT_EQ (grid.getBinValue (0), -81.0f);
    EXPECT_NEAR (grid.getBinValue (1609), 79.9f, 1e-4f);
}

TEST (LoudnessHistogram, BinIndexRoundsToTheNearestBinAndClamps)
{
    const auto grid = momentaryGrid();
    struct Case
    {
        float value;
        float expectedBinValue;
    };
    // -70.04 is nearer to -70.0 and -70.06 nearer to -70.1. Values outside the grid go to the end
    // bins, and -infinity and NaN both land in bin 0.
    const Case cases[] = {
        {-70.04f, -70.0f},
        {-70.06f, -70.1f},
        {-23.0f, -23.0f},
        {-200.0f, -81.0f},
        {200.0f, 79.9f},
        {-std::numeric_limits<float>::infinity(), -81.0f},
        {std::numeric_limits<float>::quiet_NaN(), -81.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (grid.getBinValue (grid.getBinIndex (c.value)), c.expectedBinValue, 1e-4f) << c.value;
    EXPECT_EQ (grid.getBinIndex (-200.0f), 0);
    EXPECT_EQ (grid.getBinIndex (200.0f), 1609);
}

TEST (LoudnessHistogram, IntegratedLoudnessIsTheEnergyMeanOnTheGrid)
{
    auto grid = momentaryGrid();
    grid.countValue (-23.0f);
    EXPECT_NEAR (grid.getIntegratedLoudness (-70.0f), -23.0f, 1e-4f);
    const auto range = grid.getLoudnessRange (-70.0f, -20.0f, 10.0f, 95.0f);
    EXPECT_NEAR (*range.getStart(), -23.0f, 1e-4f);
    EXPECT_NEAR (*range.getEnd(), -23.0f, 1e-4f);

    grid.clear();
    grid.countValue (-20.0f);
    grid.countValue (-30.0f);
    // Mean energy (10^-2 + 10^-3)/2 = 0.0055, which is about -22.6 LUFS. It sits nearer the louder
    // value than the plain average of -25 does.
    EXPECT_NEAR (grid.getIntegratedLoudness (-70.0f), 10.0 * std::log10 ((0.01 + 0.001) / 2.0), 0.01);
    // The gate applies to whole bins: a threshold above every count leaves nothing to average.
    EXPECT_TRUE (std::isnan (grid.getIntegratedLoudness (-10.0f)));
    // The relative threshold is the gated mean plus the relative gate: -22.6 − 10 = -32.6.
    EXPECT_NEAR (grid.getRelativeGatingThreshold (-70.0f, -10.0f), -32.6f, 0.01f);
}

TEST (LoudnessHistogram, Percentiles)
{
    // Of 10 counts, 10% is 1, reached at bin 1, and 95% is 9.5, reached only at bin 3. A 0% target
    // of 0 is met by bin 0 even though bin 0 is empty.
    EXPECT_EQ (withCounts ({0, 3, 0, 7}).getPercentile (10.0f), 1.0f);
    EXPECT_EQ (withCounts ({0, 3, 0, 7}).getPercentile (95.0f), 3.0f);
    EXPECT_EQ (withCounts ({0, 0, 5}).getPercentile (0.0f), 0.0f);
    EXPECT_EQ (withCounts ({0, 0, 5}).getPercentile (100.0f), 2.0f);

    const auto histogram = withCounts ({4, 0, 3, 0, 7});
    // The section covers bins 2 to 4 as a view on the parent's counts, so its total is 3 + 7 = 10.
    const auto section = histogram.getSection (2);
    EXPECT_EQ (section.getNumberOfBins(), 3);
    EXPECT_EQ (section.getStart(), 2.0f);
    EXPECT_FALSE (section.ownsCounts());
    EXPECT_EQ (section.getTotalCount(), 10);
}

TEST (LoudnessHistogram, LoudnessRangeUsesTheRelativelyGatedBins)
{
    auto grid = momentaryGrid();
    for (int i = 0; i < 50; ++i)
        grid.countValue (-20.0f);
    for (int i = 0; i < 50; ++i)
        grid.countValue (-30.0f);
    for (int i = 0; i < 50; ++i)
        grid.countValue (-60.0f); // below the relative gate of -20 LU
    // The mean above -70 is about -24.4 LUFS, so the relative gate falls near -44.4. That drops
    // the 50 counts at -60 and leaves the 10th and 95th percentiles at -30 and -20.
    const auto range = grid.getLoudnessRange (-70.0f, -20.0f, 10.0f, 95.0f);
    EXPECT_NEAR (*range.getStart(), -30.0f, 1e-4f);
    EXPECT_NEAR (*range.getEnd(), -20.0f, 1e-4f);
}

TEST (LoudnessHistogram, UncountingNeverGoesBelowZero)
{
    auto grid = momentaryGrid();
    grid.countValue (-23.0f);
    grid.uncountValue (-23.0f);
    grid.uncountValue (-23.0f);
    // Removing a value from an empty bin clamps the count at zero rather than making it -1.
    EXPECT_EQ (grid.getCount (grid.getBinIndex (-23.0f)), 0);
}

TEST (LoudnessHistogram, Errors)
{
    using std::invalid_argument;
    using std::runtime_error;
    // A histogram that was never set up has no bins, and each query on it throws runtime_error.
    LoudnessHistogram empty;
    EXPECT_EQ (messageOf<runtime_error> ([&] { empty.getBinIndex (0.0f); }),
               "histogram does not contain any bins");
    EXPECT_EQ (messageOf<runtime_error> ([&] { empty.getPercentile (50.0f); }),
               "histogram does not contain any bins");
    EXPECT_EQ (messageOf<runtime_error> ([&] { empty.getIntegratedLoudness (-70.0f); }),
               "histogram does not contain any bins");

    // With bins but no counts, only the percentile query fails, with its own message.
    auto grid = momentaryGrid();
    EXPECT_EQ (messageOf<runtime_error> ([&] { grid.getPercentile (50.0f); }),
               "Cannot compute a percentile of an empty histogram.");
    grid.countValue (-23.0f);
    EXPECT_EQ (messageOf<invalid_argument> ([&] { grid.getPercentile (100.5f); }),
               "Percentage must be between 0.f and 100.f");
    EXPECT_EQ (messageOf<invalid_argument> ([&] { grid.getPercentile (-1.0f); }),
               "Percentage must be between 0.f and 100.f");
    EXPECT_EQ (messageOf<invalid_argument> ([&] { grid.getBinValue (1610); }), "binIndex out of range");
    EXPECT_EQ (messageOf<invalid_argument> ([&] { grid.getSection (-1); }), "binIndex out of range");

    EXPECT_EQ (messageOf<invalid_argument> ([&] { grid.setup (-23.0f, -23.0f, 1); }),
               "numberOfBins must be greater than 0.");
    // 46 decimal places ask for a width of 1e-46, which is below the smallest positive float, so
    // the width check is the one that fires.
    EXPECT_EQ (messageOf<invalid_argument> ([&] { grid.setup (-23.0f, 0.0f, 46); }),
               "binWidth must be greater than 0.");
    // An infinite lower bound fails the bin-count check, not the width check.
    EXPECT_EQ (
        messageOf<invalid_argument> ([&] { grid.setup (-std::numeric_limits<float>::infinity(), 80.0f, 1); }),
        "numberOfBins must be greater than 0.");
    // A refused setup leaves the grid and its counts alone.
    EXPECT_EQ (grid.getNumberOfBins(), 1610);
    EXPECT_EQ (grid.getTotalCount(), 1);

    Histogram<int> plain;
    EXPECT_EQ (messageOf<invalid_argument> ([&] { plain.setup (0.0f, 0.0f, 3); }),
               "binWidth must be greater than 0.");
    EXPECT_EQ (messageOf<invalid_argument> ([&] { plain.setup (0.0f, 1.0f, 0); }),
               "numberOfBins must be greater than 0.");
}

TEST (LoudnessHistogram, CopiesOwnTheirCountsAndDeallocateEmpties)
{
    auto grid = momentaryGrid();
    grid.countValue (-23.0f);
    // The copy holds its own counts, so later counting on the original leaves the copy's total at
    // 1.
    LoudnessHistogram copy (grid);
    grid.countValue (-23.0f);
    EXPECT_EQ (copy.getTotalCount(), 1);
    EXPECT_TRUE (copy.ownsCounts());

    // Deallocating resets the bin count, the width and the start to zero.
    grid.deallocate();
    EXPECT_EQ (grid.getNumberOfBins(), 0);
    EXPECT_EQ (grid.getBinWidth(), 0.0f);
    EXPECT_EQ (grid.getStart(), 0.0f);
}

// The energy mean sums bin by bin in single precision; the result must not depend on how a bin's
// energy is obtained, on coarse grids and on a very fine one.
TEST (LoudnessHistogram, IntegratedLoudnessKeepsTheBitsOfTheBinByBinSum)
{
    struct Grid
    {
        float lower, upper;
        int decimalPlaces;
    };
    for (const Grid& grid : {Grid {-80.0f, -70.0f, 1}, Grid {-90.0f, 10.0f, 2}, Grid {-71.0f, -69.0f, 5}})
    {
        LoudnessHistogram histogram;
        histogram.setup (grid.lower, grid.upper, grid.decimalPlaces);
        const int n = histogram.getNumberOfBins();
        // Because 97 is prime, (k·37) % 97 runs through 0 to 96 once each, placing 97 values
        // evenly across the span in a scattered order.
        for (int k = 0; k < 97; ++k)
            histogram.countValue (grid.lower + (grid.upper - grid.lower) * float ((k * 37) % 97) / 97.0f);
        // The gate sits 30% of the way up the span, so only bins from the threshold's bin upwards
        // are summed.
        const float threshold = grid.lower + (grid.upper - grid.lower) * 0.3f;

        int sum = 0;
        float total = 0.0f;
        for (int i = histogram.getBinIndex (threshold); i < n; ++i)
        {
            const int c = histogram.getCount (i);
            if (c == 0)
                continue;
            const float start = histogram.getStart(), width = histogram.getBinWidth();
            total += std::pow (10.0f, (float (i) * width + start + LoudnessHistogram::loudnessOffset) / 10.0f) *
                     float (c);
            sum += c;
        }
        const float expected =
            10.0f * std::log10 (total / float (sum) + LoudnessHistogram::energyFloor) - LoudnessHistogram::loudnessOffset;
        EXPECT_EQ (histogram.getIntegratedLoudness (threshold), expected) << grid.decimalPlaces;
    }
}

namespace
{
// The walks as they were written before empty bins were passed in runs: bin by bin from the first.
float percentileBinByBin (const Histogram<int>& histogram, float percentage)
{
    // The total is summed in 64 bits, but the target is formed from a float total times a float
    // fraction before widening to double, and the comparison has to reproduce exactly that
    // rounding.
    std::int64_t total = 0;
    for (int i = 0; i < histogram.getNumberOfBins(); ++i)
        total += histogram.getCounts()[i];
    const double target = static_cast<float> (total) * (percentage / 100.0f);
    std::int64_t runningSum = 0;
    int i = 0;
    // The walk stops at the first bin whose running sum reaches the target, so empty bins before
    // that point never end it.
    for (; i < histogram.getNumberOfBins(); ++i)
    {
        runningSum += histogram.getCounts()[i];
        if (static_cast<double> (runningSum) >= target)
            break;
    }
    return histogram.getBinValue (i);
}

float integratedBinByBin (const LoudnessHistogram& histogram, float threshold)
{
    int sum = 0;
    float total = 0.0f;
    // Zero bins are skipped, so they add nothing to the sum or the total. A negative count still
    // enters both.
    for (int i = histogram.getBinIndex (threshold); i < histogram.getNumberOfBins(); ++i)
    {
        const int c = histogram.getCounts()[i];
        if (c == 0)
            continue;
        total += std::pow (10.0f, (float (i) * histogram.getBinWidth() + histogram.getStart() +
                                   LoudnessHistogram::loudnessOffset) /
                                      10.0f) *
                 float (c);
        sum += c;
    }
    // When no counts lie above the threshold, 0/0 makes the result NaN, and the test below
    // compares NaN by isnan rather than by value.
    return 10.0f * std::log10 (total / float (sum) + LoudnessHistogram::energyFloor) - LoudnessHistogram::loudnessOffset;
}
} // namespace

// Sparse counts as programme material leaves them (clusters, long empty runs, counts in the last bins,
// a negative count written directly): every query keeps the bits of the bin-by-bin walks.
TEST (LoudnessHistogram, RunsOfEmptyBinsKeepTheBitsOfTheBinByBinWalks)
{
    // A fixed seed makes the random counts the same on every run.
    std::mt19937 random (3);
    for (const float relativeGate : {-10.0f, -20.0f})
        for (int trial = 0; trial < 20; ++trial)
        {
            LoudnessHistogram histogram;
            // The grid runs from one LU below the combined gate up to its negative: -81 to 80 for
            // -10, and -91 to 90 for -20.
            histogram.setup (-70.0f + relativeGate - 1.0f, -(-70.0f + relativeGate), 1);
            const int n = histogram.getNumberOfBins();
            const int clusters = 1 + trial % 4;
            for (int c = 0; c < clusters; ++c)
            {
                const int centre = int (random() % std::uint32_t (n));
                for (int k = 0; k < 40 + trial * 10; ++k)
                {
                    // Each cluster spreads its counts over up to 41 bins around a random centre.
                    // Clamping piles the overflow into the end bins, which lengthens the runs of
                    // empty bins elsewhere.
                    const int bin = std::clamp (centre + int (random() % 41) - 20, 0, n - 1);
                    ++histogram.getCounts()[bin];
                }
            }
            if (trial % 5 == 1)
                histogram.getCounts()[n - 1] += 3;
            if (trial % 5 == 2)
                histogram.getCounts()[int (random() % std::uint32_t (n))] = -2;

            // Thresholds are taken at random steps of 1 to 23 bins, so gates that fall inside
            // empty runs are checked as well as gates on filled bins.
            for (int bin = 0; bin < n; bin += 1 + int (random() % 23))
            {
                const float threshold = histogram.getBinValue (bin);
                const float expected = integratedBinByBin (histogram, threshold);
                const float actual = histogram.getIntegratedLoudness (threshold);
                if (std::isnan (expected))
                    EXPECT_TRUE (std::isnan (actual)) << trial << " bin " << bin;
                else
                    EXPECT_EQ (actual, expected) << trial << " bin " << bin;
            }
            for (const float p : {0.0f, 0.5f, 10.0f, 50.0f, 95.0f, 100.0f})
            {
                const Histogram<int>::Section section = histogram.getSection (int (random() % std::uint32_t (n)));
                std::int64_t total = 0;
                for (int i = 0; i < section.getNumberOfBins(); ++i)
                    total += section.getCounts()[i];
                // Sections whose counts sum to zero or less are skipped, since a percentile needs
                // a positive total.
                if (total <= 0)
                    continue;
                EXPECT_EQ (section.getPercentile (p), percentileBinByBin (section, p)) << trial << " p " << p;
                EXPECT_EQ (histogram.getPercentile (p), percentileBinByBin (histogram, p)) << trial << " p " << p;
            }

            if (trial % 5 == 2)
                continue; // a negative count can leave no block above the gate
            // The relative gate is taken from the bin-by-bin mean above -70, so the range check
            // uses the same gate as the reference walk.
            const float gate = integratedBinByBin (histogram, -70.0f) + relativeGate;
            const Histogram<int>::Section gated = histogram.getSection (histogram.getBinIndex (gate));
            const float high = percentileBinByBin (gated, 95.0f), low = percentileBinByBin (gated, 10.0f);
            const vantor::Range<float> range = histogram.getLoudnessRange (-70.0f, relativeGate, 10.0f, 95.0f);
            EXPECT_EQ (*range.getStart(), low) << trial;
            // The expected end is never below the start: when the 95th percentile does not exceed
            // the 10th, both ends equal the 10th.
            EXPECT_EQ (*range.getEnd(), high > low ? high : low) << trial;
        }
}
