/*
 * Declares the editable combo box's popup list and the adapter that paints its buttons.
 * ButtonDrawableAdapter turns one member function of EditableComboBoxLookAndFeelMethods into a
 * drawable that a button shows. EditablePopupMenu holds a viewport of ItemComponent rows, an
 * action row with add and delete toggles, and a text editor for new entries. Its mode, which the
 * rows read through getMode, decides whether a row click chooses, a row's delete button deletes,
 * or the editor is shown. The markup strings describe the layouts that the constructors build.
 */
#pragma once

#include "toolkit/EditableComboBox.h"
#include "toolkit/Section.h"

#include <functional>
#include <memory>

namespace vantor
{
// Paints a button image through one drawing of the editable combo box's look.
class ButtonDrawableAdapter : public juce::Drawable
{
public:
    using Operation = void (EditableComboBoxLookAndFeelMethods::*) (juce::Graphics&, juce::Button&);
    ButtonDrawableAdapter (juce::Button& b, Operation op) : button (&b), operation (op) {}
    // DrawableButton keeps copies of the images it is given, so each copy refers to the same
    // button and the same drawing.
    std::unique_ptr<juce::Drawable> createCopy() const override
    {
        return std::make_unique<ButtonDrawableAdapter> (*button, operation);
    }
    void paint (juce::Graphics& g) override;
    juce::Rectangle<float> getDrawableBounds() const override;
    juce::Path getOutlineAsPath() const override { return {}; }

private:
    // Not owned; paint dereferences it, so the adapter must not outlive its button.
    juce::Button* button;
    // Called on whichever look paint picks; it points to a virtual member, so overrides apply.
    Operation operation;
};

// The editable combo box's list: choose (mode 0), add (1) or delete (2). It ends with the chosen
// index, the new item's index, the selection after a deletion, or -1 when dismissed or when its
// combo box goes.
class EditablePopupMenu : public juce::Component,
                          public juce::Button::Listener,
                          public juce::TextEditor::Listener,
                          public juce::FocusChangeListener,
                          public juce::ComponentListener
{
public:
    // Posted to the menu itself to dismiss it later; handleCommandMessage ends the menu with -1
    // when it arrives.
    static constexpr int dismissCommand = 0xF7A8C6B;
    // Outer layout: Items holds the viewport, and Actions is a horizontal row buttonHeight high
    // holding Add and Delete, with buttonHeight supplied by the constructor.
    static constexpr const char* menuMarkup =
        "Items margin=[3 1 2 1], Actions height=buttonHeight arrange=horizontal { Add, Delete }";
    // Row layout: Label beside a centred 16 by 16 DeleteButton that starts collapsed.
    static constexpr const char* rowMarkup = "Main arrange=horizontal { Label, DeleteButton size=[16 16] "
                                             "justification=centred visibility=collapsed }";

    // One row per combo item; index is its position in the combo box at the time the rows were
    // built.
    struct ItemComponent : juce::Component, juce::Button::Listener
    {
        // Draws the item's text and handles clicks on it, keeping its own copy of the row's index
        // and deletable flag.
        struct ItemLabel : juce::Component
        {
            ItemLabel (EditablePopupMenu& m, int i, bool d) : menu (m), index (i), deletable (d)
            {
                setRepaintsOnMouseActivity (true);
            }
            void paint (juce::Graphics& g) override;
            void mouseUp (const juce::MouseEvent&) override;
            EditablePopupMenu& menu;
            int index;
            bool deletable;
        };
        ItemComponent (EditablePopupMenu& m, int i, bool d);
        ~ItemComponent() override;
        void resized() override { content.setBounds (getLocalBounds()); }
        void buttonClicked (juce::Button*) override;
        void updateDeleteButton();

        EditablePopupMenu& menu;
        int index;
        // False for indices in fixedIndices; only deletable rows can show a delete button.
        bool deletable;
        ItemLabel label;
        juce::DrawableButton deleteButton{"delete", juce::DrawableButton::ImageOnButtonBackground};
        juce::Component content;
        // Lays out the label and the delete button inside content from rowMarkup.
        Layout::Section root{"root"};
    };

    EditablePopupMenu (EditableComboBox& comboBox, juce::ListenerList<EditableComboBox::Listener>* listeners);
    ~EditablePopupMenu() override;

    // Receives the final result; EditableComboBox::showPopup sets it.
    std::function<void (int)> onResult;
    int getMode() const { return mode; }
    int getItemHeight() const;
    // The combo box's height less 2, 0 once the combo box is gone.
    int getNewItemHeight() const;
    juce::TextEditor& getEditor() { return editor; }
    juce::Button& getAddButton() { return addButton; }
    juce::Button& getDeleteButton() { return deleteButton; }
    ItemComponent* getRow (int index) const;
    juce::Component& getItemsContainer() { return items; }

    void startAdding();
    void finishAdding (bool accepted);
    void startDeleting();
    void deleteItem (int index);
    void finish (int result);

    void resized() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void inputAttemptWhenModal() override;
    void handleCommandMessage (int command) override;
    void buttonClicked (juce::Button* b) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override { finishAdding (true); }
    void textEditorEscapeKeyPressed (juce::TextEditor&) override { finish (-1); }
    void globalFocusChanged (juce::Component* focused) override;
    void componentBeingDeleted (juce::Component&) override;

private:
    void buildRows();
    void updateDeleteButtons();
    static void setAdapterImage (juce::DrawableButton& b, ButtonDrawableAdapter::Operation op);

    // Becomes null when the combo box is deleted, and the methods check for that before use.
    juce::Component::SafePointer<EditableComboBox> combo;
    // The combo box's listener list, told after an item is added or deleted; may be null.
    juce::ListenerList<EditableComboBox::Listener>* listeners;
    juce::Component content, items;
    Layout::Section root{"root"};
    Layout::Section itemsRoot{"itemsRoot"};
    juce::Viewport viewport;
    juce::DrawableButton addButton{"add", juce::DrawableButton::ImageOnButtonBackground};
    juce::DrawableButton deleteButton{"delete", juce::DrawableButton::ImageOnButtonBackground};
    juce::TextEditor editor;
    // 0 choosing, 1 adding, 2 deleting.
    int mode = 0;
    // Set by the first finish; later results are dropped.
    bool finished = false;
    // Matches the height given to menuMarkup and the 21 in EditableComboBox::getMenuHeight.
    static constexpr int buttonHeight = 21;
};
} // namespace vantor
