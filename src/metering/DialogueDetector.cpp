/*
 * Wraps the speech engine's C interface. prepare sizes, allocates with malloc and initialises a
 * block of engine state. process passes samples to that state and maps the engine's answers to the
 * classifier's classes. The destructor and each new prepare free the state, and reset runs prepare
 * again at the stored rate.
 */
#include "metering/DialogueDetector.h"

#include "metering/SpeechEngine.h"

#include <cmath>
#include <cstdlib>

namespace vantor::Metering
{
DialogueDetector::~DialogueDetector()
{
    freeEngineState();
}

void DialogueDetector::freeEngineState()
{
    std::free (engineState);
    engineState = nullptr;
}

bool DialogueDetector::prepare (float rate)
{
    // Freed first, so a failed prepare leaves no engine state and process answers undetermined;
    // the rate is stored even on failure, so reset retries the same rate.
    freeEngineState();
    sampleRate = rate;
    // Guards the integer conversions below; the engine itself accepts only 16000 Hz.
    if (!(rate > 0.0f) || rate > 1.0e7f)
        return false;

    // At 16000 Hz this is 8192 samples, one 512 ms block.
    const auto maximumBlockSize = (uint32_t)(rate * 512.0f / 1000.0f);
    const std::size_t size = speechEngineQueryMemorySize ((int32_t)rate, maximumBlockSize);
    if (size == 0)
        return false;
    void* memory = std::malloc (size);
    if (memory == nullptr)
        return false;
    if (speechEngineInit (memory, size, (int32_t)rate, maximumBlockSize) != speechEngineOk)
    {
        std::free (memory);
        return false;
    }
    engineState = memory;
    return true;
}

SpeechClassifierBase::Class DialogueDetector::process (const float* samples, int32_t numSamples)
{
    if (engineState == nullptr || numSamples < 0)
        return Class::undetermined;
    switch (speechEngineProcess (engineState, samples, (uint32_t)numSamples))
    {
    case speechEngineSpeech:
        return Class::speech;
    case speechEngineNoSpeech:
        return Class::noSpeech;
    default:
        return Class::undetermined;
    }
}

void DialogueDetector::reset()
{
    // Nothing to rebuild before the first prepare.
    if (sampleRate != 0.0f)
        prepare (sampleRate);
}

float DialogueDetector::getBlockSize() const
{
    return sampleRate * 512.0f / 1000.0f;
}

uint32_t DialogueDetector::getLatency() const
{
    // Three blocks of 512 ms: at 16000 Hz this is 24576 samples.
    const float latency = sampleRate * 1536.0f / 1000.0f;
    if (!(latency > 0.0f))
        return 0;
    if (latency >= 4294967295.0f)
        return UINT32_MAX;
    // Nearest, ties to even (the default rounding mode).
    return (uint32_t)std::nearbyint (latency);
}

SpeechClassifierBase* createDialogueDetector()
{
    return new DialogueDetector();
}
} // namespace vantor::Metering
