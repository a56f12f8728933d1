// The true-peak meter with history on 48 kHz stereo programme-like material, and libebur128 with
// true peak only beside it. "xRealTime" is how many seconds of audio one second of processing
// measures.
#include "BenchSignals.h"
#include "framework/MultiChannel.h"
#include "framework/MultiChannelLayout.h"
#include "framework/NoInputOrOutput.h"
#include "framework/VectorLib.h"
#include "metering/TruePeakMeterWithHistory.h"

#include <benchmark/benchmark.h>

#ifdef KESTRA_HAVE_EBUR128
#include <ebur128.h>
#endif

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr std::size_t hostBlock = 512;
constexpr double materialSeconds = 60.0;

const benchsignals::Channels& material()
{
    // Built on the first call and shared by both benchmarks, so generation happens before any
    // timed loop.
    static const benchsignals::Channels channels = benchsignals::programme (sampleRate, 2, materialSeconds);
    return channels;
}

void setRealTimeCounter (benchmark::State& state)
{
    // Each iteration processes the whole material once, so iterations times 60 s over elapsed time
    // gives seconds of audio per second.
    state.counters["xRealTime"] =
        benchmark::Counter (double (state.iterations()) * materialSeconds, benchmark::Counter::kIsRate);
}

void truePeakMeterWithHistory (benchmark::State& state)
{
    using Meter = vantor::Metering::TruePeakMeterWithHistory;
    const auto& layout = vantor::MultiChannelLayout::getGenericLayout (2);
    // Plain auto makes a copy; the meter needs non-const float pointers into it.
    auto channels = material();
    const std::size_t numFrames = channels[0].size();

    Meter meter;
    vantor::ParameterMap parameters;
    parameters.set (Meter::sampleRate(), float (sampleRate));
    parameters.set (Meter::maxInputBlockSize(), unsigned (hostBlock));
    parameters.set (Meter::channelLayout(), vantor::cref (layout));
    parameters.set (Meter::internalBlockSize(), 4800u);
    parameters.set (Meter::truePeakThresholdInDb(), -1.0f);
    meter.prepare (parameters, true);

    vantor::MultiChannel<Vector<float>> block;
    for (auto _ : state)
    {
        // Reset and restarted at time zero, so every pass measures the material as a fresh meter
        // would.
        meter.reset();
        meter.setParameter (Meter::startTimeOfNextInputInSamples().getName(), vantor::any (std::int64_t (0)));
        // Only whole 512-frame blocks are fed, and a shorter tail is skipped. Sixty seconds at 48
        // kHz, 2,880,000 frames, would be exactly 5625 blocks.
        for (std::size_t start = 0; start + hostBlock <= numFrames; start += hostBlock)
        {
            float* pointers[] = {channels[0].data() + start, channels[1].data() + start};
            block.setDataToReferTo (layout, std::int32_t (hostBlock), pointers, false);
            meter.processChecked (block, vantor::NoInputOrOutput);
        }
        benchmark::DoNotOptimize (meter.getTruePeakHistory().overs.size());
    }
    setRealTimeCounter (state);
    // Recorded so results taken at different VectorLib levels can be told apart.
    state.counters["vectorLibLevel"] = double (vantor::VectorLib::getLevel());
}

#ifdef KESTRA_HAVE_EBUR128
void libebur128TruePeak (benchmark::State& state)
{
    const auto& channels = material();
    const std::size_t numFrames = channels[0].size();
    // libebur128 takes interleaved frames, so the channels are interleaved once before timing.
    std::vector<float> interleaved (numFrames * 2);
    for (std::size_t n = 0; n < numFrames; ++n)
    {
        interleaved[2 * n] = channels[0][n];
        interleaved[2 * n + 1] = channels[1][n];
    }

    for (auto _ : state)
    {
        // Created and destroyed inside the loop so each pass starts fresh, matching the reset
        // above.
        ebur128_state* meter = ebur128_init (2, (unsigned long)sampleRate, EBUR128_MODE_TRUE_PEAK);
        for (std::size_t start = 0; start + hostBlock <= numFrames; start += hostBlock)
            ebur128_add_frames_float (meter, interleaved.data() + 2 * start, hostBlock);
        double peak = 0.0;
        // Only channel 0's true peak is read.
        ebur128_true_peak (meter, 0, &peak);
        benchmark::DoNotOptimize (peak);
        ebur128_destroy (&meter);
    }
    setRealTimeCounter (state);
}
#endif
} // namespace

// Milliseconds, since one iteration is a whole minute of material.
BENCHMARK (truePeakMeterWithHistory)->Unit (benchmark::kMillisecond)->MinTime (2.0);
#ifdef KESTRA_HAVE_EBUR128
BENCHMARK (libebur128TruePeak)->Unit (benchmark::kMillisecond)->MinTime (2.0);
#endif

BENCHMARK_MAIN();
