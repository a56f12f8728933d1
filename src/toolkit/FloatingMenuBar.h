#pragma once

#include "toolkit/CallbackEntry.h"
#include "toolkit/Section.h"

#include <map>

// A bar of text items spread evenly over its width, rebuilt from its model. The model's
// notifications rebuild it posted and coalesced, so an item never goes inside its own click.
class FloatingMenuBar : public vantor::Layout::Section, private juce::AsyncUpdater
{
public:
    class MenuBarModel
    {
    public:
        virtual ~MenuBarModel() = default;
        virtual juce::StringArray getItemNames() = 0;
        virtual void itemClicked (const juce::String& name) = 0;
        virtual bool isHighlighted (const juce::String& name);
        void sendItemsChanged();
        void setHighlighted (const juce::String& name, bool state);

        std::vector<CallbackEntry<void()>> itemsChangedCallbacks;
        std::vector<CallbackEntry<void()>> highlightChangedCallbacks;
        std::map<juce::String, bool> highlightStates;
    };

    struct MenuItemComponent : juce::Component
    {
        explicit MenuItemComponent (const juce::String& textToShow);
        void mouseUp (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;
        void setHighlighted (bool state);

        std::vector<CallbackEntry<void()>> clickCallbacks;
        juce::String text;
        bool highlighted = false;
    };

    FloatingMenuBar (MenuBarModel* model, bool ownsModel);
    ~FloatingMenuBar() override;

    void setModel (MenuBarModel* model, bool ownsModel);
    void rebuildItems();
    void refreshHighlights();

private:
    void handleAsyncUpdate() override { rebuildItems(); }

    MenuBarModel* model = nullptr;
    bool ownsModel = false;
    Events::EventHook hook;
};

// The section name for a title: "/" and spaces become "_".
juce::String toSectionName (const juce::String& title);
