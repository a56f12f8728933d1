#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

namespace vantor
{

// Watches plug-in parameters from a thread of its own and triggers a binding's notification, which
// the framework delivers on the message thread, whenever its value crosses a hundredth. Stopped by
// being asked and joined.
class PlugParameterChangeAndNotifyThread : public juce::Thread
{
public:
    struct Binding : public juce::ReferenceCountedObject, public juce::AsyncUpdater
    {
        using Ptr = juce::ReferenceCountedObjectPtr<Binding>;

        explicit Binding (juce::AudioProcessorParameter* parameterToWatch) : parameter (parameterToWatch) {}
        ~Binding() override { cancelPendingUpdate(); }

        // The cached value when asked for, or when there is no parameter to ask.
        float currentValue() const
        {
            return useCachedValue || parameter == nullptr ? cachedValue.load() : parameter->getValue();
        }
        void handleAsyncUpdate() override
        {
            if (onChange)
                onChange();
        }

        juce::AudioProcessorParameter* parameter;
        std::atomic<float> cachedValue{0.0f};
        std::atomic<bool> useCachedValue{false};
        std::atomic<bool> watched{false};
        // Called on the message thread.
        std::function<void()> onChange;
    };

    explicit PlugParameterChangeAndNotifyThread (int intervalInMsToUse = 50);
    // Asks the thread to stop and waits up to a second for it.
    ~PlugParameterChangeAndNotifyThread() override;

    // Watches the binding from its current value on: only a later crossing of a hundredth notifies.
    void addBinding (Binding::Ptr binding);

    void run() override;

private:
    juce::CriticalSection lock;
    juce::ReferenceCountedArray<Binding> bindings;
    juce::Array<float> lastValues;
    int intervalInMs;
};

} // namespace vantor
