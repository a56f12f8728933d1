// One biquad per channel on 48 kHz stereo, as the K-weighting runs it; the counter "xRealtime" is how
// many seconds of audio are filtered per second.

#include "framework/BiquadFilter.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{
void stereoBiquad (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    const vantor::Filter::Coefficients shelf ({1.53512485958697f, -2.69169618940638f, 1.19839281085285f},
                                              {1.0f, -1.69065929318241f, 0.73248077421585f});
    vantor::BiquadFilter left, right;
    Vector<float> inL (blockSize), inR (blockSize), outL (blockSize), outR (blockSize);
    for (int i = 0; i < blockSize; ++i)
    {
        inL[i] = 0.5f * std::sin (0.01f * i);
        inR[i] = 0.5f * std::cos (0.013f * i);
    }
    for (vantor::BiquadFilter* f : {&left, &right})
    {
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
    state.SetItemsProcessed (state.iterations() * blockSize * 2);
    state.counters["xRealtime"] = benchmark::Counter (
        static_cast<double> (state.iterations()) * blockSize / 48000.0, benchmark::Counter::kIsRate);
}
BENCHMARK (stereoBiquad)->Arg (64)->Arg (480)->Arg (4800);
} // namespace

BENCHMARK_MAIN();
