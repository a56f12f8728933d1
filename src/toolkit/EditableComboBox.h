#pragma once

#include "toolkit/EditableComboBoxLookAndFeelMethods.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantor
{
class EditablePopupMenu;

// A combo box whose list lets the user add items and delete those not marked fixed. Its menu opens
// below it as a desktop window in an asynchronous modal state.
class EditableComboBox : public juce::ComboBox
{
public:
    using LookAndFeelMethods = EditableComboBoxLookAndFeelMethods;

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void itemAdded (EditableComboBox&, const juce::String& text) = 0;
        virtual void itemDeleted (EditableComboBox&, int index) = 0;
    };

    explicit EditableComboBox (const juce::String& name = {});
    ~EditableComboBox() override;

    void showPopup() override;
    EditablePopupMenu* getOpenMenu() const;

    juce::Array<int> fixedIndices;
    juce::ListenerList<Listener> editListeners;

    // The menu's height for the current items: one row each, its action row and a margin.
    int getMenuHeight() const;

private:
    juce::Component::SafePointer<juce::Component> openMenu;
};
} // namespace vantor
