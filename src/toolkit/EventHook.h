#pragma once

#include <juce_core/juce_core.h>

namespace juce
{
class Component;
}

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

// A hook that lives exactly as long as the component: it is deleted from the component's deletion
// notification, which kills every callback it guards. Named after the component's run-time type
// and ID ("<type>:<id>"). The component owns the hook; the caller gets a non-owning pointer.
EventHook* createHookFor (juce::Component& component);

} // namespace Events
