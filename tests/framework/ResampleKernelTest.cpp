// The float core computes its outputs with cached coefficients, several outputs and all channels at a
// time. Every output must keep the bits of the plain loop: one output after the other, one channel
// after the other, coefficients computed from the table for every tap, sums left then right. The
// reference below is that plain loop together with the block handling around it.

#include "framework/CResampleBase.h"
#include "framework/MultiChannelResampler.h"
#include "framework/Resampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

using namespace vantor;
using namespace vantor::Resample;

namespace
{
// The float core as it was, one output and one channel at a time.
class ReferenceCore
{
public:
    // The table pointers come from the core under test, so the reference uses the same
    // coefficients. H is L + 1, and tableLength is 256 × L entries. The front region lets origin
    // move backward when the margin grows.
    ReferenceCore (const CResampleFloat& tables, int maxInput, int numChannels)
        : values (tables.getValues()), differences (tables.getDifferences()), L (tables.getInterpolatorLength()),
          H (L + 1), tableLength (256 * L), C (numChannels)
    {
        front = std::int64_t (C) * (1000 * std::int64_t (H) + 1);
        // The buffer holds the front region plus room for a full input block and the margins past
        // origin, all zeroed by reset.
        buffer.assign (std::size_t (front + std::int64_t (C) * (maxInput + 1002 * std::int64_t (L) + 1003)), 0.0f);
        reset();
    }

    // Zeroes the history and puts margin, writeFrame, readFrame and timePosition at 2H. With L =
    // 3, that is 8.
    void reset()
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        originOffset = front;
        carry = 0;
        margin = writeFrame = readFrame = 2 * H;
        timePosition = 2 * H;
        firstCall = true;
    }

    // Widens the margin for this rate pair and moves writeFrame, readFrame and timePosition by the
    // same d so their spacing holds, then adds the start offset to the time. Origin stays at front
    // here.
    void resetWithOffset (double offset, float in, float out)
    {
        reset();
        const int m = marginFor (in, out);
        if (m > margin)
        {
            const int d = m - margin;
            margin = m;
            writeFrame += d;
            readFrame += d;
            timePosition += d;
        }
        timePosition += offset;
    }

    // Copies numFrames interleaved frames (numFrames × C floats) to origin and marks them as
    // written.
    void prefill (const float* samples, int numFrames)
    {
        std::memcpy (origin(), samples, std::size_t (numFrames) * std::size_t (C) * sizeof (float));
        writeFrame = numFrames;
    }

    int process (const float* input, float* output, float in, float out, int numInputFrames)
    {
        // g is the output-to-input ratio. Below 1 the gain is scaled by g: 48000 to 16000 gives
        // scale 0.99 × 1/3.
        const float g = out / in;
        const int needed = marginFor (in, out);
        // A growing margin also moves origin back by d frames into the front region, so history
        // before origin stays addressable.
        if (needed > margin)
        {
            const int d = needed - margin;
            margin = needed;
            writeFrame += d;
            readFrame += d;
            originOffset -= std::int64_t (d) * C;
            timePosition += d;
        }
        const float scale = g < 1.0f ? gain * g : gain;
        // New frames go right after frames held back in carry from earlier calls.
        const int appendAt = writeFrame + carry;
        if (numInputFrames > 0)
            std::memcpy (origin() + std::int64_t (appendAt) * C, input,
                         std::size_t (numInputFrames) * std::size_t (C) * sizeof (float));
        // On the first call, no output comes until carry plus the new frames reach the margin.
        // With L = 3 and 48000 to 16000 the margin is 13: blocks of 1 and 5 leave carry at 6, then
        // a block of 13 gives 19 and steps = 19 - 13 = 6.
        if (firstCall && carry + numInputFrames < margin)
        {
            carry += numInputFrames;
            return 0;
        }
        int steps = carry + numInputFrames;
        if (firstCall)
        {
            steps -= margin;
            firstCall = false;
        }
        const int end = appendAt + numInputFrames;
        const int numOutputs = CResampleBase::outputsForSteps (steps, g);
        // Each channel is computed on its own, with stride C through the interleaved samples and
        // outputs.
        for (int c = 0; c < C; ++c)
            kernel (origin() + c, output + c, numOutputs, timePosition, scale, g);

        // Time advances by one addition of float 1/g (widened to double) per output, the same
        // sequence of additions the kernel makes.
        const double timeStep = static_cast<double> (1.0f / g);
        for (int k = 0; k < numOutputs; ++k)
            timePosition += timeStep;
        readFrame += steps;
        carry = end - steps - 2 * margin;
        timePosition -= steps;
        // Whole frames of time beyond the margin are moved into readFrame, so the time keeps only
        // its excess over the margin.
        const int creep = static_cast<int> (timePosition - margin);
        if (creep != 0)
        {
            readFrame += creep;
            timePosition -= creep;
        }
        // The kept history moves so the frame at readFrame - 2 × margin lands margin frames before
        // origin. The next call then reads from frame margin. Nothing moves when shift is 0 or no
        // frames remain.
        const int shift = readFrame - margin;
        const int framesToKeep = end + 2 * margin - readFrame;
        if (shift != 0 && framesToKeep > 0)
            std::memmove (origin() - std::int64_t (margin) * C, origin() + std::int64_t (shift - margin) * C,
                          std::size_t (framesToKeep) * std::size_t (C) * sizeof (float));
        writeFrame = 3 * margin - readFrame + steps;
        readFrame = margin;
        return numOutputs;
    }

    double getTimePosition() const { return timePosition; }

    float gain = 0.99f;

private:
    float* origin() { return buffer.data() + originOffset; }

    // Needs max(1, in/out) × H + 1 frames but never shrinks the current margin. For 48000 to 16000
    // with H = 4, that is 3 × 4 + 1 = 13.
    int marginFor (float in, float out) const
    {
        const float r = 1.0f / (out / in);
        const float neededMargin = std::max (1.0f, r) * static_cast<float> (H) + 1.0f;
        return static_cast<int> (std::max (static_cast<float> (margin), neededMargin));
    }

    void kernel (const float* samples, float* output, int numOutputs, double time, float scale, float g) const
    {
        // h counts in 1/128 of a table entry: h >> 7 is the entry and h & 127 the fraction,
        // interpolated linearly with differences. step is the advance per tap, and end is the
        // table length in the same units.
        const std::int64_t step = CResampleBase::tableStep (g);
        const std::int64_t end = std::int64_t (tableLength) * 128;
        const double timeStep = static_cast<double> (1.0f / g);
        const auto coefficient = [this] (std::int64_t h) {
            const auto index = static_cast<std::size_t> (h >> 7);
            return static_cast<float> (h & 127) * 0.0078125f * differences[index] + values[index];
        };
        for (int k = 0; k < numOutputs; ++k)
        {
            // Time in fixed point with 15 fractional bits. For example, 13.5 gives T = 442368,
            // frame 13 and phase 16384.
            const auto T = static_cast<std::int64_t> (time * 32768.0);
            const std::int64_t frame = T >> 15;
            const std::int64_t phase = T & 32767;
            float left = 0.0f;
            std::int64_t h = (phase * step) >> 15;
            // The left side walks back from frame, taking taps until h leaves the table.
            for (std::int64_t p = frame; h < end; --p, h += step)
                left += coefficient (h) * samples[p * C];
            float right = 0.0f;
            // The right side starts at distance 1 - phase. At phase 0 the mask turns 32768 into 0,
            // so step is added back for the one-frame distance. The right side stops one table
            // entry (128 units) before the left side.
            const std::int64_t mirrored = (32768 - phase) & 32767;
            h = ((mirrored * step) >> 15) + (mirrored == 0 ? step : 0);
            for (std::int64_t p = frame + 1; h < end - 128; ++p, h += step)
                right += coefficient (h) * samples[p * C];
            output[std::int64_t (k) * C] = (right + left) * scale;
            time += timeStep;
        }
    }

    const float* values;
    const float* differences;
    const int L, H, tableLength, C;
    std::vector<float> buffer;
    std::int64_t front = 0, originOffset = 0;
    int margin = 0, writeFrame = 0, readFrame = 0, carry = 0;
    double timePosition = 0.0;
    bool firstCall = true;
};

// Noise and tones, with stretches of silence of both signs and a few tiny values.
std::vector<float> signal (int numFrames, int numChannels, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> x (std::size_t (numFrames) * std::size_t (numChannels));
    for (int i = 0; i < numFrames; ++i)
        for (int c = 0; c < numChannels; ++c)
        {
            float v = 0.3f * noise (rng) + 0.5f * float (std::sin (0.013 * (c + 1) * i));
            const int stretch = (i / 700) % 5;
            if (stretch == 1)
                v = (c % 2 == 0) ? 0.0f : -0.0f;
            else if (stretch == 2)
                v *= 1e-36f;
            x[std::size_t (i) * std::size_t (numChannels) + std::size_t (c)] = v;
        }
    return x;
}

// The comparison is bitwise, so +0 and -0 count as different, as do any differing bits. An empty
// range counts as equal.
bool sameBits (const float* a, const float* b, std::size_t n)
{
    return n == 0 || std::memcmp (a, b, n * sizeof (float)) == 0;
}

struct Conversion
{
    float in, out;
    int L;
};

// The list covers down-sampling, up-sampling, equal rates and several interpolator lengths L.
const std::vector<Conversion> conversions = {
    {48000.0f, 16000.0f, 3},  {44100.0f, 16000.0f, 3},  {16000.0f, 48000.0f, 3}, {48000.0f, 44100.0f, 3},
    {44100.0f, 48000.0f, 16}, {96000.0f, 16000.0f, 3},  {48000.0f, 16000.0f, 16}, {32000.0f, 16000.0f, 5},
    {16000.0f, 16000.0f, 3},  {22050.0f, 16000.0f, 1},
};

// Short first blocks (shorter than the margin, then just past it), ordinary ones, single frames and
// the large blocks of the dialogue meter.
const std::vector<int> blockSizes = {1, 5, 13, 7, 512, 1, 24576, 3, 1000, 24576, 511, 2, 4097};
// The largest block fed in, and the capacity given to createResampleCore.
constexpr int maxBlock = 24576;
} // namespace

TEST (ResampleKernel, CoreKeepsTheBitsOfThePlainLoop)
{
    for (const auto& conversion : conversions)
        for (int numChannels : {1, 2, 3, 5})
            for (double offset : {0.0, 0.37, 0.25, double (0.3f)})
            {
                CResampleBase* raw = nullptr;
                // Float samples are requested, which makes the cast to CResampleFloat on the next
                // line valid. ResampleCorePtr takes ownership of raw.
                ASSERT_EQ (createResampleCore (&raw, conversion.L, maxBlock, numChannels, SampleType::floatSamples),
                           Status::ok);
                ResampleCorePtr core (raw);
                ReferenceCore reference (static_cast<const CResampleFloat&> (*core), maxBlock, numChannels);
                core->resetWithOffset (offset, conversion.in, conversion.out);
                reference.resetWithOffset (offset, conversion.in, conversion.out);

                const int total = 80000;
                const auto input = signal (total, numChannels, 1u + unsigned (numChannels));
                int position = 0;
                for (std::size_t b = 0; position < total; ++b)
                {
                    // Block sizes cycle through blockSizes, and the last block is cut to the
                    // frames that remain of the 80000.
                    const int n = std::min (blockSizes[b % blockSizes.size()], total - position);
                    const int expected = core->getNumOutputSamples (n, conversion.in, conversion.out);
                    // One spare frame is added, and both buffers start at 7. A write past the
                    // predicted count, or a slot one side leaves unwritten, then shows up as
                    // different bits.
                    const std::size_t room = std::size_t (expected + 1) * std::size_t (numChannels);
                    std::vector<float> got (room, 7.0f), want (room, 7.0f);
                    const float* in = input.data() + std::size_t (position) * std::size_t (numChannels);
                    const int produced = core->process (in, got.data(), conversion.in, conversion.out, numChannels, n);
                    const int referenceProduced = reference.process (in, want.data(), conversion.in, conversion.out, n);
                    // Both must produce the predicted count and reach exactly the same time
                    // position, not only the same samples.
                    ASSERT_EQ (produced, referenceProduced);
                    ASSERT_EQ (produced, expected);
                    ASSERT_EQ (core->getTimePosition(), reference.getTimePosition());
                    ASSERT_TRUE (sameBits (got.data(), want.data(), room))
                        << conversion.in << " -> " << conversion.out << " L " << conversion.L << ", " << numChannels
                        << " channels, offset " << offset << ", block " << b;
                    position += n;
                }
            }
}

TEST (ResampleKernel, PrefillAndGainKeepTheBits)
{
    const Conversion conversion{48000.0f, 16000.0f, 3};
    for (int numChannels : {1, 2})
    {
        CResampleBase* raw = nullptr;
        ASSERT_EQ (createResampleCore (&raw, conversion.L, maxBlock, numChannels, SampleType::floatSamples), Status::ok);
        ResampleCorePtr core (raw);
        ReferenceCore reference (static_cast<const CResampleFloat&> (*core), maxBlock, numChannels);
        // Gain 1 is set on both sides. The prefill length comes from the core and is copied into
        // both before three full blocks.
        core->setGain (1.0f);
        reference.gain = 1.0f;
        core->resetWithOffset (0.0, conversion.in, conversion.out);
        reference.resetWithOffset (0.0, conversion.in, conversion.out);
        const int prefill = core->getNumPrefillSamples (conversion.in, conversion.out);
        const auto history = signal (prefill, numChannels, 99u);
        ASSERT_TRUE (core->prefill (history.data(), numChannels, prefill));
        reference.prefill (history.data(), prefill);

        const auto input = signal (maxBlock, numChannels, 5u);
        for (int block = 0; block < 3; ++block)
        {
            const int expected = core->getNumOutputSamples (maxBlock, conversion.in, conversion.out);
            // No spare frame here, so only the predicted outputs are compared.
            const std::size_t room = std::size_t (expected) * std::size_t (numChannels);
            std::vector<float> got (room), want (room);
            ASSERT_EQ (core->process (input.data(), got.data(), conversion.in, conversion.out, numChannels, maxBlock),
                       expected);
            ASSERT_EQ (reference.process (input.data(), want.data(), conversion.in, conversion.out, maxBlock), expected);
            ASSERT_TRUE (sameBits (got.data(), want.data(), room)) << numChannels << " channels, block " << block;
        }
    }
}

// The dialogue meter's path: planar channels through the multi-channel resampler, fixed input blocks.
TEST (ResampleKernel, MultiChannelResamplerKeepsTheBits)
{
    for (const auto& conversion : {Conversion{48000.0f, 16000.0f, 3}, Conversion{44100.0f, 16000.0f, 3},
                                   Conversion{16000.0f, 48000.0f, 3}, Conversion{48000.0f, 44100.0f, 3}})
        for (int numChannels : {1, 2, 3})
        {
            ParameterMap map;
            map.set (Resampler::Parameters::inputSampleRate(), conversion.in);
            map.set (Resampler::Parameters::outputSampleRate(), conversion.out);
            map.set (Resampler::Parameters::useFixedInputBlockSize(), true);
            map.set (Resampler::Parameters::maxFixedBlockSize(), maxBlock);
            map.set (Resampler::Parameters::interpolatorLength(), conversion.L);
            map.set (MultiChannelResampler::Parameters::numChannels(), numChannels);
            MultiChannelResampler multi;
            multi.prepare (map, true);

            CResampleBase* raw = nullptr;
            ASSERT_EQ (createResampleCore (&raw, conversion.L, maxBlock, 1, SampleType::floatSamples), Status::ok);
            ResampleCorePtr tables (raw);
            std::vector<ReferenceCore> references;
            for (int c = 0; c < numChannels; ++c)
            {
                // Each reference is a single channel (C = 1) built on one-channel tables at unity
                // gain, and the resampler's planar output must match it channel by channel.
                references.emplace_back (static_cast<const CResampleFloat&> (*tables), maxBlock, 1);
                references.back().gain = 1.0f;
                references.back().resetWithOffset (0.0, conversion.in, conversion.out);
            }

            const auto& layout = MultiChannelLayout::getGenericLayout (numChannels);
            const int total = 3 * maxBlock;
            std::vector<std::vector<float>> channels;
            for (int c = 0; c < numChannels; ++c)
                channels.push_back (signal (total, 1, 20u + unsigned (c)));
            int position = 0;
            // The sizes add up to 3 × maxBlock (100 + 4096 + 1 - 4197 = 0), exactly the prepared
            // signal length.
            for (int n : {maxBlock, 100, maxBlock, 4096, 1, maxBlock - 4197})
            {
                // The fixed block size changes before each block. The output count is read back as
                // the fixed number of elements in the output specification.
                ASSERT_TRUE (multi.setParameter ("fixedBlockSize", any (n)).success());
                const int outputs = multi.getOutputSpecification().getSamplesPerChannel().getFixedNumElements();
                MultiChannel<Vector<float>> input (layout, NumElementsSpecification (n));
                MultiChannel<Vector<float>> output (layout, NumElementsSpecification (outputs));
                for (int c = 0; c < numChannels; ++c)
                    std::copy_n (channels[std::size_t (c)].data() + position, n, input.getChannelData (c));
                multi.processChecked (input, output);
                for (int c = 0; c < numChannels; ++c)
                {
                    // The reference gets one spare slot, but only the outputs the resampler
                    // reports are compared.
                    std::vector<float> want (std::size_t (outputs) + 1);
                    ASSERT_EQ (references[std::size_t (c)].process (channels[std::size_t (c)].data() + position,
                                                                     want.data(), conversion.in, conversion.out, n),
                               outputs);
                    ASSERT_TRUE (sameBits (output.getChannelData (c), want.data(), std::size_t (outputs)))
                        << conversion.in << " -> " << conversion.out << ", " << numChannels << " channels, channel "
                        << c << ", block of " << n;
                }
                position += n;
            }
        }
}

// The 16-bit core keeps its plain loop; it now runs the channels itself, and each must come out as a
// core of its own gives it.
TEST (ResampleKernel, SixteenBitChannelsStayApart)
{
    constexpr int numChannels = 3;
    const Conversion conversion{44100.0f, 16000.0f, 3};
    CResampleBase* raw = nullptr;
    ASSERT_EQ (createResampleCore (&raw, conversion.L, maxBlock, numChannels, SampleType::int16Samples), Status::ok);
    ResampleCorePtr together (raw);
    std::vector<ResampleCorePtr> apart;
    for (int c = 0; c < numChannels; ++c)
    {
        ASSERT_EQ (createResampleCore (&raw, conversion.L, maxBlock, 1, SampleType::int16Samples), Status::ok);
        apart.emplace_back (raw);
    }

    const int total = 30000;
    const auto x = signal (total, numChannels, 3u);
    std::vector<std::int16_t> input (x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        input[i] = static_cast<std::int16_t> (std::lrint (x[i] * 30000.0f));
    int position = 0;
    for (std::size_t b = 0; position < total; ++b)
    {
        const int n = std::min (blockSizes[b % blockSizes.size()], total - position);
        const int expected = together->getNumOutputSamples (n, conversion.in, conversion.out);
        std::vector<std::int16_t> got (std::size_t (expected + 1) * numChannels);
        ASSERT_EQ (together->process (input.data() + std::size_t (position) * numChannels, got.data(), conversion.in,
                                      conversion.out, numChannels, n),
                   expected);
        for (int c = 0; c < numChannels; ++c)
        {
            std::vector<std::int16_t> channel (static_cast<std::size_t> (n));
            std::vector<std::int16_t> want (static_cast<std::size_t> (expected + 1));
            for (int i = 0; i < n; ++i)
                channel[std::size_t (i)] = input[std::size_t (position + i) * numChannels + std::size_t (c)];
            ASSERT_EQ (apart[std::size_t (c)]->process (channel.data(), want.data(), conversion.in, conversion.out, 1, n),
                       expected);
            // Only the predicted outputs are compared, at stride numChannels in the interleaved
            // result.
            for (int k = 0; k < expected; ++k)
                ASSERT_EQ (got[std::size_t (k) * numChannels + std::size_t (c)], want[std::size_t (k)])
                    << "channel " << c << ", block " << b << ", output " << k;
        }
        position += n;
    }
}
