/*
 * Tests SingleChannelTruePeakMeter, which reports in decibels the largest absolute value of a
 * block after upsampling. The sample rate picks the upsampling, seen here through the latency, and
 * the filter state runs on from block to block until reset. Helpers wrap parts of a vector as
 * blocks and take the largest block peak over a signal cut into cycling sizes, so splits can be
 * compared exactly. The last test checks the static peak search, in both of its forms, against a
 * sequential reference, NaNs included.
 */
#include "metering/SingleChannelTruePeakMeter.h"

#include "framework/AlgorithmExceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace vantor;
using vantor::Metering::SingleChannelTruePeakMeter;

namespace
{
ParameterMap parameters (unsigned int sampleRate, unsigned int maxBlock)
{
    ParameterMap map;
    map.set (SingleChannelTruePeakMeter::sampleRate(), sampleRate);
    map.set (SingleChannelTruePeakMeter::maxInputBlockSize(), maxBlock);
    return map;
}

float measure (SingleChannelTruePeakMeter& meter, std::vector<float>& samples, std::size_t start,
               std::size_t length)
{
    // The block starts at samples[start]; the peak is written to the float output in dB.
    const Vector<float> block (samples.data() + start, std::int32_t (length), false);
    float peak = 0.0f;
    meter.processChecked (block, peak);
    return peak;
}

/** The largest block true peak over the signal cut into blocks of the given sizes (cycled). */
float largestOverBlocks (unsigned int sampleRate, std::vector<float> samples,
                         const std::vector<int>& blockSizes, std::size_t settle = 0)
{
    SingleChannelTruePeakMeter meter;
    meter.prepare (parameters (sampleRate, 1024), true);
    // −∞ is what a silent block reads, so any block can replace it.
    float largest = -std::numeric_limits<float>::infinity();
    std::size_t start = 0, next = 0;
    while (start < samples.size())
    {
        const auto n = std::min<std::size_t> (std::size_t (blockSizes[next++ % blockSizes.size()]),
                                              samples.size() - start);
        const float peak = measure (meter, samples, start, n);
        // Blocks starting before settle are left out, so the filter's start-up from silence does
        // not count.
        if (start >= settle)
            largest = std::max (largest, peak);
        start += n;
    }
    return largest;
}

/** A sine at a quarter of the rate, sampled at 45 degrees: samples of +-0.7071 only. */
std::vector<float> quarterRateSine (std::size_t length)
{
    std::vector<float> x (length);
    for (std::size_t n = 0; n < length; ++n)
        x[n] = static_cast<float> (std::sin (M_PI / 2.0 * double (n) + M_PI / 4.0));
    return x;
}
} // namespace

TEST (SingleChannelTruePeakMeter, RatioAndLatencyFollowTheSampleRate)
{
    // Rates below 44100 give latency 8 and the rest 12, with 44099 and 44100 marking the switch;
    // these are the latencies SimpleUpsampler has at ratios 6 and 4.
    const std::pair<unsigned int, unsigned int> cases[] = {{32000, 8},  {44099, 8},  {44100, 12}, {48000, 12},
                                                           {88200, 12}, {96000, 12}, {192000, 12}};
    for (const auto& [rate, latency] : cases)
    {
        SingleChannelTruePeakMeter meter;
        EXPECT_EQ (meter.getLatency(), 0u);
        meter.prepare (parameters (rate, 256), true);
        EXPECT_EQ (meter.getLatency(), latency) << rate;
    }
}

TEST (SingleChannelTruePeakMeter, ImpulseReadsTheLargestCoefficient)
{
    // 20 log10 (0.974334972996265) and 20 log10 (0.978702504534071).
    const std::pair<unsigned int, float> cases[] = {{48000, -0.226f}, {44100, -0.226f}, {32000, -0.187f}};
    for (const auto& [rate, expected] : cases)
    {
        // 24 samples take in the peak of the response, which comes at most 12 samples after the
        // impulse.
        std::vector<float> impulse (24, 0.0f);
        impulse[0] = 1.0f;
        SingleChannelTruePeakMeter meter;
        meter.prepare (parameters (rate, 64), true);
        EXPECT_NEAR (measure (meter, impulse, 0, impulse.size()), expected, 0.001f) << rate;
    }
}

TEST (SingleChannelTruePeakMeter, SilenceIsMinusInfinity)
{
    std::vector<float> zeros (100, 0.0f);
    SingleChannelTruePeakMeter meter;
    meter.prepare (parameters (48000, 100), true);
    const float peak = measure (meter, zeros, 0, zeros.size());
    // With no signal the largest absolute value is zero, whose dB value is −∞.
    EXPECT_TRUE (std::isinf (peak) && peak < 0.0f);
}

TEST (SingleChannelTruePeakMeter, QuarterRateSineAtFortyFiveDegrees)
{
    // Sample peak -3.01 dBFS; the true peak is about 0 dBTP, read a little low at ratio 4.
    const auto sine = quarterRateSine (4800);
    // The first 480 samples are left out; ratio 4 at 48000 reads about −0.18 dB and ratio 6 at
    // 32000 about 0.01 dB.
    EXPECT_NEAR (largestOverBlocks (48000, sine, {480}, 480), -0.18f, 0.02f);
    EXPECT_NEAR (largestOverBlocks (32000, sine, {480}, 480), 0.01f, 0.02f);
}

TEST (SingleChannelTruePeakMeter, BlockSplitKeepsTheMaximum)
{
    std::vector<float> x (5000);
    for (std::size_t n = 0; n < x.size(); ++n)
        x[n] = 0.8f * static_cast<float> (std::sin (0.37 * double (n)) * std::sin (0.0031 * double (n)));
    const float reference = largestOverBlocks (48000, x, {1024});
    // Exact equality: the peak over the signal must not depend on where blocks are cut.
    EXPECT_EQ (largestOverBlocks (48000, x, {1}), reference);
    EXPECT_EQ (largestOverBlocks (48000, x, {7, 1000, 33}), reference);
    // 44000 is below 44100, so this line checks the other upsampling in the same way.
    EXPECT_EQ (largestOverBlocks (44000, x, {7, 1000, 33}), largestOverBlocks (44000, x, {1024}));
}

TEST (SingleChannelTruePeakMeter, InputUpToTheMaximumBlock)
{
    SingleChannelTruePeakMeter meter;
    meter.prepare (parameters (48000, 512), true);
    std::vector<float> x (513, 0.5f);
    // Both views share one buffer; only their lengths differ, 512 and 513.
    const Vector<float> fits (x.data(), 512, false), tooLong (x.data(), 513, false);
    float peak = 0.0f;
    EXPECT_TRUE (meter.canProcess (fits, peak).success());
    EXPECT_FALSE (meter.canProcess (tooLong, peak).success());
    try
    {
        meter.process (tooLong, peak);
        FAIL() << "a block longer than maxInputBlockSize was processed";
    }
    catch (const AlgorithmExceptions::CannotProcess& e)
    {
        EXPECT_NE (std::string (e.what()).find ("input length must not be greater than maxInputBlockSize"),
                   std::string::npos);
    }
}

TEST (SingleChannelTruePeakMeter, InvalidParametersAreRefusedWhenPreparing)
{
    // Sample rates 0 and 1 and a block size of 0 are refused by canPrepare and by prepare.
    const std::pair<unsigned int, unsigned int> cases[] = {{0, 64}, {1, 64}, {48000, 0}};
    for (const auto& [rate, block] : cases)
    {
        SingleChannelTruePeakMeter meter;
        EXPECT_FALSE (meter.canPrepare (parameters (rate, block)).success()) << rate << " " << block;
        EXPECT_THROW (meter.prepare (parameters (rate, block), true), AlgorithmExceptions::CannotPrepare);
    }
    ParameterMap noBlock;
    noBlock.set (SingleChannelTruePeakMeter::sampleRate(), 48000u);
    EXPECT_FALSE (SingleChannelTruePeakMeter().canPrepare (noBlock).success());
}

TEST (SingleChannelTruePeakMeter, FilterRunsOnAcrossBlocksUntilReset)
{
    // An impulse on the last sample of a block peaks in the next block, 12 samples later.
    std::vector<float> signal (48, 0.0f);
    signal[23] = 1.0f;
    SingleChannelTruePeakMeter meter;
    meter.prepare (parameters (48000, 64), true);
    // Only the start of the response falls in this block, which therefore reads below −20 dB.
    EXPECT_LT (measure (meter, signal, 0, 24), -20.0f);
    // This block's input is all zeros; its peak of −0.226 dB comes from the filter state carried
    // over.
    EXPECT_NEAR (measure (meter, signal, 24, 24), -0.226f, 0.001f);

    measure (meter, signal, 0, 24);
    // reset clears that state, so the same zero block then reads −∞.
    meter.reset();
    EXPECT_EQ (measure (meter, signal, 24, 24), -std::numeric_limits<float>::infinity());

    meter.release();
    // Preparing at 32000 after release switches to latency 8.
    meter.prepare (parameters (32000, 64), true);
    EXPECT_EQ (meter.getLatency(), 8u);
    // Starting at sample 23 puts the impulse first in the block, so its whole peak falls inside.
    EXPECT_NEAR (measure (meter, signal, 23, 24), -0.187f, 0.001f);
}

namespace
{
// The pass the meter has always made: smallest and largest in sample order, then the larger of the
// largest and the negated smallest.
float sequentialLargestAbsolute (const std::vector<float>& samples)
{
    // Empty input gives 0.
    if (samples.empty())
        return 0.0f;
    // Both are seeded with samples[0], so a leading NaN stays in both because every comparison
    // with NaN is false, while later NaNs never replace a value; the last line then returns that
    // NaN too.
    float smallest = samples[0], largest = samples[0];
    for (const float s : samples)
    {
        smallest = s < smallest ? s : smallest;
        largest = largest < s ? s : largest;
    }
    // Returns the negated smallest only when it exceeds the largest: {−1.5, 0.3} gives 1.5.
    return largest < -smallest ? -smallest : largest;
}
} // namespace

TEST (SingleChannelTruePeakMeter, PeakSearchMatchesTheSequentialPassInEveryWidth)
{
    std::mt19937 random (5);
    std::uniform_real_distribution<float> uniform (-1.0f, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Lengths around 16 and 64 and their multiples leave full groups and partial tails of many
    // sizes, including the empty signal.
    for (const int length : {0, 1, 2, 15, 16, 17, 63, 64, 65, 127, 2048, 2051, 3072})
        for (int variant = 0; variant < 6; ++variant)
        {
            std::vector<float> samples (static_cast<std::size_t> (length));
            for (auto& s : samples)
                s = uniform (random);
            if (length > 0)
            {
                // One random position per signal gets the variant's special value.
                const auto at = static_cast<std::size_t> (random() % std::uint32_t (length));
                if (variant == 1)
                    samples[at] = -1.5f; // the peak is a negative sample
                if (variant == 2)
                    samples[at] = nan; // a later NaN is never taken
                if (variant == 3)
                    samples[0] = nan; // a leading one stays
                if (variant == 4)
                    for (auto& s : samples)
                        s = -std::fabs (s); // all negative
                if (variant == 5)
                    samples.back() = 2.0f; // the peak in the last, partial group
            }
            const float expected = sequentialLargestAbsolute (samples);
            // Both forms of the search must give the expected value exactly.
            for (const bool wide : {true, false})
            {
                const float actual = SingleChannelTruePeakMeter::largestAbsoluteValue (samples.data(), length, wide);
                // NaN compares unequal to itself, so a NaN result is only checked to be NaN.
                if (std::isnan (expected))
                    EXPECT_TRUE (std::isnan (actual)) << length << " variant " << variant;
                else
                    EXPECT_EQ (actual, expected) << length << " variant " << variant << (wide ? " wide" : "");
            }
        }
}
