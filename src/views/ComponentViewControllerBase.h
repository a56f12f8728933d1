#pragma once

#include "engine/ValueTreePropertyListener.h"
#include "views/ComponentView.h"

#include <vector>

// Keeps a set of views in step with settings they share (scales, references, colours): a view
// gets the current state when it is attached, and every view again whenever a watched property
// changes. Views are held weakly; deleted ones are dropped on the next full update.
class ComponentViewControllerBase
{
public:
    using ViewList = std::vector<juce::WeakReference<juce::Component>>;

    ComponentViewControllerBase();
    virtual ~ComponentViewControllerBase();

    // Appends the view and brings it up to date at once.
    void attach (ComponentView& view);
    // Drops the references of deleted views, keeping the order, and answers the list.
    const ViewList& removeDeletedViews();
    void detachAll();

    // A full update of every attached view.
    void updateAll();

    // Watches a property: a change (handled on the message thread) stores its name and runs a
    // full update.
    void watchProperty (const juce::ValueTree& tree, const juce::Identifier& property);
    template <typename T> void watchProperty (juce::CachedValue<T>& value)
    {
        watchProperty (value.getValueTree(), value.getPropertyID());
    }

    // The current value of a watched property, or the default.
    juce::var getPropertyValue (const juce::Identifier& property, const juce::var& defaultValue) const;

    // "undefined" until a watched property changed; then the name of the last one.
    const juce::Identifier& getName() const noexcept { return name; }

protected:
    // Applies the controller's current state to the given views (some may have been deleted).
    virtual void update (const ViewList& views) = 0;

private:
    ViewList views;
    juce::Identifier name{"undefined"};
    ValueTreePropertyListener propertyListener;

    JUCE_DECLARE_NON_COPYABLE (ComponentViewControllerBase)
};
