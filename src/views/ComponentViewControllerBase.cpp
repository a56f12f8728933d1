/*
 * Keeps weak references to attached views and pushes the controller's state to them through the
 * pure virtual update. A newly attached view is updated alone, and every live view is updated
 * again whenever a watched value-tree property changes. The changed property's name is stored
 * before that full update, so update can read it through getName. Deleted views are pruned only at
 * the start of a full update.
 */
#include "views/ComponentViewControllerBase.h"

#include <algorithm>

ComponentViewControllerBase::ComponentViewControllerBase() = default;

ComponentViewControllerBase::~ComponentViewControllerBase()
{
    // Properties are removed first so that no change callback can reach updateAll, and with it the
    // pure virtual update, while the object is being destroyed.
    propertyListener.removeAllProperties();
    detachAll();
}

void ComponentViewControllerBase::attach (ComponentView& view)
{
    views.emplace_back (&view);
    // Only the new view is brought up to date; views attached earlier are not touched here.
    update ({juce::WeakReference<juce::Component> (&view)});
}

const ComponentViewControllerBase::ViewList& ComponentViewControllerBase::removeDeletedViews()
{
    // Erase-remove keeps the surviving views in their order; a weak reference reads null once its
    // component has been deleted.
    views.erase (
        std::remove_if (views.begin(), views.end(), [] (const auto& v) { return v.get() == nullptr; }),
        views.end());
    return views;
}

void ComponentViewControllerBase::detachAll()
{
    views.clear();
}

void ComponentViewControllerBase::updateAll()
{
    // A copy: an update may attach further views.
    const auto current = removeDeletedViews();
    // A view attached during this pass is not in the copy, but it already got its own update from
    // attach.
    update (current);
}

void ComponentViewControllerBase::watchProperty (const juce::ValueTree& tree,
                                                 const juce::Identifier& property)
{
    // The listener delivers every change on the message thread, whichever thread made it.
    propertyListener.addProperty (
        {tree, property},
        [this] (const ValueTreeProperty& place, const juce::var&)
        {
            // Stored before the update so that update implementations can tell which property
            // triggered it.
            name = place.property;
            updateAll();
        },
        juce::dontSendNotification);
}

juce::var ComponentViewControllerBase::getPropertyValue (const juce::Identifier& property,
                                                         const juce::var& defaultValue) const
{
    return propertyListener.getPropertyValue (property, defaultValue);
}
