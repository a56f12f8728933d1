#pragma once

#include "toolkit/AsyncDeleter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vantor
{

// Ties the life of a helper object (a listener, a synchroniser, a controller) to a component: the
// object is deleted when the component is deleted, at once inside the component's destructor or,
// when asked for, asynchronously on the message thread. The helper owns itself and goes with the
// component. Message thread only.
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
