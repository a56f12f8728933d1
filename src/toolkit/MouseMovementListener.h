#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Notices mouse movement anywhere on the desktop: calls its function at the first movement after a
// quiet period and once more an interval (2 s) later, however much the mouse moved in between. While
// its timer runs the mouse has moved within the interval. May be constructed on any thread; it is
// used on the message thread.
struct MouseMovementListener : public juce::MouseListener, public juce::Timer
{
    explicit MouseMovementListener (std::function<void()> callbackToUse);
    ~MouseMovementListener() override;

    void mouseMove (const juce::MouseEvent&) override;
    void timerCallback() override;

    int intervalInMs = 2000;
    std::function<void()> callback;

    JUCE_DECLARE_NON_COPYABLE (MouseMovementListener)
};
