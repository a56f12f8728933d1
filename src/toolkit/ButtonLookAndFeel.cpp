/*
 * Paints several small controls through the shared style stack. Each method first draws the styled
 * box with drawBox, passing state flags and the button's connected-edge flags, and then adds its
 * own content: centred state texts, a hint, or end images. ButtonLookAndFeel changes the enabled
 * fill inside a DrawHelpers::ScopedConfiguration before it draws.
 */
#include "toolkit/ButtonLookAndFeel.h"

namespace vantor
{
namespace
{
// Local bounds as floats starting at the origin; every box drawn here uses them.
juce::Rectangle<float> boundsOf (const juce::Component& c)
{
    return {0.0f, 0.0f, (float)c.getWidth(), (float)c.getHeight()};
}
} // namespace

void ToggleTextButtonLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button,
                                                    bool highlighted, bool down)
{
    juce::ignoreUnused (down);
    const bool enabled = button.isEnabled();
    auto textColour = button.findColour (juce::ToggleButton::textColourId);
    // A disabled button keeps its text colour at 30% of its alpha, e.g. alpha 200 becomes 60; the
    // min keeps the result within a byte.
    if (!enabled)
        textColour = textColour.withAlpha (
            (juce::uint8)std::min (255, juce::roundToInt (textColour.getAlpha() * 0.3f)));
    styles.drawBox (g, boundsOf (button), button.getToggleState(), highlighted, enabled, 0);
    // When both texts are empty, only the box is drawn. Otherwise the text for the current toggle
    // state is centred in a font half the button's height.
    if (onText.isNotEmpty() || offText.isNotEmpty())
    {
        g.setColour (textColour);
        g.setFont ((float)button.getHeight() * 0.5f);
        g.drawText (button.getToggleState() ? onText : offText, button.getLocalBounds(),
                    juce::Justification::centred, true);
    }
}

void TextFieldLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    // Drawn over the editor's text: the box's shading and outline only, for a fill would hide the text.
    const auto path = styles.createBoxPath (boundsOf (editor), juce::Button::ConnectedOnRight, true);
    // The field's box path is connected on its right and the attached button's box on its left
    // (drawDrawableButton), so the two meet without rounded corners between them; only the top and
    // left edges get shading.
    styles.shadeEdge (g, path, juce::Justification::top, true);
    styles.shadeEdge (g, path, juce::Justification::left, true);
    // The outline brightens while the mouse is over the editor or any of its children, and only
    // while the editor is enabled.
    styles.strokeOutline (g, path, false, editor.isMouseOver (true) && editor.isEnabled(), true);
}

void TextFieldLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height,
                                                     juce::TextEditor& editor)
{
    // The background box is always drawn as enabled and never toggled.
    styles.drawBox (g, boundsOf (editor), false, editor.isMouseOver (true), true, 0);
    if (hintText.isNotEmpty())
    {
        g.setColour (editor.findColour (juce::TextEditor::textColourId));
        // The moved origin stays for the rest of the editor's painting.
        g.setOrigin (4, 5);
        // Because of the moved origin, the hint lands 4 px right and 5 px down. It is drawn
        // whenever a hint is set, over the full width and height, without an ellipsis.
        g.drawText (hintText, 0, 0, width, height, juce::Justification::topLeft, false);
    }
}

void TextFieldLookAndFeel::drawDrawableButton (juce::Graphics& g, juce::DrawableButton& button, bool,
                                               bool down)
{
    // In the position where the other calls pass the highlight flag, this passes the pressed flag;
    // the box is never toggled and is always drawn as enabled.
    styles.drawBox (g, boundsOf (button), false, down, true, juce::Button::ConnectedOnLeft);
}

void ButtonLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                              const juce::Colour& backgroundColour, bool highlighted, bool)
{
    DrawHelpers::ScopedConfiguration scoped (styles);
    // Unless keepConfiguredFill is set, the colour passed for the button replaces the enabled fill
    // inside the scoped configuration.
    if (!keepConfiguredFill)
        styles.current().enabled.fillColour = backgroundColour;
    styles.drawBox (g, boundsOf (button), button.getToggleState(), highlighted, true,
                    button.getConnectedEdgeFlags());
}

void ButtonGroupLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                   const juce::Colour&, bool highlighted, bool)
{
    // The passed background colour is ignored; every colour here comes from the style stack.
    const int edges = button.getConnectedEdgeFlags();
    styles.drawBox (g, boundsOf (button), button.getToggleState(), highlighted, true, edges);

    const auto a = styles.getAppearance (button.isEnabled());
    // The end image takes the toggled outline colour first, then the highlighted one, then the
    // plain outline colour.
    g.setColour (button.getToggleState() ? a.downOutlineColour
                                         : (highlighted ? a.highlightedOutlineColour : a.outlineColour));
    // The image area skips the top pixel row and is one pixel shorter; the max keeps a zero-height
    // button from giving a negative height.
    const juce::Rectangle<int> area (0, 1, button.getWidth(), std::max (0, button.getHeight() - 1));
    // A button not connected on its right gets the right image. Otherwise, one not connected on
    // its left gets the left image. A lone button with no connections gets only the right image,
    // and middle buttons get none.
    if (!button.isConnectedOnRight())
        DrawHelpers::drawImageCentredFitting (g, rightEndImage, area);
    else if (!button.isConnectedOnLeft())
        DrawHelpers::drawImageCentredFitting (g, leftEndImage, area);
}

} // namespace vantor
