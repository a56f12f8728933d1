/*
 * Turns global mouse moves into one immediate call and one call an interval later. The first move
 * starts the timer and calls back. Moves are ignored while the timer runs, and the tick stops it
 * and calls back.
 */
#include "toolkit/MouseMovementListener.h"

MouseMovementListener::MouseMovementListener (std::function<void()> callbackToUse)
    : callback (std::move (callbackToUse))
{
    const juce::MessageManagerLock lock;
    juce::Desktop::getInstance().addGlobalMouseListener (this);
}

MouseMovementListener::~MouseMovementListener()
{
    stopTimer();
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
}

void MouseMovementListener::mouseMove (const juce::MouseEvent&)
{
    if (isTimerRunning())
        return;
    startTimer (intervalInMs);
    if (callback)
        callback();
}

void MouseMovementListener::timerCallback()
{
    stopTimer();
    if (callback)
        callback();
}
