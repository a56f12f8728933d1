// One biquad per channel on 48 kHz stereo, as the K-weighting runs it; the counter "xRealtime" is how
// many seconds of audio are filtered per second.

#include "framework/BiquadFilter.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
// The block length is the benchmark argument: 64, 480 or 4800. Inputs are filled once, and the
// filter state carries on from one iteration to the next.
void stereoBiquad (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    // shelf stays in scope through every processChecked call below; both filters are given it.
    const vantor::Filter::Coefficients shelf ({1.53512485958697f, -2.69169618940638f, 1.19839281085285f},
                                              {1.0f, -1.69065929318241f, 0.73248077421585f});
    vantor::BiquadFilter left, right;
    Vector<float> inL (blockSize), inR (blockSize), outL (blockSize), outR (blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        // Two differing sinusoids, so the left and right channels do not carry identical data.
        inL[i] = 0.5f * std::sin (0.01f * i);
        inR[i] = 0.5f * std::cos (0.013f * i);
    }
    for (vantor::BiquadFilter* f : {&left, &right})
    {
        // Each filter is prepared with an empty ParameterMap before its coefficients are set.
        f->prepare (vantor::ParameterMap(), true);
        f->setParameter ("coefficients",
                         vantor::ReferenceWrapper<const vantor::Filter::Coefficients> (shelf));
    }
    for (auto _ : state)
    {
        left.processChecked (inL, outL);
        right.processChecked (inR, outR);
        benchmark::DoNotOptimize (outL.getData());
        benchmark::DoNotOptimize (outR.getData());
    }
    // Items are samples over both channels: iterations × blockSize × 2.
    state.SetItemsProcessed (state.iterations() * blockSize * 2);
    // kIsRate divides by elapsed seconds, giving audio seconds per wall second. For example, 1000
    // iterations of 480 samples are 10 s of audio; done in 0.01 s, that reads as 1000.
    state.counters["xRealtime"] = benchmark::Counter (
        static_cast<double> (state.iterations()) * blockSize / 48000.0, benchmark::Counter::kIsRate);
}
BENCHMARK (stereoBiquad)->Arg (64)->Arg (480)->Arg (4800);

// The K-weighting's two stages on both channels of a stereo hop in one pass, as the loudness meters
// run them.
void stereoSeriesPass (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    const vantor::Filter::Coefficients shelf ({1.53512485958697f, -2.69169618940638f, 1.19839281085285f},
                                              {1.0f, -1.69065929318241f, 0.73248077421585f});
    const vantor::Filter::Coefficients highPass ({1.0f, -2.0f, 1.0f}, {1.0f, -1.99004745483398f, 0.99007225036621f});
    // Stages 0 and 1 serve the left channel and 2 and 3 the right. Even indexes get shelf and odd
    // ones highPass, so each channel runs shelf then high pass.
    vantor::BiquadFilter stages[4];
    Vector<float> inL (blockSize), inR (blockSize), outL (blockSize), outR (blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        inL[i] = 0.5f * std::sin (0.01f * i);
        inR[i] = 0.5f * std::cos (0.013f * i);
    }
    for (int s = 0; s < 4; ++s)
    {
        stages[s].prepare (vantor::ParameterMap(), true);
        stages[s].setParameter ("coefficients", vantor::ReferenceWrapper<const vantor::Filter::Coefficients> (
                                                    s % 2 == 0 ? shelf : highPass));
    }
    const vantor::BiquadFilter::SeriesChannel channels[] = {
        {&stages[0], &stages[1], inL.getData(), outL.getData()},
        {&stages[2], &stages[3], inR.getData(), outR.getData()}};
    for (auto _ : state)
    {
        // Both channels, each blockSize samples long, go through in a single call.
        vantor::BiquadFilter::processInSeriesMulti (channels, 2, blockSize);
        benchmark::DoNotOptimize (outL.getData());
        benchmark::DoNotOptimize (outR.getData());
    }
    state.SetItemsProcessed (state.iterations() * blockSize * 2);
    // kIsRate with kInvert turns samples per second into elapsed time per sample of one channel.
    state.counters["nsPerSample"] = benchmark::Counter (
        static_cast<double> (state.iterations()) * blockSize, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Only the hop-sized lengths are used here, not the small 64 of stereoBiquad.
BENCHMARK (stereoSeriesPass)->Arg (480)->Arg (4800);
} // namespace

BENCHMARK_MAIN();
