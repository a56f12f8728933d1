#pragma once

// Interface of a speech classifier: prepared for a sample rate, it answers every block of one
// channel with the latest speech decision.
#include <cstdint>

namespace vantor::Metering
{
class SpeechClassifierBase
{
public:
    enum class Class : int
    {
        speech = 0,
        noSpeech = 1,
        undetermined = 2, // no decision yet, or the classifier reported something else
    };

    virtual ~SpeechClassifierBase() = default;

    // Sets up for the rate and drops all earlier state; true on success.
    virtual bool prepare (float sampleRate) = 0;
    virtual Class process (const float* samples, int32_t numSamples) = 0;
    // Back to the state right after prepare, at the same rate.
    virtual void reset() = 0;
    // The number of samples process expects.
    virtual float getBlockSize() const = 0;
    virtual uint32_t getLatency() const = 0;
};

// Makes a new classifier that the caller owns.
using SpeechClassifierFactory = SpeechClassifierBase* (*)();
} // namespace vantor::Metering
