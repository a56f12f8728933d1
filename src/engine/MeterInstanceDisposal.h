#pragma once

#include "engine/AbstractThreadSafeProcessingUnit.h"

namespace Audio
{

// Makes the units' meters with the empty instance name and deletes them at once. The deletion
// waits for the unit's state lock, so a reader on another thread that still looks at an instance
// the unit has just replaced finishes first.
template <class Meter>
class MeterInstanceDisposal : public vantor::AbstractThreadSafeProcessingUnit<Meter>::InstanceDisposal
{
public:
    explicit MeterInstanceDisposal (const juce::CriticalSection& unitStateLock) : stateLock (unitStateLock) {}

    using vantor::AbstractThreadSafeProcessingUnit<Meter>::InstanceDisposal::createInstance;

    Meter* createInstance (const ProcessingSetup&, const juce::NamedValueSet&) override
    {
        return new Meter (std::string());
    }

    bool disposeInstance (Meter* instance) override
    {
        const juce::ScopedLock lock (stateLock);
        delete instance;
        return true;
    }

private:
    const juce::CriticalSection& stateLock;
};

} // namespace Audio
