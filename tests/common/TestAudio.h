#pragma once

// Test signals and WAV reading shared by the tests. JUCE-free, so the metering tests can use it.
#include <cstdint>
#include <string>
#include <vector>

namespace testaudio
{
// Channel-major audio: samples[channel][frame].
struct Buffer
{
    double sampleRate = 48000.0;
    std::vector<std::vector<float>> samples;

    size_t numChannels() const { return samples.size(); }
    size_t numFrames() const { return samples.empty() ? 0 : samples.front().size(); }
    void append (const Buffer& other);
};

// The folder that holds the shared test data (EBU files and their table).
std::string sharedDir();
// The EBU files' folder: $KESTRA_EBU_DIR, else testdata/ebu of the shared folder; empty when neither
// exists (a clone with nothing beside it).
std::string ebuDir();
std::string ebuFile (const std::string& name);

// Reads 16/24/32-bit integer PCM and 32-bit float WAV files; throws std::runtime_error otherwise.
Buffer readWav (const std::string& path);
// Writes 32-bit float WAV (for handing generated signals to external tools).
void writeWav (const std::string& path, const Buffer& buffer);

// A sine of the given per-channel peak level in dBFS, in phase on every channel.
Buffer sine (double sampleRate, size_t channels, double frequency, double peakDbfs, double seconds,
             double phaseRadians = 0.0);
// Silence of the given length.
Buffer silence (double sampleRate, size_t channels, double seconds);
// Deterministic white noise with the given RMS level in dBFS (xorshift, seeded).
Buffer noise (double sampleRate, size_t channels, double rmsDbfs, double seconds, uint32_t seed = 1);

double dbToGain (double db);
} // namespace testaudio
