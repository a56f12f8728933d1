#pragma once

// Speech engine: decides for a stream of mono audio whether the last two seconds hold speech.
// Three plain functions over one caller-owned memory block; no allocation, no global state.
//
// The engine runs at 16000 Hz only. Its callers resample to that rate first, so any other rate
// is refused rather than run through conversion filters that do not exist.
#include "metering/SpeechFeatureTrackers.h"

#include <cstddef>
#include <cstdint>

namespace vantor::Metering
{
constexpr int32_t speechEngineSampleRate = 16000;

// Status codes of speechEngineInit, shared with the other plain primitives.
constexpr int32_t speechEngineOk = 0;
constexpr int32_t speechEngineInvalidArgument = 5000003;

// Decisions returned by speechEngineProcess.
constexpr int32_t speechEngineNoDecision = -1;
constexpr int32_t speechEngineNoSpeech = 0;
constexpr int32_t speechEngineSpeech = 1;

struct SpeechEngineResampler
{
    int32_t up;
    int32_t down;
    int32_t outputsPerFrame;
    int32_t inputsPerFrame;
    int32_t filterLength;
    int32_t ringSize;
    int32_t ringMask;
    int32_t phase;
    int32_t writePosition;
    int32_t pending;
    const float* coefficients;
    float* ring;
    float heldSample;
    int32_t primed;
};

struct SpeechEngineFifo
{
    int32_t capacity;
    int32_t readPosition;
    int32_t writePosition;
    // capacity floats follow

    float* data() { return reinterpret_cast<float*> (this + 1); }
    int32_t filled() const;
    // Appends the values times 32768 (the engine works on the 16-bit scale).
    void appendScaled (const float* values, int32_t count);
    void remove (float* values, int32_t count);
};

struct SpeechEngineState
{
    spectralSlopeTracker* spectralSlope;
    stumpClassifier* classifier;
    energyPeriodicityTracker* energyPeriodicity;
    energyDipTracker* energyDip;
    variancePeriodicityTracker* variancePeriodicity;
    spectralFluxTracker* spectralFlux;
    zeroCrossingMedianTracker* zeroCrossingMedian;
    zeroCrossingSkewTracker* zeroCrossingSkew;
    SpeechEngineResampler* resampler;
    float* scaledInput;
    float* inputFrame;
    float* frame;
    SpeechEngineFifo* fifo;

    float features[speechNumFeatures];
    int32_t sampleRate;
    int32_t frameCounter;
    int32_t latestDecision;
    // Longest input the buffers hold; longer calls are taken in pieces of this size.
    uint32_t maximumBlockSize;
};

// Bytes the state needs for the rate and the largest count one process call gets; 0 when the
// rate is not 16000 Hz or the block size is 0 or too large to lay out.
std::size_t speechEngineQueryMemorySize (int32_t sampleRate, uint32_t maximumBlockSize);

// Lays the state out in memory and initialises it. Returns speechEngineOk, or
// speechEngineInvalidArgument (memory untouched) for a null block, an unsupported rate or block
// size, or a block smaller than the query asks for.
int32_t speechEngineInit (void* memory, std::size_t size, int32_t sampleRate, uint32_t maximumBlockSize);

// Runs every complete frame of the samples (nominally -1 to 1) and returns the latest decision:
// speechEngineSpeech, speechEngineNoSpeech or speechEngineNoDecision.
int32_t speechEngineProcess (void* memory, const float* samples, uint32_t count);
} // namespace vantor::Metering
