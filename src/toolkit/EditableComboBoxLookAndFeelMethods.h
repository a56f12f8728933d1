#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantor
{

// The drawings of the editable combo box's menu buttons, implemented by looks that style them; the
// combo box names this interface as its own LookAndFeelMethods. The defaults fill the whole button.
class EditableComboBoxLookAndFeelMethods
{
public:
    // The add button: 0xff0000ff while toggled on, else 0xff808080.
    virtual void drawAddButton (juce::Graphics& g, juce::Button& button);
    // The delete button: 0xffff0000 while toggled on, else 0xff808080.
    virtual void drawDeleteButton (juce::Graphics& g, juce::Button& button);
    // A row's delete button: 0xffff0000.
    virtual void drawRowDeleteButton (juce::Graphics& g, juce::Button& button);

protected:
    ~EditableComboBoxLookAndFeelMethods() = default;
};

} // namespace vantor
