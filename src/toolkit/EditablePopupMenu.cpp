/*
 * Implements the editable combo box's popup list and the box's way of opening it. The box creates
 * an EditablePopupMenu on the desktop, puts it in an asynchronous modal state and deletes it
 * through a posted call once a result arrives. The menu lays out one ItemComponent per combo item
 * in a scrolling container, with an add/delete action row below. A mode (0 choose, 1 add, 2
 * delete) decides what clicks on rows and buttons do. Every way the menu ends itself goes through
 * finish, which lets only the first result through, and the button images are drawn by
 * ButtonDrawableAdapter through the button's look.
 */
#include "toolkit/EditablePopupMenu.h"

namespace vantor
{
namespace
{
// Concrete type for the fallback drawings. The interface's destructor is protected, so this empty
// subclass is what gets instantiated, and it keeps the interface's default colours.
struct DefaultDrawings : EditableComboBoxLookAndFeelMethods
{
};
// Colour id for the text of a hovered deletable row in delete mode, looked up with inheritance
// through the row's parents and then the look.
constexpr int deletingTextColourId = 0x0FEDCBA0;
} // namespace

void ButtonDrawableAdapter::paint (juce::Graphics& g)
{
    // Draws through the button's current look when that look implements the interface; otherwise
    // the one shared static default draws. The call goes through a member pointer, so it
    // dispatches virtually and a look's override wins.
    auto* methods = dynamic_cast<EditableComboBoxLookAndFeelMethods*> (&button->getLookAndFeel());
    static DefaultDrawings defaults;
    ((methods != nullptr ? methods : static_cast<EditableComboBoxLookAndFeelMethods*> (&defaults))
         ->*operation) (g, *button);
}

juce::Rectangle<float> ButtonDrawableAdapter::getDrawableBounds() const
{
    // A button not yet laid out reports a 1 by 1 box rather than empty bounds; once sized, the
    // bounds match the button, so a 60 by 21 button gives (0, 0, 60, 21).
    if (button->getWidth() > 0 && button->getHeight() > 0)
        return {0.0f, 0.0f, (float)button->getWidth(), (float)button->getHeight()};
    return {0.0f, 0.0f, 1.0f, 1.0f};
}

void EditablePopupMenu::setAdapterImage (juce::DrawableButton& b, ButtonDrawableAdapter::Operation op)
{
    // setImages keeps a copy made through createCopy, so this stack adapter may go when the
    // function returns, and each copy still points at the same button. Both background colours are
    // transparent so only the adapter's drawing shows, toggled or not.
    ButtonDrawableAdapter image (b, op);
    b.setImages (&image);
    b.setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    b.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
}

EditablePopupMenu::ItemComponent::ItemComponent (EditablePopupMenu& m, int i, bool d)
    : menu (m), index (i), deletable (d), label (m, i, d)
{
    // Repaints on hover so the row highlight follows the mouse. The markup builds Label and
    // DeleteButton sections inside content, with the delete button starting collapsed;
    // updateDeleteButton then sets its visibility from the row's flag and the menu's mode.
    setRepaintsOnMouseActivity (true);
    setAdapterImage (deleteButton, &EditableComboBoxLookAndFeelMethods::drawRowDeleteButton);
    root.setComponent (&content);
    root.applyMarkup (std::string (rowMarkup));
    root.findSection ("*/Label")->setComponent (&label);
    root.findSection ("*/DeleteButton")->setComponent (&deleteButton);
    deleteButton.addListener (this);
    addAndMakeVisible (content);
    updateDeleteButton();
}

EditablePopupMenu::ItemComponent::~ItemComponent()
{
    // Detaches the layout from content before the member components are destroyed.
    deleteButton.removeListener (this);
    root.releaseComponent();
}

void EditablePopupMenu::ItemComponent::buttonClicked (juce::Button*)
{
    // Acts only in delete mode; deleteItem then rebuilds the combo's items and ends the menu.
    if (menu.getMode() == 2)
        menu.deleteItem (index);
}

void EditablePopupMenu::ItemComponent::updateDeleteButton()
{
    // The button shows only on a row not listed in fixedIndices while the menu is deleting; root
    // is laid out again so the change takes effect.
    if (auto* s = root.findSection ("*/DeleteButton"))
        s->setVisibility (deletable && menu.getMode() == 2 ? Layout::visible : Layout::collapsed);
    root.setBounds (getLocalBounds());
}

void EditablePopupMenu::ItemComponent::ItemLabel::mouseUp (const juce::MouseEvent&)
{
    // A click on a row chooses it only in choose mode; in add or delete mode it does nothing.
    if (menu.getMode() == 0)
        menu.finish (index);
}

void EditablePopupMenu::ItemComponent::ItemLabel::paint (juce::Graphics& g)
{
    // Draws nothing once the combo box is gone.
    auto* box = menu.combo.getComponent();
    if (box == nullptr)
        return;
    const auto text = box->getItemText (index);
    const bool selected = box->getSelectedItemIndex() == index;
    // Hover is taken from the whole row, so pointing at its delete button still counts as hovering
    // the label.
    const bool hovered = getParentComponent() != nullptr && getParentComponent()->isMouseOver (true);
    auto font = getLookAndFeel().getComboBoxFont (*box).withHeight (14.0f);
    if (selected)
        font = font.boldened();
    g.setFont (font);
    // Prefers a colour set on the combo box itself, else the look's colour.
    auto colour = [&] (int id)
    { return box->isColourSpecified (id) ? box->findColour (id) : getLookAndFeel().findColour (id); };
    // For a deletable row in delete mode, hovered text takes deletingTextColourId and gets a
    // strike line, and no background is filled.
    if (deletable && menu.getMode() == 2)
    {
        g.setColour (hovered ? findColour (deletingTextColourId, true)
                             : colour (juce::PopupMenu::textColourId));
        if (hovered)
        {
            const int textWidth = (int)std::ceil (font.getStringWidthFloat (text));
            // The line sits half the descent below the label's middle and runs across the centred
            // text: a 100 wide label with 40 wide text is struck from x 30 to 70.
            const float y = (float)(getHeight() / 2) + (font.getHeight() - font.getAscent()) / 2.0f;
            const float x = (float)(getWidth() / 2 - textWidth / 2);
            g.drawLine (x, y, x + (float)textWidth, y, 1.0f);
        }
    }
    else
    {
        // Only in choose mode does a hovered row get the highlight background; fixed rows in
        // delete mode and all rows in add mode stay unfilled. The selected item's text uses the
        // highlighted text colour, on top of the bold font set above.
        g.fillAll (menu.getMode() == 0 && hovered ? colour (juce::PopupMenu::highlightedBackgroundColourId)
                                                  : juce::Colours::transparentBlack);
        g.setColour (
            colour (selected ? juce::PopupMenu::highlightedTextColourId : juce::PopupMenu::textColourId));
    }
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}

EditablePopupMenu::EditablePopupMenu (EditableComboBox& box,
                                      juce::ListenerList<EditableComboBox::Listener>* l)
    : combo (&box), listeners (l)
{
    // Builds the outer layout from menuMarkup with buttonHeight set to 21, then puts the viewport
    // in the Items section and the rows container inside it, not owned by the viewport. Only the
    // vertical scroll bar is shown.
    setName ("menu");
    root.setComponent (&content);
    root.applyMarkup (std::string (menuMarkup), {{"buttonHeight", "21"}});
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.setScrollBarThickness (8);
    root.findSection ("*/Items")->setComponent (&viewport);
    viewport.setViewedComponent (&items, false);
    itemsRoot.setComponent (&items);
    itemsRoot.arrangeVertically (0);
    addButton.setClickingTogglesState (true);
    deleteButton.setClickingTogglesState (true);
    root.findSection ("*/Add")->setComponent (&addButton);
    root.findSection ("*/Delete")->setComponent (&deleteButton);
    editor.addListener (this);
    addButton.addListener (this);
    deleteButton.addListener (this);
    addAndMakeVisible (content);
    buildRows();
    setAdapterImage (addButton, &EditableComboBoxLookAndFeelMethods::drawAddButton);
    setAdapterImage (deleteButton, &EditableComboBoxLookAndFeelMethods::drawDeleteButton);
    // Global mouse and focus listeners let the menu see clicks and focus moves outside itself.
    // Watching the combo box lets its deletion end the menu. All three are removed in the
    // destructor.
    juce::Desktop::getInstance().addGlobalMouseListener (this);
    juce::Desktop::getInstance().addFocusChangeListener (this);
    box.addComponentListener (this);
}

EditablePopupMenu::~EditablePopupMenu()
{
    // Removes every listener the constructor added, then detaches the layouts and the viewport's
    // view before the member components are destroyed.
    if (auto* box = combo.getComponent())
        box->removeComponentListener (this);
    juce::Desktop::getInstance().removeGlobalMouseListener (this);
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    editor.removeListener (this);
    addButton.removeListener (this);
    deleteButton.removeListener (this);
    itemsRoot.removeAllSections();
    itemsRoot.releaseComponent();
    viewport.setViewedComponent (nullptr, false);
    root.removeAllSections();
    root.releaseComponent();
}

int EditablePopupMenu::getItemHeight() const
{
    int h = 0, w = 0;
    // The look's ideal height for an empty item that is not a separator, with getNewItemHeight as
    // the standard height; the width result is unused.
    getLookAndFeel().getIdealPopupMenuItemSize ({}, false, getNewItemHeight(), w, h);
    return h;
}

int EditablePopupMenu::getNewItemHeight() const
{
    return combo != nullptr ? combo->getHeight() - 2 : 0;
}

EditablePopupMenu::ItemComponent* EditablePopupMenu::getRow (int index) const
{
    // Rows are found by their section name, "Item" plus the index; an index with no row, such as
    // -1 or one past the last, gives null.
    if (auto* s = const_cast<Layout::Section&> (itemsRoot).findSection ("Item" + juce::String (index), false))
        return dynamic_cast<ItemComponent*> (s->getComponent());
    return nullptr;
}

void EditablePopupMenu::buildRows()
{
    auto* box = combo.getComponent();
    // Once the combo box is gone there are no rows.
    const int n = box != nullptr ? box->getNumItems() : 0;
    const int h = getItemHeight();
    items.setBounds (0, 0, viewport.getMaximumVisibleWidth(), getNewItemHeight() * n);
    itemsRoot.removeAllSections();
    for (int i = 0; i < n; ++i)
    {
        auto* section = itemsRoot.addSection ("Item" + juce::String (i));
        section->setHeight (h);
        // A row may be deleted unless its index is in the combo box's fixedIndices.
        section->setComponent (new ItemComponent (*this, i, !box->fixedIndices.contains (i)), true);
    }
    itemsRoot.setBounds (items.getBounds());
}

void EditablePopupMenu::updateDeleteButtons()
{
    // Walks rows from index 0 and stops at the first missing one, so it relies on rows being
    // numbered without gaps, as buildRows numbers them.
    for (int i = 0; auto* row = getRow (i); ++i)
        row->updateDeleteButton();
}

void EditablePopupMenu::finish (int result)
{
    // Only the first result counts; later calls, such as a dismissal posted before a row was
    // chosen, are ignored.
    if (finished)
        return;
    finished = true;
    // While modal, the result leaves through exitModalState and the modal callback set in
    // showPopup, which calls onResult; when not modal, onResult is called here directly.
    if (isCurrentlyModal (false))
        exitModalState (result);
    else if (onResult)
        onResult (result);
}

void EditablePopupMenu::startAdding()
{
    // A second start while adding, or a start after the combo box is gone, is ignored.
    if (mode == 1 || combo == nullptr)
        return;
    const int rowHeight = getNewItemHeight();
    // The editor is appended as a "NewItem" section below the rows, and the container grows by one
    // entry row to fit it.
    auto* section = itemsRoot.addSection ("NewItem");
    section->setHeight (rowHeight);
    section->setComponent (&editor);
    items.setSize (items.getWidth(), items.getHeight() + rowHeight);
    itemsRoot.setBounds (items.getBounds());
    // Focus is taken only when the editor is on screen.
    if (editor.isShowing())
        editor.grabKeyboardFocus();
    if (viewport.getViewedComponent() != nullptr)
        viewport.setViewPosition (editor.getPosition());
    mode = 1;
}

void EditablePopupMenu::finishAdding (bool accepted)
{
    if (mode != 1)
        return;
    // The add button is reset without a notification, so this does not re-enter buttonClicked.
    addButton.setToggleState (false, juce::dontSendNotification);
    auto* box = combo.getComponent();
    if (accepted)
    {
        const auto text = editor.getText();
        if (text.isEmpty() || box == nullptr)
            return;
        // A new item gets the id one past the current count, matching the 1-based ids deleteItem
        // assigns. With 3 items the new one has id 4 and index 3, which is the result passed to
        // finish.
        box->addItem (text, box->getNumItems() + 1);
        if (listeners != nullptr)
            listeners->call ([&] (EditableComboBox::Listener& l) { l.itemAdded (*box, text); });
        mode = 0;
        finish (box->getNumItems() - 1);
        return;
    }
    // On cancel the text is cleared, the editor's section is released and removed, and the
    // container shrinks by the row it gained, never below 0.
    editor.clear();
    if (auto* s = itemsRoot.findSection ("NewItem", false))
    {
        s->releaseComponent();
        itemsRoot.removeSection (s);
    }
    items.setSize (items.getWidth(), std::max (0, items.getHeight() - getNewItemHeight()));
    itemsRoot.setBounds (items.getBounds());
    mode = 0;
}

void EditablePopupMenu::startDeleting()
{
    // Entering delete mode only reveals the delete buttons of deletable rows.
    if (mode == 2)
        return;
    mode = 2;
    updateDeleteButtons();
}

void EditablePopupMenu::deleteItem (int index)
{
    if (mode != 2)
        return;
    // Whatever happens next, the delete button is reset without a notification.
    deleteButton.setToggleState (false, juce::dontSendNotification);
    auto* box = combo.getComponent();
    // Index -1 cancels deleting: the menu goes back to choose mode with the delete buttons hidden
    // and stays open.
    if (index < 0 || box == nullptr)
    {
        mode = 0;
        updateDeleteButtons();
        return;
    }
    // The selected index is read before the items are rebuilt.
    const int s = box->getSelectedItemIndex();
    juce::StringArray texts;
    // The items are rebuilt from their texts without the deleted one, so their ids become 1..n
    // with no gap, whatever ids they had before.
    for (int i = 0; i < box->getNumItems(); ++i)
        texts.add (box->getItemText (i));
    box->clear (juce::sendNotificationAsync);
    if (index < texts.size())
        texts.remove (index);
    for (int i = 0; i < texts.size(); ++i)
        box->addItem (texts[i], i + 1);
    if (listeners != nullptr)
        listeners->call ([&] (EditableComboBox::Listener& l) { l.itemDeleted (*box, index); });
    // The result is where the selection lands. With item 3 selected, deleting item 1 gives 2,
    // deleting item 5 gives 3 and deleting item 3 itself gives -1; with no selection the result is
    // -1.
    finish (index == s ? -1 : (index < s ? s - 1 : s));
}

void EditablePopupMenu::buttonClicked (juce::Button* b)
{
    // The add button toggles adding. Pressed again while adding, it accepts a non-empty entry and
    // otherwise cancels; pressed while deleting, it first leaves delete mode.
    if (b == &addButton)
    {
        if (mode == 1)
            finishAdding (editor.getText().isNotEmpty());
        else
        {
            if (mode == 2)
                deleteItem (-1);
            startAdding();
        }
    }
    else if (b == &deleteButton)
    {
        // The delete button toggles delete mode; pressed while adding, it drops the entry and
        // switches to deleting.
        if (mode == 1)
        {
            finishAdding (false);
            startDeleting();
        }
        else if (mode == 2)
            deleteItem (-1);
        else
            startDeleting();
    }
}

void EditablePopupMenu::resized()
{
    viewport.setBounds ({});
    root.setBounds (getLocalBounds());
    // The combo box may already be gone while the menu waits for its posted deletion.
    const int n = combo != nullptr ? combo->getNumItems() : 0;
    // The container holds one item-height row per item, plus the entry row while adding.
    items.setBounds (0, 0, viewport.getMaximumVisibleWidth(),
                     n * getItemHeight() + (mode == 1 ? getNewItemHeight() : 0));
    itemsRoot.setBounds (items.getBounds());
    // If the selected row's bottom-left corner is out of view, the view scrolls so that this
    // corner becomes its top-left.
    if (combo != nullptr)
        if (auto* row = getRow (combo->getSelectedItemIndex()))
            if (!viewport.getViewArea().contains (row->getBounds().getBottomLeft()))
                viewport.setViewPosition (row->getBounds().getBottomLeft());
}

void EditablePopupMenu::paint (juce::Graphics& g)
{
    getLookAndFeel().drawPopupMenuBackground (g, getWidth(), getHeight());
}

bool EditablePopupMenu::keyPressed (const juce::KeyPress& key)
{
    // Escape dismisses with -1. Return, up and down are consumed without action so they go no
    // further; every other key is passed on.
    if (key == juce::KeyPress::escapeKey)
    {
        finish (-1);
        return true;
    }
    return key == juce::KeyPress::returnKey || key == juce::KeyPress::upKey || key == juce::KeyPress::downKey;
}

void EditablePopupMenu::inputAttemptWhenModal()
{
    // A click on the combo box itself dismisses through a posted message, handled after the
    // current input; any other click outside ends the menu at once.
    if (combo != nullptr && combo->isMouseOver (true))
        postCommandMessage (dismissCommand);
    else
        finish (-1);
}

void EditablePopupMenu::handleCommandMessage (int command)
{
    if (command == dismissCommand)
        finish (-1);
}

void EditablePopupMenu::globalFocusChanged (juce::Component* focused)
{
    // While the menu is on the desktop, focus moving outside it, or to nothing, dismisses it
    // through a posted message.
    if (isOnDesktop() && (focused == nullptr || !isParentOf (focused)))
        postCommandMessage (dismissCommand);
}

void EditablePopupMenu::componentBeingDeleted (juce::Component& c)
{
    // Only the combo box is watched, so its deletion stops the listening and ends the menu with
    // -1.
    c.removeComponentListener (this);
    finish (-1);
}

EditableComboBox::EditableComboBox (const juce::String& name) : juce::ComboBox (name) {}

EditableComboBox::~EditableComboBox() = default;

EditablePopupMenu* EditableComboBox::getOpenMenu() const
{
    // Null while no menu is open or after the open one has been deleted.
    return dynamic_cast<EditablePopupMenu*> (openMenu.getComponent());
}

int EditableComboBox::getMenuHeight() const
{
    int w = 0, h = 0;
    // Uses the same item height as the menu's getItemHeight, plus 21 for the action row and 5
    // more: four items 20 high give 80 + 26 = 106.
    getLookAndFeel().getIdealPopupMenuItemSize ({}, false, getHeight() - 2, w, h);
    return getNumItems() * h + 21 + 5;
}

void EditableComboBox::showPopup()
{
    // Only one menu at a time; the SafePointer turns null when the menu is deleted, which allows
    // the next one.
    if (openMenu != nullptr)
        return;
    auto* menu = new EditablePopupMenu (*this, &editListeners);
    openMenu = menu;
    juce::Component::SafePointer<EditableComboBox> self (this);
    juce::Component::SafePointer<EditablePopupMenu> weakMenu (menu);
    // A non-negative result becomes the selected index if the box still exists. The menu is then
    // deleted through a posted call, since the modal state does not delete it.
    menu->onResult = [self, weakMenu] (int result)
    {
        if (auto* box = self.getComponent(); box != nullptr && result >= 0)
            box->setSelectedItemIndex (result);
        // Posted: the menu may be inside one of its own handlers.
        juce::MessageManager::callAsync ([weakMenu] { delete weakMenu.getComponent(); });
    };
    // The menu opens just below the box, in screen coordinates, and is as wide as the box.
    menu->setBounds (getScreenBounds().getX(), getScreenBounds().getBottom(), getWidth(), getMenuHeight());
    menu->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    menu->setVisible (true);
    // Modal and taking keyboard focus, but not deleted when dismissed (last argument false); the
    // callback passes the result to onResult if the menu still exists.
    menu->enterModalState (true,
                           juce::ModalCallbackFunction::create (
                               [weakMenu] (int result)
                               {
                                   if (auto* m = weakMenu.getComponent(); m != nullptr && m->onResult)
                                       m->onResult (result);
                               }),
                           false);
}
} // namespace vantor
