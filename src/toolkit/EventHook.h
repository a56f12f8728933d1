#pragma once

#include <juce_core/juce_core.h>

namespace Events
{

// A lifetime token. An object that registers callbacks in somebody else's list owns a hook and
// hands it with each callback; the list drops the callback once the hook is gone. The name is only
// a label for diagnostics. Message thread only: the weak references are not thread-safe.
struct EventHook
{
    explicit EventHook (const juce::String& hookName = {}) : name (hookName) {}
    virtual ~EventHook() = default;

    juce::String name;

    JUCE_DECLARE_WEAK_REFERENCEABLE (EventHook)
    JUCE_DECLARE_NON_COPYABLE (EventHook)
};

} // namespace Events
