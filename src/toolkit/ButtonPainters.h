#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantor
{
namespace Components
{
// The toolkit's two standard drawing functions for buttons (the form a Components::ToggleButton
// stores). Colours come from chains of toolkit colour ids on the button, corner radius, shadow
// width, texts and font from its style properties; a disabled button draws at half brightness.

// A rounded box with an inner shadow and the on or off text centred in it.
void drawStandardButton (juce::Graphics& g, juce::Button& button);
// A vertical switch: a slot whose knob sits at the top while on, at the bottom while off, and, when
// the button is wider than high, the on and off texts stacked beside it.
void drawSwitchButton (juce::Graphics& g, juce::Button& button);

enum ColourIds
{
    textColourId = 0x200000,
    fillColourId = 0x200001,
    outlineColourId = 0x200002,
    shadowColourId = 0x200003,
    onTextColourId = 0x200100,
    onFillColourId = 0x200101,
    onOutlineColourId = 0x200102,
    onMouseOverOutlineColourId = 0x200103,
    onShadowColourId = 0x200104,
    offTextColourId = 0x200105,
    offFillColourId = 0x200106,
    offOutlineColourId = 0x200107,
    offMouseOverOutlineColourId = 0x200108,
    offShadowColourId = 0x200109,
    knobColourId = 0x200201,
    offKnobColourId = 0x200202
};
} // namespace Components
} // namespace vantor
