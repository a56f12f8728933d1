/*
 * Checks EditablePopupMenu and EditableComboBox: deleting, adding and choosing items, the results
 * sent through onResult, the layout taken from the markup texts, and the menu's lifetime once its
 * combo box is deleted. Fixture fills a box with four items numbered 1 to 4, marks index 0 as
 * fixed and records listener calls. makeMenu builds a menu on that box and stores each result. The
 * desktop tests open the real popup with showPopup and pump messages until posted work has run.
 */
#include "common/ComponentRender.h"
#include "common/DesktopWindow.h"
#include "common/MessagePump.h"
#include "common/SyntheticEvents.h"
#include "toolkit/EditablePopupMenu.h"

#include <gtest/gtest.h>

namespace
{
// Records each added text and each deleted index in call order, for comparison after a menu
// action.
struct Recorder : vantor::EditableComboBox::Listener
{
    void itemAdded (vantor::EditableComboBox&, const juce::String& text) override { added.add (text); }
    void itemDeleted (vantor::EditableComboBox&, int index) override { deleted.add (index); }
    juce::StringArray added;
    juce::Array<int> deleted;
};

struct Fixture
{
    // Item IDs run 1 to 4 because each is one more than the item count before it is added. Index 0
    // is fixed, so its row is not deletable.
    explicit Fixture (int selected = 2)
    {
        for (auto* t : {"EBU R128", "ATSC A/85", "Netflix", "Podcast"})
            box.addItem (t, box.getNumItems() + 1);
        box.setSelectedItemIndex (selected, juce::dontSendNotification);
        box.setSize (160, 24);
        box.fixedIndices.add (0);
        box.editListeners.add (&recorder);
    }
    std::unique_ptr<vantor::EditablePopupMenu> makeMenu()
    {
        auto menu = std::make_unique<vantor::EditablePopupMenu> (box, &box.editListeners);
        menu->onResult = [this] (int r) { result = r; };
        menu->setSize (160, box.getMenuHeight());
        return menu;
    }
    vantor::EditableComboBox box;
    Recorder recorder;
    // -2 means no result yet, and the tests wait until it changes.
    int result = -2;
};
} // namespace

TEST (EditablePopupMenu, DeletionResultsAndIds)
{
    struct Case
    {
        int index, selected, expected;
    };
    // Deleting the selected index 2 gives -1. Deleting index 1 below it gives 1, because the
    // selection moves up one. Deleting index 3 above it leaves 2.
    for (auto c : {Case{2, 2, -1}, Case{1, 2, 1}, Case{3, 2, 2}})
    {
        Fixture f (c.selected);
        auto menu = f.makeMenu();
        EXPECT_FALSE (menu->getRow (0)->deletable);
        menu->getDeleteButton().triggerClick();
        ASSERT_TRUE (testgui::pumpUntil ([&] { return menu->getMode() == 2; }));
        menu->getRow (c.index)->deleteButton.triggerClick();
        ASSERT_TRUE (testgui::pumpUntil ([&] { return f.result != -2; }));
        EXPECT_EQ (f.result, c.expected);
        EXPECT_EQ (f.box.getNumItems(), 3);
        // After a deletion the remaining items are renumbered, so their IDs run 1 to 3 again.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (f.box.getItemId (i), i + 1);
        EXPECT_EQ (f.recorder.deleted, juce::Array<int> (c.index));
    }
}

TEST (EditablePopupMenu, AddingAndChoosing)
{
    Fixture f;
    auto menu = f.makeMenu();
    // An empty text keeps the new row open; the delete button switches to deleting at once.
    menu->startAdding();
    menu->finishAdding (true);
    EXPECT_EQ (menu->getMode(), 1);
    menu->buttonClicked (&menu->getDeleteButton());
    EXPECT_EQ (menu->getMode(), 2);
    menu->deleteItem (-1);
    menu->startAdding();
    menu->getEditor().setText ("Cinema");
    menu->textEditorReturnKeyPressed (menu->getEditor());
    // The new item goes to the end at index 4, and that index is the result.
    EXPECT_EQ (f.result, 4);
    EXPECT_EQ (f.box.getItemText (4), "Cinema");
    EXPECT_EQ (f.recorder.added, juce::StringArray ("Cinema"));

    Fixture g;
    auto choosing = g.makeMenu();
    choosing->startDeleting();
    testgui::renderComponent (*choosing, "toolkit", "editable-popup-menu-deleting");
    // After deleteItem(-1), a mouse-up on row 3's label chooses that row and reports index 3.
    choosing->deleteItem (-1);
    testgui::send (choosing->getRow (3)->label, testgui::Mouse::up, {3.0f, 3.0f});
    EXPECT_EQ (g.result, 3);
    EXPECT_EQ (vantor::EditablePopupMenu::dismissCommand, 0xF7A8C6B);
}

TEST (EditableComboBox, OpensBelowAndEndsWhenItGoes)
{
    auto f = std::make_unique<Fixture>();
    testgui::DesktopWindow window ({100, 100, 300, 200}, f->box, {20, 20, 160, 24});
    f->box.showPopup();
    auto* menu = f->box.getOpenMenu();
    ASSERT_NE (menu, nullptr);
    EXPECT_TRUE (menu->isOnDesktop());
    // The popup is its own desktop window, with its top at the combo box's bottom edge.
    EXPECT_EQ (menu->getScreenBounds().getY(), f->box.getScreenBounds().getBottom());
    // The height is four rows, plus 21 for the action row, plus 5 more around the items.
    EXPECT_EQ (menu->getHeight(), 4 * menu->getItemHeight() + 21 + 5);
    juce::Component::SafePointer<juce::Component> weakMenu (menu);
    f.reset(); // the combo box goes while its menu is open
    ASSERT_TRUE (testgui::pumpUntil ([&] { return weakMenu == nullptr; }));
}

TEST (EditableComboBox, MenuOutlivesItsComboBoxInEveryMode)
{
    // The combo box goes while its menu is open; the menu is laid out again before its posted
    // deletion runs, in every mode, and then goes too.
    struct Case
    {
        const char* name;
        int mode;
    };
    for (const auto& c : {Case{"choosing", 0}, Case{"adding", 1}, Case{"deleting", 2}})
    {
        SCOPED_TRACE (c.name);
        auto f = std::make_unique<Fixture>();
        testgui::DesktopWindow window ({100, 100, 300, 200}, f->box, {20, 20, 160, 24});
        f->box.showPopup();
        auto* menu = f->box.getOpenMenu();
        ASSERT_NE (menu, nullptr);
        if (c.mode == 1)
            menu->startAdding();
        else if (c.mode == 2)
            menu->startDeleting();
        ASSERT_EQ (menu->getMode(), c.mode);
        juce::Component::SafePointer<juce::Component> weakMenu (menu);
        f.reset();
        // The menu is still alive right after the box goes, so this resize runs its layout without
        // a box, and the items container gets zero height.
        ASSERT_NE (weakMenu, nullptr); // its deletion is posted
        menu->setSize (menu->getWidth() + 20, menu->getHeight() + 10);
        EXPECT_EQ (menu->getItemsContainer().getHeight(), 0);
        ASSERT_TRUE (testgui::pumpUntil ([&] { return weakMenu == nullptr; }));
    }
}

TEST (EditablePopupMenu, LaidOutFromItsMarkupTexts)
{
    EXPECT_STREQ (vantor::EditablePopupMenu::menuMarkup,
                  "Items margin=[3 1 2 1], Actions height=buttonHeight arrange=horizontal { Add, Delete }");
    EXPECT_STREQ (vantor::EditablePopupMenu::rowMarkup,
                  "Main arrange=horizontal { Label, DeleteButton size=[16 16] justification=centred "
                  "visibility=collapsed }");
    Fixture f;
    auto menu = f.makeMenu();
    // The action row takes the button height at the bottom; the items sit 3 below the top.
    EXPECT_EQ (menu->getDeleteButton().getHeight(), 21);
    EXPECT_EQ (menu->getDeleteButton().getBottom(), menu->getHeight());
    EXPECT_EQ (menu->getRow (0)->getScreenY() - menu->getScreenY(), 3);
}
