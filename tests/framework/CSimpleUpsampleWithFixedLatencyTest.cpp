/*
 * Checks the upsampler's init and refusal rules, its reported tap and latency counts, and its
 * output for ratios 4 and 6. Every input goes through a helper that cuts it into cycled block
 * sizes, so each test also checks that block boundaries leave the result unchanged. Expected
 * output comes from the prototype returned by getPrototype: an impulse must reproduce it sample
 * for sample, noise must match zero-stuffed filtering in double, and a constant input must settle
 * to one fixed value per phase once all taps are filled.
 */
#include "framework/CSimpleUpsampleWithFixedLatency.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using vantor::CSimpleUpsampleWithFixedLatency;

namespace
{
using Channels = std::vector<std::vector<float>>;

// Runs the input through the upsampler cut into blocks of the given sizes (cycled).
Channels upsample (CSimpleUpsampleWithFixedLatency& up, const Channels& input, const std::vector<int>& blockSizes)
{
    const int numChannels = static_cast<int> (input.size());
    const int length = static_cast<int> (input[0].size());
    const int ratio = up.getRatio();
    // Output holds ratio samples per input sample, so the block starting at input position p
    // writes from output index p * ratio.
    Channels output (input.size(), std::vector<float> (std::size_t (length * ratio), 0.0f));
    int position = 0;
    std::size_t next = 0;
    while (position < length)
    {
        // Block sizes are cycled and the last block is clipped to what remains, e.g. 997 samples
        // cut as {512, 3} end with a block of 2.
        const int n = std::min (blockSizes[next++ % blockSizes.size()], length - position);
        std::vector<const float*> in;
        std::vector<float*> out;
        for (int c = 0; c < numChannels; ++c)
        {
            in.push_back (input[std::size_t (c)].data() + position);
            out.push_back (output[std::size_t (c)].data() + position * ratio);
        }
        EXPECT_EQ (up.process (in.data(), n, out.data()), n * ratio);
        position += n;
    }
    return output;
}

Channels noise (int numChannels, int length, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    Channels x (std::size_t (numChannels), std::vector<float> (static_cast<std::size_t> (length)));
    for (auto& channel : x)
        for (auto& v : channel)
            v = dist (rng);
    return x;
}

class UpsamplerRatio : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST (CSimpleUpsampleWithFixedLatency, InitAndCounts)
{
    CSimpleUpsampleWithFixedLatency up;
    EXPECT_EQ (up.getRatio(), 1);
    // Ratio 5 is refused and the ratio stays at its default of 1.
    EXPECT_EQ (up.init (1, 64, 5), -1);
    EXPECT_EQ (up.getRatio(), 1);

    ASSERT_EQ (up.init (2, 64, 4), 0);
    // The counts follow from the 96-tap prototype: 96 / 4 = 24 taps per phase, a latency of 48
    // output samples, which is 48 / 4 = 12 input samples; toInputSamples rounds down, so 41 / 4
    // gives 10.
    EXPECT_EQ (up.getTapsPerPhase(), 24);
    EXPECT_EQ (up.getLatencyInOutputSamples(), 48);
    EXPECT_EQ (up.getLatencyInInputSamples(), 12);
    EXPECT_EQ (up.toInputSamples (41), 10);

    ASSERT_EQ (up.init (1, 64, 6), 0);
    // For ratio 6 the same 96 taps give 16 per phase and a latency of 48 / 6 = 8 input samples.
    EXPECT_EQ (up.getTapsPerPhase(), 16);
    EXPECT_EQ (up.getLatencyInOutputSamples(), 48);
    EXPECT_EQ (up.getLatencyInInputSamples(), 8);

    // A failed init keeps the ratio but leaves nothing to process with.
    EXPECT_EQ (up.init (1, 64, 3), -1);
    EXPECT_EQ (up.getRatio(), 6);
    float in[4] = {}, out[24] = {};
    const float* inputs[] = {in};
    float* outputs[] = {out};
    EXPECT_EQ (up.process (inputs, 4, outputs), -1);
}

TEST (CSimpleUpsampleWithFixedLatency, RefusesWhatItCannotHold)
{
    CSimpleUpsampleWithFixedLatency never;
    float in[4] = {}, out[24] = {};
    const float* inputs[] = {in};
    float* outputs[] = {out};
    EXPECT_EQ (never.process (inputs, 4, outputs), -1);

    CSimpleUpsampleWithFixedLatency up;
    // Zero channels, a zero maximum block size and a huge one are all refused.
    EXPECT_EQ (up.init (0, 64, 4), -1);
    EXPECT_EQ (up.init (1, 0, 4), -1);
    EXPECT_EQ (up.init (1, 1 << 30, 4), -1);
    ASSERT_EQ (up.init (1, 4, 4), 0);
    std::vector<float> big (5, 1.0f), bigOut (20, 7.0f);
    const float* bigIn[] = {big.data()};
    float* bigOuts[] = {bigOut.data()};
    // With a maximum block of 4, a block of 5 or a negative count returns -1 and leaves the output
    // untouched, while an empty block returns 0.
    EXPECT_EQ (up.process (bigIn, 5, bigOuts), -1);
    EXPECT_EQ (up.process (bigIn, -1, bigOuts), -1);
    EXPECT_TRUE (std::all_of (bigOut.begin(), bigOut.end(), [] (float v) { return v == 7.0f; }));
    EXPECT_EQ (up.process (bigIn, 0, bigOuts), 0);
}

TEST_P (UpsamplerRatio, ImpulseResponseIsThePrototypeForAnyBlockCut)
{
    const int ratio = GetParam();
    const double* h = CSimpleUpsampleWithFixedLatency::getPrototype (ratio);
    ASSERT_NE (h, nullptr);
    for (const auto& cut : std::vector<std::vector<int>>{{40}, {1}, {3, 7, 1}, {13, 2}})
    {
        CSimpleUpsampleWithFixedLatency up;
        ASSERT_EQ (up.init (2, 40, ratio), 0);
        Channels impulse (2, std::vector<float> (40, 0.0f));
        impulse[0][0] = 1.0f;
        impulse[1][0] = -0.5f;
        const auto out = upsample (up, impulse, cut);
        // A unit impulse meets one tap per output sample, so the first 96 outputs must equal the
        // prototype converted to float exactly, the -0.5 channel is an exact scaling, and every
        // later output is zero.
        for (int m = 0; m < 96; ++m)
        {
            EXPECT_EQ (out[0][std::size_t (m)], static_cast<float> (h[m])) << "sample " << m;
            EXPECT_EQ (out[1][std::size_t (m)], -0.5f * static_cast<float> (h[m])) << "sample " << m;
        }
        for (std::size_t m = 96; m < out[0].size(); ++m)
            EXPECT_EQ (out[0][m], 0.0f);

        // The two largest outputs straddle the reported latency.
        std::vector<int> order (96);
        for (int m = 0; m < 96; ++m)
            order[std::size_t (m)] = m;
        std::sort (order.begin(), order.end(),
                   [&] (int a, int b) { return out[0][std::size_t (a)] > out[0][std::size_t (b)]; });
        EXPECT_EQ (std::min (order[0], order[1]), 47);
        EXPECT_EQ (std::max (order[0], order[1]), 48);
    }
}

TEST_P (UpsamplerRatio, BlockCutsGiveTheSameOutputAsOneBlock)
{
    const int ratio = GetParam();
    const auto input = noise (3, 997, 7u + unsigned (ratio));
    CSimpleUpsampleWithFixedLatency whole;
    ASSERT_EQ (whole.init (3, 1024, ratio), 0);
    // The single block size of 1024 is clipped to 997, so the reference comes from one process
    // call.
    const auto reference = upsample (whole, input, {1024});
    for (const auto& cut : std::vector<std::vector<int>>{{1}, {23, 1, 100}, {512, 3}, {5, 1024}})
    {
        CSimpleUpsampleWithFixedLatency up;
        ASSERT_EQ (up.init (3, 1024, ratio), 0);
        EXPECT_EQ (upsample (up, input, cut), reference);
    }

    // Zero-stuffing and filtering with the prototype, in double, agrees to float accuracy.
    const double* h = CSimpleUpsampleWithFixedLatency::getPrototype (ratio);
    double worst = 0.0;
    for (int m = 0; m < 997 * ratio; ++m)
    {
        double sum = 0.0;
        // Tap n contributes to output m only when m - n is a non-negative multiple of the ratio,
        // i.e. lands on a stuffed input sample, whose index is (m - n) / ratio.
        for (int n = 0; n < 96; ++n)
            if ((m - n) >= 0 && (m - n) % ratio == 0)
                sum += h[n] * double (input[1][std::size_t ((m - n) / ratio)]);
        worst = std::max (worst, std::abs (sum - double (reference[1][std::size_t (m)])));
    }
    EXPECT_LT (worst, 2e-6);
}

TEST_P (UpsamplerRatio, SecondInitClearsTheHistory)
{
    const int ratio = GetParam();
    const auto input = noise (1, 64, 3u);
    CSimpleUpsampleWithFixedLatency up;
    ASSERT_EQ (up.init (1, 64, ratio), 0);
    const auto first = upsample (up, input, {64});
    // Re-init on the same object must reproduce the first run exactly, so no history from the
    // first 64 samples carries over.
    ASSERT_EQ (up.init (1, 64, ratio), 0);
    EXPECT_EQ (upsample (up, input, {64}), first);
}

INSTANTIATE_TEST_SUITE_P (Ratios, UpsamplerRatio, ::testing::Values (4, 6));

TEST (CSimpleUpsampleWithFixedLatency, ConstantInputSettlesToThePassbandRipple)
{
    struct Case
    {
        int ratio;
        int settledFrom;
        std::vector<float> period;
    };
    const std::vector<Case> cases = {
        {4, 23, {0.9996f, 0.9991f, 0.9991f, 0.9996f}},
        {6, 15, {1.0019f, 1.0046f, 1.0061f, 1.0061f, 1.0046f, 1.0019f}},
    };
    for (const auto& c : cases)
    {
        CSimpleUpsampleWithFixedLatency up;
        ASSERT_EQ (up.init (1, 64, c.ratio), 0);
        // A constant 1.0 is fed in blocks of 17, so the settling point falls inside a block.
        const auto out = upsample (up, Channels (1, std::vector<float> (64, 1.0f)), {17});
        const auto at = [&] (int k, int i) { return out[0][std::size_t (k * c.ratio + i)]; };
        bool settledEarlier = true;
        for (int i = 0; i < c.ratio; ++i)
        {
            // settledFrom is taps per phase minus one (24 - 1 = 23 for ratio 4, 16 - 1 = 15 for
            // ratio 6): from there every tap sees 1.0, so each phase outputs the sum of its taps
            // and must stay exactly constant, the values showing the passband ripple.
            EXPECT_NEAR (at (c.settledFrom, i), c.period[std::size_t (i)], 1e-4) << "ratio " << c.ratio;
            for (int k = c.settledFrom + 1; k < 64; ++k)
                EXPECT_EQ (at (k, i), at (c.settledFrom, i)) << "ratio " << c.ratio << " sample " << k;
            settledEarlier = settledEarlier && at (c.settledFrom - 1, i) == at (c.settledFrom, i);
        }
        // One input sample earlier the filter has not filled yet.
        EXPECT_FALSE (settledEarlier) << "ratio " << c.ratio;
    }
}
