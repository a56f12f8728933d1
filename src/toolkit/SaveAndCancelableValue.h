#pragma once

#include <juce_core/juce_core.h>

namespace vantor
{
// A value that can be set and set back to its source: set stores and notifies on a change,
// cancel returns to the source's value. Listeners hear of it going. Message thread only.
template <typename T> class SaveAndCancelableValue
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void valueChanged (SaveAndCancelableValue&) = 0;
        virtual void valueBeingDeleted (SaveAndCancelableValue&) {}
    };

    explicit SaveAndCancelableValue (const T& source) : sourceValue (source), currentValue (source) {}
    ~SaveAndCancelableValue()
    {
        listeners.call ([this] (Listener& l) { l.valueBeingDeleted (*this); });
    }

    const T& get() const { return currentValue; }
    const T& getSource() const { return sourceValue; }
    void set (const T& newValue)
    {
        if (newValue == currentValue)
            return;
        currentValue = newValue;
        callValueChanged();
    }
    // Keeps the current value as the new source.
    void save() { sourceValue = currentValue; }
    void cancel() { set (sourceValue); }
    void callValueChanged()
    {
        listeners.call ([this] (Listener& l) { l.valueChanged (*this); });
    }
    void addListener (Listener* l) { listeners.add (l); }
    void removeListener (Listener* l) { listeners.remove (l); }

private:
    T sourceValue, currentValue;
    juce::ListenerList<Listener> listeners;
};
} // namespace vantor
