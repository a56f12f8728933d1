#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

// One property of a state tree. Two places are equal when their trees have the same type and the
// property names are equal: two trees of one type count as the same place.
struct ValueTreeProperty
{
    juce::ValueTree tree;
    juce::Identifier property;

    bool operator== (const ValueTreeProperty& other) const
    {
        return tree.getType() == other.tree.getType() && property == other.property;
    }
    bool operator!= (const ValueTreeProperty& other) const { return !operator== (other); }
};

// Calls functions on the message thread when watched properties change: later, once per changed
// place however often it changed in between, with the value the property has at delivery time.
// Nothing is called after removeAllProperties or after the listener is destroyed.
class ValueTreePropertyListener : public juce::ValueTree::Listener
{
public:
    using Callback = std::function<void (const ValueTreeProperty& place, const juce::var& value)>;

    ValueTreePropertyListener();
    ValueTreePropertyListener (const ValueTreeProperty& place, Callback callback);
    ValueTreePropertyListener (const ValueTreeProperty& place, std::function<void()> callback);
    ~ValueTreePropertyListener() override;

    // Starts watching a place; a place already watched is left as it is. Any notification other
    // than dontSendNotification also delivers the current value once, asynchronously like every
    // other delivery.
    void addProperty (const ValueTreeProperty& place, Callback callback, juce::NotificationType notification);
    void addProperty (const ValueTreeProperty& place, std::function<void()> callback,
                      juce::NotificationType notification);
    void addProperty (const ValueTreeProperty& place, std::function<void()> callback,
                      bool deliverCurrentValue);

    void removeAllProperties();

    // The current value of the first watched place with this property name, or the default.
    juce::var getPropertyValue (const juce::Identifier& name, const juce::var& defaultValue) const;

    class Impl;

private:
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (ValueTreePropertyListener)
};
