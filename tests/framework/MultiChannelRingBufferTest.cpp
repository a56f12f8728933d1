/*
 * Tests a ring buffer of multichannel float samples. init sets the capacity, the channel count and
 * an initial latency of zero samples that count as already available. write appends a whole block
 * and read removes exactly a block's worth. Failed calls throw std::runtime_error with fixed texts
 * and leave the stored count unchanged. setLatency discards what is stored and refills with zeros,
 * and clear returns the buffer to the uninitialised state.
 */
#include "framework/MultiChannelRingBuffer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace vantor;

namespace
{
using Block = MultiChannel<Vector<float>>;

Block makeBlock (int numChannels, int numSamples, float first = 0.0f)
{
    Block block (MultiChannelLayout::getGenericLayout (numChannels), NumElementsSpecification (numSamples));
    // Each sample value is first + index + 1000 x channel, so channel 1 index 3 with first 1 is
    // 1004.
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            block[ch][i] = first + static_cast<float> (i) + 1000.0f * ch;
    return block;
}

template <class Fn> std::string runtimeErrorOf (Fn&& fn)
{
    try
    {
        fn();
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    // This sentinel lets a call that returns normally be compared as a string too.
    return "no exception";
}

const std::string latencyMessage =
    "initialLatency must be equal or greater than 0 and less than bufferLength";

TEST (MultiChannelRingBuffer, startsUninitialised)
{
    MultiChannelRingBuffer ring;
    EXPECT_EQ (ring.getCapacity(), 0);
    EXPECT_EQ (ring.getNumAvailable(), 0);
    // With nothing stored, a request for zero samples is still satisfied.
    EXPECT_TRUE (ring.hasAvailable (0));
    EXPECT_FALSE (ring.hasAvailable (1));
    EXPECT_EQ (runtimeErrorOf ([&] { ring.setLatency (0); }), "instance is not initialized");
    EXPECT_EQ (runtimeErrorOf ([&] { ring.write (makeBlock (1, 1)); }),
               "Block has incorrect number of channels.");
}

TEST (MultiChannelRingBuffer, initArgumentsAreCheckedInOrder)
{
    struct Case
    {
        int bufferLength, numChannels, latency;
        std::string error;
    };
    // numChannels is checked before bufferLength, so {0, 0, 0} reports the channel count; latency
    // may equal the length but not exceed it.
    const Case cases[] = {
        {0, 0, 0, "numChannels must be greater than 0"},
        {4, -1, 0, "numChannels must be greater than 0"},
        {0, 2, 0, "bufferLength must be greater than 0"},
        {4, 2, 5, latencyMessage},
        {4, 2, -1, latencyMessage},
        {4, 2, 4, ""},
        {4, 2, 0, ""},
    };
    for (const auto& c : cases)
    {
        MultiChannelRingBuffer ring;
        EXPECT_EQ (runtimeErrorOf ([&] { ring.init (c.bufferLength, c.numChannels, c.latency); }),
                   c.error.empty() ? "no exception" : c.error);
    }
}

TEST (MultiChannelRingBuffer, fullAtLatencyEqualToLength)
{
    MultiChannelRingBuffer ring;
    ring.init (4, 2, 4);
    EXPECT_EQ (ring.getCapacity(), 4);
    EXPECT_EQ (ring.getNumAvailable(), 4);
    // Latency 4 on length 4 leaves no free space, so even a one-sample write is rejected.
    EXPECT_EQ (runtimeErrorOf ([&] { ring.write (makeBlock (2, 1)); }),
               "Block is too big to copy it to the buffer.");
    Block out = makeBlock (2, 4, 5.0f);
    ring.read (out);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (out[ch][i], 0.0f);
    EXPECT_EQ (ring.getNumAvailable(), 0);
}

TEST (MultiChannelRingBuffer, wrapsAcrossTheEndInOrder)
{
    MultiChannelRingBuffer ring;
    ring.init (4, 2, 0);
    Block scratch = makeBlock (2, 3);
    // Three-sample blocks in a length-4 buffer start writing at positions 0, 3, 2, 1 and 0, so
    // rounds 1 and 2 wrap across the end.
    for (int round = 0; round < 5; ++round)
    {
        ring.write (makeBlock (2, 3, 10.0f * round));
        EXPECT_EQ (ring.getNumAvailable(), 3);
        ring.read (scratch);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ (scratch[ch][i], 10.0f * round + i + 1000.0f * ch) << "round " << round;
    }
}

TEST (MultiChannelRingBuffer, readsIntoAViewAndCutsBlocksOfAnotherSize)
{
    MultiChannelRingBuffer ring;
    ring.init (10, 1, 2);
    ring.write (makeBlock (1, 5, 1.0f));
    Block out = makeBlock (1, 8, -1.0f);
    // This reads four samples into out[1..4]: two latency zeros, then the written values 1 and 2.
    // out[0] and out[5] keep -1 and 4, and 7 - 4 = 3 samples remain.
    ring.read (out.getSection (1, 4));
    EXPECT_EQ (out[0][0], -1.0f);
    EXPECT_EQ (out[0][1], 0.0f);
    EXPECT_EQ (out[0][2], 0.0f);
    EXPECT_EQ (out[0][3], 1.0f);
    EXPECT_EQ (out[0][4], 2.0f);
    EXPECT_EQ (out[0][5], 4.0f);
    EXPECT_EQ (ring.getNumAvailable(), 3);
}

TEST (MultiChannelRingBuffer, failedReadAndWriteChangeNothing)
{
    MultiChannelRingBuffer ring;
    ring.init (4, 1, 1);
    EXPECT_EQ (runtimeErrorOf ([&] { ring.read (makeBlock (1, 2)); }),
               "Not enough samples to fill the block.");
    EXPECT_EQ (runtimeErrorOf ([&] { ring.read (makeBlock (2, 1)); }),
               "Block has incorrect number of channels.");
    // One sample is stored in a length-4 buffer, so only 3 slots are free for a 4-sample block.
    EXPECT_EQ (runtimeErrorOf ([&] { ring.write (makeBlock (1, 4)); }),
               "Block is too big to copy it to the buffer.");
    EXPECT_EQ (ring.getNumAvailable(), 1);
    // A zero-length write is accepted and stores nothing.
    ring.write (makeBlock (1, 0));
    EXPECT_EQ (ring.getNumAvailable(), 1);
}

TEST (MultiChannelRingBuffer, setLatencyDropsStoredSamples)
{
    MultiChannelRingBuffer ring;
    ring.init (8, 1, 0);
    ring.write (makeBlock (1, 6, 1.0f));
    // The six stored samples are dropped and replaced by three zeros.
    ring.setLatency (3);
    EXPECT_EQ (ring.getNumAvailable(), 3);
    Block out = makeBlock (1, 3, 9.0f);
    ring.read (out);
    EXPECT_EQ (out[0][0], 0.0f);
    EXPECT_EQ (out[0][2], 0.0f);
    EXPECT_EQ (runtimeErrorOf ([&] { ring.setLatency (9); }), latencyMessage);
    ring.setLatency (8);
    EXPECT_EQ (ring.getNumAvailable(), 8);
}

TEST (MultiChannelRingBuffer, failedInitLeavesAnEmptyUsableBuffer)
{
    MultiChannelRingBuffer ring;
    ring.init (100, 2, 0);
    ring.write (makeBlock (2, 90));
    ring.read (makeBlock (2, 80)); // read 80, write 90: positions far beyond a short buffer
    // The failed init still leaves capacity 4 with nothing stored, and a full 4-sample write and
    // read work afterwards.
    EXPECT_EQ (runtimeErrorOf ([&] { ring.init (4, 2, 5); }), latencyMessage);
    EXPECT_EQ (ring.getCapacity(), 4);
    EXPECT_EQ (ring.getNumAvailable(), 0);
    ring.write (makeBlock (2, 4, 1.0f));
    Block out = makeBlock (2, 4);
    ring.read (out);
    EXPECT_EQ (out[1][3], 1004.0f);
}

TEST (MultiChannelRingBuffer, clearReturnsToUninitialised)
{
    MultiChannelRingBuffer ring;
    ring.init (4, 3, 2);
    ring.clear();
    EXPECT_EQ (ring.getCapacity(), 0);
    EXPECT_EQ (ring.getNumAvailable(), 0);
    EXPECT_EQ (ring.getNumChannels(), 0);
    EXPECT_EQ (runtimeErrorOf ([&] { ring.setLatency (0); }), "instance is not initialized");
}
} // namespace
