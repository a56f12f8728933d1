#pragma once

#include "toolkit/AsyncDeleter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <type_traits>
#include <utility>

namespace vantor
{

namespace detail
{
template <typename T, typename = void> struct IsStoppable : std::false_type
{
};
template <typename T>
struct IsStoppable<T, std::void_t<decltype (std::declval<T&>().stop())>> : std::true_type
{
};
} // namespace detail

// Ties the life of a helper object (a listener, a synchroniser, a controller) to a component: the
// object is deleted when the component is deleted, at once inside the component's destructor or,
// when asked for, asynchronously on the message thread. The helper owns itself and goes with the
// component. An object whose deletion is deferred and that can be stopped (it has a stop()) is
// stopped when the component goes: what it polls or listens to may belong to an owner that goes
// before the deferred deletion comes (a processor removed right after its window). Message thread
// only.
template <typename T>
class ComponentOwnedObjectDeleteHelper : public juce::ComponentListener
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        // Told before the object is deleted or handed on for deferred deletion.
        virtual void objectWillBeDeleted (juce::Component&, T*) {}
    };

    static void create (juce::Component& component, std::unique_ptr<T> object, bool deleteAsynchronously)
    {
        create (component, std::move (object), deleteAsynchronously, nullptr);
    }

    static void create (juce::Component& component, std::unique_ptr<T> object, bool deleteAsynchronously,
                        std::unique_ptr<Listener> listener)
    {
        auto* helper = new ComponentOwnedObjectDeleteHelper (deleteAsynchronously, object.release(),
                                                             listener.release());
        component.addComponentListener (helper);
    }

    ~ComponentOwnedObjectDeleteHelper() override
    {
        delete listener;
        delete object;
    }

    void componentBeingDeleted (juce::Component& component) override
    {
        component.removeComponentListener (this);

        if (listener != nullptr)
            listener->objectWillBeDeleted (component, object);

        if (deleteAsynchronously && object != nullptr)
        {
            auto* taken = object;
            object = nullptr;
            if constexpr (detail::IsStoppable<T>::value)
                taken->stop();
            (new AsyncDeleter<T> (taken))->post();
        }

        delete this;
    }

private:
    ComponentOwnedObjectDeleteHelper (bool async, T* objectToOwn, Listener* listenerToOwn)
        : deleteAsynchronously (async), object (objectToOwn), listener (listenerToOwn)
    {
    }

    bool deleteAsynchronously;
    T* object;
    Listener* listener;

    JUCE_DECLARE_NON_COPYABLE (ComponentOwnedObjectDeleteHelper)
};

} // namespace vantor
