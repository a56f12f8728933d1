#pragma once

#include "engine/AudioSampleBufferWithMetaData.h"
#include "platform/WakeUpSignal.h"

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

// How much audio the ring holds, in what pieces the worker measures it and how often it looks.
struct RingSize
{
    // Samples per piece the worker measures: the longest block the host announced (longer host
    // blocks are split, so the memory stays bounded for any block size).
    int blockLength = 0;
    // Samples the ring holds: one second and one announced block more (at least two blocks), so
    // every block of a second fits whatever the sizes of the blocks that arrive.
    int capacity = 0;
    // Entries for the pieces: contiguous small host blocks share one, so only host blocks whose
    // positions jump need one each.
    int numEntries = 0;
    int blocksPerSecond = 0; // announced blocks per second (at least one)
    int periodMs = 0;        // the worker looks at least this often, besides being woken by audio

    static constexpr int maxBlockLength = 16384;

    // Also defined for nonsense input (no rate, no block size): the smallest ring.
    static RingSize forSetup (double sampleRate, int maximumBlockSize) noexcept
    {
        RingSize r;
        r.blockLength = std::clamp (maximumBlockSize, 1, maxBlockLength);
        double rate = std::isfinite (sampleRate) && sampleRate > 0.0 ? std::ceil (sampleRate) : 0.0;
        rate = std::min (rate, 4.0 * 1024.0 * 1024.0);
        r.capacity = std::max (static_cast<int> (rate), r.blockLength) + r.blockLength;
        const int piecesOfCapacity = (r.capacity + r.blockLength - 1) / r.blockLength;
        r.numEntries = std::min (r.capacity, r.capacity / 16 + piecesOfCapacity) + 2;
        r.blocksPerSecond = std::max (1, static_cast<int> (std::trunc (rate / r.blockLength)));
        r.periodMs =
            std::max (1, static_cast<int> (std::trunc (1000.0f / static_cast<float> (r.blocksPerSecond))));
        return r;
    }
};

// The hand-off between the host's audio thread and the measuring worker: a single-producer,
// single-consumer ring of samples with a ring of entries that say where each piece starts in the
// host's time, drained by the thread "ThreadedAudioProcessing". The audio thread never locks, waits
// or allocates in push. Contiguous host blocks are
// gathered into pieces of the announced length, so blocks of any size (1 … announced) fill the ring
// by their samples. The worker runs the installed job for each piece while holding the ring lock,
// which preparation, job changes and stopping take to keep it away.
//
// The worker looks at the ring once per announced block period; audio arriving faster than that
// (a quarter of the ring waiting) wakes it at once.
//
// When the worker falls further behind than the ring holds, the host blocks that find no room are
// dropped; the next piece carries how many samples were dropped before it, so the job can leave a
// gap, and the worker logs the loss at most once a second.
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
    }

    ~ThreadedAudioProcessing() override { stop(); }

    // Sizes the ring for the setup and starts the thread. An unchanged setup with a running thread:
    // nothing happens and queued blocks stay. Returns false (and leaves everything stopped) for a setup
    // without a rate or a block size. Not called while the audio thread pushes (hosts prepare
    // between callbacks).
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
            const int channels = static_cast<int> (s.numChannels);
            samples.setSize (channels, size.capacity + 1);
            samples.clear();
            sampleFifo.setTotalSize (size.capacity + 1);
            entries = std::make_unique<Entry[]> (static_cast<std::size_t> (size.numEntries));
            entryFifo.setTotalSize (size.numEntries);
            piece.buffer.setSize (channels, size.blockLength);
            piece.buffer.clear();
            directPiece.buffer.setSize (channels, size.blockLength);
            directPiece.buffer.clear();
            periodMs.store (size.periodMs);
            openEntry = -1;
            pendingGap = 0;
            seenOpenEntry = -1;
            seenOpenLength = 0;
            pushedSamples.store (0);
            completedSamples.store (0);
            drainTarget.store (0);
            droppedBlocks.store (0);
            droppedSamples.store (0);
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

    // Audio thread. Queues the samples of the block, all or nothing: a block that finds no room is
    // dropped, counted, and becomes a gap before the next queued one. Returns false then.
    bool push (const juce::AudioBuffer<float>& source, int startSample, int numSamples,
               const T& metaData) noexcept
    {
        if (numSamples <= 0)
            return true;
        if (size.capacity <= 0 || entries == nullptr)
        {
            // No ring yet (the host did not prepare): the block is lost, and counted as such.
            dropBlock (numSamples);
            return false;
        }

        const int channels = std::min (source.getNumChannels(), samples.getNumChannels());
        const int newEntries = (numSamples + size.blockLength - 1) / size.blockLength;
        if (sampleFifo.getFreeSpace() < numSamples || entryFifo.getFreeSpace() < newEntries)
        {
            dropBlock (numSamples);
            return false;
        }

        {
            int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
            sampleFifo.prepareToWrite (numSamples, start1, size1, start2, size2);
            for (int ch = 0; ch < channels; ++ch)
            {
                const float* from = source.getReadPointer (ch, startSample);
                if (size1 > 0)
                    juce::FloatVectorOperations::copy (samples.getWritePointer (ch, start1), from, size1);
                if (size2 > 0)
                    juce::FloatVectorOperations::copy (samples.getWritePointer (ch, start2), from + size1,
                                                       size2);
            }
            sampleFifo.finishedWrite (size1 + size2);
        }

        int offset = extendOpenEntry (numSamples, channels, metaData);
        while (offset < numSamples)
        {
            const int length = std::min (size.blockLength, numSamples - offset);
            int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
            entryFifo.prepareToWrite (1, start1, size1, start2, size2);
            auto& e = entries[(std::size_t)start1];
            e.metaData = MetaDataOffset<T>::apply (metaData, offset, prepared.sampleRate);
            e.numChannels = channels;
            e.gapBefore = pendingGap;
            e.length.store (length);
            pendingGap = 0;
            entryFifo.finishedWrite (1);
            openEntry = start1;
            openLength = length;
            offset += length;
        }
        pushedSamples.fetch_add (numSamples);

        // A quarter of the ring is waiting: the worker need not wait for its period. Below that its
        // period keeps up, and the audio thread makes no call into the system.
        if ((sampleFifo.getNumReady() >= size.capacity / 4 ||
             entryFifo.getNumReady() >= size.numEntries / 4) &&
            !wakePending.exchange (true))
            wakeUp.signal();
        return true;
    }

    // Offline measurement by a caller that waits for every block anyway (a processor measuring a
    // file for itself): runs the job on the block right here, as the worker would, after whatever
    // was queued before. This spares the two wake-ups of the hand-off per block. The ring lock is
    // held meanwhile, so preparation, job changes, resets and stopping keep away as they do from
    // the worker. Never for a realtime audio thread: it locks and measures. Returns false when the
    // block is not measured, because the ring was never prepared or the worker has been stopped.
    bool processOnCallingThread (const juce::AudioBuffer<float>& source, int startSample, int numSamples,
                                 const T& metaData)
    {
        if (numSamples <= 0)
            return true;
        if (entryFifo.getNumReady() > 0)
            waitUntilDrained();

        const juce::ScopedLock sl (ringLock);
        if (size.capacity <= 0 || entries == nullptr)
        {
            dropBlock (numSamples);
            return false;
        }
        if (!isThreadRunning() || exitRequested.load())
            return false;

        // A later push must not lengthen a piece queued before this block.
        openEntry = -1;
        pushedSamples.fetch_add (numSamples);
        const int channels = std::min (source.getNumChannels(), directPiece.buffer.getNumChannels());
        for (int offset = 0; offset < numSamples;)
        {
            const int length = std::min (size.blockLength, numSamples - offset);
            directPiece.metaData = MetaDataOffset<T>::apply (metaData, offset, prepared.sampleRate);
            directPiece.numChannels = channels;
            directPiece.samplesDroppedBefore = pendingGap;
            directPiece.startSample = 0;
            directPiece.numSamples = length;
            pendingGap = 0;
            for (int ch = 0; ch < channels; ++ch)
                juce::FloatVectorOperations::copy (directPiece.buffer.getWritePointer (ch),
                                                   source.getReadPointer (ch, startSample + offset), length);
            if (job)
                runJob (directPiece);
            completedSamples.fetch_add (length);
            offset += length;
        }
        return true;
    }

    // Offline rendering: wakes the worker and waits until it has run every sample queued so far.
    // Returns at once when the worker is not running, so a host never hangs on a stopped worker.
    void waitUntilDrained()
    {
        const auto target = pushedSamples.load();
        drainTarget.store (target);
        wakeUp.signal();
        while (completedSamples.load() < target)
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
        wakeUp.signal();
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
    // Samples queued and not yet taken by the worker.
    int getNumQueuedSamples() const noexcept { return sampleFifo.getNumReady(); }
    juce::int64 getNumDroppedBlocks() const noexcept { return droppedBlocks.load(); }
    juce::int64 getNumDroppedSamples() const noexcept { return droppedSamples.load(); }
    juce::int64 getNumCompletedSamples() const noexcept { return completedSamples.load(); }

private:
    // One piece: where it stands in the host's time, its length and the samples dropped before it.
    // The audio thread may lengthen the newest piece until the worker claims it.
    struct Entry
    {
        T metaData{};
        std::atomic<int> length{0};
        int numChannels = 0;
        juce::int64 gapBefore = 0;
    };
    static constexpr int claimedBit = 1 << 30;

    void dropBlock (int numSamples) noexcept
    {
        pendingGap += numSamples;
        openEntry = -1; // what follows a gap starts a piece of its own
        droppedBlocks.fetch_add (1);
        droppedSamples.fetch_add (numSamples);
    }

    // Audio thread: adds as much of the block as fits to the newest piece when the block continues
    // it; returns how many samples it took.
    int extendOpenEntry (int numSamples, int channels, const T& metaData) noexcept
    {
        if (openEntry < 0)
            return 0;
        auto& e = entries[(std::size_t)openEntry];
        const int room = size.blockLength - openLength;
        if (room <= 0 || e.numChannels != channels ||
            !MetaDataOffset<T>::continues (e.metaData, openLength, metaData))
        {
            openEntry = -1;
            return 0;
        }
        const int taken = std::min (room, numSamples);
        int expected = openLength;
        if (!e.length.compare_exchange_strong (expected, openLength + taken))
        {
            openEntry = -1; // the worker has it already
            return 0;
        }
        openLength += taken;
        return taken;
    }

    void run() override
    {
        while (!threadShouldExit())
        {
            const auto passStart = std::chrono::steady_clock::now();
            wakePending.store (false);
            drainQueuedBlocks();
            drained.signal();
            reportDroppedSamples();

            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds> (
                                     std::chrono::steady_clock::now() - passStart)
                                     .count();
            const auto rest = static_cast<long long> (periodMs.load()) - elapsed;
            if (rest > 0 && !threadShouldExit())
                wakeUp.wait (static_cast<int> (rest));
        }
        drained.signal();
    }

    void drainQueuedBlocks()
    {
        while (!threadShouldExit() && entryFifo.getNumReady() > 0)
        {
            // Someone re-prepares or stops the ring: let them finish instead of spinning on the lock.
            if (!ringLock.tryEnter())
            {
                wakeUp.wait (1);
                continue;
            }
            const bool took = takeNextPiece();
            ringLock.exit();
            if (!took)
                break;
        }
    }

    // With the ring lock held: moves the oldest piece out of the ring and runs the job on it. The
    // newest piece is left to grow while the host goes on sending contiguous audio; it is taken
    // once complete, when an offline wait needs it, or when it did not grow for a whole pass.
    bool takeNextPiece()
    {
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        entryFifo.prepareToRead (1, start1, size1, start2, size2);
        if (size1 <= 0)
            return false;
        auto& e = entries[(std::size_t)start1];
        const int seen = e.length.load();
        const bool newest = entryFifo.getNumReady() == 1;
        if (newest && seen < size.blockLength && completedSamples.load() >= drainTarget.load() &&
            !(seenOpenEntry == start1 && seenOpenLength == seen))
        {
            seenOpenEntry = start1;
            seenOpenLength = seen;
            return false;
        }
        seenOpenEntry = -1;

        const int length = e.length.fetch_or (claimedBit) & ~claimedBit;
        piece.metaData = e.metaData;
        piece.numChannels = e.numChannels;
        piece.samplesDroppedBefore = e.gapBefore;
        piece.startSample = 0;
        piece.numSamples = length;
        sampleFifo.prepareToRead (length, start1, size1, start2, size2);
        for (int ch = 0; ch < piece.numChannels; ++ch)
        {
            float* to = piece.buffer.getWritePointer (ch);
            if (size1 > 0)
                juce::FloatVectorOperations::copy (to, samples.getReadPointer (ch, start1), size1);
            if (size2 > 0)
                juce::FloatVectorOperations::copy (to + size1, samples.getReadPointer (ch, start2), size2);
        }
        sampleFifo.finishedRead (size1 + size2);
        entryFifo.finishedRead (1);

        // Without a job the piece is consumed all the same, so an offline wait still ends.
        if (job && !threadShouldExit())
            runJob (piece);
        completedSamples.fetch_add (length);
        return true;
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

    // The audio thread only counts; the worker says it, at most once a second.
    void reportDroppedSamples()
    {
        const auto n = droppedSamples.load();
        // A new preparation counts from 0 again.
        if (n < reportedDroppedSamples)
            reportedDroppedSamples = 0;
        if (n <= reportedDroppedSamples)
            return;
        const auto now = juce::Time::getMillisecondCounter();
        if (lastDropReportMs != 0 && now - lastDropReportMs < 1000u)
            return;
        lastDropReportMs = std::max (1u, now);
        const auto newlyDropped = n - reportedDroppedSamples;
        reportedDroppedSamples = n;
        juce::Logger::writeToLog (
            "ThreadedAudioProcessing: the block ring was full; " + juce::String (newlyDropped) +
            " samples were dropped and are not measured (" + juce::String (n) + " so far)");
    }

    ProcessSpec prepared;
    RingSize size;
    Job job;
    juce::AudioBuffer<float> samples;
    juce::AbstractFifo sampleFifo{1};
    std::unique_ptr<Entry[]> entries;
    juce::AbstractFifo entryFifo{1};
    Slot piece;
    // The piece of a block measured on the caller's thread.
    Slot directPiece;
    std::atomic<int> periodMs{10};
    juce::CriticalSection ringLock;
    juce::WaitableEvent drained;
    vantor::WakeUpSignal wakeUp;
    std::atomic<bool> wakePending{false};
    std::atomic<bool> exitRequested{false};

    // The audio thread's own: the newest piece while it may still grow, and the samples dropped
    // since the last queued piece.
    int openEntry = -1;
    int openLength = 0;
    juce::int64 pendingGap = 0;

    // The worker's own: the newest piece as the last pass left it (also set by preparation, under
    // the ring lock), and the last report of dropped samples.
    int seenOpenEntry = -1;
    int seenOpenLength = 0;
    juce::int64 reportedDroppedSamples = 0;
    juce::uint32 lastDropReportMs = 0;

    std::atomic<juce::int64> pushedSamples{0};
    std::atomic<juce::int64> completedSamples{0};
    std::atomic<juce::int64> drainTarget{0};
    std::atomic<juce::int64> droppedBlocks{0};
    std::atomic<juce::int64> droppedSamples{0};
};

} // namespace Audio
