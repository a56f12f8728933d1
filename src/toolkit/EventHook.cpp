/*
 * Creates an EventHook named after a component and hands ownership to
 * ComponentOwnedObjectDeleteHelper with that component.
 */
#include "toolkit/EventHook.h"

#include "toolkit/ComponentOwnedObjectDeleteHelper.h"

#include <typeinfo>

namespace Events
{

EventHook* createHookFor (juce::Component& component)
{
    // The name joins the type name, whose format varies by compiler, and the component ID with
    // ":".
    auto hook = std::make_unique<EventHook> (juce::String (typeid (component).name()) + ":" +
                                             component.getComponentID());
    // The returned pointer does not own the hook.
    auto* result = hook.get();
    vantor::ComponentOwnedObjectDeleteHelper<EventHook>::create (component, std::move (hook), false);
    return result;
}

} // namespace Events
