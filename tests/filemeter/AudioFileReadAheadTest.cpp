/*
 * Checks AudioFileReadAhead, which reads a file ahead into a ring of blocks. next returns the
 * following block, or nullptr at the end or when the given predicate says to stop. Each block is
 * handed back with release, which makes room in the ring. Blocks are compared with direct reads at
 * the same positions, for rings both small and large. A blocked reader is used to show that
 * waiting and stopping end.
 */
#include "filemeter/AudioFileReadAhead.h"

#include "FileMeterTestSupport.h"
#include "engine/ProgrammeSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace filemetertest;
using C = juce::AudioChannelSet;

namespace
{
std::unique_ptr<juce::AudioFormatReader> readerFor (const juce::File& file)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
}

// A reader of silence that hands out nothing until it is let go.
struct HeldReader : juce::AudioFormatReader
{
    // One second of mono float silence, 48000 samples at 48 kHz.
    HeldReader() : juce::AudioFormatReader (nullptr, "held")
    {
        sampleRate = 48000.0;
        numChannels = 1;
        bitsPerSample = 32;
        usesFloatingPointData = true;
        lengthInSamples = 48000;
    }

    bool readSamples (int* const* dest, int numDest, int startOffset, juce::int64, int numSamples) override
    {
        // Each read blocks until released is signalled. The event is constructed with true, so
        // once signalled it stays signalled.
        released.wait (-1);
        for (int ch = 0; ch < numDest; ++ch)
            if (dest[ch] != nullptr)
                juce::zeromem (dest[ch] + startOffset, sizeof (int) * (size_t)numSamples);
        return true;
    }

    juce::WaitableEvent released{true};
};

struct ReadCase
{
    int length;
    int blockLength;
    int ringBlocks;
};
} // namespace

// Every block as a direct read at its position gives it, the last one as long as what is left and
// silent after the file's end, whether the ring is small (the reader waits for room) or large.
TEST (AudioFileReadAhead, GivesTheFileInOrderAsDirectReadsWould)
{
    // 11240 samples make six blocks, the last of 1000. 8192 makes exactly four blocks. 1000
    // samples make one block shorter than blockLength. 18947 samples make 38 blocks, the last of
    // 3.
    const ReadCase cases[] = {
        {5 * 2048 + 1000, 2048, 3}, {4 * 2048, 2048, 2}, {1000, 2048, 16}, {37 * 512 + 3, 512, 4}};
    for (const auto& c : cases)
    {
        const auto audio = makeProgramme (48000.0, 2, c.length / 48000.0);
        ASSERT_EQ (audio.getNumSamples(), c.length);
        const auto file = writeAudio ("readahead.wav", audio, 48000.0, C::stereo(), 24);
        auto reader = readerFor (file);
        auto direct = readerFor (file);
        ASSERT_NE (reader, nullptr);

        AudioFileReadAhead readAhead (*reader, c.blockLength, c.ringBlocks);
        juce::AudioBuffer<float> expected (2, c.blockLength);
        juce::int64 position = 0;
        int blocks = 0;
        while (auto* block = readAhead.next ({}))
        {
            const int n = static_cast<int> (std::min<juce::int64> (c.blockLength, c.length - position));
            ASSERT_EQ (block->position, position) << c.length;
            ASSERT_EQ (block->numSamples, n) << c.length;
            // The expected buffer is cleared first, so samples past a short last block must read
            // as zero in the block too.
            expected.clear();
            direct->read (expected.getArrayOfWritePointers(), 2, position, n);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < c.blockLength; ++i)
                    ASSERT_EQ (block->buffer.getSample (ch, i), expected.getSample (ch, i))
                        << c.length << " " << i;
            position += n;
            ++blocks;
            // Releasing the block makes room in the ring; the two-block and three-block rings
            // depend on this to move on.
            readAhead.release();
        }
        EXPECT_EQ (position, c.length);
        // (length + blockLength − 1) / blockLength is the rounded-up block count, for example
        // (11240 + 2047) / 2048 = 6.
        EXPECT_EQ (blocks, (c.length + c.blockLength - 1) / c.blockLength);
        EXPECT_EQ (readAhead.next ({}), nullptr) << "the end stays the end";
    }
}

TEST (AudioFileReadAhead, AnEmptyFileHasNoBlocks)
{
    const auto file =
        writeAudio ("readahead-empty.wav", juce::AudioBuffer<float> (1, 0), 48000.0, C::mono(), 16);
    auto reader = readerFor (file);
    ASSERT_NE (reader, nullptr);
    // With no ring size given, the default ring is used.
    AudioFileReadAhead readAhead (*reader, 2048);
    EXPECT_EQ (readAhead.next ({}), nullptr);
}

TEST (AudioFileReadAhead, AWaitEndsWhenTheCallerIsToldToStop)
{
    HeldReader reader;
    {
        AudioFileReadAhead readAhead (reader, 2048);
        int asked = 0;
        // The predicate is asked repeatedly while the reader is stuck. It returns true on the
        // fourth call, and next then gives nullptr.
        EXPECT_EQ (readAhead.next ([&asked] { return ++asked > 3; }), nullptr);
        EXPECT_GT (asked, 3);
        // The event is signalled before the read-ahead is destroyed, so the blocked read can
        // return.
        reader.released.signal();
    }
}

TEST (AudioFileReadAhead, StopsWhileTheRingIsFullAndBlocksAreHeld)
{
    const auto audio = makeProgramme (48000.0, 1, 2.0);
    const auto file = writeAudio ("readahead-stop.wav", audio, 48000.0, C::mono(), 16);
    auto reader = readerFor (file);
    ASSERT_NE (reader, nullptr);
    // With two blocks of 256 and one held, the reader fills the other slot and then waits for
    // room.
    AudioFileReadAhead readAhead (*reader, 256, 2);
    ASSERT_NE (readAhead.next ({}), nullptr);
    // The reader now waits for room that never comes; stopping must not wait for it.
    readAhead.stop();
    readAhead.release();
    // After stop, next gives nullptr even though more of the file is left.
    EXPECT_EQ (readAhead.next ({}), nullptr);
}
