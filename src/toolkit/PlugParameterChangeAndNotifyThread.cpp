/*
 * Polls each binding every interval on its own thread and compares its value, in truncated
 * hundredths, with the value last recorded for it. On a difference it triggers the binding's async
 * update, so onChange runs later on the message thread. Bindings and last values share one index
 * and one lock.
 */
#include "toolkit/PlugParameterChangeAndNotifyThread.h"

namespace vantor
{

PlugParameterChangeAndNotifyThread::PlugParameterChangeAndNotifyThread (int intervalInMsToUse)
    : juce::Thread ("PlugParameterChangeAndNotifyThread"), intervalInMs (intervalInMsToUse)
{
}

PlugParameterChangeAndNotifyThread::~PlugParameterChangeAndNotifyThread()
{
    stopThread (1000);
    const juce::ScopedLock hold (lock);
    bindings.clear();
    lastValues.clear();
}

void PlugParameterChangeAndNotifyThread::addBinding (Binding::Ptr binding)
{
    if (binding == nullptr)
        return;
    const juce::ScopedLock hold (lock);
    binding->watched = true;
    bindings.add (binding);
    // One last value per binding from the start, so every binding compares with its own.
    lastValues.add (binding->currentValue());
}

void PlugParameterChangeAndNotifyThread::run()
{
    while (!threadShouldExit())
    {
        {
            const juce::ScopedLock hold (lock);
            for (int i = 0; i < bindings.size(); ++i)
            {
                auto* binding = bindings.getObjectPointerUnchecked (i);
                if (binding == nullptr)
                    continue;
                const auto v = binding->currentValue();
                // Example: a recorded 0.5 and a current 0.509 both give 50, so nothing happens;
                // 0.52 gives 52, notifies and becomes the recorded value.
                if ((int) (100.0f * v) != (int) (100.0f * lastValues.getReference (i)))
                {
                    binding->triggerAsyncUpdate();
                    lastValues.set (i, v);
                }
            }
        }
        // The lock is released before waiting, so addBinding is not held up by the pause.
        wait (intervalInMs);
    }

    const juce::ScopedLock hold (lock);
    for (auto* binding : bindings)
        binding->watched = false;
    bindings.clear();
    lastValues.clear();
}

} // namespace vantor
