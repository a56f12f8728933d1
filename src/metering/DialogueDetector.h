#pragma once

#include "metering/SpeechClassifierBase.h"

namespace vantor::Metering
{
// The speech classifier over the speech engine. Blocks are 512 ms and decisions lag by three
// blocks. The engine runs at 16000 Hz only, so prepare fails at any other rate.
class DialogueDetector : public SpeechClassifierBase
{
public:
    DialogueDetector() = default;
    ~DialogueDetector() override;
    DialogueDetector (const DialogueDetector&) = delete;
    DialogueDetector& operator= (const DialogueDetector&) = delete;

    bool prepare (float sampleRate) override;
    // Answers undetermined while there is no engine state (never prepared, or prepare failed).
    Class process (const float* samples, int32_t numSamples) override;
    void reset() override;
    float getBlockSize() const override;
    uint32_t getLatency() const override;

    bool isPrepared() const { return engineState != nullptr; }

private:
    void freeEngineState();

    void* engineState = nullptr;
    float sampleRate = 0.0f;
};

// The factory that the dialogue measurement hands to its classifiers.
SpeechClassifierBase* createDialogueDetector();
} // namespace vantor::Metering
