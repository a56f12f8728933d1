// A dropped file measured offline: one hour of 48 kHz stereo 16-bit programme in a WAV file,
// written once beside the program, measured through the file meter's pass exactly as an overlay
// runs it (message loop running, no window), and by ffmpeg's ebur128 filter with true peak on the
// same file. "xRealTime" is how many seconds of audio one second of wall-clock time measures. The
// summary after the table compares the two.
#include "filemeter/FileMeterComponent.h"
#include "metering/BenchSignals.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdio>
#include <map>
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

void setRealTimeCounter (benchmark::State& state, double seconds)
{
    state.counters["xRealTime"] = seconds > 0.0 ? fileSeconds / seconds : 0.0;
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
    }
    setRealTimeCounter (state, seconds);
}

// Keeps the multiples of real time while the console shows the table.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& reports) override
    {
        for (const auto& run : reports)
        {
            const auto counter = run.counters.find ("xRealTime");
            if (counter != run.counters.end() &&
                (run.run_type == Run::RT_Iteration || run.aggregate_name == "median"))
                realTime[run.run_name.function_name] = counter->second.value;
        }
        ConsoleReporter::ReportRuns (reports);
    }

    double get (const std::string& name) const
    {
        const auto found = realTime.find (name);
        return found != realTime.end() ? found->second : 0.0;
    }

private:
    std::map<std::string, double> realTime;
};
} // namespace

BENCHMARK (fileMeterPass)->Unit (benchmark::kSecond)->UseManualTime()->Iterations (1);
BENCHMARK (ffmpegEbur128)->Unit (benchmark::kSecond)->UseManualTime()->Iterations (1);

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    const double meter = reporter.get ("fileMeterPass");
    const double ffmpeg = reporter.get ("ffmpegEbur128");
    std::printf ("\nfile meter pass: %.1f x real time\n", meter);
    std::printf ("ffmpeg ebur128 with true peak: %.1f x real time\n", ffmpeg);
    std::printf ("file measurement ratio vs ffmpeg ebur128: %.2f\n", ffmpeg > 0.0 ? meter / ffmpeg : 0.0);
    return 0;
}
