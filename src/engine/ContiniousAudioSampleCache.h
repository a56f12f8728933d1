#pragma once

#include "engine/ProcessingSetup.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// The newest samples a unit has processed, one ring per channel, and the sample position just
// after the newest of them. Written on the worker thread only; never allocates while writing.
class ContiniousAudioSampleCache
{
public:
    struct Ring
    {
        int oldestIndex = 0;
        int writeIndex = 0;
        int filled = 0;
        int capacity = 0;
        std::vector<float> samples;
    };

    // numChannels rings of capacity zeros; the position stays.
    void resize (int numChannels, int capacity);
    void clear();
    void reset();
    // A different position is a discontinuity: the rings are emptied.
    void setPosition (juce::int64 newPosition);

    // Copies the block's channels into their rings; a block longer than a ring leaves the ring
    // holding the block's newest samples. The position does not move.
    void write (const Audio::ProcessingBlock& block);
    void append (const Audio::ProcessingBlock& block);

    // Copies up to block.numSamples cached samples per channel, oldest first, to the block's
    // buffer from its start sample, and shortens the block to what was copied.
    void read (Audio::ProcessingBlock& block) const;
    juce::AudioBuffer<float> readAll() const;

    int getNumChannels() const noexcept { return static_cast<int> (rings.size()); }
    int getCacheSize() const noexcept { return rings.empty() ? 0 : rings.front().capacity; }
    int getNumSamplesCached() const noexcept { return rings.empty() ? 0 : rings.front().filled; }
    juce::int64 getPosition() const noexcept { return position; }
    void advancePosition (int numSamples) noexcept { position += numSamples; }

    const Ring& getRing (int channel) const { return rings[static_cast<std::size_t> (channel)]; }

private:
    static void writeRing (Ring& ring, const float* source, int numSamples) noexcept;

    juce::int64 position = 0;
    std::vector<Ring> rings;
};
