// The upsampler gives the same bits on every back end of the vector library, and the same bits as
// adding the products of each phase in tap order. Lowers the process's back end, so it runs alone.
#include "framework/CSimpleUpsampleWithFixedLatency.h"
#include "framework/VectorLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using vantor::CSimpleUpsampleWithFixedLatency;
namespace VectorLib = vantor::VectorLib;

namespace
{
using Channels = std::vector<std::vector<float>>;

Channels upsample (int ratio, const Channels& input, const std::vector<int>& blockSizes)
{
    CSimpleUpsampleWithFixedLatency up;
    EXPECT_EQ (up.init (int (input.size()), 1000, ratio), 0);
    const auto length = input[0].size();
    Channels output (input.size(), std::vector<float> (length * std::size_t (ratio)));
    std::size_t position = 0, next = 0;
    while (position < length)
    {
        const auto n =
            std::min<std::size_t> (std::size_t (blockSizes[next++ % blockSizes.size()]), length - position);
        std::vector<const float*> in;
        std::vector<float*> out;
        for (std::size_t c = 0; c < input.size(); ++c)
        {
            in.push_back (input[c].data() + position);
            out.push_back (output[c].data() + position * std::size_t (ratio));
        }
        EXPECT_EQ (up.process (in.data(), int (n), out.data()), int (n) * ratio);
        position += n;
    }
    return output;
}

/** Zero-stuffing and filtering, each output's products added in tap order. */
std::vector<float> inOrder (int ratio, const std::vector<float>& x)
{
    const double* h = CSimpleUpsampleWithFixedLatency::getPrototype (ratio);
    const int taps = 96 / ratio;
    std::vector<float> y (x.size() * std::size_t (ratio));
    for (std::size_t k = 0; k < x.size(); ++k)
        for (int i = 0; i < ratio; ++i)
        {
            float sum = 0.0f;
            for (int t = 0; t < taps; ++t)
            {
                // Row ratio - 1 - i of the polyphase split, applied to the window ending at k.
                const float coefficient = static_cast<float> (h[(ratio - 1 - i) + ratio * t]);
                const auto position = std::ptrdiff_t (k) + t - (taps - 1);
                sum += coefficient * (position >= 0 ? x[std::size_t (position)] : 0.0f);
            }
            y[k * std::size_t (ratio) + std::size_t (i)] = sum;
        }
    return y;
}
} // namespace

TEST (CSimpleUpsampleWithFixedLatencyBackEnds, EveryBackEndGivesTheSameBits)
{
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    Channels input (2, std::vector<float> (2999));
    for (auto& channel : input)
        for (auto& v : channel)
            v = dist (rng);

    const std::vector<std::vector<int>> cuts{{1000}, {1}, {7, 16, 9, 31}, {999, 3}, {32, 17, 48, 15, 64, 33}};
    const std::vector<float> expected[] = {inOrder (4, input[1]), inOrder (6, input[1])};
    // From the best back end down: set-up can only lower the bound one.
    int levelsTried = 0;
    for (std::int32_t level :
         {VectorLib::Level::avx, VectorLib::Level::sse42, VectorLib::Level::sse2, VectorLib::Level::portable})
    {
        if (!VectorLib::isLevelSupported (level) || level > VectorLib::getLevel())
            continue;
        VectorLib::setup (level);
        ASSERT_EQ (VectorLib::getLevel(), level);
        ++levelsTried;
        // The 512-bit kernels where the processor has them, and the 256-bit ones.
        for (const bool wide : {true, false})
        {
            CSimpleUpsampleWithFixedLatency::allowWideKernels (wide);
            for (int r = 0; r < 2; ++r)
                for (const auto& cut : cuts)
                    EXPECT_EQ (upsample (r == 0 ? 4 : 6, input, cut)[1], expected[r])
                        << "level " << level << (wide ? " wide" : "");
        }
        CSimpleUpsampleWithFixedLatency::allowWideKernels (true);
    }
    EXPECT_GE (levelsTried, 2);
    std::printf ("512-bit kernels %s\n", CSimpleUpsampleWithFixedLatency::hasWideKernels() ? "tried" : "not supported");
}
