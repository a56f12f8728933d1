/*
 * Draws the toolkit's two button styles from values stored on the button. lookUpColours resolves
 * six colours through lists of colour ids, and intProperty, labelFont and textOf read the style
 * properties. Each draw function builds its rounded shapes with DrawHelpers::drawRoundedBox and
 * then paints texts. Every id list runs from the state-specific id of the header's ColourIds
 * towards the general one.
 */
#include "toolkit/ButtonPainters.h"

#include "toolkit/ComponentStyleKeys.h"
#include "toolkit/DrawHelpers.h"

namespace vantor
{
namespace Components
{
namespace
{
struct ButtonColours
{
    juce::Colour text, fill, outline, mouseOverOutline, shadow, knob;
};

ButtonColours lookUpColours (juce::Button& b)
{
    const bool on = b.getToggleState();
    // Passes the id list and fallback to findColourFromChain. A disabled button, or one with a
    // disabled parent, halves the brightness, e.g. 0.8 becomes 0.4.
    auto chain = [&b] (std::initializer_list<int> ids, juce::uint32 fallback)
    {
        auto c = findColourFromChain (&b, ids, juce::Colour (fallback));
        // isEnabled covers the parents too.
        return b.isEnabled() ? c : c.withBrightness (c.getBrightness() * 0.5f);
    };
    ButtonColours c;
    // Off-state lists start with the off id and continue with the on id and then the general id,
    // e.g. offTextColourId, onTextColourId, textColourId. On-state lists never contain off ids.
    c.text =
        on ? chain ({0x200100, 0x200000}, 0xffffffff) : chain ({0x200105, 0x200100, 0x200000}, 0xffffffff);
    c.fill =
        on ? chain ({0x200101, 0x200001}, 0x00ffffff) : chain ({0x200106, 0x200101, 0x200001}, 0x00ffffff);
    c.outline =
        on ? chain ({0x200102, 0x200002}, 0xff9c9c9c) : chain ({0x200107, 0x200102, 0x200002}, 0xff9c9c9c);
    // The mouse-over outline lists continue with the plain outline ids of the same state.
    c.mouseOverOutline = on ? chain ({0x200103, 0x200102, 0x200002}, 0xff9c9c9c)
                            : chain ({0x200108, 0x200107, 0x200102, 0x200002}, 0xff9c9c9c);
    c.shadow =
        on ? chain ({0x200104, 0x200003}, 0xff171817) : chain ({0x200109, 0x200104, 0x200003}, 0xff171817);
    c.knob = on ? chain ({0x200201}, 0xffffffff) : chain ({0x200202, 0x200201}, 0xffffffff);
    return c;
}

int intProperty (juce::Button& b, const juce::Identifier& key)
{
    // A missing property is a void var, which converts to 0, so an unset radius or shadow width
    // draws as 0.
    return (int)b.getProperties()[key];
}

juce::Font labelFont (juce::Button& b)
{
    const auto& p = b.getProperties();
    auto name = p[ComponentStyleKeys::fontName].toString();
    auto style = p[ComponentStyleKeys::fontTypefaceName].toString();
    // An unset name gives the default sans-serif font and an unset style gives Regular; the height
    // is always half the button's.
    return juce::Font (name.isEmpty() ? juce::Font::getDefaultSansSerifFontName() : name,
                       style.isEmpty() ? juce::String ("Regular") : style, (float)b.getHeight() * 0.5f);
}

juce::String textOf (juce::Button& b, bool on)
{
    // Reads the onText or offText property; it is empty when unset.
    return b.getProperties()[on ? ComponentStyleKeys::onText : ComponentStyleKeys::offText].toString();
}
} // namespace

void drawStandardButton (juce::Graphics& g, juce::Button& b)
{
    const auto c = lookUpColours (b);
    const float W = (float)b.getWidth(), H = (float)b.getHeight();
    // The outline thickness is fixed at 1, and the outline switches to the mouse-over colour while
    // the mouse is over the button.
    DrawHelpers::drawRoundedBox (g, {0.0f, 0.0f, W, H},
                                 (float)intProperty (b, ComponentStyleKeys::roundedOutlineCornerRadiusInPx),
                                 1.0f, c.fill, b.isMouseOver() ? c.mouseOverOutline : c.outline,
                                 (float)intProperty (b, ComponentStyleKeys::shadowWidthInPx), c.shadow);
    g.setColour (c.text);
    g.setFont (labelFont (b));
    g.drawText (textOf (b, b.getToggleState()), b.getLocalBounds(), juce::Justification::centred, true);
}

void drawSwitchButton (juce::Graphics& g, juce::Button& b)
{
    const auto c = lookUpColours (b);
    const float W = (float)b.getWidth(), H = (float)b.getHeight();
    const int radius = intProperty (b, ComponentStyleKeys::roundedOutlineCornerRadiusInPx);
    // The slot is 0.4 of the height wide but never wider than the button; e.g. a 120×40 button
    // gets a 16 px slot.
    const float s = std::min (W, 0.4f * H);
    DrawHelpers::drawRoundedBox (g, {0.0f, 0.0f, s, H}, (float)radius, 1.0f, c.fill, c.outline,
                                 (float)intProperty (b, ComponentStyleKeys::shadowWidthInPx), c.shadow);

    // The knob travels in a 2 px inset: h is H − 4 (not below 0), and the knob height is 0.4·h
    // rounded to whole pixels. E.g. H 40 gives h 36 and a 14 px knob.
    const float h = std::max (H - 4.0f, 0.0f);
    const float k = std::min (h, (float)juce::roundToInt (0.4f * h));
    // When on, the knob sits at y 2. When off, its top is at h + 2 − k, e.g. 36 + 2 − 14 = 24, so
    // its bottom ends at 38, which is H − 2.
    const float knobY = b.getToggleState() ? 2.0f : h + 2.0f - k;
    // The radius shrinks by the 2 px inset and never goes below 0; fill and outline both use the
    // knob colour, with no shadow.
    DrawHelpers::drawRoundedBox (g, {2.0f, knobY, std::max (s - 4.0f, 0.0f), k},
                                 (float)std::max (0, radius - 2), 1.0f, c.knob, c.knob, 0.0f,
                                 juce::Colours::transparentBlack);

    // Texts are drawn only when the button is wider than high. They go right of the slot after a
    // gap of at most 5 px, e.g. 120×40 gives x 21 and width 99. The on text sits in the top 40%
    // and the off text in the bottom 40%.
    if (H < W)
    {
        const float gap = std::min (W - s, 5.0f);
        const float x = s + gap, width = W - s - gap;
        const auto font = labelFont (b);
        g.setColour (c.text);
        g.fillPath (DrawHelpers::createTextPath (textOf (b, true), font, {x, 0.0f, width, 0.4f * H},
                                                 juce::Justification::topLeft));
        g.fillPath (DrawHelpers::createTextPath (textOf (b, false), font, {x, 0.6f * H, width, 0.4f * H},
                                                 juce::Justification::bottomLeft));
    }
}

} // namespace Components
} // namespace vantor
