/*
 * Tests how the true-peak meter with history saves its state to a big-endian binary record and
 * restores it. ByteBuilder builds the expected record by hand: eight type bytes, a two-byte
 * version, a size-prefixed body. Content holds the body fields in write order, and record
 * serialises them, so tests can compare the meter's bytes with hand-made ones or damage one field
 * and check that restoring refuses it. restore reads into a meter for a given layout, and a
 * successful restore leaves the meter prepared.
 */
#include "metering/TruePeakMeterWithHistory.h"

#include "TruePeakTestSupport.h"
#include "framework/AlgorithmExceptions.h"
#include "framework/BinaryData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using namespace vantor;
using namespace truepeaktest;
using TruePeak = Meter::TruePeak;
using TruePeaks = Meter::TruePeaks;
using Bytes = std::vector<std::uint8_t>;

namespace
{
const MultiChannelLayout& stereo()
{
    return MultiChannelLayout::getGenericLayout (2);
}

/** Big-endian bytes built by hand, independent of the writer. */
struct ByteBuilder
{
    Bytes bytes;

    // Appends the low numBytes bytes of value, most significant first; raw(0x0102, 2) pushes 0x01
    // then 0x02.
    ByteBuilder& raw (std::uint64_t value, int numBytes)
    {
        for (int i = numBytes - 1; i >= 0; --i)
            bytes.push_back (std::uint8_t (value >> (8 * i)));
        return *this;
    }
    ByteBuilder& i32 (std::int32_t v) { return raw (std::uint32_t (v), 4); }
    // A float goes out as its IEEE 754 bit pattern, copied with memcpy, so the same bits can be
    // compared byte for byte.
    ByteBuilder& f32 (float v)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &v, 4);
        return raw (bits, 4);
    }
    ByteBuilder& f64 (double v)
    {
        std::uint64_t bits;
        std::memcpy (&bits, &v, 8);
        return raw (bits, 8);
    }
    ByteBuilder& flag (bool v) { return raw (v ? 1 : 0, 1); }
    // Every count takes 9 bytes: the marker byte 0x6E, then the count in 8 bytes.
    ByteBuilder& size (std::uint64_t n)
    {
        bytes.push_back (0x6E);
        return raw (n, 8);
    }
    // A record takes 12 bytes: channel index, peak and reserved, so two records follow their
    // 9-byte count as 24 bytes.
    ByteBuilder& records (const TruePeaks& records)
    {
        size (records.size());
        for (const auto& r : records)
            i32 (r.channelIndex).f32 (r.truePeak).i32 (r.reserved);
        return *this;
    }
    // An optional vector is one presence byte, followed by its count and records only when it is
    // present.
    ByteBuilder& optionalRecords (const optional<TruePeaks>& r)
    {
        flag (r.has_value());
        return r.has_value() ? records (*r) : *this;
    }
    // The header is 19 bytes: 8 type bytes, version 1 in two bytes, and the body length as a
    // 9-byte count.
    ByteBuilder& header (std::uint64_t bodySize)
    {
        for (char c : std::string ("TpMtrWHs"))
            bytes.push_back (std::uint8_t (c));
        raw (1, 2);
        return size (bodySize);
    }
};

struct Entry
{
    std::int32_t index;
    TruePeaks overs;
};

// The defaults equal what prepareStereo gives a fresh meter. The fixed fields take 62 bytes,
// including the entry count and listNextIndex: 49 bytes before the count, 9 for the count, and 4
// after it.
struct Content
{
    float sampleRate = 48000.0f;
    std::int32_t maxBlock = 1024;
    std::int32_t internalBlock = 4800;
    float threshold = -1.0f;
    double converterStart = 0.0;
    bool awaiting = true;
    std::int64_t expectedStart = 0;
    std::int32_t nextIndex = 0, skip = 0, warmUp1 = 12, warmUp2 = 12;
    std::vector<Entry> entries;
    std::int32_t listNextIndex = 0;
    optional<TruePeaks> peaks, overs, maxima;
};

// The body is built first because the header needs its length.
Bytes record (const Content& c)
{
    ByteBuilder body;
    body.f32 (c.sampleRate).i32 (c.maxBlock).i32 (c.internalBlock).f32 (c.threshold).f64 (c.converterStart);
    body.flag (c.awaiting).raw (std::uint64_t (c.expectedStart), 8).i32 (c.nextIndex).i32 (c.skip);
    body.i32 (c.warmUp1).i32 (c.warmUp2).size (c.entries.size());
    for (const auto& e : c.entries)
        body.i32 (e.index).records (e.overs);
    body.i32 (c.listNextIndex).optionalRecords (c.peaks).optionalRecords (c.overs).optionalRecords (c.maxima);
    ByteBuilder whole;
    whole.header (body.bytes.size());
    whole.bytes.insert (whole.bytes.end(), body.bytes.begin(), body.bytes.end());
    return whole.bytes;
}

/** A state with entries and all three vectors, as a stereo meter at 44.1 kHz can have it. */
Content richContent()
{
    // Channel indices stay within 0..1, records are in ascending channel order, and each
    // per-channel vector holds two entries, so this content fits a stereo layout. The reserved 7
    // checks that this field survives too.
    Content c;
    c.sampleRate = 44100.0f;
    c.maxBlock = 512;
    c.internalBlock = 4410;
    c.threshold = -1.5f;
    c.converterStart = 12.0;
    c.awaiting = false;
    c.expectedStart = -5;
    c.nextIndex = 7;
    c.skip = 100;
    c.warmUp1 = 3;
    c.warmUp2 = 0;
    c.entries = {{2, {TruePeak (1, 0.5f)}}, {5, {TruePeak (0, 1.0f), TruePeak (1, 2.0f, 7)}}};
    c.listNextIndex = 6;
    c.peaks = TruePeaks{TruePeak (0, -3.0f), TruePeak (1, 2.0f)};
    c.overs = TruePeaks{TruePeak (1, 2.0f)};
    c.maxima = TruePeaks{TruePeak (0, 1.0f), TruePeak (1, 2.0f)};
    return c;
}

// The writer is sized exactly by getStateSize, and writeState must fill it completely, so the
// reported size and the written bytes have to agree.
Bytes stateOf (const Meter& meter)
{
    BinaryData::Writer writer (meter.getStateSize(), BinaryData::bigEndian);
    EXPECT_TRUE (meter.writeState (writer));
    EXPECT_EQ (writer.getPosition(), writer.getSize());
    return Bytes (writer.getData(), writer.getData() + writer.getPosition());
}

// The record does not carry the layout, so the caller supplies it for the channel checks.
bool restore (Meter& meter, const Bytes& bytes, const MultiChannelLayout& layout = stereo())
{
    return meter.restoreState (BinaryData::Reader (bytes.data(), bytes.size(), BinaryData::bigEndian),
                               layout);
}

// Gathers each history entry as its index and the overs stored there.
std::vector<Entry> entriesOf (const Meter& meter)
{
    std::vector<Entry> entries;
    for (const auto& e : meter.getTruePeakHistory().overs)
        entries.push_back ({e.timeIndex, e.value});
    return entries;
}

void prepareStereo (Meter& meter)
{
    meter.prepare (meterParameters (stereo(), 48000.0f, 1024, 4800, -1.0f), true);
}
} // namespace

TEST (TruePeakMeterWithHistoryState, FreshMeterIsEightyFourBytes)
{
    Meter meter;
    prepareStereo (meter);
    // 84 bytes is the 19-byte header, the 62 fixed bytes and three presence bytes for the absent
    // vectors. An unprepared meter cannot report a size and throws MissingRequiredParameter
    // instead.
    EXPECT_EQ (meter.getStateSize(), 84u);
    EXPECT_EQ (stateOf (meter), record (Content()));

    Meter unprepared;
    EXPECT_THROW (unprepared.getStateSize(), AlgorithmExceptions::MissingRequiredParameter);
}

TEST (TruePeakMeterWithHistoryState, RecordIsReadAndWrittenByteForByte)
{
    const Content content = richContent();
    const Bytes bytes = record (content);
    // 19 header bytes plus 62 fixed bytes, then the two entries (4 + 9 + 12 and 4 + 9 + 24), then
    // peaks, overs and maxima, each with 1 presence byte, 9 count bytes and 12 per record.
    ASSERT_EQ (bytes.size(), 19u + 62u + (4 + 9 + 12) + (4 + 9 + 24) + (10 + 24) + (10 + 12) + (10 + 24));

    Meter meter;
    ASSERT_TRUE (restore (meter, bytes));
    EXPECT_TRUE (meter.isPrepared());
    EXPECT_EQ (meter.getStoredParameters().get (Meter::internalBlockSize()), 4410u);
    EXPECT_EQ (meter.getTruePeakHistory().converter.getStartTimeInSamples(), 12.0);
    EXPECT_EQ (meter.getTruePeakHistory().overs.getNextIndex(), 6);
    const auto entries = entriesOf (meter);
    ASSERT_EQ (entries.size(), 2u);
    EXPECT_EQ (entries[0].index, 2);
    EXPECT_EQ (entries[1].overs, content.entries[1].overs);
    EXPECT_EQ (entries[1].overs[1].reserved, 7);
    EXPECT_EQ (meter.getAuxOutput (Meter::truePeaksOfLatestBlockInDBTP()), *content.peaks);
    EXPECT_EQ (meter.getAuxOutput (Meter::truePeakOversOfLatestBlockInDBTP()), *content.overs);
    EXPECT_EQ (meter.getAuxOutput (Meter::maxTruePeakInDBTP()), *content.maxima);
    // The modified range of the overs is not part of the record, so a restored meter reports none.
    EXPECT_FALSE (meter.getAuxOutput (Meter::timeStampRangeOfModifiedTruePeakOversInS()).has_value());
    EXPECT_EQ (meter.getLatencyInSamples (12 + 4410 + 30), 12 + 30);

    EXPECT_EQ (meter.getStateSize(), bytes.size());
    EXPECT_EQ (stateOf (meter), bytes);
}

TEST (TruePeakMeterWithHistoryState, WriterWithoutRoomIsLeftWhereItWas)
{
    Meter meter;
    ASSERT_TRUE (restore (meter, record (richContent())));
    const auto size = meter.getStateSize();
    // Position 3 in a writer of size + 2 leaves only size - 1 bytes free, so writeState fails and
    // the position stays at 3. With size + 3 the record fits exactly and the position ends at size
    // + 3.
    BinaryData::Writer writer (size + 2, BinaryData::bigEndian);
    writer.setPosition (3);
    EXPECT_FALSE (meter.writeState (writer));
    EXPECT_EQ (writer.getPosition(), 3u);

    BinaryData::Writer fits (size + 3, BinaryData::bigEndian);
    fits.setPosition (3);
    EXPECT_TRUE (meter.writeState (fits));
    EXPECT_EQ (fits.getPosition(), size + 3);
}

TEST (TruePeakMeterWithHistoryState, UnreadableRecordsLeaveTheMeterUntouched)
{
    const Bytes good = record (richContent());
    Bytes otherType = good;
    // Changing the first type byte makes the record unrecognisable.
    otherType[0] = 'L';
    Meter meter;
    EXPECT_FALSE (restore (meter, otherType));
    EXPECT_FALSE (meter.isPrepared());

    // Every cut-off record fails cleanly.
    for (std::size_t length = 0; length < good.size(); ++length)
    {
        // Every prefix of the good record, including the empty one, is refused.
        const Bytes cut (good.begin(), good.begin() + std::ptrdiff_t (length));
        EXPECT_FALSE (restore (meter, cut)) << length;
    }
    EXPECT_FALSE (meter.isPrepared());

    // An entry count far beyond the bytes that follow is refused before anything is built.
    Bytes hugeCount = record (Content());
    // The count follows 19 header bytes, 49 bytes of fields and its own marker byte. Setting all
    // eight of its bytes to 0xFF claims far more entries than the record holds.
    const std::size_t countAt = 19 + 49 + 1;
    for (std::size_t i = 0; i < 8; ++i)
        hugeCount[countAt + i] = 0xFF;
    EXPECT_FALSE (restore (meter, hugeCount));
    EXPECT_FALSE (meter.isPrepared());

    // The version is not looked at.
    Bytes version7 = good;
    // Byte 9 is the low byte of the version, which comes right after the eight type bytes.
    version7[9] = 7;
    EXPECT_TRUE (restore (meter, version7));
}

TEST (TruePeakMeterWithHistoryState, RecordsMustFitTheLayout)
{
    // Per-channel records of another channel count, channels outside the layout, and counters a
    // meter cannot have made are refused; nothing is written past the maxima's end.
    for (int numChannels : {1, 3})
    {
        // Per-channel data for two channels does not fit a layout of one or three.
        Meter meter;
        EXPECT_FALSE (
            restore (meter, record (richContent()), MultiChannelLayout::getGenericLayout (numChannels)))
            << numChannels;
        EXPECT_FALSE (meter.isPrepared());
    }
    // Each variant breaks one rule. It has a channel outside stereo, overs out of channel order,
    // maxima for one channel only, peaks out of order, a negative skip, a warm-up of 13, or an
    // entry at int32 max, where the list itself refuses writes.
    Content outside = richContent();
    outside.entries[0].overs[0].channelIndex = 2;
    Content unordered = richContent();
    std::swap (unordered.entries[1].overs[0], unordered.entries[1].overs[1]);
    Content shortMaxima = richContent();
    shortMaxima.maxima = TruePeaks{TruePeak (0, 1.0f)};
    Content swappedPeaks = richContent();
    std::swap ((*swappedPeaks.peaks)[0], (*swappedPeaks.peaks)[1]);
    Content negativeSkip = richContent();
    negativeSkip.skip = -1;
    Content longWarmUp = richContent();
    longWarmUp.warmUp2 = 13;
    Content lastIndex = richContent();
    lastIndex.entries[1].index = std::numeric_limits<std::int32_t>::max();
    for (const auto& c : {outside, unordered, shortMaxima, swappedPeaks, negativeSkip, longWarmUp, lastIndex})
    {
        Meter meter;
        EXPECT_FALSE (restore (meter, record (c)));
        EXPECT_FALSE (meter.isPrepared());
    }

    // With a one-channel layout, one-channel records restore, and so do an empty but present overs
    // vector and absent maxima.
    Content mono = richContent();
    mono.entries = {{2, {TruePeak (0, 0.5f)}}};
    mono.peaks = TruePeaks{TruePeak (0, -3.0f)};
    mono.overs = TruePeaks{};
    mono.maxima.reset();
    Meter meter;
    EXPECT_TRUE (restore (meter, record (mono), MultiChannelLayout::getGenericLayout (1)));
}

TEST (TruePeakMeterWithHistoryState, RestoringNeedsAReleasedMeterAndValidParameters)
{
    const Bytes bytes = record (richContent());
    Meter meter;
    prepareStereo (meter);
    // Restoring into a prepared meter throws CannotPrepare rather than returning false; after
    // release the same bytes restore.
    EXPECT_THROW (restore (meter, bytes), AlgorithmExceptions::CannotPrepare);
    meter.release();
    EXPECT_TRUE (restore (meter, bytes));

    Content tooShort = richContent();
    // These records parse, but their parameters cannot prepare the meter. An internal block of 10
    // or a rate of 0 throws CannotPrepare, and the meter stays unprepared.
    tooShort.internalBlock = 10;
    tooShort.skip = 0;
    Meter other;
    EXPECT_THROW (restore (other, record (tooShort)), AlgorithmExceptions::CannotPrepare);
    Content noRate = richContent();
    noRate.sampleRate = 0.0f;
    EXPECT_THROW (restore (other, record (noRate)), AlgorithmExceptions::CannotPrepare);
    EXPECT_FALSE (other.isPrepared());
}

TEST (TruePeakMeterWithHistoryState, RestoredMeterGoesOnLikeTheOriginal)
{
    // Boosting channel 1 sixfold over frames 20000..26000 produces overs, so the history has
    // entries to save.
    auto signal = testaudio::noise (48000.0, 2, -14.0, 1.5, 9);
    for (std::size_t n = 20000; n < 26000; ++n)
        signal.samples[1][n] *= 6.0f;

    Meter original;
    prepareStereo (original);
    // The start time is -700 for the first pass and jumps to 30123 for a 777-frame part, so the
    // state is saved partway through the signal with a start time that has moved.
    ASSERT_TRUE (
        original.setParameter (Meter::startTimeOfNextInputInSamples().getName(), any (std::int64_t (-700)))
            .success());
    feed (original, stereo(), signal, {1000});
    ASSERT_TRUE (
        original.setParameter (Meter::startTimeOfNextInputInSamples().getName(), any (std::int64_t (30123)))
            .success());
    auto part = viewOf (stereo(), signal, 0, 777);
    original.processChecked (part, NoInputOrOutput);
    ASSERT_GT (entriesOf (original).size(), 0u);

    const Bytes saved = stateOf (original);
    Meter restored;
    ASSERT_TRUE (restore (restored, saved));
    EXPECT_EQ (stateOf (restored), saved);

    // Both meters get the same remaining blocks, then a start time of 0 and a second full pass in
    // blocks of 512.
    for (auto* meter : {&original, &restored})
    {
        forEachBlock (signal.numFrames() - 777, {1000},
                      [&] (std::size_t start, std::size_t length)
                      {
                          auto block = viewOf (stereo(), signal, 777 + start, length);
                          meter->processChecked (block, NoInputOrOutput);
                      });
        ASSERT_TRUE (
            meter->setParameter (Meter::startTimeOfNextInputInSamples().getName(), any (std::int64_t (0)))
                .success());
        feed (*meter, stereo(), signal, {512});
    }
    // Equal final states show that the restore carried everything that affects later processing.
    EXPECT_EQ (stateOf (restored), stateOf (original));
}
