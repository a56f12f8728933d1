/*
 * Checks saving and restoring a time-aligned loudness meter. writeState fills a buffer of exactly
 * getStateSize bytes. restoreState, run on a freshly prepared meter, rebuilds the block list,
 * histogram and gated results from that buffer and reports progress through a
 * ProgressChangeCallback. Both sides use big-endian writers and readers, and every meter here is
 * prepared from the same stereo 48 kHz map, so one meter's state fits another. Failed reads and
 * writes must leave the reader or writer where it started, and the child callback must map its own
 * progress onto part of its parent's.
 */
#include "metering/TimeAlignedLoudnessMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vantor;
using vantor::Metering::ProgressChangeCallback;
using vantor::Metering::TimeAlignedLoudnessMeter;
using Meter = TimeAlignedLoudnessMeter;
using Block = Meter::Block;

namespace
{
// 480 samples at 48 kHz are 10 ms, so with four hops per block each block covers 40 ms.
const unsigned int hopSize = 480;

// The only configuration used here, so original and restored meters are always prepared alike.
ParameterMap parameters()
{
    ParameterMap map;
    map.set (Meter::sampleRate(), 48000.0f);
    map.set (Meter::channelLayout(), cref (SurroundChannelLayout::getStereoLayout()));
    map.set (Meter::hopSize(), hopSize);
    map.set (Meter::numHopsPerBlock(), 4u);
    map.set (Meter::absoluteGatingThresholdInLUFS(), -70.0f);
    map.set (Meter::relativeGatingThresholdInLU(), -20.0f);
    return map;
}

// A tone whose level steps every few hops, so blocks, histogram and range all differ.
void measure (Meter& meter, int numHops)
{
    Block hop (SurroundChannelLayout::getStereoLayout(), NumElementsSpecification (int (hopSize)));
    // n runs on across hops so the sine's phase stays continuous; it starts again at 0 on each
    // call to measure.
    long long n = 0;
    for (int h = 0; h < numHops; ++h)
    {
        // (h / 5) % 6 lowers the level by 6 dB every five hops and starts over every 30 hops; hop
        // 12 gives step 2, so −12 dB and an amplitude of about 0.251.
        const double amplitude = std::pow (10.0, -double ((h / 5) % 6) * 6.0 / 20.0);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < int (hopSize); ++i)
                hop.getChannelData (c)[i] = float (amplitude * std::sin (0.13 * double (n + i)));
        n += hopSize;
        meter.processChecked (hop, NoInputOrOutput);
    }
}

// Keeps every progress value in the order reported, so tests can count reports and check they
// never fall.
struct Recorder : ProgressChangeCallback
{
    void progressChanged (float progress) override { reports.push_back (progress); }
    std::vector<float> reports;
};

// Pairs of time index and value in list order, so two meters' lists compare with a single
// equality.
std::vector<std::pair<int, float>> entriesOf (const Meter& meter)
{
    std::vector<std::pair<int, float>> entries;
    for (const auto& entry : meter.getInstantaneousLoudnessList())
        entries.emplace_back (entry.timeIndex, entry.value);
    return entries;
}

BinaryData::Writer stateOf (const Meter& meter)
{
    // The writer is sized to exactly getStateSize, and the position check confirms writeState used
    // every byte it announced.
    BinaryData::Writer writer (meter.getStateSize(), BinaryData::bigEndian);
    EXPECT_TRUE (meter.writeState (writer, nullptr));
    EXPECT_EQ (writer.getPosition(), meter.getStateSize());
    return writer;
}
} // namespace

TEST (TimeAlignedLoudnessMeterState, EmptyMeterWritesFourteenBytes)
{
    Meter meter;
    meter.prepare (parameters(), true);
    // With nothing measured the state is 9 leading bytes, 4 for the next index and 1 for the
    // latest flag.
    EXPECT_EQ (meter.getStateSize(), 14u);
    const auto state = stateOf (meter);
    const std::vector<std::uint8_t> expected = {0x6E,
                                                0,
                                                0,
                                                0,
                                                0,
                                                0,
                                                0,
                                                0,
                                                0,
                                                /* next index */ 0,
                                                0,
                                                0,
                                                0,
                                                /* no latest */ 0};
    EXPECT_EQ (std::vector<std::uint8_t> (state.getData(), state.getData() + 14), expected);

    Meter restored;
    restored.prepare (parameters(), true);
    Recorder progress;
    BinaryData::Reader reader (state.getData(), state.getSize(), BinaryData::bigEndian);
    // Restoring the empty state reads all 14 bytes and still reports once; with no blocks the
    // maximum stays unavailable.
    ASSERT_TRUE (restored.restoreState (reader, &progress));
    EXPECT_EQ (reader.getPosition(), 14u);
    EXPECT_TRUE (restored.getInstantaneousLoudnessList().empty());
    EXPECT_FALSE (restored.canComputeAuxOutput ("maxInstantaneousLoudnessInLUFS", &typeid (float)).success());
    EXPECT_EQ (progress.reports.size(), 1u);
}

TEST (TimeAlignedLoudnessMeterState, RoundTripRebuildsEveryResult)
{
    Meter original;
    original.prepare (parameters(), true);
    measure (original, 60);
    // Against the empty state's 9 + 4 + 1 bytes, 60 hops add 8 bytes each and 4 more follow the
    // flag: 498 bytes in all.
    EXPECT_EQ (original.getStateSize(), 9u + 8u * 60u + 4u + 1u + 4u);
    const auto state = stateOf (original);

    Meter restored;
    restored.prepare (parameters(), true);
    Recorder progress;
    BinaryData::Reader reader (state.getData(), state.getSize(), BinaryData::bigEndian);
    ASSERT_TRUE (restored.restoreState (reader, &progress));
    // The reader must stop exactly at the end, with no state byte left unread.
    EXPECT_EQ (reader.getPosition(), state.getSize());

    EXPECT_EQ (entriesOf (restored), entriesOf (original));
    const auto& before = original.getAuxOutput (Meter::loudnessHistogram()).get();
    const auto& after = restored.getAuxOutput (Meter::loudnessHistogram()).get();
    ASSERT_EQ (before.getNumberOfBins(), after.getNumberOfBins());
    for (int i = 0; i < before.getNumberOfBins(); ++i)
        ASSERT_EQ (before.getCount (i), after.getCount (i)) << i;
    for (const auto* result :
         {&Meter::latestInstantaneousLoudnessInLUFS(), &Meter::maxInstantaneousLoudnessInLUFS(),
          &Meter::integratedLoudnessInLUFS(), &Meter::gatingThesholdInLUFS()})
        EXPECT_EQ (restored.getAuxOutput (*result), original.getAuxOutput (*result)) << result->getName();
    EXPECT_EQ (restored.getAuxOutput (Meter::loudnessRangeInLUFS()),
               original.getAuxOutput (Meter::loudnessRangeInLUFS()));
    // Rebuilding every block on restore does not mark any of them as modified.
    EXPECT_FALSE (restored.getAuxOutput (Meter::timeIndexRangeOfModifiedInstantaneousLoudness()).has_value());

    // One report for reading, one per hop and one per block; the last one at (or just below) 1.
    const size_t numBlocks = restored.getInstantaneousLoudnessList().size();
    // The count is taken from the restored list rather than fixed, so it holds however many blocks
    // the 60 hops give.
    ASSERT_EQ (progress.reports.size(), 1u + 60u + numBlocks);
    EXPECT_NEAR (progress.reports.back(), 1.0f, 1e-5f);
    EXPECT_LE (progress.reports.back(), 1.0f);
    for (size_t i = 1; i < progress.reports.size(); ++i)
        EXPECT_GE (progress.reports[i], progress.reports[i - 1]);

    // The restored meter carries on where the original stood; only the filters' memory is new.
    measure (original, 3);
    measure (restored, 3);
    const auto continued = entriesOf (restored);
    const auto reference = entriesOf (original);
    ASSERT_EQ (continued.size(), reference.size());
    for (size_t i = 0; i < continued.size(); ++i)
    {
        EXPECT_EQ (continued[i].first, reference[i].first);
        EXPECT_NEAR (continued[i].second, reference[i].second, 0.1f) << continued[i].first;
    }
}

TEST (TimeAlignedLoudnessMeterState, CutOffOrCorruptStatesFailWithoutMovingTheReader)
{
    Meter original;
    original.prepare (parameters(), true);
    measure (original, 12);
    auto state = stateOf (original);

    // Cuts inside the leading 9 bytes, three bytes into the sixth 8-byte record after 9 + 5 × 8,
    // and one byte short of the end; each must fail with the reader still at 0.
    for (const std::uint64_t length :
         {std::uint64_t (0), std::uint64_t (5), std::uint64_t (9 + 8 * 5 + 3), state.getSize() - 1})
    {
        Meter restored;
        restored.prepare (parameters(), true);
        BinaryData::Reader reader (state.getData(), length, BinaryData::bigEndian);
        EXPECT_FALSE (restored.restoreState (reader, nullptr)) << length;
        EXPECT_EQ (reader.getPosition(), 0u) << length;
    }

    // A count far beyond the bytes that follow is refused before anything is read.
    state.getData()[1] = 0x7F;
    Meter restored;
    restored.prepare (parameters(), true);
    BinaryData::Reader reader (state.getData(), state.getSize(), BinaryData::bigEndian);
    EXPECT_FALSE (restored.restoreState (reader, nullptr));
    // The refused restore leaves the freshly prepared meter without blocks.
    EXPECT_TRUE (restored.getInstantaneousLoudnessList().empty());

    // Nothing to restore onto before prepare.
    Meter unprepared;
    BinaryData::Reader again (state.getData(), state.getSize(), BinaryData::bigEndian);
    // An unprepared meter refuses even a complete, valid state.
    EXPECT_FALSE (unprepared.restoreState (again, nullptr));
}

TEST (TimeAlignedLoudnessMeterState, WriterWithoutRoomStaysWhereItWas)
{
    Meter meter;
    meter.prepare (parameters(), true);
    measure (meter, 8);
    // One byte too few: writeState must refuse before writing anything and report no progress.
    BinaryData::Writer small (meter.getStateSize() - 1, BinaryData::bigEndian);
    Recorder progress;
    EXPECT_FALSE (meter.writeState (small, &progress));
    EXPECT_EQ (small.getPosition(), 0u);
    EXPECT_TRUE (progress.reports.empty());

    BinaryData::Writer enough (meter.getStateSize(), BinaryData::bigEndian);
    EXPECT_TRUE (meter.writeState (enough, &progress));
    // A successful write reports progress once, at 1.
    EXPECT_EQ (progress.reports, std::vector<float>{1.0f});
}

TEST (TimeAlignedLoudnessMeterState, ChildCallbackMapsItsRangeOntoTheParent)
{
    Recorder parent;
    float shared = 0.25f;
    // From a shared value of 0.25 with a weight of 0.5, child progress 0.5 maps to 0.25 + 0.5 ×
    // 0.5 = 0.5 and 1.0 maps to 0.75; the last mapped value is left in shared.
    vantor::Metering::ChildProgressChangeCallback child (&parent, shared, 0.5f);
    child.progressChanged (0.5f);
    child.progressChanged (1.0f);
    EXPECT_EQ (parent.reports, (std::vector<float>{0.5f, 0.75f}));
    EXPECT_EQ (shared, 0.75f);

    float alone = 0.0f;
    // With no parent the shared value is still updated: 0 + 1 × 1/6.
    vantor::Metering::ChildProgressChangeCallback orphan (nullptr, alone, 1.0f / 6.0f);
    orphan.progressChanged (1.0f);
    EXPECT_FLOAT_EQ (alone, 1.0f / 6.0f);
}
