#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The play head the file meter's thread hands its processor: playing, at the read position of the
// file. Read and written on that thread only.
class FilePlayHead : public juce::AudioPlayHead
{
public:
    juce::int64 position = 0;
    double sampleRate = 0.0;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setTimeInSamples (position);
        if (sampleRate > 0.0)
            info.setTimeInSeconds (static_cast<double> (position) / sampleRate);
        info.setIsPlaying (true);
        return info;
    }
};
