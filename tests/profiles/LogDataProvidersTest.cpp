/*
 * Tests the log data providers that turn a measuring unit's history into logger columns.
 * TruePeakLogDataProvider reads a true-peak unit. LoudnessLogDataProvider reads a loudness unit
 * and an optional dialogue unit, with the column chosen by a kind number. feedSine drives a real
 * unit with time-stamped blocks of a sine at a known level. Each test then asks a provider for
 * hasValue and value over stretches made by seconds at 48 kHz. Two tests register providers with a
 * ConstantLogger and check the column names, their order and a whole table built by createTable.
 */
#include "LoggerTestSupport.h"

#include "engine/DialogLoudnessMeasuringUnit.h"
#include "engine/LoudnessMeasuringWithHistoryUnit.h"
#include "engine/TruePeakMeasuringWithHistoryUnit.h"
#include "profiles/LoudnessLogDataProvider.h"
#include "profiles/TruePeakLogDataProvider.h"

#include "engine/StateKeys.h"
#include "profiles/ProfileManager.h"

#include <cmath>

using namespace loggertest;
using Audio::Time;
using Audio::TimeRange;
namespace Ids = RealtimeParameterIdentifiers;

namespace
{
constexpr double r = 48000.0;

TimeRange seconds (double a, double b)
{
    return TimeRange::fromSeconds (a, b, r);
}

// A 997 Hz sine in 480-sample blocks told their time. Its true peak lies near the given level, and
// so does its loudness when it plays on two front channels.
template <typename Unit>
void feedSine (Unit& unit, double fromSeconds, double toSeconds, double peakInDb, int channels = 1)
{
    // Converts the dB peak to a linear gain: -6 dB gives about 0.501 and -20 dB gives 0.1.
    const auto gain = static_cast<float> (std::pow (10.0, peakInDb / 20.0));
    juce::AudioBuffer<float> block (channels, 480);
    // Block starts run from fromSeconds * r in 480-sample steps while they stay below toSeconds *
    // r, so 0.0 to 1.0 gives 100 blocks and 1.2 to 1.3 gives 10.
    for (auto position = static_cast<juce::int64> (fromSeconds * r);
         position < static_cast<juce::int64> (toSeconds * r); position += 480)
    {
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < 480; ++i)
                block.setSample (c, i,
                                 gain * static_cast<float> (std::sin (static_cast<double> (position + i) *
                                                                      6.283185307179586 * 997.0 / r)));
        // Each block is stamped with its start time before it is processed, and the unit's history
        // entries carry that time.
        unit.setTimeOfNextInput (Time (position, r));
        unit.runProcess ({&block, 0, 480});
    }
}

struct TruePeakFixture : ::testing::Test
{
    TruePeakFixture() { EXPECT_TRUE (unit.configure (Audio::ProcessingSetup (48000.0f, 480, {0, 0}), {})); }

    Audio::TruePeakMeasuringWithHistoryUnit unit;
    Audio::TruePeakLogDataProvider provider{"max. TP", &unit, -120.0, -1};
};
} // namespace

TEST_F (TruePeakFixture, NothingBeforeTheFirstBlock)
{
    EXPECT_FALSE (provider.hasValue (seconds (0.0, 1.0)));
    // With no block yet, value still answers with the -120 floor passed to the provider.
    EXPECT_EQ (provider.value (seconds (0.0, 1.0)), -120.0);
    feedSine (unit, 2.0, 4.0, -6.0, 2);
    // Blocks starting at 2 s leave the first second without a value.
    EXPECT_FALSE (provider.hasValue (seconds (0.0, 1.0)));
    EXPECT_TRUE (provider.hasValue (seconds (2.0, 3.0)));
}

TEST_F (TruePeakFixture, TheHighestBlockOfTheStretchNeverBelowTheFloor)
{
    feedSine (unit, 0.0, 1.0, -130.0, 2);
    feedSine (unit, 1.0, 2.0, -6.0, 2);
    feedSine (unit, 2.0, 3.0, -20.0, 2);
    struct Case
    {
        TimeRange range;
        bool hasValue;
        double value;
    };
    // The meter files no block whose peak stays at or below -120 dBTP, so the quiet second has
    // none to show; asked anyway, the column reports its floor.
    const Case cases[] = {
        {seconds (0.0, 0.9), false, -120.0},
        {seconds (1.2, 1.8), true, -6.0},
        {seconds (2.2, 2.9), true, -20.0},
        {seconds (0.0, 3.0), true, -6.0},
    };
    // A stretch over several seconds takes its highest block, so 0 to 3 s gives -6.
    for (const auto& c : cases)
    {
        EXPECT_EQ (provider.hasValue (c.range), c.hasValue) << c.range.getStart().inSeconds();
        EXPECT_NEAR (provider.value (c.range), c.value, 0.01) << c.range.getStart().inSeconds();
    }
}

TEST_F (TruePeakFixture, AStretchHoldsTheBlocksThatEndInsideIt)
{
    feedSine (unit, 0.0, 1.2, -20.0, 2);
    feedSine (unit, 1.2, 1.3, -6.0, 2);
    feedSine (unit, 1.3, 2.0, -20.0, 2);
    // The last loud block ends at 1.3 s. It counts in the stretch 1.2–1.3 but not in 1.3–1.4,
    // which shows only the quiet blocks after it.
    const std::pair<TimeRange, double> cases[] = {
        {seconds (1.0, 1.1), -20.0},
        {seconds (1.2, 1.3), -6.0},
        {seconds (1.3, 1.4), -20.0},
        {seconds (1.0, 2.0), -6.0},
    };
    for (const auto& [range, expected] : cases)
    {
        ASSERT_TRUE (provider.hasValue (range)) << range.getStart().inSeconds();
        EXPECT_NEAR (provider.value (range), expected, 0.3) << range.getStart().inSeconds();
    }
}

TEST (TruePeakLogDataProvider, EngineColumnsAreNamedAndReplacedPerChannel)
{
    ScratchFolder scratch;
    ManualTimeLine time;
    Audio::ConstantLogger logger (time.line, scratch.folder);
    Audio::TruePeakMeasuringWithHistoryUnit unit;

    // The engine column is added first, yet it is listed last, after the channel columns.
    Audio::TruePeakLogDataProvider::addEngineProvider (logger, &unit);
    // Three rounds of channel providers still leave two channel columns in the end, so each call
    // replaces the columns of the round before.
    for (int preparation = 0; preparation < 3; ++preparation)
    {
        const auto ids = Audio::TruePeakLogDataProvider::addChannelProviders (logger, &unit, 2);
        ASSERT_EQ (ids.size(), 2u);
        EXPECT_EQ (ids[1], Ids::maxTruePeak().withDecoration (Ids::Decorations::channel (1)));
    }
    std::vector<juce::String> names;
    for (const auto& id : logger.getProviderIdentifiers())
        names.push_back (logger.getProvider (id)->getColumnName());
    EXPECT_EQ (names, (std::vector<juce::String>{"max. TP [0]", "max. TP [1]", "max. TP"}));
    // The dynamic_cast checks that the column really is a TruePeakLogDataProvider before its
    // channel and floor are read.
    const auto* channelOne = dynamic_cast<Audio::TruePeakLogDataProvider*> (
        logger.getProvider (Ids::maxTruePeak().withDecoration (Ids::Decorations::channel (1))));
    ASSERT_NE (channelOne, nullptr);
    EXPECT_EQ (channelOne->getChannel(), 1);
    EXPECT_EQ (channelOne->getFloor(), -120.0);
}

namespace
{
using Loudness = Audio::LoudnessLogDataProvider;

// Entries every 0.3 s, each the loudness of its own 0.3 s, so a second holds three of them.
juce::NamedValueSet threeEntriesPerSecond()
{
    using Unit = Audio::LoudnessMeasuringWithHistoryUnit;
    juce::NamedValueSet set;
    set.set (Unit::hopSizeInSec(), 0.3);
    set.set (Unit::blockSizeInSec(), 0.3);
    set.set (Unit::absoluteGatingThresholdInLUFS(), -70);
    set.set (Unit::relativeGatingThresholdInLU(), -10);
    return set;
}

struct LoudnessFixture : ::testing::Test
{
    LoudnessFixture()
    {
        EXPECT_TRUE (
            unit.configure (Audio::ProcessingSetup (48000.0f, 480, {0, 0}), threeEntriesPerSecond()));
    }

    // A provider of the given kind over the fixture's unit, with no dialogue unit.
    Loudness provider (int kind) { return Loudness ("column", &unit, nullptr, kind); }

    Audio::LoudnessMeasuringWithHistoryUnit unit;
};
} // namespace

TEST_F (LoudnessFixture, NothingBeforeTheFirstBlock)
{
    // Before any block, all kinds 0 to 7 report no value. After blocks from 2 s, only the stretch
    // holding them has a value.
    for (int kind = 0; kind <= 7; ++kind)
        EXPECT_FALSE (provider (kind).hasValue (seconds (0.0, 1.0))) << kind;
    feedSine (unit, 2.0, 3.0, -23.0, 2);
    for (int kind = 0; kind <= 7; ++kind)
    {
        EXPECT_FALSE (provider (kind).hasValue (seconds (0.0, 1.0))) << kind;
        EXPECT_TRUE (provider (kind).hasValue (seconds (2.0, 3.0))) << kind;
    }
}

TEST_F (LoudnessFixture, TheLoudestAndQuietestEntriesOfTheStretch)
{
    // Each 0.3 s stretch gives one entry at its level, and louder blocks at -10 follow from 0.9 s.
    feedSine (unit, 0.0, 0.3, -30.2, 2);
    feedSine (unit, 0.3, 0.6, -25.0, 2);
    feedSine (unit, 0.6, 0.9, -28.7, 2);
    feedSine (unit, 0.9, 1.5, -10.0, 2);

    const auto second = seconds (0.0, 1.0);
    {
        // Reads the history directly to confirm the three entries stamped within the first 48000
        // samples, before the provider is asked.
        const auto items = unit.getHistoryItemsInRange (second);
        ASSERT_TRUE (items.isValid());
        std::vector<float> entries;
        for (const auto& e : items)
            if (e.time.samples <= 48000)
                entries.push_back (e.value);
        ASSERT_EQ (entries.size(), 3u);
        EXPECT_NEAR (entries[0], -30.2, 0.05);
        EXPECT_NEAR (entries[1], -25.0, 0.05);
        EXPECT_NEAR (entries[2], -28.7, 0.05);
    }
    EXPECT_NEAR (provider (Loudness::maximumInRange).value (second), -25.0, 0.05);
    EXPECT_NEAR (provider (Loudness::minimumInRange).value (second), -30.2, 0.05);
    // Widening the stretch to 1.2 s takes in a -10 entry.
    EXPECT_NEAR (provider (Loudness::maximumInRange).value (seconds (0.0, 1.2)), -10.0, 0.05);
    // A stretch after the last block gives 0.0, not a floor.
    EXPECT_EQ (provider (Loudness::maximumInRange).value (seconds (5.0, 6.0)), 0.0);
    // Kind 7 reads 0.0 for the same second that holds entries.
    EXPECT_EQ (provider (7).value (second), 0.0);

    // The whole-measurement results, whatever the stretch.
    const float integrated = unit.getIntegratedLoudness().get();
    EXPECT_GT (integrated, -20.0f);
    EXPECT_EQ (provider (Loudness::integratedLoudness).value (second), integrated);
    EXPECT_EQ (provider (Loudness::integratedLoudness).value (seconds (1.0, 1.5)), integrated);
    EXPECT_EQ (provider (Loudness::loudnessRangeWidth).value (second), unit.getLoudnessRangeWidth().get());
}

TEST (LoudnessLogDataProvider, RowsOfOneJobShareTheIntegratedLoudnessButNotTheirMaximum)
{
    ScratchFolder scratch;
    ManualTimeLine time;
    Audio::ConstantLogger logger (time.line, scratch.folder);
    Audio::LoudnessMeasuringWithHistoryUnit momentary, shortTerm;
    Audio::TruePeakMeasuringWithHistoryUnit truePeak;
    const Audio::ProcessingSetup stereo (48000.0f, 480, {0, 0});
    const auto profile = Processing::ProfileManager::findBuiltInProfile ("EBU R128 ('11)").value();
    // Each loudness unit is configured from the algorithm properties the profile holds for its
    // role.
    ASSERT_TRUE (momentary.configure (
        stereo, profile.getAlgorithmProperties (StateKeys::Units::intergatedMomentary()).values));
    ASSERT_TRUE (shortTerm.configure (
        stereo, profile.getAlgorithmProperties (StateKeys::Units::rangeShortterm()).values));
    ASSERT_TRUE (truePeak.configure (stereo, {}));
    // Passing nullptr for the dialogue unit leaves the dialogue columns nothing to read, and they
    // come out as 0.0.
    Loudness::addEngineProviders (logger, &momentary, &shortTerm, nullptr);
    Audio::TruePeakLogDataProvider::addEngineProvider (logger, &truePeak);

    // Both loudness units get the same second at -30 dB followed by a second at -20 dB.
    for (auto* unit : {&momentary, &shortTerm})
    {
        feedSine (*unit, 0.0, 1.0, -30.0, 2);
        feedSine (*unit, 1.0, 2.0, -20.0, 2);
    }
    feedSine (truePeak, 0.0, 1.0, -30.0, 2);
    feedSine (truePeak, 1.0, 2.0, -20.0, 2);

    Audio::LogTableRequest request;
    // Rows every 1 s over 0 to 2 s plus a header give three lines.
    request.range = seconds (0.0, 2.0);
    request.stepInSeconds = 1.0;
    request.separator = ";";
    request.writeHeader = true;
    juce::StringArray lines;
    lines.addLines (logger.createTable (request));
    ASSERT_EQ (lines.size(), 3) << lines.joinIntoString ("\n");
    EXPECT_EQ (lines[0],
               "Time [HH::MM::SS::MS];Time [Samples];Dia LRA;Dia IL;Dia %;IL;LRA;max. M;max. S;max. TP");

    juce::StringArray first, second;
    first.addTokens (lines[1], ";", "");
    second.addTokens (lines[2], ";", "");
    ASSERT_EQ (first.size(), 10);
    ASSERT_EQ (second.size(), 10);
    // IL, the sixth field, is the whole-measurement value and so matches in both rows. max. M, the
    // eighth, follows each second: about -30, then -20.
    EXPECT_EQ (first[5], second[5]); // IL
    EXPECT_EQ (first[4], "0.0");     // no dialogue unit
    EXPECT_NEAR (first[7].getDoubleValue(), -30.0, 0.2);
    EXPECT_NEAR (second[7].getDoubleValue(), -20.0, 0.2);
    EXPECT_NEAR (first[9].getDoubleValue(), -30.0, 0.2);
}

TEST_F (LoudnessFixture, DialogueColumnsShowTheDialogueUnitsResultsWheneverTheHistoryHasEntries)
{
    Audio::DialogLoudnessMeasuringUnit dialog; // nothing measured: its results read their fallbacks
    feedSine (unit, 0.0, 1.0, -23.0, 2);
    const std::pair<int, float> kinds[] = {
        {Loudness::dialogLoudness, dialog.getDialogLoudness().get()},
        {Loudness::dialogRatio, dialog.getSpeechContent().get()},
        {Loudness::dialogLoudnessRangeWidth, dialog.getLoudnessRangeWidth().get()},
    };
    for (const auto& [kind, expected] : kinds)
    {
        const Loudness column ("column", &unit, &dialog, kind);
        EXPECT_TRUE (column.hasValue (seconds (0.0, 1.0))) << kind;
        // The dialogue kinds return the dialogue unit's results whenever the loudness history has
        // entries in the stretch, even though the dialogue unit measured nothing.
        EXPECT_EQ (column.value (seconds (0.0, 1.0)), expected) << kind;
    }
    // The dialogue loudness read above is the -120 fallback.
    EXPECT_EQ (dialog.getDialogLoudness().get(), -120.0f);
}
