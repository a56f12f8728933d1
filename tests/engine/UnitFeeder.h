#pragma once

#include "engine/Time.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace Audio
{

// Feeds a unit block by block, telling it each block's time first, as the worker does. The audio
// repeats when the feed runs past its end.
struct UnitFeeder
{
    juce::AudioBuffer<float> audio;
    int blockSize = 480;
    juce::int64 position = 0;
    double rate = 48000.0;

    template <typename Unit> void feed (Unit& unit, double seconds)
    {
        const auto end = position + static_cast<juce::int64> (seconds * rate);
        juce::AudioBuffer<float> block (audio.getNumChannels(), blockSize);
        while (position < end)
        {
            const int n = static_cast<int> (juce::jmin<juce::int64> (blockSize, end - position));
            const int from = static_cast<int> (position % audio.getNumSamples());
            for (int c = 0; c < audio.getNumChannels(); ++c)
                block.copyFrom (c, 0, audio, c, from, n);
            unit.setTimeOfNextInput (Time (position, rate));
            unit.runProcess ({&block, 0, n});
            position += n;
        }
    }
};

} // namespace Audio
