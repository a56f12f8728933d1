#pragma once

#include "views/ComponentView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vantor::Layout
{
class Section;
}

// Places the user's chosen view in each section that offers a choice. Per section path it keeps
// the factories of the views that may appear there (menu order = registration order), remembers
// the chosen view id of each section as a property of a state tree (name = section path, value =
// view id), and builds and places the chosen view whenever that property changes.
//
// Use (editor): make one over the content root with the "UI" tree's child
// "ComponentViewInSectionPlacementManagerState"; addFactory (path, std::make_unique<
// ComponentViewFactory> (...)) for every choice of every section; setViewForSection (path, id)
// for each section without a choice yet (hasViewForSection); then placeAllViews(). Offer it as
// PeerInterface::getPlacementManager(): the views made by ComponentViewFactory open the menu
// through it when their name row is clicked.
class ComponentViewInSectionPlacementManager
{
public:
    class AbstractComponentViewFactory
    {
    public:
        virtual ~AbstractComponentViewFactory() = default;
        // The view id that names this choice in the state.
        virtual juce::String getName() = 0;
        virtual std::unique_ptr<ComponentView> createView() = 0;
        virtual void configureView (ComponentView&) {}
        // The menu text.
        virtual juce::String getDisplayName() = 0;
    };

    // Calls its function with the name of every changed property; other changes are ignored.
    class Listener : public juce::ValueTree::Listener
    {
    public:
        explicit Listener (std::function<void (const juce::Identifier&)> onPropertyChange)
            : function (std::move (onPropertyChange))
        {
        }
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
        {
            function (property);
        }

    private:
        std::function<void (const juce::Identifier&)> function;
    };

    ComponentViewInSectionPlacementManager (vantor::Layout::Section& root, juce::ValueTree state);
    ~ComponentViewInSectionPlacementManager();

    // Answers the factory's view id.
    juce::String addFactory (const juce::String& sectionPath,
                             std::unique_ptr<AbstractComponentViewFactory> factory);

    // Notifies (and so places the view) only when the choice changes.
    void setViewForSection (const juce::String& sectionPath, const juce::String& viewId);
    bool hasViewForSection (const juce::String& sectionPath) const;
    juce::String getViewForSection (const juce::String& sectionPath) const;

    // Builds the chosen view and makes it the section's component (owned by the section). A choice
    // no factory of the section offers, a factory that makes no view or a missing section leave the
    // section as it is.
    void placeViewForSection (const juce::String& sectionPath);
    void placeAllViews();

    // The choices of a section, items 1 ... n in registration order, each choosing and placing its view.
    juce::PopupMenu createViewMenu (const juce::String& sectionPath);
    // Shows that menu at the mouse without a modal loop: a view asking from its own mouse handler is
    // replaced only after the handler returned.
    void showViewMenu (const juce::String& sectionPath);

    const juce::ValueTree& getState() const noexcept { return state; }

private:
    struct Entry
    {
        juce::String sectionPath;
        std::unique_ptr<AbstractComponentViewFactory> factory;
    };

    vantor::Layout::Section* root;
    std::vector<Entry> factories;
    juce::ValueTree state;
    std::unique_ptr<Listener> listener;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ComponentViewInSectionPlacementManager)
    JUCE_DECLARE_NON_COPYABLE (ComponentViewInSectionPlacementManager)
};
