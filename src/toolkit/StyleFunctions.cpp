/*
 * Colour arithmetic, gradient shading and combo box, label and button painting shared across
 * looks. Lightening and darkening apply a per-channel formula through a local helper that leaves
 * alpha alone. Drawing a combo box is split in two: ComboBoxState::of reads a live box into a
 * snapshot, and drawComboBox paints only from that snapshot. The style functions write fixed
 * colours into a control's colour table and centre its text, repainting only when the
 * justification actually changes.
 */
#include "toolkit/StyleFunctions.h"

#include <cmath>

namespace Styles
{
namespace
{
const juce::Colour controlBackground (0xff171b21);
const juce::Colour controlText (0xff8f95a3);

template <typename Function> juce::Colour mapChannels (juce::Colour c, Function f)
{
    // Each channel goes through f as a float, is truncated toward zero by the int cast and clamped
    // to 0..255. E.g. lightening 100 with k 0.71428573 gives 255 - 155 × 0.714 ≈ 144.3, stored as
    // 144.
    auto channel = [&f] (juce::uint8 v) { return (juce::uint8)juce::jlimit (0, 255, (int)f ((float)v)); };
    return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
}

void centreLabelText (juce::Label& label)
{
    // Repainting only on a real change avoids needless repaints when a label is styled again.
    if (label.getJustificationType() != juce::Justification::centred)
    {
        label.setJustificationType (juce::Justification::centred);
        label.repaint();
    }
}

void setComboBoxColours (juce::ComboBox& box, bool withOutline)
{
    box.setColour (juce::ComboBox::backgroundColourId, controlBackground);
    box.setColour (juce::ComboBox::textColourId, controlText);
    if (withOutline)
        box.setColour (juce::ComboBox::outlineColourId, controlText);
    // The focus outline is the text colour lightened and the arrow button the background darkened,
    // both with the default variant factor.
    box.setColour (juce::ComboBox::focusedOutlineColourId, lightenColour (controlText));
    box.setColour (juce::ComboBox::buttonColourId, darkenColour (controlBackground));
    box.setColour (juce::ComboBox::arrowColourId, controlText);
    if (box.getJustificationType() != juce::Justification::centred)
    {
        box.setJustificationType (juce::Justification::centred);
        box.repaint();
    }
}
} // namespace

juce::Colour lightenColour (juce::Colour colour, float k)
{
    // Moves each channel toward 255 by the fraction 1 - k, so k = 1 leaves the colour as it is and
    // k = 0 gives white.
    return mapChannels (colour, [k] (float c) { return 255.0f - (255.0f - c) * k; });
}

juce::Colour darkenColour (juce::Colour colour, float k)
{
    // Scales each channel by k, so k = 1 keeps the colour and k = 0 gives black; a k above 1
    // brightens, clipped at 255.
    return mapChannels (colour, [k] (float c) { return c * k; });
}

juce::Colour deriveColour (juce::Colour colour, int highlightState)
{
    switch (highlightState)
    {
    case 1:
        return lightenColour (colour);
    case 2:
        // Saturation zero makes the result a neutral grey whatever the input's saturation; only
        // the alpha is carried over.
        return juce::Colour (colour.getHue(), 0.0f, 0.18f, colour.getAlpha());
    default:
        return colour;
    }
}

juce::ColourGradient shadeGradient (const juce::ColourGradient& gradient, float from, float to)
{
    juce::ColourGradient shaded (gradient);
    // Equal ends would make the span zero and divide by zero below, so the gradient is returned
    // unchanged.
    if (from == to)
        return shaded;
    const auto low = juce::jmin (from, to);
    const auto span = juce::jmax (from, to) - low;
    for (int i = 0; i < shaded.getNumColours(); ++i)
    {
        // e is the stop's place within from..to, flipped when the range runs downward so it always
        // grows from `from` towards `to`. E.g. from 0 to 1, a stop at 0.5 gives e 0.5 and 127.5,
        // which becomes alpha 128. Stops before `from` give a negative e, clamped to 0, and stay
        // untouched.
        auto e = ((float)shaded.getColourPosition (i) - low) / span;
        if (from >= to)
            e = 1.0f - e;
        e = juce::jlimit (0.0f, 0.7f, e);
        // Halves go to the even neighbour, as the default rounding mode does.
        const auto alpha = (juce::uint8)std::nearbyint (e * 255.0f);
        // The framework's overlay is not exact for a clear overlay: keep those stops as they are.
        if (alpha > 0)
            shaded.setColour (i, shaded.getColour (i).overlaidWith (juce::Colours::black.withAlpha (alpha)));
    }
    return shaded;
}

void drawButtonFace (juce::Graphics& g, juce::Button& button, juce::Colour backgroundColour, bool highlighted)
{
    // Three layers: the fill, a 1-pixel frame in the on-text colour, then, when highlighted, a
    // translucent white veil over both, frame included.
    const auto bounds = button.getLocalBounds();
    g.setColour (backgroundColour);
    g.fillRect (bounds);
    g.setColour (button.findColour (juce::TextButton::textColourOnId));
    g.drawRect (bounds, 1);
    if (highlighted)
    {
        g.setColour (juce::Colour (0x12ffffff));
        g.fillRect (bounds);
    }
}

void drawHighlightFrame (juce::Graphics& g, juce::Rectangle<int> area, bool on)
{
    if (!on)
        return;
    g.setColour (juce::Colour (0xccffffff));
    g.drawRect (area, 1);
}

ComboBoxState ComboBoxState::of (juce::ComboBox& box, juce::Rectangle<int> buttonArea)
{
    ComboBoxState state;
    state.bounds = box.getLocalBounds();
    state.buttonArea = buttonArea;
    state.enabled = box.isEnabled();
    // Focus counts only the box itself, not a focused child, while mouse-over also counts children
    // such as its label.
    state.focused = box.hasKeyboardFocus (false);
    state.mouseOver = box.isMouseOverOrDragging (true);
    state.background = box.findColour (juce::ComboBox::backgroundColourId);
    state.focusedOutline = box.findColour (juce::ComboBox::focusedOutlineColourId);
    state.outline = box.findColour (juce::ComboBox::outlineColourId);
    state.arrow = box.findColour (juce::ComboBox::arrowColourId);
    return state;
}

void drawComboBox (juce::Graphics& g, const ComboBoxState& state)
{
    // Under the mouse the background is lightened with the gentler hover factor instead of the
    // default one.
    g.fillAll (state.mouseOver ? lightenColour (state.background, hoverFactor) : state.background);

    // A focused but disabled box keeps the plain outline.
    g.setColour (state.enabled && state.focused ? state.focusedOutline : state.outline);
    g.drawRect (state.bounds, 1);

    // Disabled arrows keep 30 % of their alpha; e.g. an opaque arrow becomes about 77.
    const auto arrowAlpha =
        juce::jmin (255, juce::roundToInt (state.arrow.getAlpha() * (state.enabled ? 1.0f : 0.3f)));
    const auto arrow = state.arrow.withAlpha ((juce::uint8)arrowAlpha);
    // The chevron's backing appears only under the mouse, as a faint tint of the background.
    // Otherwise it is transparent black, which makes drawChevron skip the fill.
    const auto chevronFill =
        state.mouseOver ? state.background.withAlpha ((juce::uint8)0x33) : juce::Colours::transparentBlack;

    const auto& button = state.buttonArea;
    // The chevron goes in the largest square centred in the button area; e.g. a 20 × 14 area gives
    // a 14-pixel square shifted 3 to the right.
    const auto side = juce::jmin (button.getWidth(), button.getHeight());
    const juce::Rectangle<int> square (button.getX() + (button.getWidth() - side) / 2,
                                       button.getY() + (button.getHeight() - side) / 2, side, side);
    drawChevron (g, square.toFloat(), 0.7f, chevronFill, arrow);

    // The white frame covers the whole box and is drawn only for enabled boxes.
    if (state.enabled)
        drawHighlightFrame (g, state.bounds, state.mouseOver);
}

void styleComboBox (juce::ComboBox& comboBox)
{
    // The plain variant leaves outlineColourId as it was; the panel variant sets it to the text
    // colour. Everything else is shared.
    setComboBoxColours (comboBox, false);
}

void stylePanelComboBox (juce::ComboBox& comboBox)
{
    setComboBoxColours (comboBox, true);
}

void stylePanelLabel (juce::Label& label)
{
    label.setColour (juce::Label::outlineColourId, controlText);
    // While editing, the text is black on a background of the control text colour.
    label.setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xff000000));
    label.setColour (juce::Label::backgroundWhenEditingColourId, controlText);
    label.setColour (juce::Label::outlineWhenEditingColourId, controlText);
    centreLabelText (label);
}
} // namespace Styles
