#pragma once

#include "engine/AudioSampleBufferWithMetaData.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace Audio
{

// How many blocks the ring holds and how often the worker looks at it.
struct RingSize
{
    // Blocks of the slot length that make about one second; at least two blocks of the longest
    // block the host announced fit in the ring whatever the rate.
    int blocksPerSecond = 0;
    int numSlots = 0;   // blocksPerSecond + 1: the fifo keeps one slot free
    int slotLength = 0; // samples per slot; a longer host block is split across slots
    int periodMs = 0;   // the worker's wake-up period

    // Longer host blocks are split, so the ring's memory stays bounded for any block size.
    static constexpr int maxSlotLength = 16384;
    static constexpr int maxBlocksPerSecond = 65536;

    // Also defined for nonsense input (no rate, no block size): the smallest ring.
    static RingSize forSetup (double sampleRate, int maximumBlockSize) noexcept
    {
        RingSize r;
        const int block = std::max (1, maximumBlockSize);
        r.slotLength = std::min (block, maxSlotLength);
        const int slotsPerBlock = (block + r.slotLength - 1) / r.slotLength;

        float perSecond = 0.0f;
        if (std::isfinite (sampleRate) && sampleRate > 0.0)
            perSecond = std::trunc (static_cast<float> (sampleRate) / static_cast<float> (r.slotLength));
        const int minimum = 2 * slotsPerBlock;
        r.blocksPerSecond = perSecond >= static_cast<float> (maxBlocksPerSecond)
                                ? maxBlocksPerSecond
                                : std::max (minimum, static_cast<int> (perSecond));
        r.numSlots = r.blocksPerSecond + 1;
        r.periodMs =
            std::max (1, static_cast<int> (std::trunc (1000.0f / static_cast<float> (r.blocksPerSecond))));
        return r;
    }
};

// The hand-off between the host's audio thread and the measuring worker: a single-producer,
// single-consumer ring of blocks with their metadata, drained by the thread "ThreadedAudioProcessing"
// once per block period. The audio thread never locks, waits or allocates in push; the worker runs
// the installed job for each block while holding the ring lock, which preparation, job changes and
// stopping take to keep it away.
template <typename T> class ThreadedAudioProcessing : public juce::Thread
{
public:
    using Slot = AudioSampleBufferWithMetaData<T>;
    using Job = std::function<void (const Slot&)>;

    struct ProcessSpec
    {
        double sampleRate = 0.0;
        juce::uint32 maximumBlockSize = 0;
        juce::uint32 numChannels = 0;

        bool operator== (const ProcessSpec& o) const noexcept
        {
            return sampleRate == o.sampleRate && maximumBlockSize == o.maximumBlockSize &&
                   numChannels == o.numChannels;
        }
    };

    explicit ThreadedAudioProcessing (const juce::String& name = "ThreadedAudioProcessing")
        : juce::Thread (name)
    {
        fifo.setTotalSize (1);
    }

    ~ThreadedAudioProcessing() override { stop(); }

    // Sizes the ring for the setup and starts the thread. An unchanged setup with a running thread:
    // nothing happens and queued blocks stay. Returns false (and leaves everything stopped) for a setup
    // without a rate or a block size.
    bool prepare (const ProcessSpec& s)
    {
        if (!(std::isfinite (s.sampleRate) && s.sampleRate > 0.0) || s.maximumBlockSize == 0 ||
            s.maximumBlockSize > static_cast<juce::uint32> (std::numeric_limits<int>::max()))
        {
            stop();
            return false;
        }

        if (s == prepared && isThreadRunning())
            return true;

        {
            const juce::ScopedLock sl (ringLock);
            prepared = s;
            size = RingSize::forSetup (s.sampleRate, static_cast<int> (s.maximumBlockSize));
            slots.reset();
            slots = std::make_unique<Slot[]> (static_cast<std::size_t> (size.numSlots));
            for (int i = 0; i < size.numSlots; ++i)
                slots[(std::size_t)i].buffer.setSize (static_cast<int> (s.numChannels), size.slotLength);
            fifo.setTotalSize (size.numSlots);
            periodMs.store (size.periodMs);
            pushed.store (0);
            completed.store (0);
            dropped.store (0);
            reportedDrops.store (0);
        }

        if (!isThreadRunning())
        {
            exitRequested.store (false);
            startThread (juce::Thread::Priority::high);
        }
        return true;
    }

    // Installs (or with an empty function removes) the per-block job.
    void setJob (Job newJob)
    {
        const juce::ScopedLock sl (ringLock);
        job = std::move (newJob);
    }

    // Audio thread. Queues the samples of the block, split across as many slots as needed, all or
    // nothing; returns false when the ring had no room (the block is counted as dropped).
    bool push (const juce::AudioBuffer<float>& source, int startSample, int numSamples,
               const T& metaData) noexcept
    {
        if (numSamples <= 0)
            return true;
        if (size.slotLength <= 0)
        {
            // No ring yet (the host did not prepare): the block is lost, and counted as such.
            dropped.fetch_add (1);
            return false;
        }

        const int parts = (numSamples + size.slotLength - 1) / size.slotLength;
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToWrite (parts, start1, size1, start2, size2);
        if (size1 + size2 < parts)
        {
            dropped.fetch_add (1);
            return false;
        }

        for (int k = 0; k < parts; ++k)
        {
            auto& slot = slots[(std::size_t) (k < size1 ? start1 + k : start2 + k - size1)];
            const int offset = k * size.slotLength;
            const int length = std::min (size.slotLength, numSamples - offset);
            const int channels = std::min (source.getNumChannels(), slot.buffer.getNumChannels());
            for (int ch = 0; ch < channels; ++ch)
                slot.buffer.copyFrom (ch, 0, source, ch, startSample + offset, length);
            slot.startSample = 0;
            slot.numSamples = length;
            slot.numChannels = channels;
            slot.metaData = MetaDataOffset<T>::apply (metaData, offset, prepared.sampleRate);
        }
        fifo.finishedWrite (parts);
        pushed.fetch_add (parts);
        return true;
    }

    // Offline rendering: wakes the worker and waits until it has run every block queued so far.
    // Returns at once when the worker is not running, so a host never hangs on a stopped worker.
    void waitUntilDrained()
    {
        const auto target = pushed.load();
        notify();
        while (completed.load() < target)
        {
            if (!isThreadRunning() || exitRequested.load())
                return;
            drained.wait (20);
        }
    }

    // Asks the thread to finish its block and joins it. Never kills it: after 100 ms the wait goes on
    // (a block always ends) and the delay is logged.
    void stop()
    {
        const juce::ScopedLock sl (ringLock);
        exitRequested.store (true);
        signalThreadShouldExit();
        notify();
        if (!waitForThreadToExit (100))
        {
            juce::Logger::writeToLog ("ThreadedAudioProcessing: waiting for the worker to finish its block");
            waitForThreadToExit (-1);
        }
        drained.signal();
    }

    juce::CriticalSection& getRingLock() noexcept { return ringLock; }
    const RingSize& getRingSize() const noexcept { return size; }
    const ProcessSpec& getSpec() const noexcept { return prepared; }
    int getNumQueuedBlocks() const noexcept { return fifo.getNumReady(); }
    juce::int64 getNumDroppedBlocks() const noexcept { return dropped.load(); }
    juce::int64 getNumCompletedBlocks() const noexcept { return completed.load(); }

private:
    void run() override
    {
        while (!threadShouldExit())
        {
            const auto passStart = std::chrono::steady_clock::now();
            drainQueuedBlocks();
            drained.signal();
            reportDroppedBlocks();

            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds> (
                                     std::chrono::steady_clock::now() - passStart)
                                     .count();
            const auto rest = static_cast<long long> (periodMs.load()) - elapsed;
            if (rest > 0 && !threadShouldExit())
                wait (static_cast<int> (rest));
        }
        drained.signal();
    }

    void drainQueuedBlocks()
    {
        while (!threadShouldExit() && fifo.getNumReady() > 0)
        {
            // Someone re-prepares or stops the ring: let them finish instead of spinning on the lock.
            if (!ringLock.tryEnter())
            {
                wait (1);
                continue;
            }

            int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
            fifo.prepareToRead (1, start1, size1, start2, size2);
            if (size1 > 0 && !threadShouldExit())
            {
                // Without a job the block is consumed all the same, so an offline wait still ends.
                if (job)
                    runJob (slots[(std::size_t)start1]);
            }
            fifo.finishedRead (size1);
            if (size1 > 0)
                completed.fetch_add (1);
            ringLock.exit();
        }
    }

    void runJob (const Slot& slot)
    {
        // Nothing thrown by a block may end the worker or reach the host.
        try
        {
            job (slot);
        }
        catch (const std::exception& e)
        {
            juce::Logger::writeToLog (juce::String ("ThreadedAudioProcessing: block failed: ") + e.what());
        }
        catch (...)
        {
            juce::Logger::writeToLog ("ThreadedAudioProcessing: block failed");
        }
    }

    // The audio thread only counts; the worker says it once per preparation.
    void reportDroppedBlocks()
    {
        const auto n = dropped.load();
        if (n > 0 && reportedDrops.load() == 0)
        {
            reportedDrops.store (n);
            juce::Logger::writeToLog (
                "ThreadedAudioProcessing: the block ring was full; blocks are being dropped (" +
                juce::String (n) + " so far)");
        }
    }

    ProcessSpec prepared;
    RingSize size;
    Job job;
    juce::AbstractFifo fifo{1};
    std::unique_ptr<Slot[]> slots;
    std::atomic<int> periodMs{10};
    juce::CriticalSection ringLock;
    juce::WaitableEvent drained;
    std::atomic<juce::int64> pushed{0};
    std::atomic<juce::int64> completed{0};
    std::atomic<juce::int64> dropped{0};
    std::atomic<bool> exitRequested{false};
    std::atomic<juce::int64> reportedDrops{0};
};

} // namespace Audio
