#include "filemeter/ParallelMeasuringUnits.h"

#include "FileMeterTestSupport.h"
#include "engine/LoudnessMeasuringWithHistoryUnit.h"
#include "engine/ProgrammeSignal.h"
#include "engine/RealtimeParameters.h"
#include "engine/StateKeys.h"
#include "engine/TruePeakMeasuringWithHistoryUnit.h"
#include "filemeter/FilePlayHead.h"
#include "processor/PluginProcessor.h"
#include "processor/ProcessorState.h"
#include "profiles/ConstantLogger.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using C = juce::AudioChannelSet;

namespace
{
// A processor of its own, driven over the programme as the file meter drives its processor: its
// time line counts processed samples, it measures at once, and every block is offline.
struct Measurement
{
    std::unique_ptr<Audio::PluginProcessor> processor;
    FilePlayHead playHead;

    // The way files were measured so far: the engine's own units, each block handed to the worker.
    Measurement() : processor (std::make_unique<Audio::PluginProcessor> (true))
    {
        processor->getConstantLogger().setShouldLog (false);
    }

    // The file meter's way: the block measured on the caller's thread, the units on several.
    explicit Measurement (std::unique_ptr<ParallelMeasuringUnits> units)
        : processor (std::make_unique<Audio::PluginProcessor> (true, std::move (units)))
    {
        processor->setFileMeasurementMode (true);
    }

    ~Measurement() { processor->releaseResources(); }

    void run (const juce::AudioBuffer<float>& programme, const C& layout, double rate, bool finish = true)
    {
        auto& p = *processor;
        const auto layouts = Audio::ProcessorState::layoutsForInput (p, layout);
        ASSERT_TRUE (layouts.has_value());
        playHead.sampleRate = rate;
        p.setPlayHead (&playHead);
        p.setNonRealtime (true);
        Audio::ProcessorState::configure (p, p.getIOManager(), *layouts, rate, blockSize, layout);
        auto engine = p.getEngineState();
        engine.setProperty (StateKeys::Engine::timelineGenerationType(),
                            StateKeys::TimeBases::processedSampleCounter().toString(), nullptr);
        engine.setProperty (StateKeys::Engine::shouldMeasure(), true, nullptr);

        juce::AudioBuffer<float> buffer (programme.getNumChannels(), blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < programme.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, programme.getNumSamples() - start);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), n);
            for (int ch = 0; ch < programme.getNumChannels(); ++ch)
                block.copyFrom (ch, 0, programme, ch, start, n);
            p.processBlock (block, midi);
            playHead.position += n;
        }
        // As the file meter ends its pass.
        if (finish)
            p.finishMeasuringBlocks();
    }

    static constexpr int blockSize = 2048;
};

// Everything a measurement leaves: the values, the histories of loudness and true peak, and the
// stored measurement. The filters add a tiny noise of their own against subnormal numbers, drawn
// anew for every filter made, so two measurements of the same samples may differ in their last
// bits; values and histories are compared within a thousandth of a decibel, times exactly.
struct Results
{
    std::vector<float> values;
    std::vector<juce::int64> times;
    std::vector<Audio::TimedValue> momentary, shortTerm;
    std::vector<Audio::TimedTruePeak> overs;
    juce::ValueTree stored;

    explicit Results (Audio::PluginProcessor& processor)
    {
        auto& v = processor.getRealtimeParameters();
        for (const auto* value :
             {&v.integratedLoudness, &v.momentaryLoudness, &v.momentaryLoudnessPpm, &v.maxMomentaryLoudness,
              &v.shortTermLoudness, &v.shortTermLoudnessPpm, &v.maxShortTermLoudness, &v.loudnessRange,
              &v.loudnessRangeUpper, &v.loudnessRangeLower, &v.dialogLoudness, &v.dialogLoudnessRange,
              &v.dialogLoudnessRangeUpper, &v.dialogLoudnessRangeLower, &v.dialogRatio, &v.maxTruePeak,
              &v.lrCorrelation})
            values.push_back (value->get());
        for (const auto* list :
             {&v.truePeaks, &v.truePeaksPpm, &v.truePeaksHold, &v.truePeaksHoldPpm, &v.maxTruePeaks})
            for (const auto& value : *list->get())
                values.push_back (value.get());

        const auto range = v.measuredTimeRange.get();
        for (const auto& time : {v.hostTime.get(), v.hostTimeAfterJump.get(), v.nextValidResultTime.get(),
                                 range.getStart(), range.getEnd()})
            times.push_back (time.samples);
        times.push_back (v.measurementState.get());

        const auto whole = Audio::TimeRange (Audio::Time (0, range.getEnd().sampleRate), range.getEnd());
        momentary = historyOf (*processor.getIntegratedMomentaryUnit(), whole);
        shortTerm = historyOf (*processor.getRangeShortTermUnit(), whole);
        const auto found = processor.getTruePeakUnit()->getTruePeakOversInRange (whole, -200.0f);
        if (found.isValid())
            overs.assign (found.begin(), found.end());

        const auto block = Audio::ProcessorState::write (processor);
        stored = withoutMeterStates (juce::ValueTree::readFromData (block.getData(), block.getSize()));
    }

    static std::vector<Audio::TimedValue> historyOf (Audio::LoudnessMeasuringWithHistoryUnit& unit,
                                                     const Audio::TimeRange& range)
    {
        const auto found = unit.getHistoryItemsInRange (range);
        return found.isValid() ? std::vector<Audio::TimedValue> (found.begin(), found.end())
                               : std::vector<Audio::TimedValue>();
    }

    // The stored measurement without the meters' own state blocks, which hold the noisy last bits.
    static juce::ValueTree withoutMeterStates (juce::ValueTree tree)
    {
        tree.removeProperty ("DATA", nullptr);
        for (auto child : tree)
            withoutMeterStates (child);
        return tree;
    }

    void expectSameAs (const Results& expected) const
    {
        ASSERT_EQ (values.size(), expected.values.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR (values[i], expected.values[i], 1.0e-3f) << "value " << i;
        EXPECT_EQ (times, expected.times);

        for (const auto* pair : {&momentary, &shortTerm})
        {
            const auto& got = *pair;
            const auto& want = pair == &momentary ? expected.momentary : expected.shortTerm;
            ASSERT_EQ (got.size(), want.size());
            EXPECT_GT (got.size(), 100u);
            for (std::size_t i = 0; i < got.size(); ++i)
            {
                ASSERT_EQ (got[i].time.samples, want[i].time.samples) << i;
                ASSERT_NEAR (got[i].value, want[i].value, 1.0e-3f) << i;
            }
        }
        ASSERT_EQ (overs.size(), expected.overs.size());
        EXPECT_GT (overs.size(), 100u);
        for (std::size_t i = 0; i < overs.size(); ++i)
        {
            ASSERT_EQ (overs[i].time.samples, expected.overs[i].time.samples) << i;
            ASSERT_NEAR (overs[i].peak, expected.overs[i].peak, 1.0e-3) << i;
        }
        EXPECT_TRUE (stored.isEquivalentTo (expected.stored));
    }
};

struct SameResultsCase
{
    int lanes; // 0: chosen by measuring
    int channels;
    double seconds;
};

class ParallelMeasurement : public testing::TestWithParam<SameResultsCase>
{
};

std::string nameOf (const testing::TestParamInfo<SameResultsCase>& info)
{
    const auto& c = info.param;
    return (c.lanes == 0 ? std::string ("MeasuredLanes") : std::to_string (c.lanes) + "Lanes") + "_" +
           std::to_string (c.channels) + "Channels";
}

// Units that note which blocks each part saw and on which thread, and whose part 1 fails once.
struct RecordingParts : Audio::MeasuringUnits
{
    static constexpr int numParts = 4;
    std::mutex lock;
    std::vector<std::vector<int>> seen = std::vector<std::vector<int>> (numParts);
    std::set<std::thread::id> threads;
    int failAt = -1;

    void configure (double, int, const C&, const Processing::Profile&) override {}
    void reset (const Processing::Profile&) override {}
    bool differsFrom (const Processing::Profile&) const override { return false; }
    void process (juce::AudioBuffer<float>& block, int numSamples,
                  const std::optional<Audio::Time>& time) override
    {
        for (int part = 0; part < numParts; ++part)
            processPart (part, block, numSamples, time);
    }
    void processLive (juce::AudioBuffer<float>&, int) override {}
    int getNumParts() override { return numParts; }
    void processPart (int part, juce::AudioBuffer<float>& block, int,
                      const std::optional<Audio::Time>&) override
    {
        const int number = static_cast<int> (block.getSample (0, 0));
        {
            const std::lock_guard<std::mutex> l (lock);
            seen[(std::size_t)part].push_back (number);
            threads.insert (std::this_thread::get_id());
        }
        if (part == 1 && number == failAt)
            throw std::runtime_error ("a part failed");
    }
    // The number of blocks each of the first two parts has seen.
    LoudnessReadings readIntegratedMomentary() override { return blocksSeen (0); }
    LoudnessReadings readRangeShortTerm() override { return blocksSeen (1); }
    void readPart (int part, Readings& into) override
    {
        if (part == 0)
            into.integratedMomentary = readIntegratedMomentary();
        else if (part == 1)
            into.rangeShortTerm = readRangeShortTerm();
    }
    LoudnessReadings blocksSeen (int part)
    {
        const std::lock_guard<std::mutex> l (lock);
        LoudnessReadings r;
        r.latest = static_cast<float> (seen[(std::size_t)part].size());
        return r;
    }
    DialogReadings readDialog() override { return {}; }
    std::optional<Audio::TimeRange> getRecordedTimeRange() override { return std::nullopt; }
    ResultTimes getResultTimes (const Audio::Time&) override { return {}; }
    int getNumTruePeakChannels() override { return 0; }
    float getLatestTruePeak (int, bool) override { return 0.0f; }
    float getMaximumTruePeak (int, bool) override { return 0.0f; }
};
} // namespace

TEST_P (ParallelMeasurement, EndsAsTheUnitsOneAfterTheOther)
{
    const auto& c = GetParam();
    const double rate = 48000.0;
    const auto layout = c.channels == 6 ? C::create5point1() : C::stereo();
    const auto programme = makeProgramme (rate, c.channels, c.seconds);

    Measurement before;
    before.run (programme, layout, rate);

    auto units = std::make_unique<ParallelMeasuringUnits> (Audio::MeasuringUnits::createDefault(), 4);
    auto* parallel = units.get();
    parallel->setNumLanes (c.lanes);
    Measurement now (std::move (units));
    now.run (programme, layout, rate);

    if (c.lanes > 1)
    {
        EXPECT_EQ (parallel->getLastPlan().size(), (std::size_t)c.lanes);
        EXPECT_EQ (parallel->getNumLaneThreads(), c.lanes - 1);
    }
    const Results expected (*before.processor), got (*now.processor);
    EXPECT_TRUE (expected.stored.isValid());
    got.expectSameAs (expected);
}

INSTANTIATE_TEST_SUITE_P (Lanes, ParallelMeasurement,
                          testing::Values (SameResultsCase{1, 2, 20.0}, SameResultsCase{2, 2, 20.0},
                                           SameResultsCase{3, 6, 20.0}, SameResultsCase{4, 2, 20.0},
                                           // Long enough for every number of lanes to be tried.
                                           SameResultsCase{0, 2, 100.0}),
                          nameOf);

TEST (ParallelMeasuringUnits, EveryPartSeesEveryBlockInOrder)
{
    auto owned = std::make_unique<RecordingParts>();
    auto& parts = *owned;
    parts.failAt = 50;
    ParallelMeasuringUnits units (std::move (owned), 4);
    units.setNumLanes (4);

    juce::AudioBuffer<float> block (1, 16);
    for (int number = 0; number < 200; ++number)
    {
        block.clear();
        block.setSample (0, 0, static_cast<float> (number));
        units.process (block, 16, std::nullopt);
        // The caller's block is its own again at once: the lanes measure a copy.
        block.setSample (0, 0, -1.0f);
        const std::lock_guard<std::mutex> l (parts.lock);
        for (const auto& seen : parts.seen)
        {
            // No part is further behind than the reads lag.
            ASSERT_GE (seen.size() + ParallelMeasuringUnits::lagBlocks, (std::size_t)number + 1);
            for (std::size_t i = 0; i < seen.size(); ++i)
                ASSERT_EQ (seen[i], (int)i);
        }
    }
    while (units.finishBlocks())
    {
    }
    for (const auto& seen : parts.seen)
        // The failing block counts as measured and the part goes on with the next.
        ASSERT_EQ (seen.size(), 200u);
    EXPECT_EQ (parts.threads.size(), 4u) << "one thread per part";
    EXPECT_EQ (units.getNumLaneThreads(), 3);
}

TEST (ParallelMeasuringUnits, ReadsAnswerForOneEarlierBlockUntilTheLanesHaveEnded)
{
    auto owned = std::make_unique<RecordingParts>();
    auto& parts = *owned;
    ParallelMeasuringUnits units (std::move (owned), 2);
    units.setNumLanes (2);
    constexpr int lag = ParallelMeasuringUnits::lagBlocks;
    constexpr int blocks = lag + 30;
    juce::AudioBuffer<float> block (1, 16);
    for (int number = 0; number < blocks; ++number)
    {
        block.setSample (0, 0, static_cast<float> (number));
        units.process (block, 16, std::nullopt);
        // One part runs on the caller and has seen this block, the other may not have yet: both
        // read as they were after the same earlier block (before the first, at first).
        const float expected = number >= lag ? static_cast<float> (number - lag + 1) : 0.0f;
        ASSERT_EQ (units.readIntegratedMomentary().latest, expected);
        ASSERT_EQ (units.readRangeShortTerm().latest, expected);
    }
    // The blocks left are answered one at a time, so that each is published once, then the reads
    // are current.
    for (int step = 1; step <= lag; ++step)
    {
        ASSERT_TRUE (units.finishBlocks());
        ASSERT_EQ (units.readIntegratedMomentary().latest, static_cast<float> (blocks - lag + step));
        ASSERT_EQ (units.readRangeShortTerm().latest, static_cast<float> (blocks - lag + step));
    }
    EXPECT_FALSE (units.finishBlocks());
    EXPECT_EQ (units.readIntegratedMomentary().latest, (float)blocks);
    EXPECT_EQ (units.readRangeShortTerm().latest, (float)blocks);

    // Calls that change the units end the lanes' block first.
    block.setSample (0, 0, (float)blocks);
    units.process (block, 16, std::nullopt);
    units.reset (Processing::Profile());
    {
        const std::lock_guard<std::mutex> l (parts.lock);
        EXPECT_EQ (parts.seen[0].size(), (std::size_t)blocks + 1);
        EXPECT_EQ (parts.seen[1].size(), (std::size_t)blocks + 1);
    }
    EXPECT_EQ (units.readRangeShortTerm().latest, (float)blocks + 1.0f);
}

// A measurement stored while the lanes still measure holds every unit at the end of the same block.
TEST (ParallelMeasuringUnits, AStoredMeasurementWaitsForTheLanes)
{
    const double rate = 48000.0;
    const auto programme = makeProgramme (rate, 2, 20.0);
    Measurement before;
    before.run (programme, C::stereo(), rate);

    auto units = std::make_unique<ParallelMeasuringUnits> (Audio::MeasuringUnits::createDefault(), 4);
    units->setNumLanes (4);
    Measurement now (std::move (units));
    now.run (programme, C::stereo(), rate, false);

    const auto stored = [] (Audio::PluginProcessor& p)
    {
        const auto block = Audio::ProcessorState::write (p);
        return Results::withoutMeterStates (juce::ValueTree::readFromData (block.getData(), block.getSize()));
    };
    const auto expected = stored (*before.processor);
    EXPECT_TRUE (expected.isValid());
    EXPECT_TRUE (stored (*now.processor).isEquivalentTo (expected));
}

TEST (ParallelMeasuringUnits, OneLaneRunsEveryPartOnTheCaller)
{
    auto owned = std::make_unique<RecordingParts>();
    auto& parts = *owned;
    ParallelMeasuringUnits units (std::move (owned), 1);
    juce::AudioBuffer<float> block (1, 16);
    block.clear();
    for (int number = 0; number < 10; ++number)
        units.process (block, 16, std::nullopt);
    EXPECT_EQ (parts.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ (units.getNumLaneThreads(), 0);
}

TEST (ParallelMeasuringUnits, DealsThePartsSoThatTheLanesAreEven)
{
    struct Case
    {
        std::vector<double> times;
        int lanes;
        std::vector<std::vector<int>> expected;
    };
    const Case cases[] = {
        // The heaviest lane last, the caller's first.
        {{10.0, 10.0, 45.0, 16.0}, 2, {{0, 1, 3}, {2}}},
        {{10.0, 10.0, 45.0, 16.0}, 4, {{0}, {1}, {3}, {2}}},
        {{10.0, 10.0, 45.0, 16.0}, 1, {{0, 1, 2, 3}}},
        // No more lanes than parts.
        {{10.0, 10.0, 45.0, 16.0}, 8, {{0}, {1}, {3}, {2}}},
        {{30.0, 20.0, 20.0, 10.0}, 2, {{0, 3}, {1, 2}}},
        // Parts not timed yet go round the lanes.
        {{0.0, 0.0, 0.0, 0.0}, 2, {{0, 2}, {1, 3}}},
        {{}, 2, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (ParallelMeasuringUnits::dealParts (c.times, c.lanes), c.expected) << c.lanes;
}

// A dropped file is measured as it was before the pass measured its units on several threads and
// its blocks on its own thread: the same values, the same histories, the same stored measurement.
TEST (ParallelMeasuringUnits, TheFileMeterMeasuresAFileAsBefore)
{
    const double rate = 48000.0;
    const auto file =
        filemetertest::writeAudio ("as-before.wav", makeProgramme (rate, 2, 100.0), rate, C::stereo(), 16);

    // Today's samples of the file, as its reader gives them.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    ASSERT_NE (reader, nullptr);
    juce::AudioBuffer<float> samples (2, static_cast<int> (reader->lengthInSamples));
    reader->read (samples.getArrayOfWritePointers(), 2, 0, samples.getNumSamples());
    Measurement before;
    before.run (samples, C::stereo(), rate);

    filemetertest::FakePeer peer;
    auto& meter = filemetertest::measure (peer, file, 120000);
    EXPECT_EQ (meter.getNumProcessedSamples(), samples.getNumSamples());
    const Results expected (*before.processor), got (meter.getProcessor());
    got.expectSameAs (expected);
}
