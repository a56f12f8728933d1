#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Audio
{

// One piece of audio as the worker measures it: the samples of one or more contiguous host blocks
// (or of part of a long one) and the host's position at its start. The memory is allocated when the
// ring is prepared and reused for every piece afterwards.
template <typename T> struct AudioSampleBufferWithMetaData
{
    juce::AudioBuffer<float> buffer;
    int startSample = 0;
    int numSamples = 0;
    // Channels holding samples of this block; the buffer may have more.
    int numChannels = 0;
    T metaData{};
    // Samples the host sent before this piece that found no room in the ring and were not measured.
    juce::int64 samplesDroppedBefore = 0;
};

// How the position of a block moves when the block is split: the part that starts `offset` samples
// later carries a position that many samples later. Other kinds of metadata are kept as they are.
// Whether a block whose metadata is `next` continues, without a jump, a piece that started with
// `first` and holds `length` samples so far (then the two share one piece).
template <typename T> struct MetaDataOffset
{
    static T apply (const T& metaData, juce::int64, double) { return metaData; }
    static bool continues (const T&, juce::int64, const T&) { return true; }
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

    // The measurement reads the transport state, the position in samples and the frame rate; a
    // piece keeps the other fields of its first block.
    static bool continues (const juce::AudioPlayHead::PositionInfo& first, juce::int64 length,
                           const juce::AudioPlayHead::PositionInfo& next)
    {
        if (first.getIsPlaying() != next.getIsPlaying() || first.getIsRecording() != next.getIsRecording())
            return false;
        const auto a = first.getTimeInSamples(), b = next.getTimeInSamples();
        if (a.hasValue() != b.hasValue() || (a.hasValue() && *a + length != *b))
            return false;
        const auto fa = first.getFrameRate(), fb = next.getFrameRate();
        return fa.hasValue() == fb.hasValue() && (!fa.hasValue() || *fa == *fb);
    }
};

} // namespace Audio
