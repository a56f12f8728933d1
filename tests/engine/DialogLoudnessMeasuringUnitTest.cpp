/*
 * Tests a dialogue loudness unit that wraps a speech-gated meter with a block history. The tests
 * cover configuration, pre-roll splitting, the alignment of meter blocks with the worker's time
 * line, reset, store and restore, concurrent use, and whether the read results match the meter's
 * own outputs. Feeder drives the unit the way a worker would: it sets each block's time and then
 * runs that block. expectFallbacks holds the values a unit without a measurement reports, which
 * are -120 for loudness and speech content, not below the gate, and a width of -1.
 */
#include "engine/DialogLoudnessMeasuringUnit.h"
#include "engine/LoudnessMeasuringWithHistoryUnit.h"

#include "ProgrammeSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Audio;
using Unit = DialogLoudnessMeasuringUnit;
using Meter = vantor::Metering::SpeechGatedLoudnessMeterWithHistory;

namespace
{

// Builds the only parameter the tests configure with; with an empty set, configure fails and no
// meter is made.
juce::NamedValueSet dialog()
{
    juce::NamedValueSet p;
    p.set ("absoluteGatingThresholdInLUFS", -70);
    return p;
}

// 48 kHz with 1024-sample blocks; the list has one entry per channel, so this setup has two
// channels.
const ProcessingSetup stereo48k (48000.0f, 1024, {0, 0});

// Plays looped programme audio into a unit; position is the time line reported to the unit, and
// read is the offset into the source audio, so a test can start the time anywhere while the audio
// still starts at its beginning.
struct Feeder
{
    juce::AudioBuffer<float> audio;
    int blockSize = 1024;
    juce::int64 position = 0;
    double rate = 48000.0;

    void feed (Unit& unit, double seconds)
    {
        // Rounds the duration down to whole samples, e.g. 0.5 s at 48000 Hz gives 24000 samples:
        // 23 full blocks and a last one of 448.
        const auto end = position + static_cast<juce::int64> (seconds * rate);
        juce::AudioBuffer<float> block (audio.getNumChannels(), blockSize);
        juce::int64 read = 0;
        while (position < end)
        {
            const int n = static_cast<int> (juce::jmin<juce::int64> (blockSize, end - position));
            // Wraps the read offset so that from + n never passes the end of the source, because n
            // is at most blockSize; the source must be longer than one block.
            const int from = static_cast<int> (read % (audio.getNumSamples() - blockSize));
            for (int c = 0; c < audio.getNumChannels(); ++c)
                block.copyFrom (c, 0, audio, c, from, n);
            // The time is set before each runProcess, so every block carries its own position even
            // when blocks are short.
            unit.setTimeOfNextInput (Time (position, rate));
            unit.runProcess ({&block, 0, n});
            position += n;
            read += n;
        }
    }
};

// Every value a unit reports before anything has been measured, or after a reset.
void expectFallbacks (const Unit& unit)
{
    EXPECT_EQ (unit.getIntegratedLoudness().get(), -120.0f);
    EXPECT_EQ (unit.getDialogLoudness().get(), -120.0f);
    EXPECT_EQ (unit.getSpeechContent().get(), -120.0f);
    EXPECT_FALSE (unit.getIsBelowGate().get());
    EXPECT_EQ (unit.getLoudnessRangeWidth().get(), -1.0f);
}

} // namespace

// Without the threshold there is no meter, yet feeding still runs and leaves every fallback in
// place, with zero latency.
TEST (DialogLoudnessMeasuringUnit, MissingThresholdLeavesTheUnitWithoutAMeter)
{
    Unit unit;
    expectFallbacks (unit);
    EXPECT_FALSE (unit.configure (stereo48k, {}));
    EXPECT_EQ (unit.getCurrentInstance(), nullptr);
    Feeder feeder{makeProgramme (48000.0, 2, 1.0)};
    feeder.feed (unit, 0.5);
    expectFallbacks (unit);
    EXPECT_EQ (unit.getLatencyAt (0), Time());
    // A store with nothing to save returns 1, as it also does for a configured unit that has not
    // been fed.
    EXPECT_EQ (unit.store (juce::ValueTree ("Unit")), 1);
}

TEST (DialogLoudnessMeasuringUnit, PreRollChunks)
{
    using Chunks = std::vector<std::pair<juce::int64, int>>;
    // The range from the start up to the end is cut into chunks of the given size, with a shorter
    // last chunk: 3000 samples at 1024 give 1024, 1024 and 952.
    EXPECT_EQ (Unit::getPreRollChunks (-3000, 0, 1024), (Chunks{{-3000, 1024}, {-1976, 1024}, {-952, 952}}));
    // An empty range gives no chunks.
    EXPECT_EQ (Unit::getPreRollChunks (0, 0, 1024), Chunks{});
    // 480000 - 477000 = 3000 samples, so a 2048-sample chunk and then one of 952 starting at
    // 479048.
    EXPECT_EQ (Unit::getPreRollChunks (477000, 480000, 2048), (Chunks{{477000, 2048}, {479048, 952}}));
    // A chunk size of zero still ends with ten chunks for ten samples, so the split finishes.
    EXPECT_EQ (Unit::getPreRollChunks (-10, 0, 0).size(), 10u);
}

TEST (DialogLoudnessMeasuringUnit, ConfigurationFromTheMeter)
{
    Unit unit;
    // A six-channel setup; the three channels given 0 are the ones the meter's speech mask marks
    // true.
    ASSERT_TRUE (unit.configure (ProcessingSetup (48000.0f, 1024, {0, 0, 0, 2, 1, 1}), dialog()));
    auto* meter = unit.getCurrentInstance();
    ASSERT_NE (meter, nullptr);
    // One meter block is 24576 samples, or 0.512 s at 48 kHz.
    EXPECT_EQ (unit.getBlockLength(), Time (24576, 48000.0));
    EXPECT_EQ (unit.getLeadIn(), meter->compensateLatency (0));
    // The lead-in is the meter's latency compensation at sample 0 and reaches back more than one
    // whole block.
    EXPECT_LT (unit.getLeadIn(), -24576);
    EXPECT_EQ (meter->getParameter (Meter::speechChannelMask()),
               (std::vector<bool>{true, true, true, false, false, false}));
    // The reported latency is the lead-in with its sign flipped.
    EXPECT_EQ (unit.getLatencyAt (0), Time (-unit.getLeadIn(), 48000.0));
}

// After the pre-roll the meter's stream is the worker's time line: the first measured block is
// the one that holds the first block's time, wherever the measurement starts.
TEST (DialogLoudnessMeasuringUnit, ResultsLineUpWithTheWorkersTimeLine)
{
    // Starts at 0, 480000 and 1234567, none of them a multiple of 24576, so the first block begins
    // before the first input.
    for (const juce::int64 start : {juce::int64 (0), juce::int64 (480000), juce::int64 (1234567)})
    {
        Unit unit;
        ASSERT_TRUE (unit.configure (stereo48k, dialog()));
        Feeder feeder{makeProgramme (48000.0, 2, 8.0)};
        feeder.position = start;
        feeder.feed (unit, 6.0);

        auto* meter = unit.getCurrentInstance();
        const auto& speech = meter->getSpeechHistory();
        ASSERT_FALSE (speech.empty()) << start;
        // The first block index is the start divided by the block length, e.g. 480000 / 24576
        // gives block 19.
        EXPECT_EQ (speech.begin()->timeIndex, static_cast<int> (start / 24576)) << start;
        int expected = speech.begin()->timeIndex;
        for (const auto& e : speech)
            EXPECT_EQ (e.timeIndex, expected++);
        // Every whole block from there up to the newest input: the pre-roll took the meter's delay.
        const auto firstBlockStart = (start / 24576) * 24576;
        // For start 480000 the first block begins at 466944, and (768000 - 466944) / 24576 =
        // 12.25, so about 12 blocks, with a tolerance of one.
        EXPECT_NEAR (static_cast<double> (speech.size()),
                     std::floor ((start + 6 * 48000 - firstBlockStart) / 24576.0), 1.0);

        // On this stereo setup, the integrated result equals the dialogue loudness.
        EXPECT_EQ (unit.getIntegratedLoudness().get(), unit.getDialogLoudness().get());
        EXPECT_FALSE (unit.getIsBelowGate().get());
        EXPECT_GE (unit.getSpeechContent().get(), 0.0f);
        EXPECT_LE (unit.getSpeechContent().get(), 100.0f);
    }
}

TEST (DialogLoudnessMeasuringUnit, ResetStartsAgainWithAPreRoll)
{
    Unit unit;
    ASSERT_TRUE (unit.configure (stereo48k, dialog()));
    Feeder feeder{makeProgramme (48000.0, 2, 8.0)};
    feeder.feed (unit, 4.0);
    unit.resetSafely();
    expectFallbacks (unit);
    // A reset puts the next input time back to sample 0 at the configured rate.
    EXPECT_EQ (unit.getTimeOfNextInput(), Time (0, 48000.0));
    feeder.position = 96000;
    feeder.feed (unit, 4.0);
    const auto& speech = unit.getCurrentInstance()->getSpeechHistory();
    ASSERT_FALSE (speech.empty());
    // Feeding resumes at 96000, and 96000 / 24576 = 3.9, so the new history starts at block 3
    // rather than continuing the old one.
    EXPECT_EQ (speech.begin()->timeIndex, 3);
}

TEST (DialogLoudnessMeasuringUnit, StoreAndRestore)
{
    Feeder feeder{makeProgramme (48000.0, 2, 12.0)};
    Unit original;
    ASSERT_TRUE (original.configure (stereo48k, dialog()));
    juce::ValueTree untouched ("Unit");
    // Configured but not yet fed: store reports 1 and writes no properties.
    EXPECT_EQ (original.store (untouched), 1);
    EXPECT_EQ (untouched.getNumProperties(), 0);

    feeder.feed (original, 8.0);
    juce::ValueTree tree ("Unit");
    // After 8 s of input, store succeeds and writes a sample cache whose size equals the pre-roll
    // length, -getLeadIn().
    ASSERT_EQ (original.store (tree), 0);
    EXPECT_EQ (static_cast<int> (tree.getChildWithName ("RestorableContiniousAudioSampleCache")["CACHESIZE"]),
               static_cast<int> (-original.getLeadIn()));

    Unit restored;
    ASSERT_TRUE (restored.configure (stereo48k, dialog()));
    // Restore into a freshly configured unit gives the same integrated loudness, speech content
    // and range.
    ASSERT_EQ (restored.restore (tree, juce::sendNotification), 0);
    EXPECT_EQ (restored.getIntegratedLoudness().get(), original.getIntegratedLoudness().get());
    EXPECT_EQ (restored.getSpeechContent().get(), original.getSpeechContent().get());
    EXPECT_EQ (restored.getLoudnessRange().get(), original.getLoudnessRange().get());

    // It goes on measuring on the same grid.
    const auto before = restored.getCurrentInstance()->getNumClassifiedBlocks();
    // The copy keeps the same position and read offset, so both units get identical further input
    // and must end on the same block index.
    auto continued = feeder;
    continued.feed (restored, 3.0);
    EXPECT_GT (restored.getCurrentInstance()->getNumClassifiedBlocks(), before);
    feeder.feed (original, 3.0);
    EXPECT_EQ (std::prev (restored.getCurrentInstance()->getSpeechHistory().end())->timeIndex,
               std::prev (original.getCurrentInstance()->getSpeechHistory().end())->timeIndex);

    // State measured at another rate does not fit and changes nothing.
    Unit other;
    // A 44.1 kHz unit makes state that the 48 kHz unit must turn down.
    ASSERT_TRUE (other.configure (ProcessingSetup (44100.0f, 1024, {0, 0}), dialog()));
    Feeder at44{makeProgramme (44100.0, 2, 3.0)};
    at44.rate = 44100.0;
    at44.feed (other, 2.0);
    juce::ValueTree stored44 ("Unit");
    ASSERT_EQ (other.store (stored44), 0);
    const auto meter = restored.getCurrentInstance();
    const auto integrated = restored.getIntegratedLoudness().get();
    // A rate mismatch returns 2 and keeps the current meter and its results.
    EXPECT_EQ (restored.restore (stored44, juce::sendNotification), 2);
    EXPECT_EQ (restored.getCurrentInstance(), meter);
    EXPECT_EQ (restored.getIntegratedLoudness().get(), integrated);
    // A tree with nothing stored returns 1 and also leaves the results unchanged.
    EXPECT_EQ (restored.restore (juce::ValueTree ("Unit"), juce::sendNotification), 1);
    EXPECT_EQ (restored.getIntegratedLoudness().get(), integrated);
}

// A worker feeds 0.1 s at a time and a reader polls results, while this thread resets,
// reconfigures and round-trips state 40 times; the test passes when all three threads finish.
TEST (DialogLoudnessMeasuringUnit, ReadersResetsAndReconfigurationsWhileMeasuring)
{
    Unit unit;
    ASSERT_TRUE (unit.configure (stereo48k, dialog()));
    std::atomic<bool> done{false};
    std::thread worker (
        [&]
        {
            Feeder feeder{makeProgramme (48000.0, 2, 2.0)};
            while (!done.load())
                feeder.feed (unit, 0.1);
        });
    std::thread reader (
        [&]
        {
            while (!done.load())
            {
                unit.getIntegratedLoudness().get();
                unit.getLoudnessRange().get();
                unit.getLoudnessRangeWidth().get();
                unit.getLatencyAt (48000);
                unit.getTimeOfNextInput();
            }
        });
    for (int i = 0; i < 40; ++i)
    {
        // Cycles through the three operations, so each of them runs 13 or 14 times.
        switch (i % 3)
        {
        case 0:
            unit.resetSafely();
            break;
        case 1:
            unit.configure (stereo48k, dialog());
            break;
        default:
        {
            juce::ValueTree tree ("Unit");
            // A restore is tried only when the store succeeded.
            if (unit.store (tree) == 0)
                unit.restore (tree, juce::sendNotification);
            break;
        }
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }
    // Both threads check done on each pass, so setting it after the loop lets them be joined.
    done = true;
    worker.join();
    reader.join();
}

TEST (DialogLoudnessMeasuringUnit, ResultsReadAfterAnyBlockAreTheMetersAfterThatBlock)
{
    // The results are computed when read; a read gives what the meter says after the last block.
    Feeder feeder{makeProgramme (48000.0, 2, 12.0)};
    Unit unit;
    ASSERT_TRUE (unit.configure (stereo48k, dialog()));
    for (int k = 0; k < 12; ++k)
    {
        // Every third step feeds 1 s; the others feed k + 1 blocks of 1024, e.g. k = 1 feeds 2048
        // samples.
        feeder.feed (unit, k % 3 == 0 ? 1.0 : 1024.0 / 48000.0 * (k + 1));
        auto* meter = unit.getCurrentInstance();
        ASSERT_NE (meter, nullptr);
        // Reads a meter output with -120 as the default and clamps it at -120, the way the unit's
        // results are expected to be.
        const auto aux = [meter] (const vantor::Parameter<float>& output)
        { return std::max (-120.0f, meter->getAuxOutputOr (output, -120.0f)); };
        const auto range =
            meter->getAuxOutputOr (Meter::loudnessRangeInLUFS(), vantor::Range<float> (-120.0f, -120.0f));
        EXPECT_EQ (unit.getDialogLoudness().get(), aux (Meter::integratedLoudnessInLUFS())) << k;
        EXPECT_EQ (unit.getSpeechContent().get(), aux (Meter::speechContentInPercent())) << k;
        // Even steps also check integrated loudness, width and range; odd steps leave them unread,
        // so the next check of them follows two feeds.
        if (k % 2 == 0)
        {
            EXPECT_EQ (unit.getIntegratedLoudness().get(), aux (Meter::integratedLoudnessInLUFS())) << k;
            // The width is derived from the meter's range by the history unit's own rule.
            EXPECT_EQ (unit.getLoudnessRangeWidth().get(), LoudnessMeasuringWithHistoryUnit::widthOf (range))
                << k;
            EXPECT_EQ (unit.getLoudnessRange().get(), range) << k;
        }
    }
}
