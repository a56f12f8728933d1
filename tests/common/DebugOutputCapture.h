#pragma once

// Collects the toolkit's diagnostic messages while it lives, instead of sending them to the
// debugger output; the previous function comes back when it goes.
#include "toolkit/DebugOutput.h"

#include <mutex>

namespace testgui
{
class DebugOutputCapture
{
public:
    DebugOutputCapture()
    {
        previous = vantor::setDebugOutputFunction (
            [this] (const juce::String& message)
            {
                std::lock_guard<std::mutex> hold (lock);
                messages.add (message);
            });
    }

    ~DebugOutputCapture() { vantor::setDebugOutputFunction (std::move (previous)); }

    juce::StringArray getMessages() const
    {
        std::lock_guard<std::mutex> hold (lock);
        return messages;
    }

    void clear()
    {
        std::lock_guard<std::mutex> hold (lock);
        messages.clear();
    }

private:
    mutable std::mutex lock;
    juce::StringArray messages;
    vantor::DebugOutputFunction previous;
};
} // namespace testgui
