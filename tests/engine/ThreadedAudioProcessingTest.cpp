#include "engine/ThreadedAudioProcessing.h"

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

using namespace Audio;
using Position = juce::AudioPlayHead::PositionInfo;
using Worker = ThreadedAudioProcessing<Position>;

TEST (RingSize, BlocksSlotsAndPeriod)
{
    struct Case
    {
        double rate;
        int block;
        int blocksPerSecond, slots, slotLength, periodMs;
    };
    const Case cases[] = {
        {48000.0, 512, 93, 94, 512, 10},     {44100.0, 4096, 10, 11, 4096, 100},
        {44100.0, 64, 689, 690, 64, 1},      {192000.0, 8192, 23, 24, 8192, 43},
        {48000.0, 1, 48000, 48001, 1, 1},    {768000.0, 1, 65536, 65537, 1, 1}, // bounded
        {44100.0, 65536, 8, 9, 16384, 125}, // longer than a second: split, two blocks fit
        {48000.0, 96000, 12, 13, 16384, 83}, {0.0, 512, 2, 3, 512, 500}, // no rate yet: the smallest ring
        {48000.0, 0, 48000, 48001, 1, 1},                                // no block size: one sample per slot
    };
    for (const auto& c : cases)
    {
        const auto r = RingSize::forSetup (c.rate, c.block);
        EXPECT_EQ (r.blocksPerSecond, c.blocksPerSecond) << c.rate << "/" << c.block;
        EXPECT_EQ (r.numSlots, c.slots) << c.rate << "/" << c.block;
        EXPECT_EQ (r.slotLength, c.slotLength) << c.rate << "/" << c.block;
        EXPECT_EQ (r.periodMs, c.periodMs) << c.rate << "/" << c.block;
    }
}

namespace
{
struct Received
{
    std::vector<std::vector<float>> channels;
    int numSamples = 0;
    juce::int64 position = -1;
};

// A worker whose job keeps a copy of every block it is given.
struct Recording
{
    Worker worker;
    std::mutex lock;
    std::vector<Received> blocks;

    Recording()
    {
        worker.setJob (
            [this] (const Worker::Slot& slot)
            {
                Received r;
                r.numSamples = slot.numSamples;
                r.position = slot.metaData.getTimeInSamples().orFallback (-1);
                for (int ch = 0; ch < slot.numChannels; ++ch)
                    r.channels.emplace_back (slot.buffer.getReadPointer (ch, slot.startSample),
                                             slot.buffer.getReadPointer (ch, slot.startSample) +
                                                 slot.numSamples);
                const std::lock_guard<std::mutex> l (lock);
                blocks.push_back (std::move (r));
            });
    }
};

juce::AudioBuffer<float> numbered (int channels, int samples, float start)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            b.setSample (ch, i, start + (float)(ch * 100000 + i));
    return b;
}

Position at (juce::int64 samples)
{
    Position p;
    p.setTimeInSamples (samples);
    return p;
}
} // namespace

TEST (ThreadedAudioProcessing, BlocksArriveInOrderAndUnchanged)
{
    Recording r;
    ASSERT_TRUE (r.worker.prepare ({48000.0, 512, 2}));
    EXPECT_TRUE (r.worker.isThreadRunning());
    EXPECT_EQ (r.worker.getThreadName(), "ThreadedAudioProcessing");

    for (int k = 0; k < 20; ++k)
    {
        const auto block = numbered (2, 17 + k, (float)k);
        ASSERT_TRUE (r.worker.push (block, 0, block.getNumSamples(), at (k * 1000)));
    }
    r.worker.waitUntilDrained();

    const std::lock_guard<std::mutex> l (r.lock);
    ASSERT_EQ (r.blocks.size(), 20u);
    for (int k = 0; k < 20; ++k)
    {
        const auto expected = numbered (2, 17 + k, (float)k);
        const auto& got = r.blocks[(std::size_t)k];
        EXPECT_EQ (got.numSamples, 17 + k);
        EXPECT_EQ (got.position, k * 1000);
        ASSERT_EQ (got.channels.size(), 2u);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < got.numSamples; ++i)
                ASSERT_EQ (got.channels[(std::size_t)ch][(std::size_t)i], expected.getSample (ch, i));
    }
}

TEST (ThreadedAudioProcessing, ABlockLongerThanAnnouncedIsSplitAcrossSlots)
{
    Recording r;
    ASSERT_TRUE (r.worker.prepare ({48000.0, 512, 1}));
    const auto block = numbered (1, 1300, 0.0f);
    ASSERT_TRUE (r.worker.push (block, 0, 1300, at (48000)));
    r.worker.waitUntilDrained();

    const std::lock_guard<std::mutex> l (r.lock);
    ASSERT_EQ (r.blocks.size(), 3u);
    const int lengths[] = {512, 512, 276};
    int offset = 0;
    for (int k = 0; k < 3; ++k)
    {
        const auto& got = r.blocks[(std::size_t)k];
        EXPECT_EQ (got.numSamples, lengths[k]);
        EXPECT_EQ (got.position, 48000 + offset) << "each part carries its own position";
        for (int i = 0; i < got.numSamples; ++i)
            ASSERT_EQ (got.channels[0][(std::size_t)i], (float)(offset + i));
        offset += lengths[k];
    }
}

TEST (ThreadedAudioProcessing, MoreHostChannelsThanPreparedAreLeftOut)
{
    Recording r;
    ASSERT_TRUE (r.worker.prepare ({48000.0, 64, 2}));
    const auto block = numbered (6, 64, 0.0f);
    ASSERT_TRUE (r.worker.push (block, 0, 64, {}));
    r.worker.waitUntilDrained();
    const std::lock_guard<std::mutex> l (r.lock);
    ASSERT_EQ (r.blocks.size(), 1u);
    EXPECT_EQ (r.blocks[0].channels.size(), 2u);
}

namespace
{
struct CapturingLogger : juce::Logger
{
    std::mutex lock;
    juce::StringArray lines;
    void logMessage (const juce::String& message) override
    {
        const std::lock_guard<std::mutex> l (lock);
        lines.add (message);
    }
    int count (const juce::String& part)
    {
        const std::lock_guard<std::mutex> l (lock);
        int n = 0;
        for (const auto& line : lines)
            n += line.contains (part) ? 1 : 0;
        return n;
    }
};
} // namespace

TEST (ThreadedAudioProcessing, AFullRingCountsTheDroppedBlocks)
{
    CapturingLogger logger;
    juce::Logger::setCurrentLogger (&logger);
    Worker worker;
    juce::WaitableEvent release (true);
    std::atomic<int> ran{0};
    worker.setJob (
        [&] (const Worker::Slot&)
        {
            release.wait (5000);
            ++ran;
        });
    // 10 blocks per second: the ring holds 10 blocks.
    ASSERT_TRUE (worker.prepare ({48000.0, 4800, 1}));
    EXPECT_EQ (worker.getRingSize().numSlots, 11);

    const auto block = numbered (1, 4800, 0.0f);
    int accepted = 0;
    while (accepted < 100 && worker.push (block, 0, 4800, {}))
        ++accepted;
    EXPECT_GE (accepted, 10);
    EXPECT_LE (accepted, 11) << "one block may already be with the job";
    EXPECT_EQ (worker.getNumDroppedBlocks(), 1);
    EXPECT_FALSE (worker.push (block, 0, 4800, {}));
    EXPECT_EQ (worker.getNumDroppedBlocks(), 2);

    release.signal();
    worker.waitUntilDrained();
    worker.stop();
    juce::Logger::setCurrentLogger (nullptr);
    EXPECT_EQ (logger.count ("block ring was full"), 1) << "reported once, however many blocks were dropped";
}

TEST (ThreadedAudioProcessing, OfflineWaitEndsWhenTheWorkerIsStopped)
{
    Worker worker;
    std::atomic<int> ran{0};
    worker.setJob ([&] (const Worker::Slot&) { ++ran; });
    ASSERT_TRUE (worker.prepare ({44100.0, 256, 2}));
    worker.stop();
    EXPECT_FALSE (worker.isThreadRunning());

    const auto block = numbered (2, 256, 0.0f);
    EXPECT_TRUE (worker.push (block, 0, 256, {}));
    const auto start = juce::Time::getMillisecondCounter();
    worker.waitUntilDrained();
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u);
    EXPECT_EQ (ran.load(), 0);

    // Preparing again starts the thread with a fresh ring.
    ASSERT_TRUE (worker.prepare ({44100.0, 256, 2}));
    EXPECT_TRUE (worker.isThreadRunning());
    EXPECT_EQ (worker.getNumQueuedBlocks(), 0);
}

TEST (ThreadedAudioProcessing, BlocksWithoutAJobAreConsumedAndAThrowingJobKeepsTheWorkerAlive)
{
    Worker worker;
    ASSERT_TRUE (worker.prepare ({48000.0, 128, 1}));
    const auto block = numbered (1, 128, 0.0f);
    ASSERT_TRUE (worker.push (block, 0, 128, {}));
    worker.waitUntilDrained();
    EXPECT_EQ (worker.getNumCompletedBlocks(), 1);

    std::atomic<int> calls{0};
    worker.setJob (
        [&] (const Worker::Slot&)
        {
            if (++calls == 1)
                throw std::runtime_error ("meter failure");
        });
    ASSERT_TRUE (worker.push (block, 0, 128, {}));
    ASSERT_TRUE (worker.push (block, 0, 128, {}));
    worker.waitUntilDrained();
    EXPECT_EQ (calls.load(), 2);
    EXPECT_TRUE (worker.isThreadRunning());
}

TEST (ThreadedAudioProcessing, NonsenseSpecsAreRefused)
{
    Worker worker;
    EXPECT_FALSE (worker.prepare ({0.0, 512, 2}));
    EXPECT_FALSE (worker.prepare ({-44100.0, 512, 2}));
    EXPECT_FALSE (worker.prepare ({std::numeric_limits<double>::infinity(), 512, 2}));
    EXPECT_FALSE (worker.prepare ({48000.0, 0, 2}));
    EXPECT_FALSE (worker.isThreadRunning());

    // A block pushed without a ring is counted as dropped.
    const auto block = numbered (2, 64, 0.0f);
    EXPECT_FALSE (worker.push (block, 0, 64, {}));
    EXPECT_EQ (worker.getNumDroppedBlocks(), 1);
    worker.waitUntilDrained();
}

TEST (ThreadedAudioProcessing, AnUnchangedSpecKeepsTheRing)
{
    Worker worker;
    juce::WaitableEvent release (true);
    worker.setJob ([&] (const Worker::Slot&) { release.wait (2000); });
    ASSERT_TRUE (worker.prepare ({48000.0, 512, 2}));
    const auto block = numbered (2, 512, 0.0f);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE (worker.push (block, 0, 512, {}));
    ASSERT_TRUE (worker.prepare ({48000.0, 512, 2}));
    EXPECT_GE (worker.getNumQueuedBlocks(), 4);
    release.signal();
    worker.stop();
}
