// The metering the engine runs per host block, on ten minutes of 48 kHz stereo programme-like
// material in blocks of 512 samples, beside libebur128 with integrated loudness, loudness range and
// true peak on the same material: the loudness meters with history and the true-peak meter with
// history, and the full chain with the dialogue meter and the plain true-peak meter, also without the
// dialogue meter. "xRealTime" is how many seconds of audio one second of processing time measures.
// The summary after the table compares them with libebur128.
#include "BenchSignals.h"
#include "framework/MultiChannel.h"
#include "framework/NoInputOrOutput.h"
#include "framework/SurroundChannelLayout.h"
#include "framework/VectorLib.h"
#include "metering/DialogueDetector.h"
#include "metering/LoudnessMeterWithHistory.h"
#include "metering/SpeechGatedLoudnessMeterWithHistory.h"
#include "metering/TruePeakMeter.h"
#include "metering/TruePeakMeterWithHistory.h"

#include <benchmark/benchmark.h>

#ifdef KESTRA_HAVE_EBUR128
#include <ebur128.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace vantor;
using vantor::Metering::LoudnessMeterWithHistory;
using vantor::Metering::SpeechGatedLoudnessMeterWithHistory;
using vantor::Metering::TruePeakMeter;
using vantor::Metering::TruePeakMeterWithHistory;

namespace
{
// At 48 kHz the 4800-sample hop used below is 0.1 s, and a 512-sample host block is about 10.7 ms.
constexpr double sampleRate = 48000.0;
// One minute of material is 2,880,000 frames, which is exactly 5625 blocks of 512. The block loops
// therefore leave no partial block at the end of the material.
constexpr int hostBlock = 512;
// One minute of material played ten times in a row: ten minutes of programme.
constexpr double materialSeconds = 60.0;
constexpr int repeats = 10;
// 60 s times 10 repeats gives 600 s. This is the amount of audio each benchmark iteration counts
// toward the xRealTime rate.
constexpr double programmeSeconds = materialSeconds * repeats;

// A function-local static, so the material is generated on the first call and the same samples are
// returned to every later call and every benchmark.
const benchsignals::Channels& material()
{
    // Two channels with the default seed, so every run and every benchmark measures identical
    // samples.
    static const benchsignals::Channels channels = benchsignals::programme (sampleRate, 2, materialSeconds);
    return channels;
}

const SurroundChannelLayout& layout()
{
    return SurroundChannelLayout::getStereoLayout();
}

// kIsRate makes the library divide this value by the measured time of the run. For example, one
// iteration of 600 s of audio measured in 2 s reports 300.
void setRealTimeCounter (benchmark::State& state)
{
    state.counters["xRealTime"] =
        benchmark::Counter (double (state.iterations()) * programmeSeconds, benchmark::Counter::kIsRate);
}

// Every 512-sample block of the programme, as views of the material.
template <class PerBlock> void forEachHostBlock (PerBlock&& perBlock)
{
    // The block view is given non-const float pointers, so the const material is cast here. The
    // callbacks only receive the block as a const reference.
    auto& channels = const_cast<benchsignals::Channels&> (material());
    // Both channels come from the same generator call and have equal length, so channel 0 gives
    // the frame count.
    const auto numFrames = channels[0].size();
    // One view object is re-pointed for each block instead of being constructed per block.
    MultiChannel<Vector<float>> block;
    std::int64_t time = 0;
    // Ten passes of 5625 blocks give 56,250 callback invocations per run.
    for (int r = 0; r < repeats; ++r)
        for (std::size_t start = 0; start + hostBlock <= numFrames; start += hostBlock)
        {
            float* pointers[] = {channels[0].data() + start, channels[1].data() + start};
            block.setDataToReferTo (layout(), hostBlock, pointers, false);
            // The time is the block's start in samples across the whole programme and keeps
            // counting across repeats. For example, the first block of the second pass gets
            // 2,880,000. The callbacks in this file ignore it.
            perBlock (block, time);
            time += hostBlock;
        }
}

// The engine's loudness measurements: 0.1 s hops, 0.4 s blocks gated at −70/−10 for momentary and
// integrated loudness, 3 s blocks gated at −70/−20 for short-term loudness and loudness range.
std::unique_ptr<LoudnessMeterWithHistory> makeLoudnessMeter (unsigned int numHops, float relativeGate)
{
    // The caller's numHops sets the block length: 4 hops are 19,200 samples (0.4 s), and 30 hops
    // are 144,000 samples (3 s).
    auto meter = std::make_unique<LoudnessMeterWithHistory>();
    ParameterMap parameters;
    parameters.set (LoudnessMeterWithHistory::sampleRate(), float (sampleRate));
    parameters.set (LoudnessMeterWithHistory::maxInputBlockSize(), unsigned (hostBlock));
    parameters.set (LoudnessMeterWithHistory::hopSize(), 4800u);
    parameters.set (LoudnessMeterWithHistory::numHopsPerBlock(), numHops);
    parameters.set (LoudnessMeterWithHistory::absoluteGatingThresholdInLUFS(), -70.0f);
    parameters.set (LoudnessMeterWithHistory::relativeGatingThresholdInLU(), relativeGate);
    parameters.set (LoudnessMeterWithHistory::resultResolutionInDecimalPlaces(), 1u);
    // The layout reference points at the stereo layout returned by layout(), which outlives every
    // meter here.
    parameters.set (LoudnessMeterWithHistory::channelLayout(), cref (layout()));
    // All parameters are set before prepare, which receives the map in one call.
    meter->prepare (parameters, true);
    return meter;
}

// The true-peak unit records every 0.1 s block; its threshold is applied when the history is asked.
std::unique_ptr<TruePeakMeterWithHistory> makeTruePeakMeterWithHistory()
{
    auto meter = std::make_unique<TruePeakMeterWithHistory>();
    ParameterMap parameters;
    parameters.set (TruePeakMeterWithHistory::sampleRate(), float (sampleRate));
    parameters.set (TruePeakMeterWithHistory::maxInputBlockSize(), unsigned (hostBlock));
    parameters.set (TruePeakMeterWithHistory::channelLayout(),
                    ReferenceWrapper<const MultiChannelLayout> (layout()));
    // 4800 samples make each recorded true-peak block 0.1 s long.
    parameters.set (TruePeakMeterWithHistory::internalBlockSize(), 4800u);
    parameters.set (TruePeakMeterWithHistory::truePeakThresholdInDb(), -120.0f);
    meter->prepare (parameters, true);
    return meter;
}

// The dialogue unit's meter, with its silent lead-in already run so that the programme's first block
// is the first one measured.
std::unique_ptr<SpeechGatedLoudnessMeterWithHistory> makeDialogueMeter()
{
    using M = SpeechGatedLoudnessMeterWithHistory;
    auto meter = std::make_unique<M>();
    ParameterMap parameters;
    parameters.set (M::sampleRate(), float (sampleRate));
    parameters.set (M::maxInputBlockSize(), unsigned (hostBlock));
    parameters.set (M::absoluteGatingThresholdInLUFS(), -70.0f);
    parameters.set (M::resultResolutionInDecimalPlaces(), 1u);
    parameters.set (M::channelLayout(), cref (layout()));
    parameters.set (M::speechChannelMask(), std::vector<bool>{true, true});
    parameters.set (M::classifierFactory(), &vantor::Metering::createDialogueDetector);
    meter->prepare (parameters, true);

    // A buffer of one host block; shorter lead-in chunks take a leading section of it.
    MultiChannel<Vector<float>> silence (layout(), NumElementsSpecification (hostBlock));
    // Silence is fed from the start time that compensateLatency returns until time reaches 0, in
    // chunks of at most 512. For example, a start of -1000 gives chunks of 512 and 488. A start of
    // 0 or later feeds nothing.
    for (std::int64_t time = meter->compensateLatency (0); time < 0;)
    {
        const int n = int (std::min<std::int64_t> (hostBlock, -time));
        // Each chunk is stamped with its own start time before it is processed, so the lead-in
        // runs on the meter's timeline.
        meter->setParameter (M::startTimeOfNextInputInSamples().getName(), any (time));
        meter->processChecked (silence.getSection (0, n), NoInputOrOutput);
        time += n;
    }
    // Later programme blocks carry no timestamps of their own, so the timeline is set to 0 once
    // here for the first measured block.
    meter->setParameter (M::startTimeOfNextInputInSamples().getName(), any (std::int64_t (0)));
    return meter;
}

std::unique_ptr<TruePeakMeter> makePlainTruePeakMeter()
{
    auto meter = std::make_unique<TruePeakMeter>();
    ParameterMap parameters;
    parameters.set (TruePeakMeter::sampleRate(), float (sampleRate));
    parameters.set (TruePeakMeter::maxInputBlockSize(), unsigned (hostBlock));
    parameters.set (TruePeakMeter::channelLayout(), ReferenceWrapper<const MultiChannelLayout> (layout()));
    meter->prepare (parameters, true);
    return meter;
}

// One block through a loudness meter, with the results its unit reads after every block.
void runLoudness (LoudnessMeterWithHistory& meter, const MultiChannel<Vector<float>>& block)
{
    using M = LoudnessMeterWithHistory;
    meter.processChecked (block, NoInputOrOutput);
    // Each aux output is read as the engine's unit would read it. DoNotOptimize keeps these reads
    // from being removed, and -120 is used when an output is not available.
    benchmark::DoNotOptimize (meter.getAuxOutputOr (M::latestInstantaneousLoudnessInLUFS(), -120.0f));
    benchmark::DoNotOptimize (meter.getAuxOutputOr (M::maxInstantaneousLoudnessInLUFS(), -120.0f));
    benchmark::DoNotOptimize (meter.getAuxOutputOr (M::integratedLoudnessInLUFS(), -120.0f));
    benchmark::DoNotOptimize (meter.getAuxOutputOr (M::loudnessRangeInLUFS(), Range<float>()));
    benchmark::DoNotOptimize (meter.getAuxOutputOr (
        M::timeStampRangeOfContinuousModifiedInstantaneousLoudnessInS(), M::TimeRange()));
}

void runTruePeakWithHistory (TruePeakMeterWithHistory& meter, const MultiChannel<Vector<float>>& block)
{
    using M = TruePeakMeterWithHistory;
    meter.processChecked (block, NoInputOrOutput);
    benchmark::DoNotOptimize (meter.getAuxOutputOr (M::truePeaksOfLatestBlockInDBTP(), M::TruePeaks()));
    benchmark::DoNotOptimize (meter.getAuxOutputOr (M::maxTruePeakInDBTP(), M::TruePeaks()));
    benchmark::DoNotOptimize (
        meter.getAuxOutputOr (M::timeStampRangeOfContinuousModifiedTruePeakOversInS(), M::TimeRange()));
}

void runDialogue (SpeechGatedLoudnessMeterWithHistory& meter, const MultiChannel<Vector<float>>& block)
{
    using M = SpeechGatedLoudnessMeterWithHistory;
    meter.processChecked (block, NoInputOrOutput);
    benchmark::DoNotOptimize (meter.getAuxOutputOr (M::integratedLoudnessInLUFS(), -120.0f));
    benchmark::DoNotOptimize (meter.getAuxOutputOr (M::speechContentInPercent(), -120.0f));
    benchmark::DoNotOptimize (meter.getAuxOutputOr (M::loudnessRangeInLUFS(), Range<float>()));
}

void runPlainTruePeak (TruePeakMeter& meter, const MultiChannel<Vector<float>>& block,
                       MultiChannel<float>& peaks)
{
    // The plain meter writes one value per channel into peaks, which the caller allocates once per
    // run.
    meter.processChecked (block, peaks);
    // Only channel 0 is marked as used, which is enough to keep the call's result observable.
    benchmark::DoNotOptimize (peaks[0]);
}

void loudnessAndTruePeakWithHistory (benchmark::State& state)
{
    for (auto _ : state)
    {
        // Constructing and preparing the meters happens with timing paused, so only block
        // processing is counted.
        state.PauseTiming();
        auto momentary = makeLoudnessMeter (4, -10.0f);
        auto shortTerm = makeLoudnessMeter (30, -20.0f);
        auto truePeak = makeTruePeakMeterWithHistory();
        state.ResumeTiming();

        forEachHostBlock (
            [&] (const MultiChannel<Vector<float>>& block, std::int64_t)
            {
                runLoudness (*momentary, block);
                runLoudness (*shortTerm, block);
                runTruePeakWithHistory (*truePeak, block);
            });
        // Reads the final integrated loudness after the whole programme, so the last block's work
        // has a consumer.
        benchmark::DoNotOptimize (
            momentary->getAuxOutputOr (LoudnessMeterWithHistory::integratedLoudnessInLUFS(), 0.0f));

        // Destruction is excluded from the timing as well.
        state.PauseTiming();
        momentary.reset();
        shortTerm.reset();
        truePeak.reset();
        state.ResumeTiming();
    }
    setRealTimeCounter (state);
    // Records the vector library level in effect, so results can be matched with the code path
    // that produced them.
    state.counters["vectorLibLevel"] = double (VectorLib::getLevel());
}

// Everything the engine runs per block while it measures, with or without the dialogue meter.
void runFullChain (benchmark::State& state, bool withDialogue)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto momentary = makeLoudnessMeter (4, -10.0f);
        auto shortTerm = makeLoudnessMeter (30, -20.0f);
        // Without dialogue the pointer stays null, and the per-block lambda skips that meter.
        // Everything else matches the full chain exactly.
        auto dialogue = withDialogue ? makeDialogueMeter() : nullptr;
        auto truePeak = makeTruePeakMeterWithHistory();
        auto plainTruePeak = makePlainTruePeakMeter();
        // One float per channel of the stereo layout, reused for every block of the run.
        MultiChannel<float> peaks (layout());
        state.ResumeTiming();

        forEachHostBlock (
            [&] (const MultiChannel<Vector<float>>& block, std::int64_t)
            {
                runLoudness (*momentary, block);
                runLoudness (*shortTerm, block);
                if (dialogue != nullptr)
                    runDialogue (*dialogue, block);
                runTruePeakWithHistory (*truePeak, block);
                runPlainTruePeak (*plainTruePeak, block, peaks);
            });

        state.PauseTiming();
        momentary.reset();
        shortTerm.reset();
        dialogue.reset();
        truePeak.reset();
        plainTruePeak.reset();
        state.ResumeTiming();
    }
    setRealTimeCounter (state);
}

void fullChain (benchmark::State& state)
{
    runFullChain (state, true);
}

void fullChainWithoutDialogue (benchmark::State& state)
{
    runFullChain (state, false);
}

#ifdef KESTRA_HAVE_EBUR128
void libebur128IntegratedRangeTruePeak (benchmark::State& state)
{
    const auto& channels = material();
    const auto numFrames = channels[0].size();
    // Interleaving happens outside the timed loop because libebur128 takes frames as L,R pairs.
    std::vector<float> interleaved (numFrames * 2);
    for (std::size_t n = 0; n < numFrames; ++n)
    {
        interleaved[2 * n] = channels[0][n];
        interleaved[2 * n + 1] = channels[1][n];
    }
    for (auto _ : state)
    {
        // A fresh state per iteration with integrated, range and true-peak modes, so the measured
        // work matches what the engine meters cover.
        ebur128_state* meter = ebur128_init (2, (unsigned long)sampleRate,
                                             EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
        for (int r = 0; r < repeats; ++r)
            for (std::size_t start = 0; start + hostBlock <= numFrames; start += hostBlock)
                ebur128_add_frames_float (meter, interleaved.data() + 2 * start, hostBlock);
        double integrated = 0.0, range = 0.0, peak = 0.0;
        // The results are computed only once at the end, and the true peak is read for channel 0
        // only.
        ebur128_loudness_global (meter, &integrated);
        ebur128_loudness_range (meter, &range);
        ebur128_true_peak (meter, 0, &peak);
        benchmark::DoNotOptimize (integrated + range + peak);
        ebur128_destroy (&meter);
    }
    setRealTimeCounter (state);
}
#endif

// Keeps the multiples of real time while the console shows the table.
class SummaryReporter : public benchmark::ConsoleReporter
{
public:
    // Only runs that carry the xRealTime counter are kept. The median aggregate is used when
    // repetitions report aggregates, and a plain iteration run is used otherwise.
    void ReportRuns (const std::vector<Run>& reports) override
    {
        for (const auto& run : reports)
        {
            const auto counter = run.counters.find ("xRealTime");
            // The median of the repetitions, or the single run when there are none.
            if (counter == run.counters.end())
                continue;
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median")
                realTime[run.run_name.function_name] = counter->second.value;
        }
        // The base reporter still prints the table, so the console output is unchanged.
        ConsoleReporter::ReportRuns (reports);
    }

    // Returns 0 for a name that never reported, for example the libebur128 entry when it is not
    // compiled in.
    double get (const std::string& name) const
    {
        const auto found = realTime.find (name);
        return found != realTime.end() ? found->second : 0.0;
    }

private:
    // Keyed by benchmark function name, which main looks up by the same strings.
    std::map<std::string, double> realTime;
};
} // namespace

// Each run measures the whole programme once; the repetitions of all programs are interleaved, so
// that a change of load on the machine falls on both sides of the comparison.
BENCHMARK (loudnessAndTruePeakWithHistory)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);
BENCHMARK (fullChain)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);
BENCHMARK (fullChainWithoutDialogue)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);
#ifdef KESTRA_HAVE_EBUR128
BENCHMARK (libebur128IntegratedRangeTruePeak)
    ->Unit (benchmark::kMillisecond)
    ->Iterations (1)
    ->Repetitions (5)
    ->ReportAggregatesOnly (true);
#endif

int main (int argc, char** argv)
{
    std::vector<char*> arguments (argv, argv + argc);
    // The string stays alive until main returns because argv points into its buffer. Inserting the
    // flag right after the program name keeps the user's own flags after it.
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    arguments.insert (arguments.begin() + 1, interleave.data());
    argc = int (arguments.size());
    argv = arguments.data();
    // Initialize removes the flags it recognises from argc and argv. Anything left over is treated
    // as unrecognised, and main exits with 1.
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    benchmark::Shutdown();

    const double meters = reporter.get ("loudnessAndTruePeakWithHistory");
    const double full = reporter.get ("fullChain");
    const double withoutDialogue = reporter.get ("fullChainWithoutDialogue");
    const double reference = reporter.get ("libebur128IntegratedRangeTruePeak");
    // Returns 0 when there is no reference, so the ratios print 0.00 instead of dividing by zero.
    // For example, 300 against a reference of 150 prints 2.00.
    auto ratio = [reference] (double value) { return reference > 0.0 ? value / reference : 0.0; };
    std::printf ("\nmomentary/integrated, short-term/range and true peak with history: %.1f x real time\n",
                 meters);
    std::printf (
        "full chain (momentary/integrated, short-term/range, dialogue, true peak with history, plain true "
        "peak): %.1f x real time\n",
        full);
    std::printf ("full chain without dialogue: %.1f x real time\n", withoutDialogue);
    std::printf ("libebur128 with integrated loudness, loudness range and true peak: %.1f x real time\n",
                 reference);
    // Each ratio above 1 means the engine's meters process more seconds of audio per second of
    // time than libebur128 does.
    std::printf ("throughput ratio vs libebur128: %.2f\n", ratio (meters));
    std::printf ("full chain ratio vs libebur128: %.2f\n", ratio (full));
    std::printf ("without dialogue ratio vs libebur128: %.2f\n", ratio (withoutDialogue));
    return 0;
}
