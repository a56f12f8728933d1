/*
 * Exercises the loudness unit that wraps a loudness meter with a per-hop history. The unit is
 * configured from a property set and fed programme audio through a feeder. Its results, history
 * queries, stored state and channel layout are then checked. Several tests rebuild a bare meter
 * with the same parameters and demand that the unit report exactly that meter's values. Store and
 * restore are checked both for continuing a measurement and for refusing state that does not fit
 * the configuration, which must leave the unit unchanged. One test drives feeding, querying,
 * resetting, reconfiguring, storing and restoring from three threads at once.
 */
#include "engine/LoudnessMeasuringWithHistoryUnit.h"

#include "ProgrammeSignal.h"
#include "UnitFeeder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Audio;
using Unit = LoudnessMeasuringWithHistoryUnit;
using Meter = vantor::Metering::LoudnessMeterWithHistory;

namespace
{

// Builds the four properties configure reads. At 48 kHz the momentary set gives a hop of 0.1 ×
// 48000 = 4800 samples and 0.4 / 0.1 = 4 hops per block, and the short-term set gives 3.0 / 0.1 =
// 30 hops per block.
juce::NamedValueSet properties (double hop, double block, double absolute, double relative)
{
    juce::NamedValueSet p;
    p.set ("hopSizeInSec", hop);
    p.set ("blockSizeInSec", block);
    p.set ("absoluteGatingThresholdInLUFS", absolute);
    p.set ("relativeGatingThresholdInLU", relative);
    return p;
}

const auto momentary = properties (0.1, 0.4, -70, -10);
const auto shortTerm = properties (0.1, 3.0, -70, -20);
// 48 kHz with blocks of at most 480 samples, which becomes the meter's maximum input block size,
// and two channels of kind 0.
const ProcessingSetup stereo48k (48000.0f, 480, {0, 0});

using Feeder = UnitFeeder;

// Copies the queried entries out so the result can be dropped at once. An invalid result, as
// returned before anything is measured or for a range past every entry, becomes an empty vector.
std::vector<TimedValue> items (Unit& unit, const TimeRange& range)
{
    auto result = unit.getHistoryItemsInRange (range);
    if (!result.isValid())
        return {};
    return std::vector<TimedValue> (result.begin(), result.end());
}

// Both ends are sample counts at 48 kHz, matching stereo48k.
TimeRange samples (juce::int64 a, juce::int64 b)
{
    return TimeRange (Time (a, 48000.0), Time (b, 48000.0));
}

// What the unit reports with no meter, or before its meter has measured a block: -120 for every
// loudness, not below the gate, a range of -120 to -120 and a width of -1.
void expectFallbacks (const Unit& unit)
{
    EXPECT_EQ (unit.getLatestLoudness().get(), -120.0f);
    EXPECT_EQ (unit.getMaxLoudness().get(), -120.0f);
    EXPECT_EQ (unit.getIntegratedLoudness().get(), -120.0f);
    EXPECT_FALSE (unit.getIsBelowGate().get());
    EXPECT_EQ (unit.getLoudnessRange().get(), vantor::Range<float> (-120.0f, -120.0f));
    EXPECT_EQ (unit.getLoudnessRangeWidth().get(), -1.0f);
}

} // namespace

TEST (LoudnessMeasuringWithHistoryUnit, MissingPropertyLeavesTheUnitWithoutAMeter)
{
    Unit unit;
    expectFallbacks (unit);
    auto incomplete = momentary;
    incomplete.remove ("relativeGatingThresholdInLU");
    // Without the relative threshold, configure fails and no meter is created; feeding afterwards
    // is accepted but changes none of the fallbacks.
    EXPECT_FALSE (unit.configure (stereo48k, incomplete));
    EXPECT_EQ (unit.getCurrentInstance(), nullptr);

    Feeder feeder{makeProgramme (48000.0, 2, 1.0)};
    feeder.feed (unit, 1.0);
    expectFallbacks (unit);
    EXPECT_FALSE (unit.getHistoryItemsInRange (samples (0, 48000)).isValid());
    // Store returns 1, not the 0 of a successful store, when there is no measurement to save.
    EXPECT_EQ (unit.store (juce::ValueTree ("Unit")), 1);

    // A hop the meter cannot take, or one that is absurd, fails too.
    EXPECT_FALSE (unit.configure (stereo48k, properties (0.0, 0.4, -70, -10)));
    EXPECT_FALSE (unit.configure (stereo48k, properties (1.0e9, 0.4, -70, -10)));
}

TEST (LoudnessMeasuringWithHistoryUnit, HopBlockAndHistoryCapacityFromTheProperties)
{
    Unit unit;
    ASSERT_TRUE (unit.configure (stereo48k, momentary));
    // 0.1 s and 0.4 s at 48 kHz give 4800 and 19200 samples; the meter receives the block as a
    // count of hops, 19200 / 4800 = 4.
    EXPECT_EQ (unit.getHopLength(), Time (4800, 48000.0));
    EXPECT_EQ (unit.getBlockLength(), Time (19200, 48000.0));
    auto* meter = unit.getCurrentInstance();
    EXPECT_EQ (meter->getParameter (Meter::hopSize()), 4800u);
    EXPECT_EQ (meter->getParameter (Meter::numHopsPerBlock()), 4u);
    EXPECT_EQ (meter->getParameter (Meter::maxInputBlockSize()), 480u);
    // The history capacity is only bounded here: at least 216000 entries and less than twice that.
    EXPECT_GE (unit.getHistoryCapacity(), 216000u);
    EXPECT_LT (unit.getHistoryCapacity(), 216000u * 2);

    // Times are floored onto the hop grid, and the block that starts there ends one block later.
    // 10000 floors to 9600, so the end is 9600 + 19200 = 28800. A time exactly on the grid stays
    // put, and -1 floors to -4800, not 0, giving 14400.
    EXPECT_EQ (unit.getEndOfBlockContaining (Time (10000, 48000.0)), Time (9600 + 19200, 48000.0));
    EXPECT_EQ (unit.getEndOfBlockContaining (Time (9600, 48000.0)), Time (9600 + 19200, 48000.0));
    EXPECT_EQ (unit.getEndOfBlockContaining (Time (-1, 48000.0)), Time (-4800 + 19200, 48000.0));
}

TEST (LoudnessMeasuringWithHistoryUnit, ChannelLayoutFromTheChannelKinds)
{
    // Kinds map per channel: kind 0 sits at azimuth 0, kind 1 at -90, and kind 2 has no position;
    // names and short names use the channel index.
    const auto layout = Unit::makeChannelLayout ({0, 1, 2});
    EXPECT_EQ (layout.getName(), "Custom");
    EXPECT_EQ (layout.getChannelName (2), "Channel 2");
    EXPECT_EQ (layout.getChannelShortName (1), "#1");
    EXPECT_EQ (layout.getChannelPosition (0).value(), (vantor::SurroundChannelLayout::Position{0.0f, 0.0f}));
    EXPECT_EQ (layout.getChannelPosition (1).value(),
               (vantor::SurroundChannelLayout::Position{-90.0f, 0.0f}));
    EXPECT_FALSE (layout.getChannelPosition (2).has_value());
}

TEST (LoudnessMeasuringWithHistoryUnit, RangeWidth)
{
    // The width is end minus start, 7.5 here; with a missing end, or an empty range, it is the
    // largest float.
    EXPECT_EQ (Unit::widthOf (vantor::Range<float> (-30.0f, -22.5f)), 7.5f);
    EXPECT_EQ (
        Unit::widthOf (vantor::Range<float> (vantor::optional<float> (-30.0f), vantor::optional<float>())),
        3.4028235e38f);
    EXPECT_EQ (Unit::widthOf (vantor::Range<float>()), 3.4028235e38f);
}

TEST (LoudnessMeasuringWithHistoryUnit, HistoryQueries)
{
    Unit unit;
    ASSERT_TRUE (unit.configure (stereo48k, momentary));
    // A configured meter with nothing fed has no history to return.
    EXPECT_FALSE (unit.getHistoryItemsInRange (samples (0, 480000)).isValid());

    // The first block comes at 1000: the grid still lies on multiples of the hop, because one
    // silent sample at time 0 went first.
    Feeder feeder{makeProgramme (48000.0, 2, 10.0)};
    feeder.position = 1000;
    feeder.feed (unit, 4.0);
    // After feeding, the unit's next input time trails the feeder's position by one 480-sample
    // block.
    EXPECT_EQ (unit.getTimeOfNextInput()->samples, feeder.position - 480);

    const auto all = items (unit, samples (0, 480000));
    // Four seconds with a 4800-sample hop give about 40 hops, minus those before the first full
    // block, so 30 is a safe lower bound.
    ASSERT_GE (all.size(), 30u);
    for (std::size_t i = 1; i < all.size(); ++i)
    {
        // Each entry is stamped on a multiple of 4800 and follows its predecessor by exactly one
        // hop.
        EXPECT_EQ (all[i].time.samples % 4800, 0);
        EXPECT_EQ (all[i].time.samples - all[i - 1].time.samples, 4800);
    }
    EXPECT_GT (unit.getIntegratedLoudness().get(), -60.0f);

    // An entry exactly at the range's end belongs to it.
    const auto endTime = all[5].time.samples;
    auto upToEntry = items (unit, samples (0, endTime));
    ASSERT_FALSE (upToEntry.empty());
    EXPECT_EQ (upToEntry.back().time.samples, endTime);
    // Moving the end one sample earlier drops that entry, so the last one found is the previous
    // hop.
    EXPECT_EQ (items (unit, samples (0, endTime - 1)).back().time.samples, endTime - 4800);
    // A range starting after every entry finds nothing.
    EXPECT_FALSE (unit.getHistoryItemsInRange (samples (all.back().time.samples + 1, 1000000)).isValid());

    // The same query twice with nothing new: the same entries, from the cache.
    auto first = unit.getHistoryItemsInRange (samples (0, 100000));
    const auto firstBegin = first.begin();
    first.access.release();
    auto second = unit.getHistoryItemsInRange (samples (0, 100000));
    EXPECT_EQ (second.begin(), firstBegin);
    second.access.release();

    // After a reset the history is empty; what is measured then is appended from the new start.
    unit.resetSafely();
    expectFallbacks (unit);
    EXPECT_FALSE (unit.getRecordedTimeRange().has_value());
    EXPECT_FALSE (unit.getHistoryItemsInRange (samples (0, 480000)).isValid());
    feeder.position = 0;
    feeder.feed (unit, 1.0);
    const auto again = items (unit, samples (0, 480000));
    ASSERT_FALSE (again.empty());
    // Fed from position 0, the first entry appears once a full block of 4 × 4800 = 19200 samples
    // has been measured.
    EXPECT_EQ (again.front().time.samples, 19200);
}

TEST (LoudnessMeasuringWithHistoryUnit, TimesWithoutARateAreIgnored)
{
    Unit unit;
    ASSERT_TRUE (unit.configure (stereo48k, momentary));
    unit.setTimeOfNextInput (Time (4800, 48000.0));
    // A time with a rate of 0 is dropped, and the earlier 4800-sample time stays.
    unit.setTimeOfNextInput (Time (99, 0.0));
    EXPECT_EQ (unit.getTimeOfNextInput(), Time (4800, 48000.0));
}

// The unit reports what the bare meter reports when fed the same blocks.
TEST (LoudnessMeasuringWithHistoryUnit, SameResultsAsTheBareMeterOnProgramme)
{
    Feeder feeder{makeProgramme (48000.0, 2, 60.0)};
    // Each settings set gets a fresh unit and a fresh feed from sample 0.
    for (const auto* settings : {&momentary, &shortTerm})
    {
        Unit unit;
        ASSERT_TRUE (unit.configure (stereo48k, *settings));
        feeder.position = 0;
        feeder.feed (unit, 60.0);

        // The bare meter is prepared with the parameters configure derives: hop 4800, 4 or 30 hops
        // per block, the matching thresholds, one decimal place and a layout of two kind-0
        // channels.
        Meter bare;
        const auto layout = Unit::makeChannelLayout ({0, 0});
        vantor::ParameterMap p;
        p.set (Meter::sampleRate(), 48000.0f);
        p.set (Meter::maxInputBlockSize(), 480u);
        p.set (Meter::hopSize(), 4800u);
        p.set (Meter::numHopsPerBlock(), settings == &momentary ? 4u : 30u);
        p.set (Meter::absoluteGatingThresholdInLUFS(), -70.0f);
        p.set (Meter::relativeGatingThresholdInLU(), settings == &momentary ? -10.0f : -20.0f);
        p.set (Meter::resultResolutionInDecimalPlaces(), 1u);
        p.set (Meter::channelLayout(), Meter::LayoutReference (layout));
        bare.prepare (p, true);
        // Feeds the same audio in 480-sample blocks, the maximum block size of stereo48k.
        for (int start = 0; start < feeder.audio.getNumSamples(); start += 480)
        {
            float* pointers[2] = {feeder.audio.getWritePointer (0, start),
                                  feeder.audio.getWritePointer (1, start)};
            Meter::Block in;
            in.setDataToReferTo (layout, 480, pointers, false);
            bare.processChecked (in, vantor::NoInputOrOutput);
        }

        const float integrated = bare.getAuxOutput (Meter::integratedLoudnessInLUFS());
        const auto range = bare.getAuxOutput (Meter::loudnessRangeInLUFS());
        EXPECT_GT (integrated, -40.0f);
        // Exact equality, not a tolerance: the unit must pass the meter's values through
        // unchanged.
        EXPECT_EQ (unit.getIntegratedLoudness().get(), integrated);
        EXPECT_EQ (unit.getLoudnessRange().get(), range);
        EXPECT_EQ (unit.getMaxLoudness().get(), bare.getAuxOutput (Meter::maxInstantaneousLoudnessInLUFS()));
        if (settings == &shortTerm)
        {
            // The short-term run must give a real width, above 3, before it is compared with
            // widthOf.
            EXPECT_GT (unit.getLoudnessRangeWidth().get(), 3.0f);
            EXPECT_EQ (unit.getLoudnessRangeWidth().get(), Unit::widthOf (range));
        }

        // The history holds one entry per hop of measured time, each the bare meter's value.
        const auto measured = items (unit, samples (0, 60 * 48000));
        ASSERT_EQ (measured.size(), bare.getLoudnessHistory().loudness.size());
        auto it = bare.getLoudnessHistory().loudness.begin();
        for (const auto& e : measured)
            EXPECT_EQ (e.value, (it++)->value);
        ASSERT_TRUE (unit.getRecordedTimeRange().has_value());
        // The recorded time range ends at the time of the last history entry.
        EXPECT_EQ (unit.getRecordedTimeRange()->getEnd(), measured.back().time);
    }
}

TEST (LoudnessMeasuringWithHistoryUnit, StoreAndRestoreContinueTheMeasurement)
{
    Feeder feeder{makeProgramme (48000.0, 2, 20.0)};
    Unit original;
    ASSERT_TRUE (original.configure (stereo48k, shortTerm));
    juce::ValueTree untouched ("Unit");
    // Before anything is fed, store returns 1 and writes nothing into the tree.
    EXPECT_EQ (original.store (untouched), 1);
    EXPECT_EQ (untouched.getNumProperties(), 0);
    EXPECT_EQ (untouched.getNumChildren(), 0);

    // 10.01 s is 480480 samples, 480 past a multiple of the 4800-sample hop, so the stored
    // position does not fall on the hop grid.
    feeder.feed (original, 10.01);
    juce::ValueTree tree ("Unit");
    ASSERT_EQ (original.store (tree), 0);
    const auto cache = tree.getChildWithName ("RestorableContiniousAudioSampleCache");
    ASSERT_TRUE (cache.isValid());
    // The stored sample cache spans one hop, 4800 samples, and records the feed position reached.
    EXPECT_EQ (static_cast<int> (cache["CACHESIZE"]), 4800);
    EXPECT_EQ (static_cast<juce::int64> (cache["POSITION"]), feeder.position);

    Unit restored;
    ASSERT_TRUE (restored.configure (stereo48k, shortTerm));
    // Restore returns 0 on success and brings over the results and the recorded end time.
    ASSERT_EQ (restored.restore (tree, juce::sendNotification), 0);
    EXPECT_EQ (restored.getIntegratedLoudness().get(), original.getIntegratedLoudness().get());
    EXPECT_EQ (restored.getLoudnessRange().get(), original.getLoudnessRange().get());
    EXPECT_EQ (restored.getRecordedTimeRange()->getEnd(), original.getRecordedTimeRange()->getEnd());

    // A copy of the feeder, so both units continue with the same audio from the same position.
    auto continued = feeder;
    feeder.feed (original, 5.0);
    continued.feed (restored, 5.0);
    // After continuing, integrated loudness and each history value may differ by up to 0.05, while
    // the loudness range and the entry times must match exactly.
    EXPECT_NEAR (restored.getIntegratedLoudness().get(), original.getIntegratedLoudness().get(), 0.05f);
    EXPECT_EQ (restored.getLoudnessRange().get(), original.getLoudnessRange().get());
    const auto a = items (original, samples (0, 20 * 48000));
    const auto b = items (restored, samples (0, 20 * 48000));
    ASSERT_EQ (a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ (a[i].time, b[i].time);
        EXPECT_NEAR (a[i].value, b[i].value, 0.05f) << i;
    }
}

TEST (LoudnessMeasuringWithHistoryUnit, StateThatDoesNotFitIsRefusedAndChangesNothing)
{
    Feeder at44{makeProgramme (44100.0, 2, 2.0)};
    // The feeder's rate is set to match the 44.1 kHz unit.
    at44.rate = 44100.0;
    Unit other;
    ASSERT_TRUE (other.configure (ProcessingSetup (44100.0f, 480, {0, 0}), shortTerm));
    at44.feed (other, 1.0);
    juce::ValueTree stored44 ("Unit");
    ASSERT_EQ (other.store (stored44), 0);

    Unit longerHop;
    // A 0.2 s hop, twice that of shortTerm, gives state that a shortTerm unit must refuse.
    ASSERT_TRUE (longerHop.configure (stereo48k, properties (0.2, 3.0, -70, -20)));
    Feeder feeder{makeProgramme (48000.0, 2, 2.0)};
    feeder.feed (longerHop, 1.0);
    juce::ValueTree storedOtherHop ("Unit");
    ASSERT_EQ (longerHop.store (storedOtherHop), 0);

    Unit source;
    ASSERT_TRUE (source.configure (stereo48k, shortTerm));
    feeder.position = 0;
    feeder.feed (source, 1.0);
    juce::ValueTree good ("Unit");
    ASSERT_EQ (source.store (good), 0);
    // Copies the good state and overrides one property of its sample cache, so each such case
    // differs from a restorable state in one field only.
    auto withCache = [&] (const char* key, juce::var v)
    {
        auto t = good.createCopy();
        t.getChildWithName ("RestorableContiniousAudioSampleCache").setProperty (key, v, nullptr);
        return t;
    };

    // Each state paired with the code restore must return: 2 for state that conflicts with the
    // configuration, 1 for a tree with nothing stored.
    const std::pair<juce::ValueTree, int> cases[] = {
        {stored44, 2},
        {storedOtherHop, 2},
        {withCache ("NUMCHANNELS", 1), 2},
        {withCache ("NUMSAMPLESCACHED", 5000), 2},
        {withCache ("CHANNELDATA1", "3.AAAA"), 2},
        {juce::ValueTree ("Unit"), 1},
    };

    Unit unit;
    ASSERT_TRUE (unit.configure (stereo48k, shortTerm));
    Feeder own{makeProgramme (48000.0, 2, 5.0, 9)};
    own.feed (unit, 4.0);
    const auto meter = unit.getCurrentInstance();
    const auto integrated = unit.getIntegratedLoudness().get();
    const auto range = unit.getRecordedTimeRange();
    // After every refused restore, the same meter instance, integrated loudness and recorded range
    // remain.
    for (const auto& c : cases)
    {
        EXPECT_EQ (unit.restore (c.first, juce::sendNotification), c.second);
        EXPECT_EQ (unit.getCurrentInstance(), meter);
        EXPECT_EQ (unit.getIntegratedLoudness().get(), integrated);
        EXPECT_EQ (unit.getRecordedTimeRange(), range);
    }
}

// The worker measures and jumps in time while other threads query the history and results, and
// the unit is reset, reconfigured, stored and restored.
TEST (LoudnessMeasuringWithHistoryUnit, QueriesResetsAndReconfigurationsWhileMeasuring)
{
    Unit unit;
    ASSERT_TRUE (unit.configure (stereo48k, momentary));
    std::atomic<bool> done{false};

    std::thread worker (
        [&]
        {
            // The worker feeds 0.05 s at a time, and every 40 rounds, after 2 s of audio, it moves
            // the position back to 4800.
            Feeder feeder{makeProgramme (48000.0, 2, 3.0)};
            int round = 0;
            while (!done.load())
            {
                feeder.feed (unit, 0.05);
                if (++round % 40 == 0)
                    feeder.position = 4800; // the transport jumps back
            }
        });
    std::thread reader (
        [&]
        {
            while (!done.load())
            {
                auto result = unit.getHistoryItemsInRange (samples (0, 3 * 48000));
                double sum = 0.0;
                // Entries are read only from a valid result; their sum catches any non-finite
                // value read while the history changes.
                if (result.isValid())
                    for (const auto& e : result)
                        sum += e.value;
                result.access.release();
                unit.getRecordedTimeRanges();
                unit.getLoudnessRange().get();
                unit.getLoudnessRangeWidth().get();
                unit.getEndOfBlockContaining (Time (5000, 48000.0));
                ASSERT_TRUE (std::isfinite (sum));
            }
        });
    // The main thread cycles through reset, reconfigure, store-then-restore and a short pause, 75
    // times each.
    for (int i = 0; i < 300; ++i)
    {
        switch (i % 4)
        {
        case 0:
            unit.resetSafely();
            break;
        case 1:
            // This case runs at i = 1, 5, 9, …; the test i % 8 == 1 alternates it between
            // momentary and short-term.
            unit.configure (stereo48k, i % 8 == 1 ? momentary : shortTerm);
            break;
        case 2:
        {
            juce::ValueTree tree ("Unit");
            // Restores only when store returned 0, that is, when it actually wrote a state.
            if (unit.store (tree) == 0)
                unit.restore (tree, juce::sendNotification);
            break;
        }
        default:
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
            break;
        }
    }
    // Beyond the reader's check, the test only requires that all threads finish.
    done = true;
    worker.join();
    reader.join();
}

TEST (LoudnessMeasuringWithHistoryUnit, ResultsReadAfterAnyBlockAreTheMetersAfterThatBlock)
{
    // The results are computed when read; whatever blocks passed unread, a read gives what the meter
    // says after the last block, exactly.
    Feeder feeder{makeProgramme (48000.0, 2, 20.0)};
    for (const auto* settings : {&momentary, &shortTerm})
    {
        Unit unit;
        ASSERT_TRUE (unit.configure (stereo48k, *settings));
        feeder.position = 0;
        // 1500 blocks of 480 samples cover 15 of the 20 seconds. The results are read only at k
        // divisible by 7 or 11, so many blocks pass unread between reads.
        for (int k = 0; k < 1500; ++k)
        {
            feeder.feed (unit, 480.0 / 48000.0);
            if (k % 7 != 0 && k % 11 != 0)
                continue;
            auto* meter = unit.getCurrentInstance();
            ASSERT_NE (meter, nullptr);
            // Until the meter has measured its first loudness block the unit shows its fallbacks.
            if (!meter
                     ->getAuxOutputOr (Meter::timeStampRangeOfContinuousModifiedInstantaneousLoudnessInS(),
                                       Meter::TimeRange())
                     .has_value())
            {
                expectFallbacks (unit);
                continue;
            }
            // Meter values are clamped below at -120, the unit's floor, and a missing output reads
            // as -120.
            const auto aux = [meter] (const vantor::Parameter<float>& output)
            { return std::max (-120.0f, meter->getAuxOutputOr (output, -120.0f)); };
            const auto range =
                meter->getAuxOutputOr (Meter::loudnessRangeInLUFS(), vantor::Range<float> (-120.0f, -120.0f));
            if (k % 7 == 0)
            {
                EXPECT_EQ (unit.getLatestLoudness().get(), aux (Meter::latestInstantaneousLoudnessInLUFS()))
                    << k;
                EXPECT_EQ (unit.getMaxLoudness().get(), aux (Meter::maxInstantaneousLoudnessInLUFS())) << k;
                // The gate flag compares the unclamped latest loudness with the gating threshold.
                EXPECT_EQ (unit.getIsBelowGate().get(),
                           meter->getAuxOutputOr (Meter::latestInstantaneousLoudnessInLUFS(), -120.0f) <
                               meter->getAuxOutputOr (Meter::gatingThresholdInLUFS(), -120.0f))
                    << k;
            }
            if (k % 11 == 0)
            {
                EXPECT_EQ (unit.getIntegratedLoudness().get(), aux (Meter::integratedLoudnessInLUFS())) << k;
                EXPECT_EQ (unit.getLoudnessRangeWidth().get(), Unit::widthOf (range)) << k;
                EXPECT_EQ (unit.getLoudnessRange().get(), range) << k;
            }
        }
        // By the end, the programme must have measured well above the fallbacks.
        EXPECT_GT (unit.getIntegratedLoudness().get(), -40.0f);
    }
}
