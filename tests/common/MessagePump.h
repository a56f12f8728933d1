#pragma once

// Runs the message loop for GUI tests. Header-only: the compiled test support stays JUCE-free.
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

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

// Runs the message loop until everything posted to it before this call has been delivered: the loop
// delivers in order, so a marker posted now arrives after all of it. Each further round also
// delivers what the previous round's deliveries posted in turn (a change that travels through
// several asynchronous listeners). Answers whether every marker arrived within the time limit.
inline bool deliverPosted (int rounds = 1, int timeLimitMs = 5000)
{
    for (int round = 0; round < rounds; ++round)
    {
        auto arrived = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([arrived] { *arrived = true; });
        if (!pumpUntil ([arrived] { return *arrived; }, timeLimitMs))
            return false;
    }
    return true;
}

// Runs the message loop until a timer of this period, started now, has ticked. The framework calls
// due timers in the order they fall due, a new timer after those due at the same moment, so every
// timer already running with this period or a shorter one has ticked since the call as well (a
// poll has looked at its values afresh). Answers whether the tick came within the time limit.
inline bool waitForTimersOfPeriod (int periodMs, int timeLimitMs = 5000)
{
    struct Probe : juce::Timer
    {
        void timerCallback() override
        {
            ticked = true;
            stopTimer();
        }
        bool ticked = false;
    } probe;
    probe.startTimer (juce::jmax (1, periodMs));
    return pumpUntil ([&] { return probe.ticked; }, timeLimitMs);
}

// Runs the message loop for the given time, whatever happens meanwhile.
inline void pumpFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (juce::jmax (0, milliseconds));
}
} // namespace testgui
