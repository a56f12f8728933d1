/*
 * Checks the meter's saved state from several sides: the exact bytes a fresh meter writes, the bit
 * packing of the speech channel mask, a write and restore that keeps every result and then goes on
 * like the meter that was not saved, the start time a restored meter needs before it may process,
 * records that are refused without touching the target, and the progress reported while writing
 * and restoring. The helpers build the programme material, write a meter into a big-endian writer
 * of exactly getStateSize bytes, and collect results and the speech history for comparison. The
 * expected bytes are built with a separate big-endian builder, so they do not depend on the writer
 * under test.
 */
#include "SpeechGatedTestSupport.h"

#include "framework/AlgorithmExceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace vantor;
using namespace speechgatedtest;
using vantor::Metering::ProgressChangeCallback;

namespace
{
const auto& stereo = SurroundChannelLayout::getStereoLayout();

// Blocks of 0.512 s at the rate: loud (speech to the stand-in classifier) or quiet, with slowly
// changing levels so that loudness range and integrated loudness have something to show.
testaudio::Buffer programme (float rate, int numBlocks, double extraSeconds = 0.1)
{
    // Starts with zero frames of stereo, so the appended blocks alone set the length.
    testaudio::Buffer audio = testaudio::silence (rate, 2, 0.0);
    for (int k = 0; k < numBlocks; ++k)
    {
        // A repeating cycle of seven: blocks 0–3 are loud, 4–6 quiet, then 7–10 loud again, and so
        // on.
        const bool speech = (k % 7) < 4;
        // Loud blocks swing between −40 and −28 dB with sin(0.4·k); quiet ones sit at −62 dB. The
        // tone also rises 40 Hz per block.
        const double level = speech ? -34.0 + 6.0 * std::sin (0.4 * k) : -62.0;
        audio.append (testaudio::sine (rate, 2, 700.0 + 40.0 * k, level, 0.512));
    }
    // A tail of extraSeconds (0.1 s unless given) past the last whole block, so the meter gets
    // audio beyond that block's end.
    audio.append (testaudio::sine (rate, 2, 500.0, -30.0, extraSeconds));
    return audio;
}

BinaryData::Writer stateOf (const Meter& meter, ProgressChangeCallback* callback = nullptr)
{
    // The writer holds exactly getStateSize() bytes; the check on its position then shows that the
    // size and the bytes written agree.
    BinaryData::Writer writer (meter.getStateSize(), BinaryData::bigEndian);
    // EXPECT and not ASSERT, because this helper returns a value and gtest's ASSERT macros need a
    // void function.
    EXPECT_TRUE (meter.writeState (writer, callback));
    EXPECT_EQ (writer.getPosition(), writer.getSize());
    return writer;
}

BinaryData::Reader readerOf (const BinaryData::Writer& writer)
{
    return BinaryData::Reader (writer.getData(), writer.getSize(), BinaryData::bigEndian);
}

// A map keyed by time index, so comparisons ignore the order of getSpeechHistory. If an index
// appears twice, its last value wins.
std::map<int, bool> historyOf (const Meter& meter)
{
    std::map<int, bool> entries;
    for (const auto& entry : meter.getSpeechHistory())
        entries[entry.timeIndex] = entry.value;
    return entries;
}

struct Results
{
    float integrated, range, share;
    int classified, speech;
    std::map<int, bool> history;
};

Results resultsOf (Meter& meter)
{
    return {integratedOf (meter),
            rangeOf (meter),
            meter.getAuxOutput (Meter::speechContentInPercent()),
            meter.getNumClassifiedBlocks(),
            meter.getNumSpeechBlocks(),
            historyOf (meter)};
}

// Keeps every progress report in order, so a test can check the first value, the last one and that
// the values never fall.
struct Recorder : ProgressChangeCallback
{
    void progressChanged (float progress) override { reports.push_back (progress); }
    std::vector<float> reports;
};

// Big-endian bytes, written independently of the writer under test.
struct Bytes
{
    // Most significant byte first: put(0x0102, 4) gives 00 00 01 02.
    void put (std::uint64_t value, int numBytes)
    {
        for (int i = numBytes - 1; i >= 0; --i)
            data.push_back (std::uint8_t (value >> (8 * i)));
    }
    // Writes the float's bit pattern, taken with memcpy, as a 4-byte big-endian integer.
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
    // Each size field is the tag byte 'n' followed by 8 bytes, so putSize(2) takes 9 bytes.
    void putSize (std::uint64_t value)
    {
        data.push_back ('n');
        put (value, 8);
    }
    // Copies exactly eight characters and no terminator, so every id passed here must have eight
    // characters.
    void putId (const char* id)
    {
        for (int i = 0; i < 8; ++i)
            data.push_back (std::uint8_t (id[i]));
    }
    std::vector<std::uint8_t> data;
};
} // namespace

TEST (SpeechGatedLoudnessMeterWithHistoryState, AFreshMeterWritesItsRecordByteForByte)
{
    Meter meter;
    meter.prepare (parametersFor (Settings()), true);
    // The restart at 0 that every reset makes: block 4 is the first to be measured.
    Bytes integrated; // no hops, next hop 4, no latest loudness
    integrated.putSize (0);
    integrated.put (4, 4);
    integrated.put (0, 1);
    // The size field below counts the bytes after it. Fields up to the single 0 byte take 29 bytes
    // and the rest take 40, 69 in all, which is 55 plus the 14-byte nested record whose own size
    // field reads 14.
    Bytes range; // the range meter's record, its grid anchored at block 4 on its own time line
    range.putId ("LdMtrWHs");
    range.put (1, 2);
    range.putSize (55 + 14);
    range.putFloat (48000.0f);
    range.put (4800, 4);
    range.put (30, 4);
    range.put (24576, 4);
    range.putFloat (-70.0f);
    range.putFloat (-20.0f);
    range.put (1, 4);
    range.put (0, 1);
    range.putSize (14);
    range.putSize (0);
    range.put (0, 4);
    range.put (0, 1);
    range.putDouble (4 * 24576.0);
    range.put (1, 1);
    range.put (4 * 24576, 8);

    Bytes expected;
    expected.putId ("SpGtMWHs");
    expected.put (1, 2);
    // The 85 fixed bytes around the two nested records are 28 bytes from the rate up to the second
    // flag byte, 9 for each of the two size fields, and 39 for the tail.
    expected.putSize (84 + 1 + integrated.data.size() + range.data.size());
    expected.putFloat (48000.0f);
    expected.putSize (2);
    // Both stereo channels are flagged, which gives bits 0 and 1, that is 0x03.
    expected.put (0x03, 1);
    expected.put (512, 4);
    expected.putFloat (-70.0f);
    expected.put (1, 4);
    expected.put (0, 1);
    expected.put (0, 1);
    expected.putSize (integrated.data.size());
    expected.data.insert (expected.data.end(), integrated.data.begin(), integrated.data.end());
    expected.putSize (range.data.size());
    expected.data.insert (expected.data.end(), range.data.begin(), range.data.end());
    expected.put (0, 1);      // not processed
    expected.put (1, 1);      // awaiting the first input
    expected.putDouble (0.0); // grid anchor
    expected.put (0, 8);      // expected start
    expected.putSize (0);     // no history entries, and directly the history's next index
    expected.put (4, 4);
    expected.put (0, 4);
    expected.put (0, 4);

    EXPECT_EQ (meter.getStateSize(), expected.data.size());
    const auto writer = stateOf (meter);
    EXPECT_EQ (std::vector<std::uint8_t> (writer.getData(), writer.getData() + writer.getSize()),
               expected.data);

    // One byte larger than the record, but the position starts at 2, so only size − 1 bytes are
    // free. writeState must refuse and leave the position where it was.
    BinaryData::Writer tooSmall (expected.data.size() + 1, BinaryData::bigEndian);
    tooSmall.setPosition (2);
    EXPECT_FALSE (meter.writeState (tooSmall));
    EXPECT_EQ (tooSmall.getPosition(), 2u);
}

TEST (SpeechGatedLoudnessMeterWithHistoryState, TheMaskTakesOneByteForEveryEightFlags)
{
    struct Case
    {
        size_t flags;
        std::vector<std::uint8_t> bytes;
    };
    // With flags set where i % 3 == 0 or i is 7 or 8, six flags set bits 0 and 3 (0x09). Eight
    // flags add bits 6 and 7 (0xc9), and a ninth spills into bit 0 of a second byte. No flags give
    // no mask bytes.
    for (const Case& c : {Case{6, {0x09}}, Case{8, {0xc9}}, Case{0, {}}, Case{9, {0xc9, 0x01}}})
    {
        Meter::StateSnapshot snapshot;
        for (size_t i = 0; i < c.flags; ++i)
            snapshot.speechChannelMask.push_back (i % 3 == 0 || i == 7 || i == 8);
        // 84 bytes besides the mask bytes. The full record in the test above has the same 84 plus
        // one mask byte.
        EXPECT_EQ (snapshot.getSize(), 84 + c.bytes.size()) << c.flags;
        BinaryData::Writer writer (snapshot.getSize(), BinaryData::bigEndian);
        ASSERT_TRUE (snapshot.write (writer)) << c.flags;
        EXPECT_EQ (writer.getPosition(), snapshot.getSize());
        Bytes expected;
        expected.putSize (c.flags);
        expected.data.insert (expected.data.end(), c.bytes.begin(), c.bytes.end());
        // Skips the first four bytes of the snapshot, which in the full record come before the
        // mask count as the sample rate.
        EXPECT_EQ (
            std::vector<std::uint8_t> (writer.getData() + 4, writer.getData() + 4 + expected.data.size()),
            expected.data)
            << c.flags;
    }
}

TEST (SpeechGatedLoudnessMeterWithHistoryState, ARoundTripKeepsTheMeasurementAndContinuesLikeTheOriginal)
{
    struct Case
    {
        float rate;
        unsigned int maxBlock;
    };
    // Maximum blocks that do not divide the classifier block (500) and that hold several loudness
    // blocks: nothing may be pushed through the meters after a restore.
    for (const Case c :
         {Case{48000.0f, 512}, Case{44100.0f, 480}, Case{48000.0f, 500}, Case{48000.0f, 8 * 24576}})
    {
        Settings s;
        s.sampleRate = c.rate;
        s.maxInputBlockSize = c.maxBlock;
        const auto first = programme (c.rate, 30);
        const auto second = programme (c.rate, 20, 0.2);
        testaudio::Buffer whole = first;
        whole.append (second);
        // The state is written at this sample; the rest of `whole` is later fed to both meters
        // from here.
        const auto split = std::int64_t (first.numFrames());

        Meter original;
        original.prepare (parametersFor (s), true);
        // Host blocks are capped at 4096 samples even when maxBlock is larger.
        measureFromZero (original, first, int (std::min (c.maxBlock, 4096u)));
        const Results stored = resultsOf (original);
        ASSERT_GT (stored.classified, 25);
        ASSERT_GT (stored.range, 3.0f);

        // Write, release, restore, new start time: the same results.
        const auto state = stateOf (original);
        Meter restored;
        restored.prepare (parametersFor (s), true);
        // The restored meter must not be prepared, because restoreState throws on a prepared
        // meter, as the next test shows.
        restored.release();
        ASSERT_TRUE (restored.restoreState (readerOf (state), stereo, &makeLevelClassifier));
        // resume comes before split by the meter's latency. Feeding from there lets the restored
        // meter read again the audio of the block that was under way.
        const std::int64_t resume = restored.compensateLatency (split);
        ASSERT_TRUE (setStart (restored, resume));
        const Results after = resultsOf (restored);
        // Exact equality: after a restore the results must come from the stored data and match the
        // saved meter to the last bit.
        EXPECT_EQ (after.integrated, stored.integrated) << c.rate;
        EXPECT_EQ (after.range, stored.range);
        EXPECT_EQ (after.share, stored.share);
        EXPECT_EQ (after.classified, stored.classified);
        EXPECT_EQ (after.speech, stored.speech);
        EXPECT_EQ (after.history, stored.history);

        // Both go on with the rest of the programme; the restored one starts early enough to measure
        // the block that was under way when the state was written.
        const int hostBlock = int (std::min (c.maxBlock, 512u));
        // This first stretch is audio the original meter has already seen; only the restored meter
        // gets it.
        feed (restored, whole, resume, size_t (resume), size_t (split), hostBlock);
        feed (restored, whole, split, size_t (split), whole.numFrames(), hostBlock);
        feed (original, whole, split, size_t (split), whole.numFrames(), hostBlock);
        const Results a = resultsOf (original);
        const Results b = resultsOf (restored);
        EXPECT_EQ (a.history, b.history) << c.rate;
        EXPECT_EQ (a.share, b.share);
        // Neither the filters' memory nor a part of a hop is stored: the first blocks after the restore
        // differ a little, and the range meter resumes at its next hop.
        EXPECT_NEAR (a.integrated, b.integrated, 0.02f);
        EXPECT_NEAR (a.range, b.range, 0.3f);
    }
}

TEST (SpeechGatedLoudnessMeterWithHistoryState, ARestoredMeterWaitsForAStartTime)
{
    Meter original;
    original.prepare (parametersFor (Settings()), true);
    measureFromZero (original, programme (48000.0f, 12));
    const auto state = stateOf (original);

    Meter prepared;
    prepared.prepare (parametersFor (Settings()), true);
    // A prepared meter is refused with a CannotPrepare exception, not with a return value of
    // false.
    try
    {
        prepared.restoreState (readerOf (state), stereo, &makeLevelClassifier);
        FAIL() << "a prepared meter was restored";
    }
    catch (const AlgorithmExceptions::CannotPrepare& e)
    {
        EXPECT_NE (std::string (e.what()).find ("was already prepared"), std::string::npos) << e.what();
    }

    for (bool sameTime : {false, true})
    {
        Meter restored;
        // Restoring into an unprepared meter succeeds, but leaves it flushed: processing throws
        // until setStart gives it a time.
        ASSERT_TRUE (restored.restoreState (readerOf (state), stereo, &makeLevelClassifier));
        Meter::Block block (stereo, NumElementsSpecification (64));
        try
        {
            restored.processChecked (block, NoInputOrOutput);
            FAIL() << "a flushed meter processed";
        }
        catch (const AlgorithmExceptions::CannotProcess& e)
        {
            EXPECT_NE (std::string (e.what()).find (
                           "Instance was just flushed. New start time needs to be provided."),
                       std::string::npos)
                << e.what();
        }
        // Also the time it stood at restarts the stream.
        const std::int64_t time = sameTime ? std::int64_t (programme (48000.0f, 12).numFrames()) : 5000;
        ASSERT_TRUE (setStart (restored, time));
        EXPECT_NO_THROW (restored.processChecked (block, NoInputOrOutput));
    }
}

TEST (SpeechGatedLoudnessMeterWithHistoryState, AStretchMeasuredTwiceIsStoredOnce)
{
    Meter meter;
    meter.prepare (parametersFor (Settings()), true);
    measureFromZero (meter, programme (48000.0f, 14));
    // Measured again from block 0 with other material: the later flags stay.
    testaudio::Buffer quiet = testaudio::sine (48000.0, 2, 900.0, -62.0, 10 * 0.512 + 0.1);
    measureFromZero (meter, quiet);
    // The replaced blocks are counted once, so there are still 14.
    EXPECT_EQ (meter.getNumClassifiedBlocks(), 14);
    const auto measured = historyOf (meter);
    EXPECT_EQ (meter.getNumSpeechBlocks(), int (std::count_if (measured.begin(), measured.end(),
                                                               [] (const auto& e) { return e.second; })));

    Meter restored;
    ASSERT_TRUE (restored.restoreState (readerOf (stateOf (meter)), stereo, &makeLevelClassifier));
    const auto history = historyOf (restored);
    EXPECT_EQ (history, historyOf (meter));
    ASSERT_EQ (history.size(), 14u);
    // The first ten entries now hold the quiet material; entries 10 to 13 remain from the first
    // pass.
    for (int k = 0; k < 10; ++k)
        EXPECT_FALSE (history.at (k)) << k;
    EXPECT_EQ (restored.getNumClassifiedBlocks(), 14);
}

TEST (SpeechGatedLoudnessMeterWithHistoryState, RecordsThatCannotBeReadLeaveTheMeterUntouched)
{
    Meter source;
    source.prepare (parametersFor (Settings()), true);
    measureFromZero (source, programme (48000.0f, 10));
    const auto state = stateOf (source);
    const std::vector<std::uint8_t> good (state.getData(), state.getData() + state.getSize());

    auto expectRefused = [] (const std::vector<std::uint8_t>& bytes, const std::string& what)
    {
        Meter target;
        const BinaryData::Reader reader (bytes.data(), bytes.size(), BinaryData::bigEndian);
        EXPECT_FALSE (target.restoreState (reader, stereo, &makeLevelClassifier)) << what;
        EXPECT_FALSE (target.isPrepared()) << what;
    };
    auto wrongType = good;
    // Changes the first byte of the type id, so the record is refused.
    wrongType[0] = 'X';
    expectRefused (wrongType, "type");
    // Cuts the record at every 97th length from 0 up; each cut must be refused and leave the
    // target unprepared.
    for (size_t length = 0; length < good.size(); length += 97)
        expectRefused (std::vector<std::uint8_t> (good.begin(), good.begin() + std::ptrdiff_t (length)),
                       "cut at " + std::to_string (length));

    auto version2 = good;
    // Byte 9 is the low byte of the 2-byte version that follows the 8-byte id. Version 2 is still
    // accepted and gives the same history.
    version2[9] = 2;
    Meter restored;
    const BinaryData::Reader reader (version2.data(), version2.size(), BinaryData::bigEndian);
    ASSERT_TRUE (restored.restoreState (reader, stereo, &makeLevelClassifier));
    EXPECT_EQ (historyOf (restored), historyOf (source));
}

TEST (SpeechGatedLoudnessMeterWithHistoryState, ProgressRunsFromZeroToOne)
{
    Meter meter;
    meter.prepare (parametersFor (Settings()), true);
    measureFromZero (meter, programme (48000.0f, 10));

    Recorder writing;
    const auto state = stateOf (meter, &writing);
    ASSERT_GE (writing.reports.size(), 6u);
    // Writing reports first at 1/6 and restoring first at 1/3. Each ends at 1.
    EXPECT_NEAR (writing.reports.front(), 1.0f / 6.0f, 1e-6f);
    EXPECT_NEAR (writing.reports.back(), 1.0f, 1e-5f);

    Recorder restoring;
    Meter restored;
    ASSERT_TRUE (restored.restoreState (readerOf (state), stereo, &makeLevelClassifier, &restoring));
    ASSERT_GE (restoring.reports.size(), 5u);
    EXPECT_NEAR (restoring.reports.front(), 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR (restoring.reports.back(), 1.0f, 1e-5f);
    // Reports may never fall, allowing rounding of 1e-6.
    for (const auto* reports : {&writing.reports, &restoring.reports})
        for (size_t i = 1; i < reports->size(); ++i)
            EXPECT_GE ((*reports)[i] + 1e-6f, (*reports)[i - 1]);
}
