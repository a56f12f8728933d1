// A dropped file measured offline: one hour of 48 kHz stereo 16-bit programme in a WAV file,
// written once beside the program, measured through the file meter's pass exactly as an overlay
// runs it (message loop running, no window), and by ffmpeg's ebur128 filter with true peak on the
// same file. "xRealTime" is how many seconds of audio one second of wall-clock time measures.
//
// One run of each side is a poor sample on a machine that does anything else, so the two sides run
// in turns, at least three rounds (--rounds=N for more), and the summary after the table compares
// their medians.
#include "filemeter/FileMeterComponent.h"
#include "metering/BenchSignals.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr double fileSeconds = 3600.0;
// Four minutes of material written fifteen times in a row: one hour of programme.
constexpr double materialSeconds = 240.0;

using Clock = std::chrono::steady_clock;

juce::File programmeFile()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
        .getParentDirectory()
        .getChildFile ("bench-data")
        .getChildFile ("filemeter-programme-1h-48k-stereo-16bit.wav");
}

// Writes the file unless a complete one is there from an earlier run.
juce::File writeProgrammeOnce()
{
    const auto file = programmeFile();
    const auto expectedBytes = static_cast<juce::int64> (fileSeconds * sampleRate) * 2 * 2;
    if (file.getSize() > expectedBytes)
        return file;

    file.getParentDirectory().createDirectory();
    const auto partial = file.getSiblingFile (file.getFileName() + ".part");
    partial.deleteFile();
    {
        const auto material = benchsignals::programme (sampleRate, 2, materialSeconds);
        juce::AudioBuffer<float> buffer (2, static_cast<int> (material[0].size()));
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, material[(size_t)c].data(), buffer.getNumSamples());

        auto stream = std::make_unique<juce::FileOutputStream> (partial);
        if (stream->failedToOpen())
            return {};
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (stream.get(), sampleRate, juce::AudioChannelSet::stereo(), 16, {}, 0));
        if (writer == nullptr)
            return {};
        stream.release();
        for (int i = 0; i < static_cast<int> (fileSeconds / materialSeconds); ++i)
            writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
    return partial.moveFileTo (file) ? file : juce::File();
}

// Wall-clock seconds of every complete run of each side.
std::vector<double> passSeconds, ffmpegSeconds;

void setRealTimeCounter (benchmark::State& state, double seconds)
{
    state.counters["xRealTime"] = seconds > 0.0 ? fileSeconds / seconds : 0.0;
}

// Multiples of real time of the median run; 0 without a run.
double medianRealTime (std::vector<double> seconds)
{
    if (seconds.empty())
        return 0.0;
    std::sort (seconds.begin(), seconds.end());
    const auto n = seconds.size();
    const double median = n % 2 == 1 ? seconds[n / 2] : 0.5 * (seconds[n / 2 - 1] + seconds[n / 2]);
    return median > 0.0 ? fileSeconds / median : 0.0;
}

void fileMeterPass (benchmark::State& state)
{
    const auto file = writeProgrammeOnce();
    if (file == juce::File())
    {
        state.SkipWithError ("the programme file could not be written");
        return;
    }
    double seconds = 0.0;
    for (auto _ : state)
    {
        juce::Component editor;
        editor.setSize (900, 500);
        const auto start = Clock::now();
        auto* meter = FileMeterComponent::showFileMeter (file, editor);
        while (!meter->isPassFinished())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        seconds = std::chrono::duration<double> (Clock::now() - start).count();
        state.SetIterationTime (seconds);
        if (meter->getNumProcessedSamples() != static_cast<juce::int64> (fileSeconds * sampleRate))
            state.SkipWithError ("the pass did not measure the whole file");
        else
            passSeconds.push_back (seconds);
        FileMeterComponent::deleteFileMetersOf (editor);
    }
    setRealTimeCounter (state, seconds);
}

void ffmpegEbur128 (benchmark::State& state)
{
    const auto file = writeProgrammeOnce();
    double seconds = 0.0;
    for (auto _ : state)
    {
        juce::ChildProcess ffmpeg;
        const auto start = Clock::now();
        if (!ffmpeg.start (juce::StringArray{"ffmpeg", "-nostdin", "-i", file.getFullPathName(), "-af",
                                             "ebur128=peak=true", "-f", "null", "-"},
                           juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        {
            state.SkipWithError ("ffmpeg could not be started (scripts/install-deps installs it)");
            return;
        }
        // Its log is read as it comes, so the pipe never holds it up.
        char sink[65536];
        while (ffmpeg.readProcessOutput (sink, sizeof (sink)) > 0)
        {
        }
        ffmpeg.waitForProcessToFinish (-1);
        seconds = std::chrono::duration<double> (Clock::now() - start).count();
        state.SetIterationTime (seconds);
        if (ffmpeg.getExitCode() != 0)
            state.SkipWithError ("ffmpeg failed");
        else
            ffmpegSeconds.push_back (seconds);
    }
    setRealTimeCounter (state, seconds);
}
} // namespace

int main (int argc, char** argv)
{
    int rounds = 3;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i)
    {
        if (std::strncmp (argv[i], "--rounds=", 9) == 0)
            rounds = std::max (3, std::atoi (argv[i] + 9));
        else
            args.push_back (argv[i]);
    }
    int count = static_cast<int> (args.size());

    const juce::ScopedJuceInitialiser_GUI juce;
    // Registered in turns, so that both sides meet the same moments of the machine.
    for (int round = 1; round <= rounds; ++round)
    {
        const auto suffix = "/round:" + std::to_string (round);
        benchmark::RegisterBenchmark (("fileMeterPass" + suffix).c_str(), fileMeterPass)
            ->Unit (benchmark::kSecond)
            ->UseManualTime()
            ->Iterations (1);
        benchmark::RegisterBenchmark (("ffmpegEbur128" + suffix).c_str(), ffmpegEbur128)
            ->Unit (benchmark::kSecond)
            ->UseManualTime()
            ->Iterations (1);
    }
    benchmark::Initialize (&count, args.data());
    if (benchmark::ReportUnrecognizedArguments (count, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const double meter = medianRealTime (passSeconds);
    const double ffmpeg = medianRealTime (ffmpegSeconds);
    std::printf ("\nfile meter pass: %.1f x real time (median of %d runs)\n", meter,
                 static_cast<int> (passSeconds.size()));
    std::printf ("ffmpeg ebur128 with true peak: %.1f x real time (median of %d runs)\n", ffmpeg,
                 static_cast<int> (ffmpegSeconds.size()));
    std::printf ("file measurement ratio vs ffmpeg ebur128: %.2f\n", ffmpeg > 0.0 ? meter / ffmpeg : 0.0);
    return 0;
}
