/*
 * Tests for colour and style helpers: deriving a colour by a mode, darkening and lightening,
 * shading a gradient's inner stops, painting a combo box from a state struct, and stylers that set
 * control colours and justification. Exact ARGB values are compared, so each table row states the
 * output the helper must give for its input.
 */
#include "toolkit/StyleFunctions.h"

#include <gtest/gtest.h>

namespace
{
juce::uint32 argb (juce::Colour c)
{
    return c.getARGB();
}

// Per the rows: mode 1 lightens, modes 0 and 3 return the input, and mode 2 gives 0x2e2e2e
// whatever the input's RGB, keeping the input's alpha (0x80 stays 0x80).
TEST (StyleFunctions, DerivedColoursFollowTheHighlightState)
{
    struct Row
    {
        juce::uint32 in;
        int mode;
        juce::uint32 out;
    };
    const Row rows[] = {
        {0xff171b21, 1, 0xff595c60}, {0xff171b21, 0, 0xff171b21}, {0xff171b21, 3, 0xff171b21},
        {0xff171b21, 2, 0xff2e2e2e}, {0xffff0000, 2, 0xff2e2e2e}, {0x80171b21, 2, 0x802e2e2e},
    };
    for (const auto& row : rows)
        EXPECT_EQ (argb (Styles::deriveColour (juce::Colour (row.in), row.mode)), row.out)
            << std::hex << row.in << " mode " << row.mode;

    EXPECT_EQ (argb (Styles::darkenColour (juce::Colour (0xff171b21))), 0xff101317u);
    EXPECT_EQ (argb (Styles::lightenColour (juce::Colour (0xff8f95a3))), 0xffafb3bdu);
    EXPECT_EQ (argb (Styles::lightenColour (juce::Colour (0x40000000))),
               0x40484848u); // truncated, alpha kept
}

// The shaded gradient keeps its end points and its six colours. The inner stops get black laid
// over them with alpha growing from the from position towards to; when from equals to, no stop is
// shaded.
TEST (StyleFunctions, ShadingOverlaysStopsWithGrowingBlack)
{
    struct Row
    {
        float from, to;
        std::array<int, 4> alphas; // of the black laid over stops at 0.1, 0.35, 0.65, 0.9
    };
    const Row rows[] = {
        {0.2f, 0.8f, {0, 64, 178, 178}}, {0.8f, 0.2f, {178, 178, 64, 0}}, {0.5f, 0.5f, {0, 0, 0, 0}}};
    const juce::Colour base (0xff20c040);
    for (const auto& row : rows)
    {
        // Every colour is the same base, so any difference at a stop comes only from the shading.
        // The gradient runs from y 100 to y 0.
        juce::ColourGradient gradient (base, 0.0f, 100.0f, base, 0.0f, 0.0f, false);
        for (auto p : {0.1, 0.35, 0.65, 0.9})
            gradient.addColour (p, base);
        const auto shaded = Styles::shadeGradient (gradient, row.from, row.to);
        ASSERT_EQ (shaded.getNumColours(), 6);
        EXPECT_EQ (shaded.point1, gradient.point1);
        EXPECT_EQ (shaded.point2, gradient.point2);
        for (int i = 0; i < 4; ++i)
        {
            const auto alpha = (juce::uint8)row.alphas[(size_t)i];
            const auto expected =
                alpha == 0 ? base : base.overlaidWith (juce::Colours::black.withAlpha (alpha));
            // Indices 0 and 5 are the ends; indices 1 to 4 are the inner stops in position order.
            EXPECT_EQ (argb (shaded.getColour (i + 1)), argb (expected))
                << row.from << " -> " << row.to << " stop " << i;
        }
    }
}

// Paints into a fresh, cleared 100 x 20 image, so anything not drawn keeps alpha 0.
juce::Image paintComboBox (Styles::ComboBoxState state)
{
    juce::Image image (juce::Image::ARGB, 100, 20, true);
    juce::Graphics g (image);
    Styles::drawComboBox (g, state);
    return image;
}

// The highest alpha in the area, used to tell whether anything was drawn there and how strongly.
int maxAlphaIn (const juce::Image& image, juce::Rectangle<int> area)
{
    int most = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            most = juce::jmax (most, (int)image.getPixelAt (x, y).getAlpha());
    return most;
}

TEST (StyleFunctions, ComboBoxShowsHoverFocusAndDisabling)
{
    Styles::ComboBoxState state;
    state.bounds = {0, 0, 100, 20};
    state.buttonArea = {80, 0, 20, 20};
    state.background = juce::Colour (0xff1b2028);
    state.outline = juce::Colour (0xff000000);
    state.focusedOutline = juce::Colour (0xff0000ff);
    state.arrow = juce::Colours::white;

    state.mouseOver = true;
    auto hovered = paintComboBox (state);
    // Hover paints the body lighter than the set background and the frame in a grey (red equal to
    // blue) near 0xcc, instead of the black outline.
    EXPECT_EQ (argb (hovered.getPixelAt (10, 10)), 0xff383d44u);
    const auto frame = hovered.getPixelAt (10, 0);
    EXPECT_NEAR (frame.getRed(), 0xcc, 1);
    EXPECT_EQ (frame.getRed(), frame.getBlue());

    state.focused = true;
    state.mouseOver = false;
    auto focused = paintComboBox (state);
    // Focus without hover: the body is the plain background and the frame takes the focused
    // outline colour.
    EXPECT_EQ (argb (focused.getPixelAt (10, 10)), 0xff1b2028u);
    EXPECT_EQ (argb (focused.getPixelAt (10, 0)), 0xff0000ffu);

    // The chevron alone (its upper arms, where they do not overlap): a clear box and outline.
    state.background = state.outline = state.focusedOutline = juce::Colours::transparentBlack;
    state.focused = false;
    const juce::Rectangle<int> arms (80, 0, 20, 10);
    EXPECT_GT (maxAlphaIn (paintComboBox (state), arms), 0x80);
    state.enabled = false;
    const auto dimmed = maxAlphaIn (paintComboBox (state), arms);
    EXPECT_GT (dimmed, 0);
    // Disabled, the arrow still shows but at no more than 77, about 30 % of 255. Hover draws no
    // frame either.
    EXPECT_LE (dimmed, 77);
    state.mouseOver = true;
    EXPECT_EQ (maxAlphaIn (paintComboBox (state), {0, 0, 70, 20}), 0) << "no hover frame while disabled";
}

TEST (StyleFunctions, BorderLargerThanTheAreaFillsItOnce)
{
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (image);
        // The 30-pixel border on 20 x 20 bounds covers all of them. A half-transparent colour
        // reading exactly 0x80 shows that each pixel was painted once, not stacked, and nothing
        // falls outside 5..24.
        Styles::fillBorder (g, {0, 0, 40, 40}, {5, 5, 20, 20}, {30, 30, 30, 30}, juce::Colour (0x80ff0000));
    }
    for (auto p : {juce::Point<int> (5, 5), {24, 24}, {15, 15}, {5, 24}})
        EXPECT_EQ (image.getPixelAt (p.x, p.y).getAlpha(), 0x80) << p.toString();
    EXPECT_EQ (image.getPixelAt (4, 4).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (25, 25).getAlpha(), 0);
}

TEST (StyleFunctions, StylersSetTheControlColoursAndCentreTheText)
{
    juce::ComboBox box;
    Styles::stylePanelComboBox (box);
    // The button colour equals darkenColour of the background and the focused outline equals
    // lightenColour of the outline, the same values the colour test checks.
    EXPECT_EQ (argb (box.findColour (juce::ComboBox::backgroundColourId)), 0xff171b21u);
    EXPECT_EQ (argb (box.findColour (juce::ComboBox::outlineColourId)), 0xff8f95a3u);
    EXPECT_EQ (argb (box.findColour (juce::ComboBox::focusedOutlineColourId)), 0xffafb3bdu);
    EXPECT_EQ (argb (box.findColour (juce::ComboBox::buttonColourId)), 0xff101317u);
    EXPECT_EQ (box.getJustificationType(), juce::Justification::centred);

    juce::ComboBox plain;
    Styles::styleComboBox (plain);
    // The plain styler leaves the outline unspecified, so the box keeps the look's own outline,
    // but it still sets the arrow colour.
    EXPECT_FALSE (plain.isColourSpecified (juce::ComboBox::outlineColourId));
    EXPECT_EQ (argb (plain.findColour (juce::ComboBox::arrowColourId)), 0xff8f95a3u);

    juce::Label label;
    Styles::stylePanelLabel (label);
    EXPECT_EQ (argb (label.findColour (juce::Label::backgroundWhenEditingColourId)), 0xff8f95a3u);
    EXPECT_EQ (argb (label.findColour (juce::Label::textWhenEditingColourId)), 0xff000000u);
    EXPECT_EQ (label.getJustificationType(), juce::Justification::centred);
}
} // namespace
