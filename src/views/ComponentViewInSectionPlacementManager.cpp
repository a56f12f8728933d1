/*
 * The state tree drives placement. Every property change reaches placeViewForSection through the
 * listener made in the constructor, whether it comes from setViewForSection, a menu action or any
 * other writer of the tree. Factories are searched in registration order by section path and view
 * id. The first match builds and configures the view, then hands it to the section found under the
 * root. Menu actions capture a weak reference to the manager plus copies of the path and the id.
 */
#include "views/ComponentViewInSectionPlacementManager.h"

#include "toolkit/Section.h"

ComponentViewInSectionPlacementManager::ComponentViewInSectionPlacementManager (
    vantor::Layout::Section& rootSection, juce::ValueTree stateTree)
    : root (&rootSection), state (std::move (stateTree))
{
    // Property names are section paths, so the changed property names the section to rebuild.
    listener = std::make_unique<Listener> ([this] (const juce::Identifier& property)
                                           { placeViewForSection (property.toString()); });
    state.addListener (listener.get());
}

ComponentViewInSectionPlacementManager::~ComponentViewInSectionPlacementManager()
{
    // The listener is unregistered before it is destroyed, so the tree never calls into a deleted
    // listener.
    state.removeListener (listener.get());
    listener.reset();
    state = juce::ValueTree();
    factories.clear();
}

juce::String
ComponentViewInSectionPlacementManager::addFactory (const juce::String& sectionPath,
                                                    std::unique_ptr<AbstractComponentViewFactory> factory)
{
    // A null factory is not stored and answers an empty id.
    if (factory == nullptr)
        return {};
    auto name = factory->getName();
    // Duplicate ids are kept, but placeViewForSection only ever uses the first matching entry.
    factories.push_back ({sectionPath, std::move (factory)});
    return name;
}

void ComponentViewInSectionPlacementManager::setViewForSection (const juce::String& sectionPath,
                                                                const juce::String& viewId)
{
    // An empty path is ignored, since it cannot serve as a property name.
    if (sectionPath.isNotEmpty())
        state.setProperty (sectionPath, viewId, nullptr);
}

bool ComponentViewInSectionPlacementManager::hasViewForSection (const juce::String& sectionPath) const
{
    return sectionPath.isNotEmpty() && state.hasProperty (sectionPath);
}

juce::String ComponentViewInSectionPlacementManager::getViewForSection (const juce::String& sectionPath) const
{
    return sectionPath.isNotEmpty() ? state.getProperty (sectionPath).toString() : juce::String();
}

void ComponentViewInSectionPlacementManager::placeViewForSection (const juce::String& sectionPath)
{
    const auto viewId = getViewForSection (sectionPath);
    for (auto& entry : factories)
    {
        if (entry.sectionPath != sectionPath || entry.factory->getName() != viewId)
            continue;
        auto view = entry.factory->createView();
        // Stops here rather than trying a later factory with the same id.
        if (view == nullptr)
            return;
        entry.factory->configureView (*view);
        // A missing section is reported by the lookup; the new view is then dropped.
        if (auto* section = root->findSection (sectionPath))
            section->setComponent (view.release(), true);
        return;
    }
}

void ComponentViewInSectionPlacementManager::placeAllViews()
{
    // Properties that no factory matches are passed on and then ignored by placeViewForSection.
    for (int i = 0; i < state.getNumProperties(); ++i)
        placeViewForSection (state.getPropertyName (i).toString());
}

juce::PopupMenu ComponentViewInSectionPlacementManager::createViewMenu (const juce::String& sectionPath)
{
    juce::PopupMenu menu;
    juce::WeakReference<ComponentViewInSectionPlacementManager> self (this);
    for (auto& entry : factories)
    {
        if (entry.sectionPath != sectionPath)
            continue;
        juce::PopupMenu::Item item (entry.factory->getDisplayName());
        // Item ids run from 1, because JUCE reserves 0 for "nothing chosen".
        item.itemID = menu.getNumItems() + 1;
        const auto viewId = entry.factory->getName();
        // The menu may outlive the manager (the window closing while it is open).
        item.action = [self, sectionPath, viewId]
        {
            if (auto* manager = self.get())
            {
                manager->setViewForSection (sectionPath, viewId);
                // Placing explicitly also rebuilds the view when the current choice is picked
                // again; in that case setProperty sends no change, so the listener would not fire.
                manager->placeViewForSection (sectionPath);
            }
        };
        menu.addItem (std::move (item));
    }
    return menu;
}

void ComponentViewInSectionPlacementManager::showViewMenu (const juce::String& sectionPath)
{
    // Asynchronous: the menu stays open after this returns, and it relies on its items' own
    // captured state.
    createViewMenu (sectionPath).showMenuAsync (juce::PopupMenu::Options());
}
