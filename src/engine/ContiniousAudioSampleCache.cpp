/*
 * Keeps the newest samples of each channel in a fixed-size ring, together with a running sample
 * position. resize allocates the rings, write and append copy blocks in with wraparound, and read
 * and readAll copy them back oldest first. setPosition empties the rings whenever the position
 * jumps. The cached count reported for every channel is the first ring's fill count.
 */
#include "engine/ContiniousAudioSampleCache.h"

#include <algorithm>
#include <cstring>

void ContiniousAudioSampleCache::resize (int numChannels, int capacity)
{
    // Clearing first drops the old rings, so each one is rebuilt at the new capacity with all
    // indices at zero.
    rings.clear();
    rings.resize (static_cast<std::size_t> (juce::jmax (0, numChannels)));
    for (auto& ring : rings)
    {
        // Negative sizes are clamped to zero; a zero-capacity ring ignores every write.
        ring.capacity = juce::jmax (0, capacity);
        ring.samples.assign (static_cast<std::size_t> (ring.capacity), 0.0f);
    }
}

void ContiniousAudioSampleCache::clear()
{
    for (auto& ring : rings)
    {
        // Capacity and storage are kept, so clearing never reallocates.
        ring.oldestIndex = ring.writeIndex = ring.filled = 0;
        std::fill (ring.samples.begin(), ring.samples.end(), 0.0f);
    }
}

void ContiniousAudioSampleCache::reset()
{
    position = 0;
    clear();
}

void ContiniousAudioSampleCache::setPosition (juce::int64 newPosition)
{
    // The same position keeps the cached samples; any other value, forward or back, discards them.
    if (newPosition == position)
        return;
    position = newPosition;
    clear();
}

void ContiniousAudioSampleCache::writeRing (Ring& ring, const float* source, int numSamples) noexcept
{
    if (ring.capacity <= 0 || numSamples <= 0)
        return;

    // Only the newest capacity samples can stay; older ones would be overwritten anyway.
    const int skipped = juce::jmax (0, numSamples - ring.capacity);
    // Example: capacity 4, writeIndex 1, 10 samples. skipped is 6, writeIndex moves to (1+6)%4=3,
    // and the last 4 samples land at index 3 and then at 0..2.
    const int n = numSamples - skipped;
    source += skipped;
    if (skipped > 0)
        ring.writeIndex =
            static_cast<int> ((ring.writeIndex + static_cast<juce::int64> (skipped)) % ring.capacity);

    const int first = juce::jmin (n, ring.capacity - ring.writeIndex);
    std::memcpy (ring.samples.data() + ring.writeIndex, source,
                 sizeof (float) * static_cast<std::size_t> (first));
    if (n > first)
        std::memcpy (ring.samples.data(), source + first,
                     sizeof (float) * static_cast<std::size_t> (n - first));

    ring.writeIndex = (ring.writeIndex + n) % ring.capacity;
    // filled counts every incoming sample, skipped ones included. Once it reaches capacity the
    // ring is full, and the oldest sample sits where the next write starts.
    const juce::int64 filled = static_cast<juce::int64> (ring.filled) + numSamples;
    if (filled >= ring.capacity)
    {
        ring.filled = ring.capacity;
        ring.oldestIndex = ring.writeIndex;
    }
    else
    {
        ring.filled = static_cast<int> (filled);
    }
}

void ContiniousAudioSampleCache::write (const Audio::ProcessingBlock& block)
{
    if (block.buffer == nullptr || block.numSamples <= 0)
        return;
    // Extra block channels are ignored, and rings without a matching block channel are left
    // untouched.
    const int numChannels = juce::jmin (block.buffer->getNumChannels(), getNumChannels());
    for (int c = 0; c < numChannels; ++c)
        writeRing (rings[static_cast<std::size_t> (c)], block.buffer->getReadPointer (c, block.startSample),
                   block.numSamples);
}

void ContiniousAudioSampleCache::append (const Audio::ProcessingBlock& block)
{
    write (block);
    // The position moves by the block length, so it stays just past the newest sample.
    position += juce::jmax (0, block.numSamples);
}

void ContiniousAudioSampleCache::read (Audio::ProcessingBlock& block) const
{
    if (block.buffer == nullptr)
        return;
    const int numChannels = juce::jmin (block.buffer->getNumChannels(), getNumChannels());
    // The count comes from the first ring; each channel is further capped by its own fill count.
    int numRead = juce::jmax (0, juce::jmin (getNumSamplesCached(), block.numSamples));
    for (int c = 0; c < numChannels; ++c)
    {
        const auto& ring = rings[static_cast<std::size_t> (c)];
        const int n = juce::jmin (numRead, ring.filled);
        float* dest = block.buffer->getWritePointer (c, block.startSample);
        // Example: capacity 4, oldestIndex 3, n 4. The first copy takes 1 sample from index 3, and
        // the second takes 3 from index 0.
        const int first = juce::jmin (n, ring.capacity - ring.oldestIndex);
        std::memcpy (dest, ring.samples.data() + ring.oldestIndex,
                     sizeof (float) * static_cast<std::size_t> (first));
        if (n > first)
            std::memcpy (dest + first, ring.samples.data(),
                         sizeof (float) * static_cast<std::size_t> (n - first));
    }
    // The block is shortened to the common count even if some channel copied fewer samples.
    block.numSamples = numRead;
}

juce::AudioBuffer<float> ContiniousAudioSampleCache::readAll() const
{
    const int n = getNumSamplesCached();
    if (rings.empty() || n <= 0)
        return {};
    juce::AudioBuffer<float> all (getNumChannels(), n);
    // Zeroing first leaves silence wherever a channel holds fewer samples than the first ring.
    all.clear();
    Audio::ProcessingBlock block{&all, 0, n};
    read (block);
    return all;
}
