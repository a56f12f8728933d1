/*
 * Tests the meter's saved state: the exact bytes writeState produces, its failure modes, and
 * whether restoreState rebuilds the same measurement and goes on producing it. Each test prepares
 * a meter with smallSettings, feeds it steppedTone, and serialises it with stateOf. Restored
 * copies are compared field by field with expectSameMeasurement. Expected records are built with
 * Bytes, which does not use BinaryData, so a layout change in the writer shows up as a byte
 * mismatch rather than being mirrored. Malformed records are made by patching single bytes at
 * offsets worked out from the layout that the first test spells out.
 */
#include "LoudnessMeterTestSupport.h"

#include "framework/AlgorithmExceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace vantor;
using namespace loudnesstest;
using vantor::Metering::ProgressChangeCallback;
using Meter = LoudnessMeterWithHistory;

namespace
{
const auto& stereo = SurroundChannelLayout::getStereoLayout();

// Hops of 480 samples are 10 ms at the default 48 kHz, and blocks of 4 hops are 40 ms, so a few
// thousand samples already give many blocks. The 256-sample input limit matches the feed size used
// in most tests.
MeterSettings smallSettings()
{
    MeterSettings s;
    s.hopSize = 480;
    s.numHopsPerBlock = 4;
    s.maxInputBlockSize = 256;
    s.relativeGate = -20.0f;
    return s;
}

// A tone whose level steps every 0.05 s, so block loudness, histogram and range all differ.
testaudio::Buffer steppedTone (size_t numFrames, double phaseOffset = 0.0)
{
    testaudio::Buffer audio;
    audio.samples.assign (2, std::vector<float> (numFrames));
    for (size_t n = 0; n < numFrames; ++n)
    {
        // The level drops 6 dB every 2400 samples (0.05 s) and cycles through −12, −18, −24, −30
        // and −36 dB. For example, n = 5000 gives 5000 / 2400 = 2, so −24 dB. The right channel is
        // always half the left.
        const double level = -12.0 - 6.0 * double ((n / 2400) % 5);
        const float value = float (testaudio::dbToGain (level) * std::sin (0.07 * double (n) + phaseOffset));
        audio.samples[0][n] = value;
        audio.samples[1][n] = 0.5f * value;
    }
    return audio;
}

// The parameter is set by name with a 64-bit integer. A refused value fails the calling test at
// once.
void setStart (Meter& meter, std::int64_t time)
{
    ASSERT_TRUE (meter.setParameter (Meter::startTimeOfNextInputInSamples().getName(), any (time)).success());
}

BinaryData::Writer stateOf (const Meter& meter, ProgressChangeCallback* callback = nullptr)
{
    // The writer is sized from getStateSize. The check below that its position reaches the end
    // ties the reported size to the bytes actually written.
    BinaryData::Writer writer (meter.getStateSize(), BinaryData::bigEndian);
    EXPECT_TRUE (meter.writeState (writer, callback));
    EXPECT_EQ (writer.getPosition(), writer.getSize());
    return writer;
}

BinaryData::Reader readerOf (const BinaryData::Writer& writer)
{
    return BinaryData::Reader (writer.getData(), writer.getSize(), BinaryData::bigEndian);
}

std::vector<std::pair<int, float>> entriesOf (const Meter& meter)
{
    std::vector<std::pair<int, float>> entries;
    for (const auto& entry : meter.getLoudnessHistory().loudness)
        entries.emplace_back (entry.timeIndex, entry.value);
    return entries;
}

std::vector<int> countsOf (Meter& meter)
{
    // getAuxOutput is called on a non-const meter, so this helper and expectSameMeasurement take
    // the meter by non-const reference.
    const auto& histogram = meter.getAuxOutput (Meter::loudnessHistogram()).get();
    std::vector<int> counts;
    for (int i = 0; i < histogram.getNumberOfBins(); ++i)
        counts.push_back (int (histogram.getCount (i)));
    return counts;
}

void expectSameMeasurement (Meter& a, Meter& b)
{
    EXPECT_EQ (entriesOf (a), entriesOf (b));
    EXPECT_EQ (countsOf (a), countsOf (b));
    EXPECT_EQ (a.getAuxOutput (Meter::integratedLoudnessInLUFS()),
               b.getAuxOutput (Meter::integratedLoudnessInLUFS()));
    EXPECT_EQ (a.getAuxOutput (Meter::gatingThresholdInLUFS()),
               b.getAuxOutput (Meter::gatingThresholdInLUFS()));
    EXPECT_EQ (a.getAuxOutput (Meter::loudnessRangeInLUFS()), b.getAuxOutput (Meter::loudnessRangeInLUFS()));
    EXPECT_EQ (a.getAuxOutput (Meter::maxInstantaneousLoudnessInLUFS()),
               b.getAuxOutput (Meter::maxInstantaneousLoudnessInLUFS()));
    // The fallback of 1.0 lets two meters that both lack a latest reading compare as equal.
    EXPECT_EQ (a.getAuxOutputOr (Meter::latestInstantaneousLoudnessInLUFS(), 1.0f),
               b.getAuxOutputOr (Meter::latestInstantaneousLoudnessInLUFS(), 1.0f));
    // The grid origin is compared too, so a restore that moved the time axis would fail even with
    // identical values.
    EXPECT_EQ (a.getLoudnessHistory().converter.getStartTimeInSamples(),
               b.getLoudnessHistory().converter.getStartTimeInSamples());
}

struct Recorder : ProgressChangeCallback
{
    void progressChanged (float progress) override { reports.push_back (progress); }
    std::vector<float> reports;
};

// Big-endian bytes, written independently of the writer under test.
struct Bytes
{
    void put (std::uint64_t value, int numBytes)
    {
        // Writes the low numBytes bytes of value, most significant first. For example, put (480,
        // 4) gives 00 00 01 E0.
        for (int i = numBytes - 1; i >= 0; --i)
            data.push_back (std::uint8_t (value >> (8 * i)));
    }
    void putFloat (float value)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &value, 4);
        put (bits, 4);
    }
    void putDouble (double value)
    {
        std::uint64_t bits;
        std::memcpy (&bits, &value, 8);
        put (bits, 8);
    }
    void putSize (std::uint64_t value)
    {
        // A size field is the byte 'n' followed by eight big-endian bytes, nine bytes in all.
        data.push_back ('n');
        put (value, 8);
    }
    std::vector<std::uint8_t> data;
};
} // namespace

TEST (LoudnessMeterWithHistoryState, AFreshMeterWritesItsRecordByteForByte)
{
    auto s = smallSettings();
    s.disableKFilter = true;
    Meter meter;
    meter.prepare (parametersFor (s), true);
    setStart (meter, 1000);
    // 14 bytes of an empty time-aligned meter: no hops, next index 0, no latest loudness.
    EXPECT_EQ (meter.getStateSize(), 74u + 14u);

    // The 19-byte header is the 8-byte type tag, a 2-byte version and the body size, 69. The body
    // starts with 29 bytes of settings in MeterSettings order, then the resolution and the
    // K-filter flag. Next come the child's size field and its 14 bytes. Last are a double, a flag
    // byte and an 8-byte integer, where both 1000s match setStart. The total is 19 + 69 = 88.
    Bytes expected;
    for (char c : std::string ("LdMtrWHs"))
        expected.data.push_back (std::uint8_t (c));
    expected.put (1, 2);
    expected.putSize (55 + 14);
    expected.putFloat (48000.0f);
    expected.put (480, 4);
    expected.put (4, 4);
    expected.put (256, 4);
    expected.putFloat (-70.0f);
    expected.putFloat (-20.0f);
    expected.put (1, 4);
    expected.put (1, 1);
    expected.putSize (14);
    expected.putSize (0);
    expected.put (0, 4);
    expected.put (0, 1);
    expected.putDouble (1000.0);
    expected.put (1, 1);
    expected.put (1000, 8);

    const auto writer = stateOf (meter);
    EXPECT_EQ (std::vector<std::uint8_t> (writer.getData(), writer.getData() + writer.getSize()),
               expected.data);
}

TEST (LoudnessMeterWithHistoryState, AWriterOneByteTooSmallIsLeftWhereItWas)
{
    Meter meter;
    meter.prepare (parametersFor (smallSettings()), true);
    feed (meter, steppedTone (24000), stereo, 256);
    const auto size = meter.getStateSize();
    // 24000 samples are 50 hops of 480. Compared with a fresh meter, the child grows by 8 bytes
    // per hop plus 4 more bytes after its flag byte.
    EXPECT_EQ (size, 74u + 9u + 8u * 50u + 4u + 1u + 4u);

    // The writer has two spare bytes. Starting at 3 leaves size − 1 bytes, so the write is refused
    // and the position must not move. Starting at 2 fits exactly.
    BinaryData::Writer writer (size + 2, BinaryData::bigEndian);
    writer.setPosition (3);
    EXPECT_FALSE (meter.writeState (writer, nullptr));
    EXPECT_EQ (writer.getPosition(), 3u);
    writer.setPosition (2);
    EXPECT_TRUE (meter.writeState (writer, nullptr));
    EXPECT_EQ (writer.getPosition(), size + 2);
}

TEST (LoudnessMeterWithHistoryState, AMeterThatIsNotPreparedHasNoState)
{
    Meter meter;
    // Without prepare, both the size query and the write throw rather than produce a partial
    // record.
    EXPECT_THROW (meter.getStateSize(), AlgorithmExceptions::MissingRequiredParameter);
    BinaryData::Writer writer (200, BinaryData::bigEndian);
    EXPECT_THROW (meter.writeState (writer, nullptr), AlgorithmExceptions::MissingRequiredParameter);
}

TEST (LoudnessMeterWithHistoryState, ARoundTripGivesTheSameMeasurementAndTheSameFuture)
{
    const auto s = smallSettings();
    // 57600 samples are 120 hops and 33600 are 70. After the jump back to hop 20, the stream
    // stands at hop 90.
    const auto first = steppedTone (57600);
    const auto second = steppedTone (33600, 1.0);

    Meter original;
    original.prepare (parametersFor (s), true);
    setStart (original, 5000);
    feed (original, first, stereo, 240); // ends on a hop boundary
    // A jump back re-measures part of what was there.
    setStart (original, 5000 + 20 * 480);
    feed (original, second, stereo, 240);

    const auto state = stateOf (original);
    for (bool preparedBefore : {false, true})
    {
        Meter restored;
        if (preparedBefore) // restoring releases first
            restored.prepare (parametersFor (smallSettings()), true);
        // restoreState prepares the meter from the record's own settings, so an unprepared meter
        // works as well as a prepared one.
        ASSERT_TRUE (restored.restoreState (readerOf (state), stereo, nullptr));
        EXPECT_TRUE (restored.isPrepared());
        expectSameMeasurement (original, restored);

        // Both go on from the same time and stay equal.
        Meter continued;
        // A second meter restored from the same record must evolve identically to the first.
        ASSERT_TRUE (continued.restoreState (readerOf (state), stereo, nullptr));
        feed (continued, first, stereo, 256);
        feed (restored, first, stereo, 256);
        expectSameMeasurement (continued, restored);
    }

    // Against the meter that was never stored: the K-filters start from rest after a restore, so
    // only the first blocks after it differ, and little.
    Meter restored;
    ASSERT_TRUE (restored.restoreState (readerOf (state), stereo, nullptr));
    // The stream goes on at hop 90: blocks from 87 on are measured again.
    const int firstNewBlock = 87;
    feed (original, first, stereo, 256);
    feed (restored, first, stereo, 256);
    const auto a = entriesOf (original);
    const auto b = entriesOf (restored);
    ASSERT_EQ (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_EQ (a[i].first, b[i].first);
        // Block k uses hops k … k + 3, as the next test's indices show. Blocks 87 … 90 each
        // contain hop 90, where the restored filters start from rest, so they get 0.5 LU of
        // tolerance. Later blocks get only rounding tolerance.
        if (a[i].first < firstNewBlock)
            EXPECT_EQ (a[i].second, b[i].second) << i;
        else
            EXPECT_NEAR (a[i].second, b[i].second, a[i].first < firstNewBlock + 4 ? 0.5f : 1e-3f) << i;
    }
}

TEST (LoudnessMeterWithHistoryState, ARestoreInsideAHopResumesOnTheGrid)
{
    const auto s = smallSettings();
    Meter original;
    original.prepare (parametersFor (s), true);
    setStart (original, 100);
    // With start 100, the next hop after these samples begins at 100 + 11 × 480.
    feed (original, steppedTone (5000), stereo, 256); // 10 hops and 200 samples

    Meter restored;
    ASSERT_TRUE (restored.restoreState (readerOf (stateOf (original)), stereo, nullptr));
    // The 200 waiting samples are gone: the next hop starts at hop 11, 280 samples on.
    feed (restored, steppedTone (4800), stereo, 256);
    const auto entries = entriesOf (restored);
    ASSERT_FALSE (entries.empty());
    // Hops 11 … 19 make blocks 11 … 16; blocks 7 … 10 would need hop 10.
    EXPECT_EQ (entries.back().first, 16);
    // Blocks up to 6 use only hops 0 … 9 and come from the stored history.
    for (const auto& entry : entries)
        EXPECT_TRUE (entry.first <= 6 || entry.first >= 11) << entry.first;
    // The restore keeps the original grid origin rather than resetting it to the restore point.
    EXPECT_EQ (restored.getLoudnessHistory().converter.getStartTimeInSamples(), 100.0);
}

TEST (LoudnessMeterWithHistoryState, RecordsThatCannotBeReadLeaveTheMeterUntouched)
{
    Meter source;
    source.prepare (parametersFor (smallSettings()), true);
    feed (source, steppedTone (19200), stereo, 256);
    const auto state = stateOf (source);
    const std::vector<std::uint8_t> good (state.getData(), state.getData() + state.getSize());

    Meter target;
    target.prepare (parametersFor (smallSettings()), true);
    feed (target, steppedTone (14400, 2.0), stereo, 256);
    const auto before = entriesOf (target);

    auto expectRefused = [&] (const std::vector<std::uint8_t>& bytes, const std::string& what)
    {
        const BinaryData::Reader reader (bytes.data(), bytes.size(), BinaryData::bigEndian);
        // A refused record must leave the target prepared and its history exactly as before, so
        // validation has to finish before any state is replaced.
        EXPECT_FALSE (target.restoreState (reader, stereo, nullptr)) << what;
        EXPECT_TRUE (target.isPrepared()) << what;
        EXPECT_EQ (entriesOf (target), before) << what;
    };

    auto wrongType = good;
    // Byte 7 is the last byte of the type tag.
    wrongType[7] = 'x';
    expectRefused (wrongType, "type");
    // Every 7th prefix is tried, from empty up to one short of the full record.
    for (size_t length = 0; length < good.size(); length += 7)
        expectRefused (std::vector<std::uint8_t> (good.begin(), good.begin() + std::ptrdiff_t (length)),
                       "cut at " + std::to_string (length));
    // A child state said to be longer than the rest of the body.
    auto tooLong = good;
    // 19 header bytes and 29 settings bytes precede the child's size field. Byte 5 of that field
    // carries weight 2^24, so the size grows by at least 16 MiB.
    tooLong[19 + 29 + 5] = 1;
    expectRefused (tooLong, "child size");

    // Another version is read the same way.
    auto version2 = good;
    // Byte 9 is the low byte of the 2-byte version.
    version2[9] = 2;
    const BinaryData::Reader reader (version2.data(), version2.size(), BinaryData::bigEndian);
    Meter restored;
    ASSERT_TRUE (restored.restoreState (reader, stereo, nullptr));
    expectSameMeasurement (source, restored);
}

TEST (LoudnessMeterWithHistoryState, ACorruptChildStateLeavesTheMeterPreparedAnew)
{
    Meter source;
    source.prepare (parametersFor (smallSettings()), true);
    feed (source, steppedTone (19200), stereo, 256);
    auto state = stateOf (source);
    std::vector<std::uint8_t> bytes (state.getData(), state.getData() + state.getSize());
    // The child's entry count claims more entries than its bytes hold.
    bytes[19 + 29 + 9 + 8] = 0xff;
    Meter target;
    const BinaryData::Reader reader (bytes.data(), bytes.size(), BinaryData::bigEndian);
    EXPECT_FALSE (target.restoreState (reader, stereo, nullptr));
    // This target was never prepared, so its being prepared now shows that a failure inside the
    // child still leaves it prepared.
    EXPECT_TRUE (target.isPrepared());
}

TEST (LoudnessMeterWithHistoryState, ProgressRunsFromZeroToOne)
{
    Meter meter;
    meter.prepare (parametersFor (smallSettings()), true);
    feed (meter, steppedTone (14400), stereo, 256);

    Recorder writing;
    const auto state = stateOf (meter, &writing);
    ASSERT_GE (writing.reports.size(), 2u);
    EXPECT_FLOAT_EQ (writing.reports[writing.reports.size() - 2], 0.5f); // the child's part
    EXPECT_FLOAT_EQ (writing.reports.back(), 1.0f);

    Recorder restoring;
    Meter restored;
    ASSERT_TRUE (restored.restoreState (readerOf (state), stereo, &restoring));
    ASSERT_GE (restoring.reports.size(), 4u);
    // Restoring reports quarters first, then must never go backwards and must end at 1 within
    // float rounding.
    EXPECT_FLOAT_EQ (restoring.reports[0], 0.25f);
    EXPECT_FLOAT_EQ (restoring.reports[1], 0.5f);
    EXPECT_FLOAT_EQ (restoring.reports[2], 0.75f);
    for (size_t i = 1; i < restoring.reports.size(); ++i)
        EXPECT_GE (restoring.reports[i], restoring.reports[i - 1]);
    EXPECT_NEAR (restoring.reports.back(), 1.0f, 1e-5f);
}

TEST (LoudnessMeterWithHistoryState, AStoredExpectedStartOfZeroOffTheGridIsStillAligned)
{
    const auto s = smallSettings();
    Meter original;
    original.prepare (parametersFor (s), true);
    setStart (original, 100);
    feed (original, steppedTone (4800), stereo, 256);
    setStart (original, 0); // 380 samples before hop 0 of the grid at 100

    Meter restored;
    ASSERT_TRUE (restored.restoreState (readerOf (stateOf (original)), stereo, nullptr));
    // Both meters get the same audio after the off-grid start. Equal time indices show the
    // restored meter places that start on the grid the same way the original does.
    feed (original, steppedTone (4800), stereo, 256);
    feed (restored, steppedTone (4800), stereo, 256);
    const auto a = entriesOf (original);
    const auto b = entriesOf (restored);
    ASSERT_EQ (a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_EQ (a[i].first, b[i].first);
}
