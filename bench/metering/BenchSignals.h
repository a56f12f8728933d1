#pragma once

// Programme-like test material for the metering benchmarks: a few minutes of music-like sound
// (chords of harmonic tones, a noise bed, drum hits), with quiet and loud sections and peaks near
// full scale, generated in code so every run measures the same samples.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace benchsignals
{
/** Channel-major samples: channels[c][frame]. */
using Channels = std::vector<std::vector<float>>;

/** Deterministic uniform numbers in [-1, 1). */
class Random
{
public:
    explicit Random (std::uint32_t seed) : state (seed != 0 ? seed : 1u) {}

    float next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float> (state) * (2.0f / 4294967296.0f) - 1.0f;
    }

private:
    std::uint32_t state;
};

/** Programme-like material of the given length. Sections of four seconds alternate between loud
    (peaks just below or above full scale) and quiet passages; channels share the music but each has
    its own noise and a slightly different mix. */
inline Channels programme (double sampleRate, std::size_t numChannels, double seconds, std::uint32_t seed = 1)
{
    const auto numFrames = static_cast<std::size_t> (seconds * sampleRate);
    Channels out (numChannels, std::vector<float> (numFrames, 0.0f));
    Random random (seed);

    const double roots[] = {110.0, 146.83, 130.81, 164.81, 98.0, 123.47};
    const double chord[] = {1.0, 1.25, 1.5, 2.0};
    const double twoPi = 6.283185307179586;
    std::vector<float> bed (numChannels, 0.0f);
    float drum = 0.0f;
    const double beat = 0.5 * sampleRate;

    for (std::size_t n = 0; n < numFrames; ++n)
    {
        const double t = double (n) / sampleRate;
        const auto section = static_cast<std::size_t> (t / 4.0);
        const double sectionGain = (section % 3 == 2) ? 0.08 : (section % 3 == 1 ? 0.45 : 0.9);
        const double root = roots[(static_cast<std::size_t> (t / 2.0)) % 6];

        double music = 0.0;
        for (double interval : chord)
            for (int harmonic = 1; harmonic <= 4; ++harmonic)
                music += std::sin (twoPi * root * interval * harmonic * t) / (harmonic * 6.0);

        // A decaying noise burst on every beat.
        if (std::fmod (double (n), beat) < 1.0)
            drum = 1.0f;
        drum *= 0.9995f;

        for (std::size_t c = 0; c < numChannels; ++c)
        {
            bed[c] = 0.97f * bed[c] + 0.03f * random.next();
            const double pan = c % 2 == 0 ? 1.0 : 0.85;
            const double value =
                sectionGain * (pan * music * 0.55 + 3.0 * bed[c] + 0.6 * drum * random.next());
            out[c][n] = static_cast<float> (value);
        }
    }
    return out;
}
} // namespace benchsignals
