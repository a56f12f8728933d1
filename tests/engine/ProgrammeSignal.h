#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <cstdint>

// Deterministic programme-like material for the unit tests: a few tones and noise whose level
// changes every 1.5 s over a 30 dB span, with short loud bursts, so that loudness range and true
// peak are far from trivial.
inline juce::AudioBuffer<float> makeProgramme (double sampleRate, int numChannels, double seconds,
                                               std::uint32_t seed = 11)
{
    const int n = static_cast<int> (std::llround (seconds * sampleRate));
    juce::AudioBuffer<float> out (numChannels, n);
    std::uint32_t state = seed;
    auto noise = [&state]
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float> (state) / 4294967295.0f * 2.0f - 1.0f;
    };
    const double twoPi = 6.283185307179586;
    const int section = static_cast<int> (1.5 * sampleRate);
    for (int i = 0; i < n; ++i)
    {
        const int s = i / section;
        const float levelDb = -36.0f + static_cast<float> ((s * 7) % 31);
        const float gain = std::pow (10.0f, levelDb / 20.0f);
        const double t = i / sampleRate;
        const bool burst = (i % static_cast<int> (4.1 * sampleRate)) < static_cast<int> (0.01 * sampleRate);
        for (int c = 0; c < numChannels; ++c)
        {
            const double f = 220.0 * (1 + (s + c) % 5);
            float v = gain * (0.5f * static_cast<float> (std::sin (twoPi * f * t + c)) + 0.3f * noise());
            if (burst)
                v = 0.95f * static_cast<float> (std::sin (twoPi * 11025.0 * t + 0.3 + c));
            out.setSample (c, i, v);
        }
    }
    return out;
}
