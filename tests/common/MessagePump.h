#pragma once

// Runs the message loop for GUI tests. Header-only: the compiled test support stays JUCE-free.
#include <juce_events/juce_events.h>

#include <functional>

namespace testgui
{
// Runs the message loop in short slices until the condition holds or the time limit has passed.
// Answers whether the condition held; it is checked once more after the last slice.
inline bool pumpUntil (const std::function<bool()>& condition, int timeLimitMs = 2000, int sliceMs = 5)
{
    auto* mm = juce::MessageManager::getInstance();
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32)juce::jmax (0, timeLimitMs);
    while (!condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();
        mm->runDispatchLoopUntil (juce::jmax (1, sliceMs));
    }
    return true;
}

// Runs the message loop for the given time, whatever happens meanwhile.
inline void pumpFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (juce::jmax (0, milliseconds));
}
} // namespace testgui
