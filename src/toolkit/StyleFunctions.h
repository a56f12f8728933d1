#pragma once

#include "toolkit/StyleDrawing.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Colour rules and drawing shared by the window's looks, the panels and some views. No state.
namespace Styles
{
// The factor of the window's colour variants: 2/7 of the way to white or to black.
constexpr float variantFactor = 0.71428573f;
// The gentler lightening of a control under the mouse.
constexpr float hoverFactor = 0.86956525f;

// Each of red, green and blue replaced by 255 - (255 - c) * k, truncated; alpha kept.
juce::Colour lightenColour (juce::Colour colour, float k = variantFactor);
// Each of red, green and blue replaced by c * k, truncated; alpha kept.
juce::Colour darkenColour (juce::Colour colour, float k = variantFactor);

// The colour of an item by its highlight state: 1 lightened, 2 a dark grey (brightness 0.18) of
// the same alpha, anything else unchanged.
juce::Colour deriveColour (juce::Colour colour, int highlightState);

// Overlays every stop with black whose alpha grows from nothing at proportion `from` towards
// `to`, reaching its limit of 0.7 at 70 % of the way and keeping it from there on.
juce::ColourGradient shadeGradient (const juce::ColourGradient& gradient, float from, float to);

// Face of text and image buttons: the background, a frame in the button's on-text colour and,
// when highlighted, a faint white veil.
void drawButtonFace (juce::Graphics& g, juce::Button& button, juce::Colour backgroundColour,
                     bool highlighted);
// A white frame round controls under the mouse.
void drawHighlightFrame (juce::Graphics& g, juce::Rectangle<int> area, bool on);

// What a combo box is drawn from.
struct ComboBoxState
{
    juce::Rectangle<int> bounds;
    juce::Rectangle<int> buttonArea;
    bool enabled = true;
    bool focused = false;
    bool mouseOver = false;
    juce::Colour background;
    juce::Colour focusedOutline;
    juce::Colour outline;
    juce::Colour arrow;

    // Read from a live box and the arrow button area its look laid out.
    static ComboBoxState of (juce::ComboBox& box, juce::Rectangle<int> buttonArea);
};

void drawComboBox (juce::Graphics& g, const ComboBoxState& state);

// Colours of the combo boxes of the control area and the history panel.
void styleComboBox (juce::ComboBox& comboBox);
// The same with an outline, for the setup pages.
void stylePanelComboBox (juce::ComboBox& comboBox);
// Editable labels of the setup pages.
void stylePanelLabel (juce::Label& label);
} // namespace Styles
