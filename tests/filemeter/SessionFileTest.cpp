/*
 * Tests how SessionFile writes, reads, restores and saves file measurements, using a
 * PluginProcessor in file measurement mode that is driven as the file meter drives it. Meter
 * configures the processor's layout, rate and block size, then feeds a programme to it block by
 * block while a fake play head advances. Snapshot records the state block, rate, block size,
 * layout and three measured values, so a refused file can be checked for having changed nothing.
 * Session bytes are built either by hand, byte by byte, or from a ValueTree written after a bare
 * "fileHeader" prefix. measuredState caches one measured stereo state, and editedState rewrites
 * that state's tree to make defective variants.
 */
#include "filemeter/SessionFile.h"

#include "engine/IOManager.h"
#include "engine/LoudnessMeasuringWithHistoryUnit.h"
#include "engine/ProgrammeSignal.h"
#include "engine/RealtimeParameters.h"
#include "engine/StateKeys.h"
#include "engine/TimeLine.h"
#include "engine/TruePeakMeasuringWithHistoryUnit.h"
#include "processor/PluginProcessor.h"
#include "profiles/ConstantLogger.h"
#include "profiles/ProfileManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

using namespace Audio;
using C = juce::AudioChannelSet;
using Bytes = std::vector<juce::uint8>;

namespace
{
// Reports the sample position that Meter::measure advances after each block, always as playing.
// Seconds are the position divided by sampleRate, so 96000 samples at 48000 Hz reads as 2.0 s.
struct FilePlayHead : juce::AudioPlayHead
{
    juce::int64 position = 0;
    // Overwritten by Meter::configure, so reported seconds follow the configured rate rather than
    // this default.
    double sampleRate = 48000.0;
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples (position);
        info.setTimeInSeconds (static_cast<double> (position) / sampleRate);
        info.setIsPlaying (true);
        return info;
    }
};

// A nine-channel set: 7.0 plus two top side channels. The exact-bytes test expects channel mask -1
// for it, and the round-trip test describes it as beyond the WAVE positions.
C sevenPointZeroPointTwo()
{
    return C::channelSetWithChannels ({C::left, C::right, C::centre, C::leftSurroundSide,
                                       C::rightSurroundSide, C::leftSurroundRear, C::rightSurroundRear,
                                       C::topSideLeft, C::topSideRight});
}

// A processor measuring files for itself, driven as the file meter drives it.
struct Meter
{
    PluginProcessor processor{true};
    FilePlayHead playHead;

    // File measurement mode, the play head and non-realtime processing are all set here, before
    // any configure or processBlock call.
    Meter()
    {
        processor.setFileMeasurementMode (true);
        processor.setPlayHead (&playHead);
        processor.setNonRealtime (true);
    }

    ~Meter() { processor.releaseResources(); }

    // layoutsForInput yields nothing for an unsupported set; the ASSERT then returns from this
    // void method early, leaving the processor unconfigured and the test failed. The play head's
    // rate is set before the processor is configured.
    void configure (const C& layout, double rate, int blockSize)
    {
        const auto layouts = ProcessorState::layoutsForInput (processor, layout);
        ASSERT_TRUE (layouts.has_value());
        playHead.sampleRate = rate;
        ProcessorState::configure (processor, processor.getIOManager(), *layouts, rate, blockSize, layout);
    }

    // Engine state is switched to a processed-sample-counter timeline with measuring on, then the
    // programme is cut into block-size slices. For example, 6 s at 48000 Hz is 288000 samples;
    // with a 2048 block that gives 140 full blocks (286720 samples) and a last slice of 1280.
    void measure (const juce::AudioBuffer<float>& programme)
    {
        auto engine = processor.getEngineState();
        engine.setProperty (StateKeys::Engine::timelineGenerationType(), "processedSampleCounter", nullptr);
        engine.setProperty (StateKeys::Engine::shouldMeasure(), true, nullptr);
        const int block = processor.getBlockSize();
        juce::AudioBuffer<float> buffer (programme.getNumChannels(), block);
        juce::MidiBuffer midi;
        for (int start = 0; start < programme.getNumSamples(); start += block)
        {
            const int n = std::min (block, programme.getNumSamples() - start);
            // Clearing first means a short last slice is padded with zeros, because the buffer
            // always has the full block length.
            buffer.clear();
            for (int ch = 0; ch < programme.getNumChannels(); ++ch)
                buffer.copyFrom (ch, 0, programme, ch, start, n);
            processor.processBlock (buffer, midi);
            // Advances by the real sample count n, not by the block size, so the play head ends
            // exactly at the programme length.
            playHead.position += n;
        }
    }

    RealtimeParameters& values() { return processor.getRealtimeParameters(); }
};

// What a refused file must leave as it was.
struct Snapshot
{
    juce::MemoryBlock state;
    double rate = 0.0;
    int block = 0;
    C layout;
    // Copied from the realtime parameters at construction and compared bit for bit below.
    float integrated = 0.0f, range = 0.0f, truePeak = 0.0f;

    explicit Snapshot (PluginProcessor& p)
        : rate (p.getSampleRate()), block (p.getBlockSize()), layout (p.getChannelLayoutOfBus (true, 0))
    {
        p.getStateInformation (state);
        auto& v = p.getRealtimeParameters();
        integrated = v.integratedLoudness.get();
        range = v.loudnessRange.get();
        truePeak = v.maxTruePeak.get();
    }

    bool operator== (const Snapshot& o) const
    {
        // Floats are compared with memcmp so that a NaN matches itself, which == on float would
        // not allow.
        return state == o.state && rate == o.rate && block == o.block && layout == o.layout &&
               std::memcmp (&integrated, &o.integrated, sizeof (float)) == 0 &&
               std::memcmp (&range, &o.range, sizeof (float)) == 0 &&
               std::memcmp (&truePeak, &o.truePeak, sizeof (float)) == 0;
    }
};

Bytes toBytes (const juce::MemoryBlock& block)
{
    const auto* p = static_cast<const juce::uint8*> (block.getData());
    return Bytes (p, p + block.getSize());
}

// ValueTree names and property names are zero-terminated in the stream; the "fileHeader" prefix is
// written without the zero.
void append (Bytes& b, const char* text, bool withZero = true)
{
    b.insert (b.end(), text, text + std::strlen (text) + (withZero ? 1 : 0));
}

// Copies the object representation as is, so the expected bytes match only on a little-endian
// machine.
template <typename T> void appendLittleEndian (Bytes& b, T value)
{
    juce::uint8 raw[sizeof (T)];
    std::memcpy (raw, &value, sizeof (T));
    b.insert (b.end(), raw, raw + sizeof (T)); // the machine is little-endian
}

// A session file as the framework writes it, property by property.
Bytes sessionBytes (const Bytes& state, double rate, int block, int mask)
{
    // The four properties are written in this order, and the tree follows the ten header bytes
    // directly. The state block may be empty, as in the header-only cases below.
    juce::ValueTree tree ("sessionState");
    tree.setProperty ("processorStateIdentifier", juce::MemoryBlock (state.data(), state.size()), nullptr);
    tree.setProperty ("processorSampleRateIdentifier", rate, nullptr);
    tree.setProperty ("processorBlockSizeIdentifier", block, nullptr);
    tree.setProperty ("processorChannelMaskIdentifier", mask, nullptr);
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    Bytes b;
    append (b, "fileHeader", false);
    const auto* p = static_cast<const juce::uint8*> (out.getData());
    b.insert (b.end(), p, p + out.getDataSize());
    return b;
}

std::optional<SessionFile::Session> readBytes (const Bytes& b, juce::String& error)
{
    return SessionFile::read (b.data(), b.size(), error);
}

// Reads and restores; false when either refuses.
bool restoreBytes (PluginProcessor& p, const Bytes& b, juce::String& error)
{
    const auto session = readBytes (b, error);
    return session.has_value() && SessionFile::restore (p, *session, error);
}

// The measured state block of a short programme, made once.
const Bytes& measuredState()
{
    // A function-local static, so the six-second stereo measurement at 48000 Hz with 2048-sample
    // blocks runs once and every test shares it.
    static const Bytes state = []
    {
        Meter meter;
        meter.configure (C::stereo(), 48000.0, 2048);
        meter.measure (makeProgramme (48000.0, 2, 6.0));
        juce::MemoryBlock block;
        meter.processor.getStateInformation (block);
        return toBytes (block);
    }();
    return state;
}

// The inner tree of a state block, changed by edit, written again.
Bytes editedState (const std::function<void (juce::ValueTree&)>& edit)
{
    const auto& state = measuredState();
    // Parses the cached state block as a ValueTree. The result is a bare state block, not a
    // session, and callers wrap it with sessionBytes.
    auto tree = juce::ValueTree::readFromData (state.data(), state.size());
    edit (tree);
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    const auto* p = static_cast<const juce::uint8*> (out.getData());
    return Bytes (p, p + out.getDataSize());
}
} // namespace

TEST (SessionFile, ExactBytesOfAnEmptyMeasurement)
{
    struct Case
    {
        const char* what;
        C layout;
        int mask;
    };
    // Channel masks expected in the file: stereo 3, mono 4, 5.1 63, and -1 for the 7.0.2 set.
    const Case cases[] = {
        {"stereo", C::stereo(), 3},
        {"mono", C::mono(), 4},
        {"5.1", C::create5point1(), 63},
        {"7.0.2", sevenPointZeroPointTwo(), -1},
    };
    for (const auto& c : cases)
    {
        Meter meter;
        meter.configure (c.layout, 48000.0, 2048);

        Bytes expected;
        append (expected, "fileHeader", false);
        append (expected, "sessionState");
        // Each count or size is a JUCE compressed integer: one byte for the length, then the value
        // bytes. Here it is one byte holding 4 properties.
        expected.insert (expected.end(), {0x01, 0x04});
        append (expected, "processorStateIdentifier");
        // A value size of 1 followed by the binary marker with no data, so an unmeasured
        // processor's state block is empty.
        expected.insert (expected.end(), {0x01, 0x01, 0x08});
        append (expected, "processorSampleRateIdentifier");
        // The size 9 covers the double marker and eight bytes of data; the block size and mask
        // below use size 5 (int marker plus four bytes).
        expected.insert (expected.end(), {0x01, 0x09, 0x04});
        appendLittleEndian (expected, 48000.0);
        append (expected, "processorBlockSizeIdentifier");
        expected.insert (expected.end(), {0x01, 0x05, 0x01});
        appendLittleEndian (expected, 2048);
        append (expected, "processorChannelMaskIdentifier");
        expected.insert (expected.end(), {0x01, 0x05, 0x01});
        appendLittleEndian (expected, c.mask);
        // A child count of zero closes the tree.
        expected.push_back (0x00);

        const auto bytes = toBytes (SessionFile::write (meter.processor));
        // 169 bytes is 10 for the header, 13 for the tree name, 2 for the count, then the four
        // property names with their zeros (25, 30, 29, 31) and their values (3, 11, 7, 7), plus 1
        // for the child count. Each mask is a fixed four-byte int, so the size is the same for
        // every layout.
        EXPECT_EQ (bytes.size(), 169u) << c.what;
        EXPECT_EQ (bytes, expected) << c.what;
    }
}

TEST (SessionFile, OnlyAProcessorMeasuringFilesCarriesItsMeasurement)
{
    Meter meter;
    // A processor in file measurement mode does not log constantly; leaving that mode below turns
    // logging on.
    EXPECT_FALSE (meter.processor.getConstantLogger().getShouldLog());
    meter.configure (C::stereo(), 48000.0, 2048);
    meter.measure (makeProgramme (48000.0, 2, 1.0));
    juce::MemoryBlock block;
    meter.processor.getStateInformation (block);
    EXPECT_GT (block.getSize(), 0u);

    // The state calls carry it into another processor measuring files, but never into one a
    // plug-in wrapper made.
    Meter other;
    other.processor.setStateInformation (block.getData(), (int)block.getSize());
    EXPECT_EQ (other.values().integratedLoudness.get(), meter.values().integratedLoudness.get());
    EXPECT_EQ (other.processor.getTimeLine().getRange(), meter.processor.getTimeLine().getRange());
    // A processor built without arguments ignores the same block: no timeline range and no sample
    // rate are taken from it.
    PluginProcessor plain;
    plain.setStateInformation (block.getData(), (int)block.getSize());
    EXPECT_FALSE (plain.getTimeLine().getRange().has_value());
    EXPECT_EQ (plain.getSampleRate(), 0.0);

    // Outside file measurement mode getStateInformation yields an empty block.
    meter.processor.setFileMeasurementMode (false);
    EXPECT_TRUE (meter.processor.getConstantLogger().getShouldLog());
    juce::MemoryBlock none;
    meter.processor.getStateInformation (none);
    EXPECT_EQ (none.getSize(), 0u);
}

TEST (SessionFile, AMeasurementSavedAndReadIntoANewProcessorIsTheSame)
{
    struct Case
    {
        const char* what;
        C layout;
        double rate;
        int seconds;
    };
    const Case cases[] = {
        {"stereo 48 kHz", C::stereo(), 48000.0, 20},
        {"7.0.2 44.1 kHz, beyond the WAVE positions", sevenPointZeroPointTwo(), 44100.0, 4},
    };
    const auto file = juce::File (KESTRA_TEST_TMP).getChildFile ("session").getChildFile ("mix.kestra");
    file.getParentDirectory().createDirectory();
    for (const auto& c : cases)
    {
        Meter measured;
        measured.configure (c.layout, c.rate, 2048);
        measured.measure (makeProgramme (c.rate, c.layout.size(), c.seconds));
        ASSERT_TRUE (SessionFile::save (measured.processor, file)) << c.what;

        juce::String error;
        const auto session = SessionFile::readFile (file, error);
        ASSERT_TRUE (session.has_value()) << c.what << ": " << error;
        Meter restored;
        ASSERT_TRUE (SessionFile::restore (restored.processor, *session, error)) << c.what << ": " << error;
        // What the restore set in motion (the profile's and the channels' listeners) leaves it be.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

        auto& a = measured.values();
        auto& b = restored.values();
        EXPECT_EQ (restored.processor.getChannelLayoutOfBus (true, 0), c.layout) << c.what;
        EXPECT_EQ (restored.processor.getSampleRate(), c.rate) << c.what;
        EXPECT_EQ (restored.processor.getBlockSize(), 2048) << c.what;
        // Confirms the programme produced a reading above -70 before the restored values are
        // compared with it.
        EXPECT_GT (a.integratedLoudness.get(), -70.0f) << c.what;
        EXPECT_EQ (b.integratedLoudness.get(), a.integratedLoudness.get()) << c.what;
        EXPECT_EQ (b.loudnessRange.get(), a.loudnessRange.get()) << c.what;
        EXPECT_EQ (b.maxMomentaryLoudness.get(), a.maxMomentaryLoudness.get()) << c.what;
        EXPECT_EQ (b.maxShortTermLoudness.get(), a.maxShortTermLoudness.get()) << c.what;
        EXPECT_EQ (b.maxTruePeak.get(), a.maxTruePeak.get()) << c.what;
        EXPECT_EQ (b.dialogRatio.get(), a.dialogRatio.get()) << c.what;
        // A restored measurement is expected to be stopped, not running.
        EXPECT_EQ (b.measurementState.get(), RealtimeParameters::MeasurementState::measurementStopped)
            << c.what;
        EXPECT_EQ (restored.processor.getProfileManager().getActiveProfileIdentifier(),
                   measured.processor.getProfileManager().getActiveProfileIdentifier());

        const auto range = measured.processor.getTimeLine().getRange();
        ASSERT_TRUE (range.has_value()) << c.what;
        EXPECT_EQ (restored.processor.getTimeLine().getRange(), range) << c.what;

        // The histories the views draw.
        auto* ha = measured.processor.getIntegratedMomentaryUnit();
        auto* hb = restored.processor.getIntegratedMomentaryUnit();
        EXPECT_EQ (hb->getRecordedTimeRanges(), ha->getRecordedTimeRanges()) << c.what;
        // More than ten items are required so the element-by-element comparison of value and time
        // covers a real history.
        const auto itemsA = ha->getHistoryItemsInRange (*range);
        const auto itemsB = hb->getHistoryItemsInRange (*range);
        ASSERT_GT (itemsA.size(), 10u) << c.what;
        ASSERT_EQ (itemsB.size(), itemsA.size()) << c.what;
        for (auto i = itemsA.begin(), j = itemsB.begin(); i != itemsA.end(); ++i, ++j)
        {
            EXPECT_EQ (j->value, i->value);
            EXPECT_EQ (j->time, i->time);
        }
        // Overs above -60 are collected over the measured range, and at least one must exist for
        // the comparison to mean anything.
        const auto oversA = measured.processor.getTruePeakUnit()->getTruePeakOversInRange (*range, -60.0f);
        const auto oversB = restored.processor.getTruePeakUnit()->getTruePeakOversInRange (*range, -60.0f);
        ASSERT_GT (oversA.size(), 0u) << c.what;
        ASSERT_EQ (oversB.size(), oversA.size()) << c.what;
        for (auto i = oversA.begin(), j = oversB.begin(); i != oversA.end(); ++i, ++j)
            EXPECT_EQ (j->peak, i->peak);

        // The restored processor saves a session that is read again.
        const auto again = SessionFile::write (restored.processor);
        EXPECT_TRUE (SessionFile::read (again.getData(), again.getSize(), error).has_value())
            << c.what << error;
    }
}

TEST (SessionFile, RefusedFilesChangeNothing)
{
    const auto& state = measuredState();
    const auto valid = sessionBytes (state, 48000.0, 2048, 3);

    Bytes truncatedInName = valid;
    // Thirty bytes stops inside "processorStateIdentifier", which starts at byte 25 after the
    // header, tree name and count.
    truncatedInName.resize (30);
    Bytes truncatedAtEnd = valid;
    truncatedAtEnd.pop_back();
    // Just the ten header bytes, with no tree after them.
    Bytes headerOnly (valid.begin(), valid.begin() + 10);

    Bytes hugeBinary;
    append (hugeBinary, "fileHeader", false);
    append (hugeBinary, "sessionState");
    hugeBinary.insert (hugeBinary.end(), {0x01, 0x04});
    append (hugeBinary, "processorStateIdentifier");
    // The compressed size is four bytes long and says 0x7FFFFFFF, but only the binary marker and
    // three bytes follow.
    hugeBinary.insert (hugeBinary.end(), {0x04, 0xff, 0xff, 0xff, 0x7f, 0x08, 0x01, 0x02, 0x03});

    Bytes manyProperties;
    append (manyProperties, "fileHeader", false);
    append (manyProperties, "sessionState");
    // A four-byte compressed property count of 0x80000000, followed by a single zero byte.
    manyProperties.insert (manyProperties.end(), {0x04, 0x00, 0x00, 0x00, 0x80, 0x00});

    Bytes negativeCount = manyProperties;
    // Byte 23 is the count's length byte, right after the 10-byte header and the 13 bytes of the
    // tree name. 0x81 sets the sign bit that JUCE compressed integers use for negative values.
    negativeCount[23] = 0x81;

    Bytes trailing = valid;
    trailing.push_back (0);

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto withoutValue = editedState (
        [] (juce::ValueTree& t)
        {
            // Removes the first child of Values in the first profile child.
            auto values = t.getChildWithName ("profile").getChild (0).getChildWithName ("Values");
            values.removeChild (0, nullptr);
        });
    const auto badScale = editedState (
        [] (juce::ValueTree& t)
        {
            auto value = t.getChildWithName ("profile").getChild (0).getChildWithName ("Values").getChild (0);
            value.setProperty (
                "scale", juce::Array<juce::var> ({juce::Array<juce::var> ({0.0, 0.0}), "LUFS"}), nullptr);
        });
    // Both the tree's sampleRate and the session rate say 44100, yet the cached measurement ran at
    // 48000 Hz, so the two agreeing with each other is not enough for acceptance.
    const auto otherRate =
        editedState ([] (juce::ValueTree& t) { t.setProperty ("sampleRate", 44100.0, nullptr); });
    const auto otherVersion =
        editedState ([] (juce::ValueTree& t) { t.setProperty ("version", 2, nullptr); });

    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    // The cases with an empty state block are judged only on the session's rate, block size and
    // mask. The cases using the stereo state change one thing the state must agree with.
    const Case cases[] = {
        {"truncated in a name", truncatedInName},
        {"truncated at the end", truncatedAtEnd},
        {"header only", headerOnly},
        {"no header", Bytes (valid.begin() + 1, valid.end())},
        {"binary size 0x7FFFFFFF", hugeBinary},
        {"2^31 properties", manyProperties},
        {"a negative count", negativeCount},
        {"bytes after the tree", trailing},
        {"rate 0", sessionBytes ({}, 0.0, 2048, 3)},
        {"rate NaN", sessionBytes ({}, nan, 2048, 3)},
        {"rate 1e9", sessionBytes ({}, 1.0e9, 2048, 3)},
        {"block 0", sessionBytes ({}, 48000.0, 0, 3)},
        {"block 65537", sessionBytes ({}, 48000.0, 65537, 3)},
        {"mask 0", sessionBytes ({}, 48000.0, 2048, 0)},
        {"mask beyond the WAVE positions", sessionBytes ({}, 48000.0, 2048, 1 << 18)},
        {"-1 without a layout", sessionBytes ({}, 48000.0, 2048, -1)},
        {"a measurement of another layout", sessionBytes (state, 48000.0, 2048, 4)},
        {"a measurement of another rate", sessionBytes (state, 44100.0, 2048, 3)},
        {"a measurement of another version", sessionBytes (otherVersion, 48000.0, 2048, 3)},
        {"a profile without one of its values", sessionBytes (withoutValue, 48000.0, 2048, 3)},
        {"a scale not well formed", sessionBytes (badScale, 48000.0, 2048, 3)},
        {"units measured at another rate", sessionBytes (otherRate, 44100.0, 2048, 3)},
    };

    // The processor refusing them holds a measurement of its own.
    Meter meter;
    // This 5.1 measurement at 44100 Hz with 1024-sample blocks differs from everything in the
    // cases, so any partial restore would change the snapshot.
    meter.configure (C::create5point1(), 44100.0, 1024);
    meter.measure (makeProgramme (44100.0, 6, 2.0));
    const Snapshot before (meter.processor);
    ASSERT_GT (before.state.getSize(), 0u);

    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_FALSE (restoreBytes (meter.processor, c.bytes, error)) << c.what;
        EXPECT_TRUE (error.isNotEmpty()) << c.what;
        // Each refusal must also leave an error message, and the full snapshot must compare equal
        // to the one taken before.
        EXPECT_TRUE (Snapshot (meter.processor) == before) << c.what;
    }

    // The unchanged valid file is taken.
    juce::String error;
    // The valid file is accepted afterwards, so the refusals above came from the defects and not
    // from the processor's own state.
    EXPECT_TRUE (restoreBytes (meter.processor, valid, error)) << error;
}

TEST (SessionFile, MutatedFilesNeverCrashAndARefusalChangesNothing)
{
    const auto valid = sessionBytes (measuredState(), 48000.0, 2048, 3);
    Meter meter;
    juce::String error;
    ASSERT_TRUE (restoreBytes (meter.processor, valid, error)) << error;

    // A fixed seed keeps the 150 mutations the same on every run.
    std::mt19937 random (36);
    int refused = 0;
    for (int i = 0; i < 150; ++i)
    {
        auto bytes = valid;
        // Each mutation applies one to four edits.
        const int edits = 1 + static_cast<int> (random() % 4);
        for (int e = 0; e < edits; ++e)
        {
            const auto at = random() % bytes.size();
            switch (random() % 4)
            {
            case 0:
                bytes[at] = static_cast<juce::uint8> (random());
                break;
            case 1:
                bytes[at] ^= static_cast<juce::uint8> (1u << (random() % 8));
                break;
            case 2:
                // Truncation keeps at least one byte, so the next edit's modulo by bytes.size()
                // never divides by zero.
                bytes.resize (std::max<std::size_t> (at, 1));
                break;
            default:
                bytes.insert (bytes.begin() + (long)at, static_cast<juce::uint8> (random()));
                break;
            }
        }

        // The snapshot is taken anew each time, because accepted mutations do restore and so
        // change the processor.
        const Snapshot before (meter.processor);
        if (!restoreBytes (meter.processor, bytes, error))
        {
            ++refused;
            ASSERT_TRUE (Snapshot (meter.processor) == before) << "mutation " << i << ": " << error;
        }
    }
    // At least one mutation must be refused, otherwise the snapshot check never ran.
    EXPECT_GT (refused, 0);
}

TEST (SessionFile, SavingReplacesTheFileWholeOrNotAtAll)
{
    const auto folder = juce::File (KESTRA_TEST_TMP).getChildFile ("session-save");
    folder.deleteRecursively();
    folder.createDirectory();
    const auto target = folder.getChildFile ("take.kestra");
    // The old content is longer than the new session, so leftover bytes would show if the file
    // were overwritten in place without truncation.
    ASSERT_TRUE (target.replaceWithText ("an older session that is longer than the new one will be, by far"));

    Meter meter;
    meter.configure (C::mono(), 48000.0, 2048);
    ASSERT_TRUE (SessionFile::save (meter.processor, target));
    juce::MemoryBlock written;
    ASSERT_TRUE (target.loadFileAsData (written));
    EXPECT_EQ (written, SessionFile::write (meter.processor));
    // A single entry in the folder means no side file is left beside the target after saving.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);

    // A folder that cannot exist: nothing is written, and saying so is the result.
    const auto blocked = target.getChildFile ("inside-a-file.kestra");
    EXPECT_FALSE (SessionFile::save (meter.processor, blocked));
    EXPECT_FALSE (blocked.exists());
    juce::MemoryBlock kept;
    ASSERT_TRUE (target.loadFileAsData (kept));
    // The failed save must leave the earlier file byte for byte as it was.
    EXPECT_EQ (kept, written);
}

TEST (SessionFile, SaveAsProposesTheMeasuredNameInTheHomeFolder)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    const std::pair<const char*, const char*> names[] = {
        {"C:\\Audio\\mix.wav", "mix.kestra"},
        {"/music/take 2.flac", "take 2.kestra"},
        {"noextension", "noextension.kestra"},
        {"/music/album/song.final.aiff", "song.final.kestra"},
    };
    for (const auto& [path, name] : names)
        EXPECT_EQ (SessionFile::proposeFile (path), home.getChildFile (name)) << path;

    for (const bool cancel : {true, false})
    {
        SessionFile::SaveRequest asked;
        juce::File saved;
        // The chooser receives the request and a callback. An empty File stands for cancelling,
        // after which saved must still be an empty File, while a chosen file must reach the second
        // callback.
        SessionFile::saveAs (
            "/music/mix.wav",
            [&] (const SessionFile::SaveRequest& request, std::function<void (const juce::File&)> chosen)
            {
                asked = request;
                chosen (cancel ? juce::File() : home.getChildFile ("chosen.kestra"));
            },
            [&] (const juce::File& file) { saved = file; });
        EXPECT_EQ (asked.title, "Save as ...");
        EXPECT_EQ (asked.pattern, "*.kestra");
        EXPECT_TRUE (asked.warnAboutOverwriting);
        EXPECT_EQ (asked.proposed, home.getChildFile ("mix.kestra"));
        EXPECT_EQ (saved, cancel ? juce::File() : home.getChildFile ("chosen.kestra"));
    }
}
