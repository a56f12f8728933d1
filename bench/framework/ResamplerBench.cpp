// The multi-channel resampler as the dialogue meter drives it: interpolator length 3, fixed input
// blocks of 24576 samples (512 ms at 48 kHz) or of a host's 512, down to 16 kHz; and the same from
// 44.1 kHz. Also the bare core on one channel, and a rising conversion.

#include "framework/CResampleBase.h"
#include "framework/MultiChannelResampler.h"
#include "framework/Resampler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

using namespace vantor;
using vantor::Resample::MultiChannelResampler;
using vantor::Resample::Resampler;

namespace
{
// Used by core and in the Args below; multiChannel shadows it with its second argument.
constexpr int blockSize = 24576;

// A fixed seed per call gives identical noise on every run, so results can be compared.
void fillNoise (float* data, int n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
    for (int i = 0; i < n; ++i)
        data[i] = dist (rng);
}

void multiChannel (benchmark::State& state, float inputRate, float outputRate)
{
    const int numChannels = static_cast<int> (state.range (0));
    const int blockSize = static_cast<int> (state.range (1));
    ParameterMap map;
    map.set (Resampler::Parameters::inputSampleRate(), inputRate);
    map.set (Resampler::Parameters::outputSampleRate(), outputRate);
    // With a fixed input block whose maximum is the block itself, every process call takes exactly
    // blockSize input samples per channel.
    map.set (Resampler::Parameters::useFixedInputBlockSize(), true);
    map.set (Resampler::Parameters::maxFixedBlockSize(), blockSize);
    map.set (Resampler::Parameters::interpolatorLength(), 3);
    map.set (MultiChannelResampler::Parameters::numChannels(), numChannels);
    MultiChannelResampler resampler;
    resampler.prepare (map, true);

    const auto& layout = MultiChannelLayout::getGenericLayout (numChannels);
    MultiChannel<Vector<float>> input (layout, NumElementsSpecification (blockSize));
    for (int c = 0; c < numChannels; ++c)
        fillNoise (input.getChannelData (c), blockSize, 7u + unsigned (c));
    // Sized for the largest output the resampler can give; each iteration then prepares it to that
    // call's count.
    const int maxOutput = resampler.getMaximumOutputSpecification().getSamplesPerChannel().getFixedNumElements();
    MultiChannel<Vector<float>> output (layout, NumElementsSpecification (maxOutput));

    // Past the first block, whose output is shorter.
    {
        // The first block is processed once, untimed, into a buffer sized to its own output count.
        const int n = resampler.getOutputSpecification().getSamplesPerChannel().getFixedNumElements();
        MultiChannel<Vector<float>> first (layout, NumElementsSpecification (n));
        resampler.process (input, first);
    }
    for (auto _ : state)
    {
        // The count is asked for each call because it need not repeat. From 48 kHz, 24576 / 3 =
        // 8192 exactly; from 44.1 kHz, 24576 × 16000 / 44100 ≈ 8916.5, which is not whole.
        const int n = resampler.getOutputSpecification().getSamplesPerChannel().getFixedNumElements();
        output.prepare (NumElementsSpecification (n));
        resampler.process (input, output);
        benchmark::DoNotOptimize (output.getChannelData (0));
        benchmark::ClobberMemory();
    }
    // Items are input samples over all channels, so the rates of different channel counts compare
    // per sample.
    state.SetItemsProcessed (state.iterations() * blockSize * numChannels);
}

void core (benchmark::State& state, float inputRate, float outputRate, int interpolatorLength)
{
    vantor::Resample::CResampleBase* raw = nullptr;
    // The core comes back through an out-parameter; the next line hands ownership to
    // ResampleCorePtr.
    vantor::Resample::createResampleCore (&raw, interpolatorLength, blockSize, 1, 0);
    vantor::Resample::ResampleCorePtr resampler (raw);
    resampler->setGain (1.0f);
    std::vector<float> input (blockSize);
    fillNoise (input.data(), blockSize, 11u);
    // Room for four times the block plus 16. The rising 16 kHz to 48 kHz case needs three times:
    // 73,728 samples.
    std::vector<float> output (std::size_t (blockSize) * 4 + 16);
    for (auto _ : state)
    {
        // n, the output count, is passed to DoNotOptimize so the call cannot be dropped.
        const int n = resampler->process (input.data(), output.data(), inputRate, outputRate, 1, blockSize);
        benchmark::DoNotOptimize (n);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * blockSize);
}
} // namespace

// Each Args pair is {channels, input block length}.
BENCHMARK_CAPTURE (multiChannel, from48kTo16k, 48000.0f, 16000.0f)
    ->Args ({1, blockSize})
    ->Args ({2, blockSize})
    ->Args ({2, 512})
    ->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (multiChannel, from44k1To16k, 44100.0f, 16000.0f)
    ->Args ({2, blockSize})
    ->Args ({2, 512})
    ->Unit (benchmark::kMicrosecond);
// The core runs on one channel of the 24576-sample block; the last capture sets the interpolator
// length.
BENCHMARK_CAPTURE (core, from48kTo16kLength3, 48000.0f, 16000.0f, 3)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (core, from44k1To16kLength3, 44100.0f, 16000.0f, 3)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (core, from16kTo48kLength3, 16000.0f, 48000.0f, 3)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (core, from48kTo16kLength16, 48000.0f, 16000.0f, 16)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
