/*
 * A reading thread fills a ring of at least two blocks from the file's start, while the taker
 * takes them in the same order through next and release. The count filled holds the blocks read
 * but not yet handed back. Both sides share one mutex and sleep on their own condition variable,
 * and each wakes the other only when the other is marked as sleeping.
 */
#include "filemeter/AudioFileReadAhead.h"

#include <algorithm>
#include <chrono>

// A negative reported length is clamped to zero, so such a file yields no blocks.
AudioFileReadAhead::AudioFileReadAhead (juce::AudioFormatReader& readerToUse, int blockLength, int numBlocks)
    : reader (readerToUse), length (std::max<juce::int64> (0, readerToUse.lengthInSamples)),
      ring ((std::size_t)std::max (2, numBlocks))
{
    const int channels = static_cast<int> (reader.numChannels);
    for (auto& block : ring)
        block.buffer.setSize (channels, std::max (1, blockLength));
    // Started last, once every buffer is sized, because readAll writes into them at once.
    thread = std::thread ([this] { readAll(); });
}

AudioFileReadAhead::~AudioFileReadAhead()
{
    stop();
}

void AudioFileReadAhead::stop()
{
    {
        const std::lock_guard<std::mutex> guard (lock);
        // Set under the lock so that a waiter checking its predicate cannot miss it between check
        // and wait.
        stopping = true;
    }
    readerWake.notify_one();
    takerWake.notify_one();
    if (thread.joinable())
        thread.join();
}

void AudioFileReadAhead::readAll()
{
    const int size = static_cast<int> (ring.size());
    const int channels = static_cast<int> (reader.numChannels);
    int writeIndex = 0;
    for (juce::int64 position = 0; position < length;)
    {
        {
            std::unique_lock<std::mutex> guard (lock);
            // With 16 blocks the reader sleeps at 16 filled and is woken once the taker brings
            // filled down to 8.
            if (filled == size && !stopping)
            {
                // Woken only once half the ring is free again, so the reader sleeps rarely and long.
                readerSleeping = true;
                readerWake.wait (guard, [this, size] { return stopping || filled <= size / 2; });
                readerSleeping = false;
            }
            if (stopping)
                return;
        }

        auto& block = ring[(std::size_t)writeIndex];
        const int n =
            static_cast<int> (std::min<juce::int64> (block.buffer.getNumSamples(), length - position));
        // Clearing keeps the samples after n zero in a short last block.
        block.buffer.clear();
        reader.read (block.buffer.getArrayOfWritePointers(), channels, position, n);
        block.numSamples = n;
        block.position = position;
        position += n;
        writeIndex = (writeIndex + 1) % size;

        bool wake = false;
        {
            const std::lock_guard<std::mutex> guard (lock);
            ++filled;
            // Set as soon as the last block is counted, so the taker gets null once it has taken
            // that block.
            finished = position >= length;
            wake = takerSleeping;
        }
        if (wake)
            takerWake.notify_one();
    }

    {
        const std::lock_guard<std::mutex> guard (lock);
        finished = true;
    }
    takerWake.notify_one();
}

AudioFileReadAhead::Block* AudioFileReadAhead::next (const std::function<bool()>& shouldStop)
{
    // A caller may loop on next alone; the block it held is handed back first.
    if (holding)
        release();
    std::unique_lock<std::mutex> guard (lock);
    for (;;)
    {
        // Checked before filled: after stop, blocks already read are not handed out.
        if (stopping)
            return nullptr;
        if (filled > 0)
            break;
        if (finished || (shouldStop && shouldStop()))
            return nullptr;
        // In slices, so that a stop asked for elsewhere is seen while the file is slow to read.
        takerSleeping = true;
        takerWake.wait_for (guard, std::chrono::milliseconds (10));
        takerSleeping = false;
    }
    holding = true;
    return &ring[(std::size_t)takeIndex];
}

void AudioFileReadAhead::release()
{
    if (!holding)
        return;
    holding = false;
    // Changed outside the lock because only the taker uses takeIndex and holding.
    takeIndex = (takeIndex + 1) % static_cast<int> (ring.size());
    bool wake = false;
    {
        const std::lock_guard<std::mutex> guard (lock);
        --filled;
        wake = readerSleeping && filled <= static_cast<int> (ring.size()) / 2;
    }
    if (wake)
        readerWake.notify_one();
}
