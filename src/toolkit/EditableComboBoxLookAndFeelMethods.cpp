/*
 * Default drawings for the editable combo box's menu buttons: each fills the whole button with one
 * flat colour, and the add and delete buttons pick theirs from the toggle state.
 */
#include "toolkit/EditableComboBoxLookAndFeelMethods.h"

namespace vantor
{

void EditableComboBoxLookAndFeelMethods::drawAddButton (juce::Graphics& g, juce::Button& button)
{
    g.fillAll (juce::Colour (button.getToggleState() ? 0xff0000ff : 0xff808080));
}

void EditableComboBoxLookAndFeelMethods::drawDeleteButton (juce::Graphics& g, juce::Button& button)
{
    g.fillAll (juce::Colour (button.getToggleState() ? 0xffff0000 : 0xff808080));
}

void EditableComboBoxLookAndFeelMethods::drawRowDeleteButton (juce::Graphics& g, juce::Button&)
{
    g.fillAll (juce::Colour (0xffff0000));
}

} // namespace vantor
