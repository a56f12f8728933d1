#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// A timer whose tick is a stored function, so that one class can own several independent timers
// as members. Interval, start and stop are the framework timer's own.
struct NestedTimer : public juce::Timer
{
    explicit NestedTimer (std::function<void()> callbackToUse) : callback (std::move (callbackToUse)) {}

    // Stops first, so no tick can reach the function while it is being destroyed.
    ~NestedTimer() override { stopTimer(); }

    void timerCallback() override
    {
        // An empty function would throw on the message loop, where nothing catches it.
        if (callback)
            callback();
    }

    std::function<void()> callback;

    JUCE_DECLARE_NON_COPYABLE (NestedTimer)
};
