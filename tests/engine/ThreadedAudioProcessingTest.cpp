/*
 * Tests ThreadedAudioProcessing, which copies blocks pushed by the audio thread into a ring and
 * passes them, in slots, to a job on its own worker thread. RingSize::forSetup sets the ring's
 * size and the worker's wait period. The tests check order and content, splitting into pieces of
 * the announced block length, each with its own position, and dropping with counts when the ring
 * is full. They also cover stopping and preparing again, refused specs, and
 * processOnCallingThread, which measures on the caller's thread once the queued blocks are done.
 * Several tests pause the worker by holding getRingLock() while they push.
 */
#include "engine/ThreadedAudioProcessing.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

using namespace Audio;
using Position = juce::AudioPlayHead::PositionInfo;
using Worker = ThreadedAudioProcessing<Position>;

TEST (RingSize, HoldsASecondOfSamplesWhateverTheBlocks)
{
    struct Case
    {
        double rate;
        int block;
        int blockLength, capacity, periodMs;
    };
    // Capacity is one second of samples plus one block, with at least two blocks. At 48000 Hz with
    // 512 this gives 48512. At 8000 Hz with 16384, two blocks (32768) are more than 8000 + 16384.
    // Blocks over 16384 are capped at 16384, so 65536 at 44100 Hz gives 60484.
    const Case cases[] = {
        {48000.0, 512, 512, 48512, 10},      {44100.0, 4096, 4096, 48196, 100},
        {44100.0, 64, 64, 44164, 1},         {192000.0, 8192, 8192, 200192, 43},
        {48000.0, 1, 1, 48001, 1},           {8000.0, 16384, 16384, 32768, 1000}, // two blocks at least
        {44100.0, 65536, 16384, 60484, 500},                                      // longer blocks are split
        {0.0, 512, 512, 1024, 1000}, // no rate yet: the smallest ring
        {48000.0, 0, 1, 48001, 1},   // no block size: pieces of one sample
    };
    for (const auto& c : cases)
    {
        const auto r = RingSize::forSetup (c.rate, c.block);
        EXPECT_EQ (r.blockLength, c.blockLength) << c.rate << "/" << c.block;
        EXPECT_EQ (r.capacity, c.capacity) << c.rate << "/" << c.block;
        EXPECT_EQ (r.periodMs, c.periodMs) << c.rate << "/" << c.block;
        // Entries for every piece of a full ring, and for host blocks of 16 samples that all jump.
        EXPECT_GE (r.numEntries, std::min (r.capacity, r.capacity / 16 + r.capacity / r.blockLength))
            << c.rate << "/" << c.block;
    }
}

namespace
{
// position stays -1 when the slot has no time; droppedBefore is the number of samples lost just
// before this piece.
struct Received
{
    std::vector<std::vector<float>> channels;
    int numSamples = 0;
    juce::int64 position = -1;
    juce::int64 droppedBefore = 0;
};

// A worker whose job keeps a copy of every block it is given.
struct Recording
{
    Worker worker;
    std::mutex lock;
    std::vector<Received> blocks;

    Recording()
    {
        // Copies the samples out of the slot while the job runs, so the checks below don't depend
        // on the slot's buffer once the job has returned.
        worker.setJob (
            [this] (const Worker::Slot& slot)
            {
                Received r;
                r.numSamples = slot.numSamples;
                r.position = slot.metaData.getTimeInSamples().orFallback (-1);
                r.droppedBefore = slot.samplesDroppedBefore;
                for (int ch = 0; ch < slot.numChannels; ++ch)
                    r.channels.emplace_back (slot.buffer.getReadPointer (ch, slot.startSample),
                                             slot.buffer.getReadPointer (ch, slot.startSample) +
                                                 slot.numSamples);
                // The job runs on another thread than the test, so blocks is only touched under
                // the lock.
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

// Only the time in samples is set; playing state is left unset.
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
    // The spec is rate, announced block size and channel count.
    ASSERT_TRUE (r.worker.prepare ({48000.0, 512, 2}));
    EXPECT_TRUE (r.worker.isThreadRunning());
    EXPECT_EQ (r.worker.getThreadName(), "ThreadedAudioProcessing");

    // Blocks of 17 to 36 samples, below the announced 512, so each one arrives whole and at its
    // own k * 1000 position.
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

// 1300 samples with 512 announced come as 512, 512 and 276. Their positions are 48000, 48512 and
// 49024, each advanced by the samples before it.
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
    // Six host channels against two prepared; only the first two reach the job.
    const auto block = numbered (6, 64, 0.0f);
    ASSERT_TRUE (r.worker.push (block, 0, 64, {}));
    r.worker.waitUntilDrained();
    const std::lock_guard<std::mutex> l (r.lock);
    ASSERT_EQ (r.blocks.size(), 1u);
    EXPECT_EQ (r.blocks[0].channels.size(), 2u);
}

namespace
{
// Keeps logged lines under a lock, since messages may come from any thread.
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

// The job holds each block for up to 5 s, so the ring fills up. Capacity is 48000 + 4800 = 52800,
// which is 11 blocks of 4800.
TEST (ThreadedAudioProcessing, AFullRingCountsTheDroppedBlocks)
{
    CapturingLogger logger;
    juce::Logger::setCurrentLogger (&logger);
    Worker worker;
    // A manual-reset event, so after one signal every waiting job call returns at once.
    juce::WaitableEvent release (true);
    std::atomic<int> ran{0};
    worker.setJob (
        [&] (const Worker::Slot&)
        {
            release.wait (5000);
            ++ran;
        });
    // The ring holds one second and a block: 11 blocks, besides the one with the job.
    ASSERT_TRUE (worker.prepare ({48000.0, 4800, 1}));
    EXPECT_EQ (worker.getRingSize().capacity, 52800);

    const auto block = numbered (1, 4800, 0.0f);
    int accepted = 0;
    // Pushes until the first refusal. That refused push is dropped block 1; the push after the
    // loop is block 2, giving 2 × 4800 = 9600 dropped samples.
    while (accepted < 100 && worker.push (block, 0, 4800, {}))
        ++accepted;
    EXPECT_GE (accepted, 11);
    EXPECT_LE (accepted, 12) << "one block may already be with the job";
    EXPECT_EQ (worker.getNumDroppedBlocks(), 1);
    EXPECT_FALSE (worker.push (block, 0, 4800, {}));
    EXPECT_EQ (worker.getNumDroppedBlocks(), 2);
    EXPECT_EQ (worker.getNumDroppedSamples(), 9600);

    release.signal();
    worker.waitUntilDrained();
    worker.stop();
    // The logger is unset before it goes out of scope.
    juce::Logger::setCurrentLogger (nullptr);
    EXPECT_EQ (logger.count ("block ring was full"), 1) << "reported once, however many blocks were dropped";
}

TEST (ThreadedAudioProcessing, OfflineWaitEndsWhenTheWorkerIsStopped)
{
    Worker worker;
    std::atomic<int> ran{0};
    worker.setJob ([&] (const Worker::Slot&) { ++ran; });
    ASSERT_TRUE (worker.prepare ({44100.0, 256, 2}));
    // After stop a push is still accepted, but waitUntilDrained returns at once and the job never
    // runs.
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
    EXPECT_EQ (worker.getNumQueuedSamples(), 0);
}

TEST (ThreadedAudioProcessing, BlocksWithoutAJobAreConsumedAndAThrowingJobKeepsTheWorkerAlive)
{
    Worker worker;
    ASSERT_TRUE (worker.prepare ({48000.0, 128, 1}));
    const auto block = numbered (1, 128, 0.0f);
    ASSERT_TRUE (worker.push (block, 0, 128, {}));
    worker.waitUntilDrained();
    // Without a job the block is still taken and counted as completed.
    EXPECT_EQ (worker.getNumCompletedSamples(), 128);

    std::atomic<int> calls{0};
    worker.setJob (
        [&] (const Worker::Slot&)
        {
            // Only the first call throws. The second block still reaches the job, and the thread
            // is still running.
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
    // A rate that is zero, negative or infinite is refused, and so is a block size of 0.
    EXPECT_FALSE (worker.prepare ({0.0, 512, 2}));
    EXPECT_FALSE (worker.prepare ({-44100.0, 512, 2}));
    EXPECT_FALSE (worker.prepare ({std::numeric_limits<double>::infinity(), 512, 2}));
    EXPECT_FALSE (worker.prepare ({48000.0, 0, 2}));
    EXPECT_FALSE (worker.isThreadRunning());

    // A block pushed without a ring is counted as dropped.
    const auto block = numbered (2, 64, 0.0f);
    // Without a ring, push returns false and counts the block as dropped.
    EXPECT_FALSE (worker.push (block, 0, 64, {}));
    EXPECT_EQ (worker.getNumDroppedBlocks(), 1);
    worker.waitUntilDrained();
}

TEST (ThreadedAudioProcessing, AnUnchangedSpecKeepsTheRing)
{
    Worker worker;
    juce::WaitableEvent release (true);
    // The job holds the first block, so the others stay in the ring while prepare is called again.
    worker.setJob ([&] (const Worker::Slot&) { release.wait (2000); });
    ASSERT_TRUE (worker.prepare ({48000.0, 512, 2}));
    const auto block = numbered (2, 512, 0.0f);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE (worker.push (block, 0, 512, {}));
    ASSERT_TRUE (worker.prepare ({48000.0, 512, 2}));
    // At least four of the five blocks are still queued: an unchanged spec keeps the ring and its
    // contents.
    EXPECT_GE (worker.getNumQueuedSamples(), 4 * 512);
    release.signal();
    worker.stop();
}

namespace
{
// Positions marked as playing, as used by the tests of contiguous audio.
Position playingAt (juce::int64 samples)
{
    auto p = at (samples);
    p.setIsPlaying (true);
    return p;
}

juce::int64 totalSamples (Recording& r)
{
    const std::lock_guard<std::mutex> l (r.lock);
    juce::int64 n = 0;
    for (const auto& b : r.blocks)
        n += b.numSamples;
    return n;
}
} // namespace

TEST (ThreadedAudioProcessing, ASecondOfSmallBlocksWaitsWholeForAPausedWorker)
{
    struct Case
    {
        int announced, block;
    };
    // Pairs of announced length and pushed block length. 4096 / 64 gives eleven pieces of 4096 and
    // a last piece of 2944 (48000 − 45056).
    for (const auto c : {Case{4096, 64}, Case{4096, 1}, Case{512, 512}, Case{8192, 1024}})
    {
        Recording r;
        ASSERT_TRUE (r.worker.prepare ({48000.0, (juce::uint32)c.announced, 2}));
        const auto second = numbered (2, 48000, 0.0f);
        {
            // Holding the ring lock keeps the worker from taking anything until the whole second
            // is queued.
            const juce::ScopedLock paused (r.worker.getRingLock());
            for (int start = 0; start < 48000; start += c.block)
                ASSERT_TRUE (
                    r.worker.push (second, start, std::min (c.block, 48000 - start), playingAt (start)))
                    << c.announced << "/" << c.block << " at " << start;
        }
        r.worker.waitUntilDrained();
        EXPECT_EQ (r.worker.getNumDroppedSamples(), 0);

        // Contiguous blocks are measured in pieces of the announced length, each at its own position.
        const std::lock_guard<std::mutex> l (r.lock);
        juce::int64 position = 0;
        for (const auto& got : r.blocks)
        {
            EXPECT_EQ (got.position, position) << c.announced << "/" << c.block;
            // Every piece has the announced length except the last, which ends at sample 48000.
            EXPECT_TRUE (got.numSamples == c.announced || position + got.numSamples == 48000);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < got.numSamples; i += 97)
                    ASSERT_EQ (got.channels[(std::size_t)ch][(std::size_t)i],
                               second.getSample (ch, (int)position + i));
            position += got.numSamples;
        }
        EXPECT_EQ (position, 48000) << c.announced << "/" << c.block;
    }
}

TEST (ThreadedAudioProcessing, AStretchDroppedByAFullRingIsAGapBeforeTheNextPiece)
{
    Recording r;
    ASSERT_TRUE (r.worker.prepare ({48000.0, 4800, 1}));
    const auto block = numbered (1, 4800, 0.0f);
    {
        const juce::ScopedLock paused (r.worker.getRingLock());
        // Eleven blocks fill the 52800-sample ring, so the blocks at 52800 and 57600 are dropped.
        for (int k = 0; k < 11; ++k)
            ASSERT_TRUE (r.worker.push (block, 0, 4800, playingAt (k * 4800)));
        EXPECT_FALSE (r.worker.push (block, 0, 4800, playingAt (52800)));
        EXPECT_FALSE (r.worker.push (block, 0, 4800, playingAt (57600)));
    }
    r.worker.waitUntilDrained();
    ASSERT_TRUE (r.worker.push (block, 0, 4800, playingAt (62400)));
    r.worker.waitUntilDrained();
    EXPECT_EQ (r.worker.getNumDroppedSamples(), 9600);
    EXPECT_EQ (totalSamples (r), 12 * 4800);
    const std::lock_guard<std::mutex> l (r.lock);
    ASSERT_EQ (r.blocks.size(), 12u);
    for (std::size_t k = 0; k < 11; ++k)
        EXPECT_EQ (r.blocks[k].droppedBefore, 0);
    // Only the next piece carries the 9600 dropped samples, at its own position 62400.
    EXPECT_EQ (r.blocks[11].droppedBefore, 9600);
    EXPECT_EQ (r.blocks[11].position, 62400);
}

TEST (ThreadedAudioProcessing, APieceThatStopsGrowingIsMeasuredWithoutAnotherBlock)
{
    Recording r;
    ASSERT_TRUE (r.worker.prepare ({48000.0, 4096, 1}));
    const auto block = numbered (1, 100, 0.0f);
    // 100 samples, far below the announced 4096; the worker must still deliver them without a
    // following block.
    ASSERT_TRUE (r.worker.push (block, 0, 100, playingAt (0)));
    const auto until = juce::Time::getMillisecondCounter() + 5000;
    while (totalSamples (r) < 100 && juce::Time::getMillisecondCounter() < until)
        juce::Thread::sleep (5);
    EXPECT_EQ (totalSamples (r), 100);
}

TEST (ThreadedAudioProcessing, ArrivingAudioWakesTheWorkerBeforeItsPeriod)
{
    Recording r;
    // Two seconds per announced block: the worker looks by itself only every second.
    ASSERT_TRUE (r.worker.prepare ({8000.0, 16384, 1}));
    ASSERT_EQ (r.worker.getRingSize().periodMs, 1000);
    juce::Thread::sleep (50); // the worker is waiting now
    const auto block = numbered (1, 16384, 0.0f);
    const auto start = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (r.worker.push (block, 0, 16384, playingAt (0)));
    while (totalSamples (r) < 16384 && juce::Time::getMillisecondCounter() - start < 5000)
        juce::Thread::sleep (1);
    EXPECT_EQ (totalSamples (r), 16384);
    // Done well inside the period, so the push must have woken the worker.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 500u) << "woken by the audio, not by its period";
}

TEST (ThreadedAudioProcessing, ACallerThatWaitsAnywayMeasuresOnItsOwnThreadAfterWhatWasQueued)
{
    Recording r;
    std::vector<std::thread::id> threads;
    const auto record = [&r, &threads] (const Worker::Slot& slot)
    {
        Received got;
        got.numSamples = slot.numSamples;
        got.position = slot.metaData.getTimeInSamples().orFallback (-1);
        got.droppedBefore = slot.samplesDroppedBefore;
        for (int ch = 0; ch < slot.numChannels; ++ch)
            got.channels.emplace_back (slot.buffer.getReadPointer (ch, slot.startSample),
                                       slot.buffer.getReadPointer (ch, slot.startSample) + slot.numSamples);
        const std::lock_guard<std::mutex> l (r.lock);
        r.blocks.push_back (std::move (got));
        threads.push_back (std::this_thread::get_id());
    };
    ASSERT_TRUE (r.worker.prepare ({48000.0, 512, 2}));
    // Replaces the job set by the Recording constructor with one that also records the thread.
    r.worker.setJob (record);

    // Queued first: the worker's, and measured before the caller's own.
    const auto queued = numbered (2, 300, 0.0f);
    ASSERT_TRUE (r.worker.push (queued, 0, 300, at (0)));
    // Longer than announced: split as the worker splits it, each piece with its own position.
    const auto own = numbered (2, 1100, 7.0f);
    // Returns once the queued 300 samples and its own 1100 are done, hence 1400 completed. Its
    // 1100 samples come as 512, 512 and 76 at 300, 812 and 1324.
    ASSERT_TRUE (r.worker.processOnCallingThread (own, 0, 1100, at (300)));
    EXPECT_EQ (r.worker.getNumCompletedSamples(), 1400);

    const std::lock_guard<std::mutex> l (r.lock);
    ASSERT_EQ (r.blocks.size(), 4u);
    EXPECT_NE (threads[0], std::this_thread::get_id());
    const int lengths[] = {300, 512, 512, 76};
    const juce::int64 positions[] = {0, 300, 812, 1324};
    int offset = 0;
    // Starts at 1 because block 0 is the queued buffer, measured on the worker thread.
    for (std::size_t k = 1; k < 4; ++k)
    {
        const auto& got = r.blocks[k];
        EXPECT_EQ (threads[k], std::this_thread::get_id());
        EXPECT_EQ (got.numSamples, lengths[k]);
        EXPECT_EQ (got.position, positions[k]);
        EXPECT_EQ (got.droppedBefore, 0);
        ASSERT_EQ (got.channels.size(), 2u);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < got.numSamples; ++i)
                ASSERT_EQ (got.channels[(std::size_t)ch][(std::size_t)i], own.getSample (ch, offset + i));
        offset += got.numSamples;
    }
}

TEST (ThreadedAudioProcessing, ACallerMeasuresNothingWithoutAPreparedRunningWorker)
{
    Recording r;
    const auto block = numbered (1, 64, 0.0f);
    // Never prepared: lost and counted, as a push would be.
    EXPECT_FALSE (r.worker.processOnCallingThread (block, 0, 64, at (0)));
    EXPECT_EQ (r.worker.getNumDroppedSamples(), 64);

    ASSERT_TRUE (r.worker.prepare ({48000.0, 512, 1}));
    EXPECT_TRUE (r.worker.processOnCallingThread (block, 0, 64, at (0)));
    r.worker.stop();
    // After stop, nothing is measured; a call with zero samples still returns true. So only one
    // block is recorded.
    EXPECT_FALSE (r.worker.processOnCallingThread (block, 0, 64, at (64)));
    EXPECT_TRUE (r.worker.processOnCallingThread (block, 0, 0, at (64))) << "nothing to measure";

    const std::lock_guard<std::mutex> l (r.lock);
    EXPECT_EQ (r.blocks.size(), 1u);
}
