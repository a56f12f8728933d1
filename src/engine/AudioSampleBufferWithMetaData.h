#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Audio
{

// One slot of the block ring: the samples of (part of) a host block and the host's position for
// it. The memory is allocated when the ring is prepared and reused for every block afterwards.
template <typename T> struct AudioSampleBufferWithMetaData
{
    juce::AudioBuffer<float> buffer;
    int startSample = 0;
    int numSamples = 0;
    // Channels holding samples of this block; the buffer may have more.
    int numChannels = 0;
    T metaData{};
};

// How the position of a block moves when the block is split: the part that starts `offset` samples
// later carries a position that many samples later. Other kinds of metadata are kept as they are.
template <typename T> struct MetaDataOffset
{
    static T apply (const T& metaData, juce::int64, double) { return metaData; }
};

template <> struct MetaDataOffset<juce::AudioPlayHead::PositionInfo>
{
    static juce::AudioPlayHead::PositionInfo apply (const juce::AudioPlayHead::PositionInfo& info,
                                                    juce::int64 offset, double sampleRate)
    {
        auto moved = info;
        if (offset == 0)
            return moved;
        if (const auto samples = info.getTimeInSamples())
            moved.setTimeInSamples (*samples + offset);
        if (const auto seconds = info.getTimeInSeconds(); seconds && sampleRate > 0.0)
            moved.setTimeInSeconds (*seconds + static_cast<double> (offset) / sampleRate);
        return moved;
    }
};

} // namespace Audio
