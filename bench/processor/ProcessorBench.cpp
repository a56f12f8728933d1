// The whole engine as a host drives it: 48 kHz stereo programme-like material in blocks of 512
// samples. The table shows what processBlock costs the host's audio thread (the block is copied into
// the ring; the worker measures it outside the timing). The lines after it give the worker's
// throughput as a multiple of real time, processBlock's median and 99th percentile per call, and
// the resident memory once a whole measurement of 24 hours has been run (--hours=N runs a shorter
// one).
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorImpl.h"
#include "metering/BenchSignals.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr double materialSeconds = 60.0;

using Clock = std::chrono::steady_clock;

// One minute of programme, looped.
const juce::AudioBuffer<float>& material()
{
    static const juce::AudioBuffer<float> buffer = []
    {
        const auto channels = benchsignals::programme (sampleRate, 2, materialSeconds);
        juce::AudioBuffer<float> b ((int)channels.size(), (int)channels.front().size());
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            b.copyFrom (ch, 0, channels[(size_t)ch].data(), b.getNumSamples());
        return b;
    }();
    return buffer;
}

struct PlayingHead : juce::AudioPlayHead
{
    PositionInfo info;
    PlayingHead() { info.setIsPlaying (true); }
    juce::Optional<PositionInfo> getPosition() const override { return info; }
};

// A processor prepared as a host prepares it, measuring from its first block on.
struct Session
{
    Audio::PluginProcessor processor;
    PlayingHead playHead;
    juce::AudioBuffer<float> block{2, blockSize};
    juce::MidiBuffer midi;
    juce::int64 position = 0;

    explicit Session (bool offline)
    {
        processor.setPlayHead (&playHead);
        processor.setNonRealtime (offline);
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    ~Session() { processor.releaseResources(); }

    void loadNextBlock()
    {
        const auto& m = material();
        const int start = (int)(position % (m.getNumSamples() - blockSize));
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, m, ch, start, blockSize);
        playHead.info.setTimeInSamples (position);
        position += blockSize;
    }

    void process() { processor.processBlock (block, midi); }

    // Realtime mode: wakes the worker rather than waiting for its period, and lets it drain.
    void waitForWorker()
    {
        auto& worker = processor.getImpl().getWorker();
        worker.waitUntilDrained();
    }
};

// The per-call cost of processBlock on the audio thread, one block at a time.
void BM_ProcessBlock (benchmark::State& state)
{
    Session session (false);
    for (auto _ : state)
    {
        session.loadNextBlock();
        const auto start = Clock::now();
        session.process();
        state.SetIterationTime (std::chrono::duration<double> (Clock::now() - start).count());
        session.waitForWorker();
    }
}
BENCHMARK (BM_ProcessBlock)->UseManualTime()->Iterations (5000)->Unit (benchmark::kMicrosecond);

double residentMegabytes()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::stod (line.substr (6)) / 1024.0;
    return 0.0;
}

double percentile (std::vector<double> values, double p)
{
    std::sort (values.begin(), values.end());
    const auto index =
        (size_t)std::min<double> ((double)values.size() - 1.0, p * (double)(values.size() - 1));
    return values[index];
}
} // namespace

int main (int argc, char** argv)
{
    double hours = 24.0;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strncmp (argv[i], "--hours=", 8) == 0)
            hours = std::max (1.0, std::atof (argv[i] + 8));
        else
            args.push_back (argv[i]);
    }
    int count = (int)args.size();

    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&count, args.data());
    benchmark::RunSpecifiedBenchmarks();

    // processBlock per call, in realtime mode.
    std::vector<double> costs;
    {
        Session session (false);
        for (int i = 0; i < 20000; ++i)
        {
            session.loadNextBlock();
            const auto start = Clock::now();
            session.process();
            costs.push_back (std::chrono::duration<double, std::micro> (Clock::now() - start).count());
            session.waitForWorker();
        }
    }

    // The worker's throughput over the first hour: blocks handed over in batches that fit the
    // ring, so the time is the worker's and not the hand-off's. Then the rest of the measurement,
    // for the memory it leaves.
    Session session (false);
    const juce::int64 blocksPerHour = (juce::int64) (3600.0 * sampleRate / blockSize);
    const auto totalBlocks = (juce::int64) (hours * (double)blocksPerHour);
    constexpr int batch = 64;
    double firstHourSeconds = 0.0;
    const auto start = Clock::now();
    for (juce::int64 i = 0; i < totalBlocks; ++i)
    {
        session.loadNextBlock();
        session.process();
        if ((i + 1) % batch == 0 || i + 1 == totalBlocks)
            session.waitForWorker();
        if (i + 1 == blocksPerHour)
            firstHourSeconds = std::chrono::duration<double> (Clock::now() - start).count();
    }
    if (session.processor.getImpl().getWorker().getNumDroppedBlocks() != 0)
        std::printf ("blocks dropped: %lld\n",
                     (long long)session.processor.getImpl().getWorker().getNumDroppedBlocks());

    std::printf ("processBlock median us: %.3f\n", percentile (costs, 0.5));
    std::printf ("measured hours: %.1f\n", hours);
    std::printf ("engine realtime factor: %.1f\n", 3600.0 / firstHourSeconds);
    std::printf ("processBlock p99 us: %.3f\n", percentile (costs, 0.99));
    std::printf ("rss after %g h MB: %.1f\n", hours, residentMegabytes());
    benchmark::Shutdown();
    return 0;
}
