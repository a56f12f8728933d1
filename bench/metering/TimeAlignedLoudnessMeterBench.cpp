// The time-aligned loudness meter on 48 kHz stereo with the engine's momentary setting (hop 4800,
// 4 hops per block), fed noise hop by hop. "realTime" is the multiple of real time: seconds of audio
// measured per second of processing. The second benchmark keeps the meter on a jump-back loop, the
// worst case for the recomputation.

#include "metering/TimeAlignedLoudnessMeter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

using namespace vantor;
using vantor::Metering::TimeAlignedLoudnessMeter;

namespace
{
constexpr unsigned int hopSize = 4800;
constexpr double sampleRate = 48000.0;

struct Fixture
{
    Fixture()
    {
        ParameterMap map;
        map.set (TimeAlignedLoudnessMeter::sampleRate(), float (sampleRate));
        map.set (TimeAlignedLoudnessMeter::channelLayout(), cref (SurroundChannelLayout::getStereoLayout()));
        map.set (TimeAlignedLoudnessMeter::hopSize(), hopSize);
        map.set (TimeAlignedLoudnessMeter::numHopsPerBlock(), 4u);
        map.set (TimeAlignedLoudnessMeter::absoluteGatingThresholdInLUFS(), -70.0f);
        map.set (TimeAlignedLoudnessMeter::relativeGatingThresholdInLU(), -10.0f);
        meter.prepare (map, true);

        std::mt19937 rng (7);
        std::uniform_real_distribution<float> dist (-0.5f, 0.5f);
        for (int c = 0; c < 2; ++c)
            for (auto& sample : hop.getChannel (c))
                sample = dist (rng);
    }

    TimeAlignedLoudnessMeter meter;
    TimeAlignedLoudnessMeter::Block hop{SurroundChannelLayout::getStereoLayout(),
                                        NumElementsSpecification (int (hopSize))};
};

void reportRealTime (benchmark::State& state)
{
    state.counters["realTime"] =
        benchmark::Counter (double (state.iterations()) * hopSize / sampleRate, benchmark::Counter::kIsRate);
}

void stereoHops (benchmark::State& state)
{
    Fixture fixture;
    for (auto _ : state)
    {
        fixture.meter.processChecked (fixture.hop, NoInputOrOutput);
        // The owners ask for the gated result after every hop; it is cached until the next block.
        benchmark::DoNotOptimize (
            fixture.meter.getAuxOutputOr (TimeAlignedLoudnessMeter::integratedLoudnessInLUFS(), 0.0f));
    }
    reportRealTime (state);
}
BENCHMARK (stereoHops);

void stereoHopsAfterJumpBack (benchmark::State& state)
{
    Fixture fixture;
    for (int i = 0; i < 100; ++i)
        fixture.meter.processChecked (fixture.hop, NoInputOrOutput);
    for (auto _ : state)
    {
        // Always the same hop among stored ones: the filters restart and four blocks are recomputed.
        fixture.meter.setParameter ("timeIndexOfNextInput", 50);
        fixture.meter.processChecked (fixture.hop, NoInputOrOutput);
    }
    reportRealTime (state);
}
BENCHMARK (stereoHopsAfterJumpBack);

} // namespace

BENCHMARK_MAIN();
