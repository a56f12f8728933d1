#pragma once

#include "toolkit/ComponentOwnedObjectDeleteHelper.h"
#include "views/RealtimeParameterChangeListener.h"

#include <functional>
#include <memory>

namespace MeterArea
{
// Watches one realtime value at the given rate (polls per second), first report 1 ms after the
// call, and calls back with the value on every change. The watcher belongs to the component and
// is deleted with it, so it never calls back into a deleted component.
template <typename T>
RealtimeParameterChangeListener<T>* watchValue (juce::Component& component, const RealtimeParameter<T>& value,
                                                std::function<void (const T&)> callback, unsigned rateHz)
{
    auto listener = std::make_unique<RealtimeParameterChangeListener<T>>();
    listener->addListener (value, std::move (callback), true, rateHz);
    auto* result = listener.get();
    vantor::ComponentOwnedObjectDeleteHelper<RealtimeParameterChangeListener<T>>::create (
        component, std::move (listener), false);
    return result;
}
} // namespace MeterArea
