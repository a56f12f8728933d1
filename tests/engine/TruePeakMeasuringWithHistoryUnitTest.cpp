/*
 * Checks TruePeakMeasuringWithHistoryUnit, which wraps a vantor TruePeakMeterWithHistory. The unit
 * records one true peak per internal block, a tenth of the whole-hertz rate, stamped with the time
 * at the block's end. UnitFeeder sets the time of the next input before each block.
 * getTruePeakOversInRange answers from a cached list that holds a lock through its access member.
 * The list is extended between blocks and rebuilt when the threshold changes or the time jumps
 * back. Further tests cover the maximum and latest peaks, store and restore into a ValueTree with
 * refusal of states that do not fit, and queries, resets and reconfigurations on other threads
 * during measuring.
 */
#include "engine/TruePeakMeasuringWithHistoryUnit.h"

#include "ProgrammeSignal.h"
#include "UnitFeeder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Audio;
using Meter = vantor::Metering::TruePeakMeterWithHistory;

namespace
{

// The lowest finite float is used as the threshold, so every recorded block peak counts as an
// over.
constexpr float lowest = -3.4028235e38f;

using Feeder = UnitFeeder;

// One channel: a second at 0.1 (-20 dBTP), then a second at 0.5 (-6 dBTP).
juce::AudioBuffer<float> twoLevels()
{
    // 96000 samples are two seconds at 48 kHz. The switch from 0.1 to 0.5 falls exactly at the
    // one-second mark.
    juce::AudioBuffer<float> b (1, 96000);
    for (int i = 0; i < 96000; ++i)
        b.setSample (0, i,
                     (i < 48000 ? 0.1f : 0.5f) *
                         static_cast<float> (std::sin (i * 6.283185307179586 * 997.0 / 48000.0)));
    return b;
}

// Copies the entries out of the result. An invalid result, such as before any input or without a
// meter, becomes an empty vector.
std::vector<TimedTruePeak> overs (TruePeakMeasuringWithHistoryUnit& unit, const TimeRange& range,
                                  float threshold)
{
    auto result = unit.getTruePeakOversInRange (range, threshold);
    if (!result.isValid())
        return {};
    return std::vector<TimedTruePeak> (result.begin(), result.end());
}

TimeRange seconds (double a, double b)
{
    // Converts seconds to samples at 48 kHz; for example, seconds (0, 1.5) spans samples 0 to
    // 72000.
    return TimeRange::fromSeconds (a, b, 48000.0);
}

const ProcessingSetup mono48k (48000.0f, 480, {0});

} // namespace

TEST (TruePeakMeasuringWithHistoryUnit, InternalBlockIsATenthOfTheWholeHertzRate)
{
    // 44100.9 Hz gives 4410, which shows the rate is cut to whole hertz before dividing by ten:
    // 44100 / 10. The meter's own parameter carries the same block length.
    const std::pair<float, juce::int64> cases[] = {
        {44100.0f, 4410}, {48000.0f, 4800}, {44100.9f, 4410}, {96000.0f, 9600}};
    for (const auto& c : cases)
    {
        TruePeakMeasuringWithHistoryUnit unit;
        ASSERT_TRUE (unit.configure (ProcessingSetup (c.first, 512, {0, 0}), {}));
        EXPECT_EQ (unit.getInternalBlockLength().samples, c.second);
        EXPECT_EQ (unit.getCurrentInstance()->getParameter (Meter::internalBlockSize()),
                   static_cast<unsigned int> (c.second));
        // Each configured meter gets a threshold of -120 dB, and its latest peaks start at zero
        // for each channel.
        EXPECT_EQ (unit.getCurrentInstance()->getParameter (Meter::truePeakThresholdInDb()), -120.0f);
        EXPECT_EQ (unit.getLatestTruePeaks().get(), (std::vector<float>{0.0f, 0.0f}));
    }
}

TEST (TruePeakMeasuringWithHistoryUnit, QueriesBetweenBlocksKeepTheOversAndAJumpBackRebuildsThem)
{
    // Blocks as long as the internal block: after each one the time of next input still names the
    // block's start, a whole block inside the measured time, until the next block's time is set.
    TruePeakMeasuringWithHistoryUnit unit;
    ASSERT_TRUE (unit.configure (ProcessingSetup (48000.0f, 4800, {0}), {}));
    Feeder feeder{twoLevels()};
    // Input blocks of 4800 samples equal the internal block, so each 0.1 s feed is exactly one
    // input block.
    feeder.blockSize = 4800;
    std::size_t found = 0;
    for (int i = 0; i < 10; ++i)
    {
        feeder.feed (unit, 0.1);
        // The list is queried after every block, yet the history is built only once. Queries made
        // between blocks extend the cached list instead of rebuilding it.
        found = overs (unit, seconds (0, 10), lowest).size();
    }
    // Ten internal blocks are fed, and the check allows the newest ones not to be listed yet.
    EXPECT_GE (found, 8u);
    EXPECT_EQ (unit.getNumHistoryBuilds(), 1);

    // The transport jumps back into measured time: the next query builds the overs anew.
    feeder.position = 0;
    feeder.feed (unit, 0.1);
    const auto afterJump = overs (unit, seconds (0, 10), lowest);
    EXPECT_EQ (unit.getNumHistoryBuilds(), 2);
    ASSERT_FALSE (afterJump.empty());
    // The first entry is stamped at 4800 samples, the end of the first internal block, not at its
    // start.
    EXPECT_EQ (afterJump.front().time, Time (4800, 48000.0));
}

TEST (TruePeakMeasuringWithHistoryUnit, OversQueriesWithThresholdsAndRangeEnds)
{
    TruePeakMeasuringWithHistoryUnit unit;
    ASSERT_TRUE (unit.configure (mono48k, {}));
    // Before any input, the query result is invalid rather than empty.
    EXPECT_FALSE (unit.getTruePeakOversInRange (seconds (0, 10), lowest).isValid());

    Feeder feeder{twoLevels()};
    // Two seconds are 200 input blocks of 480 samples and 20 internal blocks, of which at least 18
    // are listed.
    feeder.feed (unit, 2.0);

    const auto all = overs (unit, seconds (0, 10), lowest);
    ASSERT_GE (all.size(), 18u);
    for (std::size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ (all[i].time, Time (static_cast<juce::int64> (i + 1) * 4800, 48000.0));
    EXPECT_NEAR (all.front().peak, -20.0, 0.1);
    EXPECT_NEAR (all.back().peak, -6.02, 0.1);

    // A block that ends exactly at the range's end is left out.
    EXPECT_EQ (overs (unit, TimeRange (Time (0, 48000.0), Time (48000, 48000.0)), lowest).size(), 9u);
    EXPECT_EQ (overs (unit, TimeRange (Time (0, 48000.0), Time (48001, 48000.0)), lowest).size(), 10u);

    // A higher threshold rebuilds the list from the meter's own history.
    const auto loud = overs (unit, seconds (0, 10), -10.0f);
    std::size_t expected = 0;
    for (const auto& e : all)
        expected += e.peak >= -10.0 ? 1 : 0;
    EXPECT_EQ (loud.size(), expected);
    EXPECT_GT (expected, 5u);
    for (const auto& e : loud)
        EXPECT_GE (e.peak, -10.0);
    EXPECT_EQ (overs (unit, seconds (0, 10), lowest).size(), all.size());

    // A repeated query with nothing new is answered from the cache.
    auto first = unit.getTruePeakOversInRange (seconds (0, 1.5), lowest);
    const auto firstBegin = first.begin();
    // The result holds the unit's lock, so it is released here before the same query is made
    // again.
    first.access.release();
    auto second = unit.getTruePeakOversInRange (seconds (0, 1.5), lowest);
    EXPECT_TRUE (second.access.holdsLock());
    // The same begin iterator shows the second answer comes from the same cached storage, with
    // nothing rebuilt.
    EXPECT_EQ (second.begin(), firstBegin);
    second.access.release();

    ASSERT_TRUE (unit.getRecordedTimeRange().has_value());
    // The recorded range starts at the first entry's stamp of 4800, not at 0.
    EXPECT_EQ (unit.getRecordedTimeRange()->getStart(), Time (4800, 48000.0));

    // The maximum peaks are amplitudes, so the 0.5 second reads about 0.5.
    const auto peaks = unit.getMaxTruePeaks().get();
    ASSERT_EQ (peaks.size(), 1u);
    EXPECT_NEAR (peaks[0], 0.5f, 0.005f);

    // A reset clears both the history and the recorded range.
    unit.resetSafely();
    EXPECT_FALSE (unit.getTruePeakOversInRange (seconds (0, 10), lowest).isValid());
    EXPECT_FALSE (unit.getRecordedTimeRange().has_value());
    feeder.position = 0;
    feeder.feed (unit, 0.5);
    // 0.5 s from position 0 is 24000 samples, or five internal blocks, and yields four entries.
    EXPECT_EQ (overs (unit, seconds (0, 10), lowest).size(), 4u);
}

TEST (TruePeakMeasuringWithHistoryUnit, SilentChannelReadsZero)
{
    TruePeakMeasuringWithHistoryUnit unit;
    ASSERT_TRUE (unit.configure (ProcessingSetup (48000.0f, 480, {0, 0}), {}));
    Feeder feeder{makeProgramme (48000.0, 2, 1.0)};
    // Channel 1 is cleared in the feeder's own audio, so it must read exactly zero while channel 0
    // reads above zero.
    feeder.audio.clear (1, 0, feeder.audio.getNumSamples());
    feeder.feed (unit, 1.0);
    const auto latest = unit.getLatestTruePeaks().get();
    ASSERT_EQ (latest.size(), 2u);
    EXPECT_GT (latest[0], 0.0f);
    EXPECT_EQ (latest[1], 0.0f);
}

TEST (TruePeakMeasuringWithHistoryUnit, WithoutAMeterNothingIsMeasured)
{
    TruePeakMeasuringWithHistoryUnit unit;
    // Without channels, configure fails, feeding does nothing, and store returns 1 because there
    // is nothing to write.
    EXPECT_FALSE (unit.configure (ProcessingSetup (48000.0f, 480, {}), {}));
    Feeder feeder{makeProgramme (48000.0, 1, 0.2)};
    feeder.feed (unit, 0.2);
    EXPECT_TRUE (unit.getMaxTruePeaks().get().empty());
    EXPECT_FALSE (unit.getTruePeakOversInRange (seconds (0, 1), lowest).isValid());
    EXPECT_EQ (unit.store (juce::ValueTree ("Unit")), 1);
}

// A unit fed programme reports the same maximum true peak as the bare meter fed the same blocks.
TEST (TruePeakMeasuringWithHistoryUnit, SameTruePeakAsTheBareMeterOnProgramme)
{
    Feeder feeder{makeProgramme (48000.0, 2, 60.0)};
    TruePeakMeasuringWithHistoryUnit unit;
    ASSERT_TRUE (unit.configure (ProcessingSetup (48000.0f, 480, {0, 0}), {}));
    feeder.feed (unit, 60.0);

    // The bare meter is given the same rate, layout, block sizes and the -120 dB threshold that
    // the unit sets itself.
    Meter bare;
    const auto& layout = vantor::MultiChannelLayout::getGenericLayout (2);
    vantor::ParameterMap p;
    p.set (Meter::sampleRate(), 48000.0f);
    p.set (Meter::channelLayout(), Meter::LayoutReference (layout));
    p.set (Meter::maxInputBlockSize(), 480u);
    p.set (Meter::internalBlockSize(), 4800u);
    p.set (Meter::truePeakThresholdInDb(), -120.0f);
    bare.prepare (p, true);
    // The feeder's audio is fed in place, with pointers offset to each 480-sample block.
    // NoInputOrOutput is passed because the result is read from the auxiliary maximum output.
    for (int start = 0; start < feeder.audio.getNumSamples(); start += 480)
    {
        float* pointers[2] = {feeder.audio.getWritePointer (0, start),
                              feeder.audio.getWritePointer (1, start)};
        vantor::MultiChannel<Vector<float>> in;
        in.setDataToReferTo (layout, 480, pointers, false);
        bare.processChecked (in, vantor::NoInputOrOutput);
    }
    const auto bareMax = bare.getAuxOutput (Meter::maxTruePeakInDBTP());
    const auto unitMax = unit.getMaxTruePeaks().get();
    ASSERT_EQ (unitMax.size(), 2u);
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_GT (bareMax[static_cast<std::size_t> (c)].truePeak, -1.0f);
        // The unit reports an amplitude, so 20·log10 converts it to dBTP before comparing with the
        // bare meter's value.
        EXPECT_NEAR (20.0f * std::log10 (unitMax[static_cast<std::size_t> (c)]),
                     bareMax[static_cast<std::size_t> (c)].truePeak, 1e-3f);
    }
    ASSERT_TRUE (unit.getRecordedTimeRange().has_value());
    // The recorded range ends near 60 s, within a tolerance a little above one 0.1 s internal
    // block.
    EXPECT_NEAR (unit.getRecordedTimeRange()->getEnd().inSeconds(), 60.0, 0.11);
}

TEST (TruePeakMeasuringWithHistoryUnit, StoreAndRestoreContinueTheMeasurement)
{
    Feeder feeder{makeProgramme (48000.0, 2, 20.0)};
    const ProcessingSetup setup (48000.0f, 480, {0, 0});

    TruePeakMeasuringWithHistoryUnit original;
    ASSERT_TRUE (original.configure (setup, {}));
    juce::ValueTree untouched ("Unit");
    // Store returns 1 when no input has been measured yet, and leaves the tree without properties.
    EXPECT_EQ (original.store (untouched), 1);
    EXPECT_EQ (untouched.getNumProperties(), 0);

    feeder.feed (original, 10.0);
    juce::ValueTree tree ("Unit");
    // After 10 s, store returns 0 and writes DATA and a cache child. POSITION is 480000, or 10 s ×
    // 48000, and CACHESIZE is 4800, one internal block.
    ASSERT_EQ (original.store (tree), 0);
    EXPECT_TRUE (tree.hasProperty ("DATA"));
    const auto cache = tree.getChildWithName ("RestorableContiniousAudioSampleCache");
    ASSERT_TRUE (cache.isValid());
    EXPECT_EQ (static_cast<juce::int64> (cache["POSITION"]), 480000);
    EXPECT_EQ (static_cast<int> (cache["CACHESIZE"]), 4800);

    TruePeakMeasuringWithHistoryUnit restored;
    ASSERT_TRUE (restored.configure (setup, {}));
    // The state is restored into a separately configured unit with the same setup. Restore returns
    // 0, and the maximum peaks and recorded end match the original.
    ASSERT_EQ (restored.restore (tree, juce::sendNotification), 0);
    EXPECT_EQ (restored.getMaxTruePeaks().get(), original.getMaxTruePeaks().get());
    ASSERT_TRUE (restored.getRecordedTimeRange().has_value());
    EXPECT_EQ (restored.getRecordedTimeRange()->getEnd(), original.getRecordedTimeRange()->getEnd());

    // The feeder is copied, so both units continue from sample 480000 with the same audio for five
    // more seconds.
    auto continued = feeder;
    feeder.feed (original, 5.0);
    continued.feed (restored, 5.0);
    const auto a = overs (original, seconds (0, 20), lowest);
    const auto b = overs (restored, seconds (0, 20), lowest);
    ASSERT_EQ (a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ (a[i].time, b[i].time);
        // Equal times and peaks within 0.01 dB show that the restored unit carries on the
        // measurement where the original stood.
        EXPECT_NEAR (a[i].peak, b[i].peak, 0.01) << i;
    }
    EXPECT_EQ (restored.getMaxTruePeaks().get(), original.getMaxTruePeaks().get());
}

TEST (TruePeakMeasuringWithHistoryUnit, StateThatDoesNotFitIsRefusedAndChangesNothing)
{
    // A state stored at 44.1 kHz cannot fit a 48 kHz unit.
    Feeder at44{makeProgramme (44100.0, 2, 2.0)};
    at44.rate = 44100.0;
    TruePeakMeasuringWithHistoryUnit other;
    ASSERT_TRUE (other.configure (ProcessingSetup (44100.0f, 480, {0, 0}), {}));
    at44.feed (other, 1.0);
    juce::ValueTree stored44 ("Unit");
    ASSERT_EQ (other.store (stored44), 0);

    const ProcessingSetup setup (48000.0f, 480, {0, 0});
    TruePeakMeasuringWithHistoryUnit source;
    ASSERT_TRUE (source.configure (setup, {}));
    Feeder feeder{makeProgramme (48000.0, 2, 2.0)};
    feeder.feed (source, 1.0);
    juce::ValueTree good ("Unit");
    ASSERT_EQ (source.store (good), 0);

    // Each helper copies the good state and overwrites a single property, so every case differs
    // from a valid state in one place only.
    auto withCache = [&] (const char* key, juce::var v)
    {
        auto t = good.createCopy();
        t.getChildWithName ("RestorableContiniousAudioSampleCache").setProperty (key, v, nullptr);
        return t;
    };
    auto withData = [&] (juce::var v)
    {
        auto t = good.createCopy();
        t.setProperty ("DATA", v, nullptr);
        return t;
    };
    // A return of 2 means the state was refused, and 1 means there was nothing to restore.
    const std::pair<juce::ValueTree, int> cases[] = {
        {stored44, 2},                         // another sample rate
        {withCache ("NUMCHANNELS", 6), 2},     // another channel count
        {withCache ("CACHESIZE", 1 << 30), 2}, // a ring that would be gigabytes
        {withCache ("CHANNELDATA0", "99999999999.AAAA"), 2},
        {withData ("4000000000.AAAA"), 2},     // announces 4 GB
        {withData ("12.AAAAAAAAAAAAAAAA"), 2}, // not a meter state
        {withData (juce::var()), 1},           // nothing stored
    };

    TruePeakMeasuringWithHistoryUnit unit;
    ASSERT_TRUE (unit.configure (setup, {}));
    Feeder own{makeProgramme (48000.0, 2, 2.0, 5)};
    // The unit measures its own 1.5 s first, so a refused restore would visibly change its peaks
    // or its range.
    own.feed (unit, 1.5);
    const auto meter = unit.getCurrentInstance();
    const auto peaks = unit.getMaxTruePeaks().get();
    const auto range = unit.getRecordedTimeRange();
    for (const auto& c : cases)
    {
        EXPECT_EQ (unit.restore (c.first, juce::sendNotification), c.second);
        // After every refusal, the meter instance, the maximum peaks and the recorded range are
        // exactly as before.
        EXPECT_EQ (unit.getCurrentInstance(), meter);
        EXPECT_EQ (unit.getMaxTruePeaks().get(), peaks);
        EXPECT_EQ (unit.getRecordedTimeRange(), range);
    }
}

// The worker measures and moves in time while other threads query overs, ranges and peaks, and
// the unit is reset, reconfigured and stored.
TEST (TruePeakMeasuringWithHistoryUnit, QueriesResetsAndReconfigurationsWhileMeasuring)
{
    const ProcessingSetup setup (48000.0f, 480, {0, 0});
    TruePeakMeasuringWithHistoryUnit unit;
    ASSERT_TRUE (unit.configure (setup, {}));
    std::atomic<bool> done{false};

    std::thread worker (
        [&]
        {
            Feeder feeder{makeProgramme (48000.0, 2, 3.0)};
            int round = 0;
            while (!done.load())
            {
                // Each round feeds 0.05 s, or 2400 samples in five blocks. Every 40 rounds, about
                // two seconds, the time jumps back, which forces history rebuilds during queries.
                feeder.feed (unit, 0.05);
                if (++round % 40 == 0)
                    feeder.position = 0; // the transport jumps back
            }
        });
    std::thread reader (
        [&]
        {
            while (!done.load())
            {
                auto result = unit.getTruePeakOversInRange (seconds (0, 3), lowest);
                double sum = 0.0;
                if (result.isValid())
                    for (const auto& e : result)
                        sum += e.peak;
                // The lock held by the result is released before the other getters are called.
                result.access.release();
                unit.getRecordedTimeRanges();
                unit.getMaxTruePeaks().get();
                unit.getLatestTruePeaks().get();
                unit.getLatencyInSamples (1000);
                ASSERT_TRUE (std::isfinite (sum));
            }
        });
    for (int i = 0; i < 300; ++i)
    {
        switch (i % 4)
        {
        case 0:
            // The main thread cycles through reset, reconfigure, store with restore, and a 1 ms
            // sleep.
            unit.resetSafely();
            break;
        case 1:
            unit.configure (setup, {});
            break;
        case 2:
        {
            juce::ValueTree tree ("Unit");
            // Restore runs only when store returned 0; before any input, store returns 1.
            if (unit.store (tree) == 0)
                unit.restore (tree, juce::sendNotification);
            break;
        }
        default:
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            break;
        }
    }
    done = true;
    worker.join();
    reader.join();
}
