#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace Audio
{

// What every measuring unit is configured with: the host's rate, its largest block and the kind of
// each internal channel.
struct ProcessingSetup
{
    enum ChannelKind
    {
        front = 0,    // left, right, centre
        surround = 1, // and every other type
        lfe = 2
    };

    // A unit that was never configured holds rate -1, block size 0 and no channels.
    ProcessingSetup() = default;
    ProcessingSetup (float rate, int maximumBlockSize, std::vector<int> kinds)
        : sampleRate (rate), blockSize (maximumBlockSize), channelKinds (std::move (kinds))
    {
    }
    ProcessingSetup (double rate, int maximumBlockSize, const juce::AudioChannelSet& channels);

    static int getChannelKind (juce::AudioChannelSet::ChannelType type) noexcept;

    int getNumChannels() const noexcept { return static_cast<int> (channelKinds.size()); }

    bool operator== (const ProcessingSetup& other) const noexcept
    {
        return sampleRate == other.sampleRate && blockSize == other.blockSize &&
               channelKinds == other.channelKinds;
    }
    bool operator!= (const ProcessingSetup& other) const noexcept { return !operator== (other); }

    float sampleRate = -1.0f;
    int blockSize = 0;
    std::vector<int> channelKinds;
};

// A stretch of a host block that a unit measures.
struct ProcessingBlock
{
    juce::AudioBuffer<float>* buffer = nullptr;
    int startSample = 0;
    int numSamples = 0;
};

} // namespace Audio
