#pragma once

#include "framework/CTBuffer.h"

namespace vantor
{

// Raises the rate of float channels by 4 or 6 with a fixed 96-tap linear-phase low-pass split into
// polyphase rows. The latency is 48 output samples for both ratios.
class CSimpleUpsampleWithFixedLatency
{
public:
    static constexpr int numPrototypeTaps = 96;
    static constexpr int maxRatio = 6;
    static constexpr int maxTapsPerPhase = 48;

    CSimpleUpsampleWithFixedLatency();
    virtual ~CSimpleUpsampleWithFixedLatency() = default;

    // 0 on success, -1 for a ratio other than 4 or 6 or a non-positive channel count or block
    // size. Always clears the history; the object can process only after an init that succeeded.
    int init (int numChannels, int maxBlockSize, int ratio);

    // Writes numInputSamples * ratio samples per channel and returns that count. Returns -1 and
    // writes nothing when no init has succeeded or the block is negative or larger than the
    // maximum block size given to init.
    int process (const float* const* input, int numInputSamples, float* const* output);

    int toInputSamples (int numOutputSamples) const { return numOutputSamples / ratio; }
    int getLatencyInOutputSamples() const { return latencyInOutputSamples; }
    int getLatencyInInputSamples() const { return latencyInInputSamples; }
    int getRatio() const { return ratio; }
    int getTapsPerPhase() const { return taps; }
    int getNumChannels() const { return numChannels; }
    int getMaxBlockSize() const { return maxBlockSize; }

    // The prototype filter of a ratio (96 values), or null for another ratio.
    static const double* getPrototype (int ratio);

    // Whether this processor can run the 512-bit kernels, which the AVX back end then uses.
    static bool hasWideKernels() noexcept;
    // Lets the AVX back end use the 512-bit kernels where the processor has them (the default), or
    // keeps it on 256 bits. Every kernel gives the same bits; this is for comparing them.
    static void allowWideKernels (bool allowed) noexcept;

private:
    CTBuffer<float> history;
    CTBuffer<float> phaseRows;
    int ratio = 1;
    int taps = 0;
    int latencyInOutputSamples = 0;
    int latencyInInputSamples = 0;
    int numChannels = 0;
    int maxBlockSize = 0;
    bool ready = false;
};

} // namespace vantor
