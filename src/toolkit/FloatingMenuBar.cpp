/*
 * Builds a row of text items from a model and rebuilds it when the model says so. The model's item
 * and highlight changes only post an async rebuild, through callbacks guarded by the bar's hook.
 * rebuildItems replaces every section and gives each item a click callback guarded by a hook tied
 * to that item. A click refreshes the highlights before telling the model. The destructor cancels
 * a pending rebuild before deleting a model it owns.
 */
#include "toolkit/FloatingMenuBar.h"

#include "toolkit/BasicArranger.h"
#include "toolkit/EmbeddedFonts.h"
#include "toolkit/OverlayPlacer.h"

// For example "File/Open Recent" becomes "File_Open_Recent"; rebuildItems uses this as each item's
// component ID.
juce::String toSectionName (const juce::String& title)
{
    return title.replaceCharacter ('/', '_').replaceCharacter (' ', '_');
}

namespace
{
juce::Font itemFont()
{
    return juce::Font (vantor::EmbeddedFonts::getLatoTypeface ("Regular")).withHeight (15.0f);
}
} // namespace

bool FloatingMenuBar::MenuBarModel::isHighlighted (const juce::String& name)
{
    // operator[] reads a name never set as false, adding it to the map, so items start
    // unhighlighted.
    return highlightStates[name];
}

void FloatingMenuBar::MenuBarModel::sendItemsChanged()
{
    CallbackEntry<void()>::notifyAll (itemsChangedCallbacks);
}

void FloatingMenuBar::MenuBarModel::setHighlighted (const juce::String& name, bool state)
{
    // Nothing is sent when the state is unchanged: setting an unknown name to false notifies no
    // one, since it already reads as false.
    if (isHighlighted (name) == state)
        return;
    highlightStates[name] = state;
    CallbackEntry<void()>::notifyAll (highlightChangedCallbacks);
}

FloatingMenuBar::MenuItemComponent::MenuItemComponent (const juce::String& textToShow) : text (textToShow)
{
    setRepaintsOnMouseActivity (true);
}

void FloatingMenuBar::MenuItemComponent::mouseUp (const juce::MouseEvent&)
{
    CallbackEntry<void()>::notifyAll (clickCallbacks);
}

void FloatingMenuBar::MenuItemComponent::setHighlighted (bool state)
{
    if (highlighted != state)
    {
        highlighted = state;
        repaint();
    }
}

void FloatingMenuBar::MenuItemComponent::paint (juce::Graphics& g)
{
    g.setFont (itemFont());
    g.setColour (juce::Colour (highlighted ? 0xff94a1ae : 0xff444a54));
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
    // The tint is filled over the text across the whole item, only while the mouse is over the
    // item itself and not a child.
    if (isMouseOver (false))
        g.fillAll (juce::Colours::white.withAlpha ((juce::uint8)0x12));
}

FloatingMenuBar::FloatingMenuBar (MenuBarModel* modelToUse, bool owns)
    : Section ("MenuBar",
               std::make_unique<BackgroundComponent> (juce::FillType (juce::Colour (0xff171b21)), 0))
{
    setModel (modelToUse, owns);
}

FloatingMenuBar::~FloatingMenuBar()
{
    // Keeps a posted rebuild from running on a bar that is being destroyed.
    cancelPendingUpdate();
    if (ownsModel)
        delete model;
}

void FloatingMenuBar::setModel (MenuBarModel* newModel, bool owns)
{
    if (ownsModel)
        delete model;
    model = newModel;
    ownsModel = owns;
    // Both callbacks only post a rebuild, so a model that changes its items inside itemClicked
    // does not replace the item whose click is still running.
    if (model != nullptr)
    {
        // Guarded by the bar's hook: a model that outlives the bar no longer reaches it.
        model->itemsChangedCallbacks.emplace_back ([this] { triggerAsyncUpdate(); }, hook);
        model->highlightChangedCallbacks.emplace_back ([this] { triggerAsyncUpdate(); }, hook);
    }
}

void FloatingMenuBar::rebuildItems()
{
    cancelPendingUpdate();
    const auto names = model != nullptr ? model->getItemNames() : juce::StringArray();
    removeAllSections();
    for (const auto& name : names)
    {
        auto* item = new MenuItemComponent (name);
        item->setComponentID (toSectionName (name));
        item->setHighlighted (model->isHighlighted (name));
        auto* section = addComponent (item, true);
        // Each section is exactly as wide as its text, rounded up: a name measuring 41.3 px gets
        // 42 px.
        section->setWidth ((int)std::ceil (itemFont().getStringWidthFloat (name)));
        if (auto* itemHook = Events::createHookFor (*item))
            item->clickCallbacks.emplace_back (
                [this, name]
                {
                    // Highlights are redrawn from the model's current states first; the clicked
                    // item is passed to the model by its captured name.
                    refreshHighlights();
                    if (model != nullptr)
                        model->itemClicked (name);
                },
                *itemHook);
    }
    vantor::Layout::BasicArranger::Settings settings;
    settings.orientation = vantor::Layout::BasicArranger::horizontal;
    settings.relativeSizeMode = vantor::Layout::BasicArranger::remainingArea;
    settings.childSpacerSize = {1, 999999};
    settings.childSpacerPlacement = vantor::Layout::BasicArranger::between;
    setArranger (std::make_unique<vantor::Layout::BasicArranger> (settings));
    updateLayout();
}

void FloatingMenuBar::refreshHighlights()
{
    // With no model, every item keeps its highlight; children that are not menu items are skipped,
    // and items are matched by their text.
    if (model == nullptr)
        return;
    for (auto* child : getChildren())
        if (auto* item = dynamic_cast<MenuItemComponent*> (child->getComponent()))
            item->setHighlighted (model->isHighlighted (item->text));
}
