/*
 * Tests a resampling core, made by a factory, for float or 16-bit samples. It covers the factory's
 * argument checks, the interpolation table the core builds, the number of outputs each input block
 * yields, accuracy against an ideal sine, and the buffered, prefill, offset and multi-channel
 * paths. The core holds back a margin of input frames and keeps its history between process calls,
 * so the same stream fed in different block cuts must give the same samples. The feed helper
 * checks each block's count against getNumOutputSamples and watches for writes past that count.
 */
#include "framework/CResampleBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace vantor::Resample;

namespace
{
constexpr double twoPi = 6.283185307179586;

// Creates a core through the factory, expecting success, and wraps the raw pointer in
// ResampleCorePtr.
ResampleCorePtr makeCore (int L, int maxInput, int channels = 1, int type = SampleType::floatSamples)
{
    CResampleBase* raw = nullptr;
    EXPECT_EQ (createResampleCore (&raw, L, maxInput, channels, type), Status::ok);
    return ResampleCorePtr (raw);
}

// A sine sampled at the given rate. startAt shifts the sample index, so a negative value gives the
// samples that precede the stream.
std::vector<float> sine (double frequency, double rate, int length, double amplitude = 0.5, int startAt = 0)
{
    std::vector<float> x (static_cast<std::size_t> (length));
    for (int i = 0; i < length; ++i)
        x[std::size_t (i)] = float (amplitude * std::sin (twoPi * frequency * (i + startAt) / rate));
    return x;
}

// Feeds the input in blocks (sizes cycled); checks every block's count against getNumOutputSamples.
std::vector<int> feed (CResampleBase& core, const std::vector<float>& input, const std::vector<int>& blocks,
                       float in, float out, std::vector<float>* output = nullptr)
{
    std::vector<int> counts;
    std::size_t position = 0, next = 0;
    while (position < input.size())
    {
        // Block sizes repeat in the given order, and the last block is cut to whatever input
        // remains.
        const int n = std::min (blocks[next++ % blocks.size()], int (input.size() - position));
        const int expected = core.getNumOutputSamples (n, in, out);
        // One sentinel sample past the announced count catches any write beyond it. At least one
        // sample is allocated even when the count is zero or negative.
        std::vector<float> block (std::size_t (expected > 0 ? expected : 0) + 1, 12345.0f);
        // The input is mono, and the count produced must equal the count predicted from the same
        // arguments.
        const int produced = core.process (input.data() + position, block.data(), in, out, 1, n);
        EXPECT_EQ (produced, expected) << "block " << counts.size();
        EXPECT_EQ (block.back(), 12345.0f) << "wrote past the announced count";
        counts.push_back (produced);
        if (output != nullptr && produced > 0)
            output->insert (output->end(), block.begin(), block.begin() + produced);
        position += std::size_t (n);
    }
    return counts;
}
} // namespace

TEST (CResampleBase, FactoryRefusesInvalidArguments)
{
    struct Case
    {
        int L, type;
    };
    // An L of 0 or 121 is refused, as is any sample type other than 0 or 1. On refusal the output
    // pointer is set to null, which the non-null start value 0x1 makes visible.
    for (const auto& c : std::vector<Case>{{0, 0}, {121, 0}, {-3, 1}, {3, 2}, {3, -1}})
    {
        CResampleBase* core = reinterpret_cast<CResampleBase*> (0x1);
        EXPECT_EQ (createResampleCore (&core, c.L, 512, 1, c.type), Status::invalidArgument);
        EXPECT_EQ (core, nullptr);
    }
    CResampleBase* core = nullptr;
    // A zero maximum input or zero channels is refused, as is a maximum input of 1 << 30 frames at
    // L 120 with eight channels.
    EXPECT_EQ (createResampleCore (&core, 3, 0, 1, 0), Status::invalidArgument);
    EXPECT_EQ (createResampleCore (&core, 3, 512, 0, 0), Status::invalidArgument);
    EXPECT_EQ (createResampleCore (&core, 120, 1 << 30, 8, 0), Status::invalidArgument);
    EXPECT_EQ (core, nullptr);

    for (int type : {0, 1})
    {
        EXPECT_EQ (createResampleCore (&core, 120, 16, 2, type, 77), Status::ok);
        ASSERT_NE (core, nullptr);
        // Destroying sets the pointer to null. Both an already-null pointer and a null address are
        // accepted afterwards.
        destroyResampleCore (&core);
        EXPECT_EQ (core, nullptr);
    }
    destroyResampleCore (&core);
    destroyResampleCore (nullptr);
}

TEST (CResampleBase, ConfigurationAndTable)
{
    struct Case
    {
        int L;
        float in, out;
        int tableLength, halfWidth, margin, step;
        float cutoff;
    };
    // The table holds 256 entries per unit of L (3 → 768, 16 → 4096), and the half width is L + 1.
    // The step is 32768 · out / in, rounded: 32768 / 3 ≈ 10922.7 → 10923 for 48 kHz to 16 kHz, and
    // 32768 · 16000 / 44100 ≈ 11888.6 → 11889. The margin depends on both L and the ratio.
    const std::vector<Case> cases = {
        {3, 48000.0f, 16000.0f, 768, 4, 13, 10923, 0.90234375f},
        {3, 44100.0f, 16000.0f, 768, 4, 12, 11889, 0.90234375f},
        {3, 16000.0f, 16000.0f, 768, 4, 8, 32768, 0.90234375f},
        {16, 16000.0f, 48000.0f, 4096, 17, 34, 32768, 0.9125f},
    };
    for (const auto& c : cases)
    {
        auto core = makeCore (c.L, 512);
        EXPECT_EQ (core->getTableLength(), c.tableLength);
        EXPECT_EQ (core->getHalfWidth(), c.halfWidth);
        EXPECT_FLOAT_EQ (core->getCutoff(), c.cutoff);
        EXPECT_EQ (core->getNumPrefillSamples (c.in, c.out), c.margin);
        EXPECT_EQ (CResampleBase::tableStep (c.out / c.in), c.step);
        EXPECT_FLOAT_EQ (core->getGain(), 0.99f);

        // The float core exposes the table values and their differences. Each difference is the
        // next value minus this one, the last difference is zero, and the first value equals the
        // cutoff.
        const auto& table = static_cast<const CResampleFloat&> (*core);
        EXPECT_EQ (table.getValues()[0], core->getCutoff());
        EXPECT_EQ (table.getDifferences()[c.tableLength - 1], 0.0f);
        for (int i = 0; i + 1 < c.tableLength; i += 37)
            EXPECT_EQ (table.getDifferences()[i], table.getValues()[i + 1] - table.getValues()[i]);
        // The wing falls to about zero at the end of the Kaiser window.
        EXPECT_LT (std::abs (table.getValues()[c.tableLength - 1]), 1e-4f);
    }
}

TEST (CResampleBase, BlockCountsOfTheDocumentedConversions)
{
    struct Case
    {
        float in, out;
        int block;
        std::vector<int> firstCounts;
    };
    // The first block gives fewer outputs because the margin is held back. (480 − 13) / 3 ≈ 155.7
    // gives 156, and equal rates give 160 − 8 = 152. Later blocks give the full 160.
    const std::vector<Case> cases = {
        {48000.0f, 16000.0f, 480, {156, 160, 160, 160, 160, 160}},
        {44100.0f, 16000.0f, 441, {156, 160, 160, 160, 160, 160}},
        {16000.0f, 16000.0f, 160, {152, 160, 160, 160, 160, 160}},
    };
    for (const auto& c : cases)
    {
        auto core = makeCore (3, c.block);
        const auto input = sine (440.0, c.in, c.block * 6);
        EXPECT_EQ (feed (*core, input, {c.block}, c.in, c.out), c.firstCounts) << c.in;
    }

    // Fixed 512-sample input blocks at 48 kHz to 16 kHz: 167 first, then 170 or 171.
    auto core = makeCore (3, 512);
    // The first block gives 167 from (512 − 13) / 3 ≈ 166.3. Since 512 is not a multiple of 3,
    // later blocks alternate between 170 and 171 as the fractional position carries over.
    const auto counts = feed (*core, sine (1000.0, 48000.0, 512 * 60), {512}, 48000.0f, 16000.0f);
    EXPECT_EQ (counts[0], 167);
    int total = 0;
    for (std::size_t i = 1; i < counts.size(); ++i)
    {
        EXPECT_TRUE (counts[i] == 170 || counts[i] == 171) << counts[i];
        total += counts[i];
    }
    // Over the long run, a third of the input comes out.
    EXPECT_NEAR (total, 59 * 512 / 3.0, 1.0);
}

TEST (CResampleBase, CountsAgreeForAnyRatioAndBlockCut)
{
    struct Case
    {
        float in, out;
        int L;
    };
    const std::vector<Case> cases = {{48000.0f, 16000.0f, 3},  {44100.0f, 16000.0f, 16}, {16000.0f, 48000.0f, 3},
                                     {96000.0f, 16000.0f, 16}, {32000.0f, 16000.0f, 1},  {8000.0f, 44100.0f, 120},
                                     {44100.0f, 48000.0f, 8},  {192000.0f, 8000.0f, 4},
                                     {192000.0f, 400.0f, 3},   {8000.0f, 192000.0f, 2}};
    // A fixed seed keeps the block sizes the same on every run.
    std::mt19937 rng (11);
    for (const auto& c : cases)
    {
        // Blocks of at least one output's worth of input: a block shorter than that still yields one
        // output, which runs ahead of the input until later blocks catch up.
        std::uniform_int_distribution<int> sizes (std::max (1, int (std::ceil (c.in / c.out))), 700);
        auto core = makeCore (c.L, 700);
        std::vector<int> blocks;
        for (int i = 0; i < 40; ++i)
            blocks.push_back (sizes (rng));
        const auto counts = feed (*core, sine (300.0, c.in, 20000), blocks, c.in, c.out);
        int total = 0;
        for (int k : counts)
            total += k;
        // Everything but the held-back margin comes out, within an output and a few input frames of
        // carry.
        const double g = double (c.out / c.in);
        // For example, 48 kHz to 16 kHz with L 3 gives g = 1/3, so about (20000 − 13) / 3 ≈ 6662.3
        // outputs are expected, within 1 + 4/3.
        const double expected = (20000 - core->getNumPrefillSamples (c.in, c.out)) * g;
        EXPECT_NEAR (total, expected, 1.0 + 4.0 * g) << c.in << " -> " << c.out;
    }
}

TEST (CResampleBase, ShortFirstBlockGivesNothing)
{
    const auto input = sine (1000.0, 48000.0, 480);
    auto core = makeCore (3, 480);
    std::vector<float> output (200, 0.0f);
    // Ten input samples do not get past the 13-sample margin, so nothing comes out.
    EXPECT_EQ (core->getNumOutputSamples (10, 48000.0f, 16000.0f), 0);
    EXPECT_EQ (core->process (input.data(), output.data(), 48000.0f, 16000.0f, 1, 10), 0);

    // The margin stays held back: the rest of the block gives what one whole block gives, sample for
    // sample.
    EXPECT_EQ (core->getNumInputSamples (156, 48000.0f, 16000.0f), 480 - 10 + 1);
    EXPECT_EQ (core->getNumOutputSamples (470, 48000.0f, 16000.0f), 156);
    ASSERT_EQ (core->process (input.data() + 10, output.data(), 48000.0f, 16000.0f, 1, 470), 156);
    auto whole = makeCore (3, 480);
    std::vector<float> reference (200, 0.0f);
    ASSERT_EQ (whole->process (input.data(), reference.data(), 48000.0f, 16000.0f, 1, 480), 156);
    // Cutting the block after ten samples changes none of the output samples.
    EXPECT_EQ (output, reference);
}

TEST (CResampleBase, ConvertedSineFollowsTheIdealOne)
{
    struct Case
    {
        float in, out;
        int L;
        double frequency, tolerance;
    };
    const std::vector<Case> cases = {
        {48000.0f, 16000.0f, 3, 1000.0, 2e-3},  {44100.0f, 16000.0f, 16, 1000.0, 1e-3},
        {16000.0f, 48000.0f, 3, 1000.0, 2e-3},  {16000.0f, 16000.0f, 3, 440.0, 2e-3},
        {48000.0f, 44100.0f, 16, 5000.0, 1e-3},
    };
    for (const auto& c : cases)
    {
        auto core = makeCore (c.L, 256);
        std::vector<float> output;
        const auto input = sine (c.frequency, c.in, 9000);
        feed (*core, input, {256, 100, 3}, c.in, c.out, &output);
        // Output k stands at input time k * in / out; the core's gain is 0.99.
        double worst = 0.0;
        // Input samples per output, formed in float as 1 / (out / in).
        const double r = double (1.0f / (c.out / c.in));
        // The first 200 outputs are skipped, which keeps the filter's start-up out of the
        // comparison.
        for (std::size_t k = 200; k < output.size(); ++k)
        {
            const double ideal = 0.99 * 0.5 * std::sin (twoPi * c.frequency * double (k) * r / c.in);
            worst = std::max (worst, std::abs (ideal - double (output[k])));
        }
        EXPECT_LT (worst, c.tolerance) << c.in << " -> " << c.out;
    }

    // Equal rates filter and scale; they do not copy.
    auto core = makeCore (3, 256);
    const auto input = sine (440.0, 16000.0, 256);
    std::vector<float> output;
    feed (*core, input, {256}, 16000.0f, 16000.0f, &output);
    bool exactCopy = true;
    for (std::size_t k = 0; k < output.size(); ++k)
        exactCopy = exactCopy && output[k] == input[k];
    // At equal rates the signal still passes through the filter and the 0.99 gain, so the output
    // is not an exact copy of the input.
    EXPECT_FALSE (exactCopy);
}

TEST (CResampleBase, BlockCutsGiveTheSameStream)
{
    const auto input = sine (3000.0, 44100.0, 12000, 0.8);
    std::vector<float> reference;
    auto whole = makeCore (16, 4096);
    feed (*whole, input, {4096}, 44100.0f, 16000.0f, &reference);
    // Blocks of one sample, blocks of 441, and a cycle of 17, 999 and 5 must each reproduce the
    // single-block stream within 1e-5. The two streams may differ in length by at most two samples
    // at the end.
    for (const auto& blocks : std::vector<std::vector<int>>{{1}, {441}, {17, 999, 5}})
    {
        auto core = makeCore (16, 4096);
        std::vector<float> output;
        feed (*core, input, blocks, 44100.0f, 16000.0f, &output);
        const std::size_t common = std::min (output.size(), reference.size());
        EXPECT_GE (common + 2, reference.size());
        for (std::size_t k = 0; k < common; ++k)
            ASSERT_NEAR (output[k], reference[k], 1e-5f) << "output " << k;
    }
}

TEST (CResampleBase, BufferedOutputDeliversExactBlocks)
{
    const float in = 48000.0f, out = 16000.0f;
    auto core = makeCore (3, 493);
    const auto input = sine (700.0, in, 48000);
    std::vector<float> streamed;
    std::size_t position = 0;
    for (int block = 0; block < 20; ++block)
    {
        // Asks how many input frames give exactly 160 outputs. The first block needs all 493,
        // since (493 − 13) / 3 = 160, and no block may need more than the maximum input.
        const int need = core->getNumInputSamplesBuffered (160, in, out);
        if (block == 0)
        {
            EXPECT_EQ (need, 493);
        }
        ASSERT_LE (need, 493);
        std::vector<float> output (160);
        EXPECT_EQ (core->processBuffered (input.data() + position, output.data(), in, out, 1, need, 160), 160);
        streamed.insert (streamed.end(), output.begin(), output.end());
        position += std::size_t (need);
    }

    // The same samples as an unbuffered run over the same input.
    auto plain = makeCore (3, 493);
    std::vector<float> reference;
    // The unbuffered run gets exactly the input the buffered one consumed, in 493-frame blocks,
    // and must give the same samples.
    feed (*plain, std::vector<float> (input.begin(), input.begin() + long (position)), {493}, in, out, &reference);
    ASSERT_GE (reference.size(), streamed.size());
    for (std::size_t k = 0; k < streamed.size(); ++k)
        ASSERT_EQ (streamed[k], reference[k]) << k;

    // More output than the input yields: everything there is, and the queue empties.
    auto small = makeCore (3, 493);
    std::vector<float> output (160, 0.0f);
    // 100 frames yield (100 − 13) / 3 = 29 outputs, all returned at once, with nothing left
    // queued.
    EXPECT_EQ (small->processBuffered (input.data(), output.data(), in, out, 1, 100, 160), 29);
    EXPECT_EQ (small->getNumQueuedFrames(), 0);
}

TEST (CResampleBase, OffsetAndPrefill)
{
    const float in = 48000.0f, out = 16000.0f;
    const double f = 500.0;
    const int margin = 13;
    const auto ideal = [&] (double inputTime) { return 0.99 * 0.5 * std::sin (twoPi * f * inputTime / in); };

    // Without a prefill the first outputs see the zeros before the stream; with the preceding signal
    // prefilled they follow the sine at once.
    for (bool withPrefill : {false, true})
    {
        auto core = makeCore (3, 512);
        core->resetWithOffset (0.0, in, out);
        if (withPrefill)
        {
            // The margin's worth of samples before time 0 (startAt −13) is prefilled, so the first
            // output already sees signal instead of zeros.
            const auto before = sine (f, in, margin, 0.5, -margin);
            EXPECT_TRUE (core->prefill (before.data(), 1, core->getNumPrefillSamples (in, out)));
        }
        std::vector<float> output (200);
        const auto input = sine (f, in, 512);
        const int n = core->process (input.data(), output.data(), in, out, 1, 512);
        ASSERT_EQ (n, 167);
        // Output 0 stands at input time 0.
        const double error = std::abs (double (output[0]) - ideal (0.0));
        if (withPrefill)
            EXPECT_LT (error, 2e-3);
        else
            EXPECT_GT (error, 1e-2);
    }

    // An offset of half an input sample moves every output half a sample later.
    auto core = makeCore (3, 512);
    // Output k then stands at input time 3k + 0.5. Outputs below 20 are skipped.
    core->resetWithOffset (0.5, in, out);
    std::vector<float> output (200);
    const auto input = sine (f, in, 512);
    core->process (input.data(), output.data(), in, out, 1, 512);
    for (int k = 20; k < 160; ++k)
        EXPECT_NEAR (output[std::size_t (k)], ideal (3.0 * k + 0.5), 2e-3) << k;
}

TEST (CResampleBase, GainAndRefusals)
{
    auto core = makeCore (3, 64, 2);
    // Non-positive gains are refused and leave the default of 0.99 in place.
    EXPECT_EQ (core->setGain (0.0f), Status::invalidArgument);
    EXPECT_EQ (core->setGain (-1.0f), Status::invalidArgument);
    EXPECT_FLOAT_EQ (core->getGain(), 0.99f);
    EXPECT_EQ (core->setGain (1.0f), Status::ok);
    EXPECT_FLOAT_EQ (core->getGain(), 1.0f);

    std::vector<float> input (2 * 65, 0.1f), output (2 * 400, 0.0f);
    // 65 frames exceed the maximum input of 64, and both process and getNumOutputSamples return
    // −1.
    EXPECT_EQ (core->process (input.data(), output.data(), 48000.0f, 16000.0f, 2, 65), -1);
    EXPECT_EQ (core->getNumOutputSamples (65, 48000.0f, 16000.0f), -1);
    // Each of these is refused with −1: a channel count other than the core's two, a negative
    // frame count, and a rate that is zero, negative, NaN or infinite.
    EXPECT_EQ (core->process (input.data(), output.data(), 48000.0f, 16000.0f, 3, 8), -1);
    EXPECT_EQ (core->process (input.data(), output.data(), 48000.0f, 16000.0f, 1, -1), -1);
    for (float bad : {0.0f, -48000.0f, NAN, INFINITY})
        EXPECT_EQ (core->process (input.data(), output.data(), bad, 16000.0f, 1, 8), -1) << bad;
    // Down-sampling further than the history can hold is refused rather than read outside the buffer.
    EXPECT_FALSE (core->supportsRates (48000.0f, 1.0f));
    EXPECT_EQ (core->process (input.data(), output.data(), 48000.0f, 1.0f, 1, 8), -1);
    EXPECT_TRUE (core->supportsRates (192000.0f, 8000.0f));
    std::vector<float> tooMany (5000, 0.0f);
    // A prefill of 5000 frames is refused.
    EXPECT_FALSE (core->prefill (tooMany.data(), 1, 5000));
    // After all the refusals a valid call still works, giving (64 − 13) / 3 = 17 outputs.
    EXPECT_EQ (core->process (input.data(), output.data(), 48000.0f, 16000.0f, 2, 64), 17);
}

TEST (CResampleBase, MultiChannelFramesStayApart)
{
    const float in = 48000.0f, out = 16000.0f;
    auto stereo = makeCore (3, 480, 2);
    auto left = makeCore (3, 480);
    auto right = makeCore (3, 480);
    const auto a = sine (1000.0, in, 480 * 4);
    const auto b = sine (3000.0, in, 480 * 4, 0.3);
    for (int block = 0; block < 4; ++block)
    {
        std::vector<float> interleaved (960), both (2 * 170), l (170), r (170);
        for (int i = 0; i < 480; ++i)
        {
            interleaved[std::size_t (2 * i)] = a[std::size_t (block * 480 + i)];
            interleaved[std::size_t (2 * i + 1)] = b[std::size_t (block * 480 + i)];
        }
        // Interleaved stereo through one core must give, frame for frame, what two mono cores give
        // for each channel.
        const int n = stereo->process (interleaved.data(), both.data(), in, out, 2, 480);
        ASSERT_EQ (left->process (a.data() + block * 480, l.data(), in, out, 1, 480), n);
        ASSERT_EQ (right->process (b.data() + block * 480, r.data(), in, out, 1, 480), n);
        for (int k = 0; k < n; ++k)
        {
            EXPECT_EQ (both[std::size_t (2 * k)], l[std::size_t (k)]);
            EXPECT_EQ (both[std::size_t (2 * k + 1)], r[std::size_t (k)]);
        }
    }
}

TEST (CResampleBase, SixteenBitCore)
{
    const float in = 48000.0f, out = 16000.0f;
    auto core = makeCore (3, 480, 1, SampleType::int16Samples);
    auto reference = makeCore (3, 480);
    std::vector<std::int16_t> output;
    const auto x = sine (1000.0, in, 480 * 8, 0.5);
    for (int block = 0; block < 8; ++block)
    {
        std::vector<std::int16_t> input (480), produced (200);
        for (int i = 0; i < 480; ++i)
            input[std::size_t (i)] = std::int16_t (std::lrint (x[std::size_t (block * 480 + i)] * 32767.0));
        const int expected = core->getNumOutputSamples (480, in, out);
        // The 16-bit core must yield the same count per block as a float core fed the same signal.
        ASSERT_EQ (expected, reference->getNumOutputSamples (480, in, out));
        std::vector<float> ignored (200);
        reference->process (x.data() + block * 480, ignored.data(), in, out, 1, 480);
        ASSERT_EQ (core->process (input.data(), produced.data(), in, out, 1, 480), expected);
        output.insert (output.end(), produced.begin(), produced.begin() + expected);
    }
    double worst = 0.0;
    for (std::size_t k = 100; k < output.size(); ++k)
    {
        // Output k stands at input 3k. The 100-unit bound is small against an amplitude of about
        // 16220.
        const double ideal = 0.99 * 0.5 * 32767.0 * std::sin (twoPi * 1000.0 * 3.0 * double (k) / in);
        worst = std::max (worst, std::abs (ideal - output[k]));
    }
    EXPECT_LT (worst, 100.0);

    // A full-scale square wave overshoots; the samples clip instead of wrapping around.
    auto clipping = makeCore (3, 480, 1, SampleType::int16Samples);
    ASSERT_EQ (clipping->setGain (1.5f), Status::ok);
    std::vector<std::int16_t> square (480), result (200);
    for (int i = 0; i < 480; ++i)
        square[std::size_t (i)] = (i / 24) % 2 == 0 ? 32767 : -32768;
    const int n = clipping->process (square.data(), result.data(), in, out, 1, 480);
    int extremes = 0;
    for (int k = 0; k < n; ++k)
    {
        const auto expectedSign = ((3 * k) / 24) % 2 == 0 ? 1 : -1;
        // Signs are checked only after the first eight outputs and away from the edges of each
        // half period, with output k mapped to input 3k.
        if (k > 8 && (3 * k) % 24 > 6 && (3 * k) % 24 < 18)
        {
            EXPECT_EQ (result[std::size_t (k)] > 0 ? 1 : -1, expectedSign) << k;
        }
        // Counts the samples pinned at the int16 limits; with a gain of 1.5 at least one must
        // reach them.
        extremes += result[std::size_t (k)] == 32767 || result[std::size_t (k)] == -32768;
    }
    EXPECT_GT (extremes, 0);
}
