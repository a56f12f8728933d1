/*
 * Checks the Styles drawing helpers. It covers the cross drawable's fill and frame for each
 * combination of its white and framed flags, and which of three colours a DrawableButton shows
 * after setPathImages in each enabled, toggle and press state. It also checks the bounds and
 * cut-out of the arrow and warning paths, and the settings of an icon button. Each table row
 * builds its own drawable or button, so no state carries from one case to the next.
 */
#include "toolkit/Styles.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Reads the fill colour of a DrawablePath; for any other drawable, or null, it returns a default
// Colour, so a mismatch fails the comparison instead of crashing.
juce::Colour fillOf (const juce::Drawable* drawable)
{
    auto* path = dynamic_cast<const juce::DrawablePath*> (drawable);
    return path != nullptr ? path->getFill().colour : juce::Colour();
}

// The image the button shows now: its one child.
juce::Colour shownColour (juce::DrawableButton& button)
{
    // A DrawableButton with more than one child or none yields a default Colour, which never
    // equals the colours the tests expect.
    return button.getNumChildComponents() == 1
               ? fillOf (dynamic_cast<juce::Drawable*> (button.getChildComponent (0)))
               : juce::Colour();
}
} // namespace

TEST (Styles, CrossVariants)
{
    struct Case
    {
        bool white, framed;
        juce::uint32 colour;
        bool hasFrame;
    };
    // Rows are white, framed, expected fill ARGB and whether a frame is drawn: only the non-white,
    // unframed cross has no frame, and a white cross gets one even when framed is false.
    const Case cases[] = {
        {false, false, 0xff94a1ae, false},
        {false, true, 0xff69737c, true},
        {true, false, 0xffffffff, true},
        {true, true, 0xffffffff, true},
    };
    for (const auto& c : cases)
    {
        const auto cross = Styles::createCrossDrawable (14.0f, c.white, c.framed);
        ASSERT_NE (cross, nullptr);
        EXPECT_EQ (cross->getFill().colour.getARGB(), c.colour) << c.white << c.framed;
        const auto& path = cross->getPath();
        // The frame's sides are 1 thick and centred on the square's edges.
        EXPECT_EQ (path.contains (0.2f, 7.0f), c.hasFrame) << c.white << c.framed;
        EXPECT_EQ (path.contains (7.0f, 13.8f), c.hasFrame);
        EXPECT_TRUE (path.contains (7.0f, 7.0f));
        if (!c.hasFrame)
        {
            // The second diagonal ends at (11, 2): its end's upper corner lies above the first's.
            const auto bounds = path.getBounds();
            // Without a frame the bounds come from the diagonals' ends alone: the top is 2 −
            // 8/√145 ≈ 1.336 and the bottom is 11 + √0.5 ≈ 11.707.
            EXPECT_NEAR (bounds.getY(), 2.0f - 8.0f / std::sqrt (145.0f), 0.01f);
            EXPECT_NEAR (bounds.getBottom(), 11.0f + std::sqrt (0.5f), 0.01f);
        }
    }
}

TEST (Styles, PathImagesTakeTheirSlots)
{
    const juce::Colour first (0xff112233), second (0xff445566), third (0xff778899);
    struct Case
    {
        bool enabled, on;
        juce::Button::ButtonState state;
        juce::Colour shown;
    };
    // Expected colour: first for an enabled, untoggled button that is normal or hovered; second
    // when it is pressed or toggled on; third whenever it is disabled, whatever the toggle.
    const Case cases[] = {
        {true, false, juce::Button::buttonNormal, first}, {true, false, juce::Button::buttonOver, first},
        {true, false, juce::Button::buttonDown, second},  {false, false, juce::Button::buttonNormal, third},
        {true, true, juce::Button::buttonNormal, second}, {true, true, juce::Button::buttonOver, second},
        {true, true, juce::Button::buttonDown, second},   {false, true, juce::Button::buttonNormal, third},
    };
    for (const auto& c : cases)
    {
        juce::DrawableButton button ("b", juce::DrawableButton::ImageOnButtonBackground);
        Styles::setPathImages (button, Styles::createArrowPath(), first, second, third);
        button.setSize (30, 30);
        button.setToggleState (c.on, juce::dontSendNotification);
        // Going through buttonDown first makes the row's setState a real change of state, even
        // when the row asks for buttonNormal.
        button.setState (juce::Button::buttonDown);
        button.setState (c.state);
        button.setEnabled (c.enabled);
        EXPECT_EQ (shownColour (button), c.shown) << c.enabled << c.on << (int)c.state;
        // setPathImages must also leave both background colours transparent, so only the path
        // image is visible.
        EXPECT_TRUE (button.findColour (juce::DrawableButton::backgroundColourId).isTransparent());
        EXPECT_TRUE (button.findColour (juce::DrawableButton::backgroundOnColourId).isTransparent());
    }
}

TEST (Styles, ArrowAndWarningPaths)
{
    const auto arrow = Styles::createArrowPath().getBounds();
    // The arrow path's bounds start 3 below the origin and are 26 by 20.
    EXPECT_EQ (arrow, juce::Rectangle<float> (0.0f, 3.0f, 26.0f, 20.0f));
    const auto warning = Styles::createWarningPath();
    EXPECT_EQ (warning.getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 496.0f, 428.0f));
    // The mark is cut out of the triangle.
    EXPECT_TRUE (warning.contains (100.0f, 400.0f));
    EXPECT_FALSE (warning.contains (248.0f, 200.0f));
    EXPECT_FALSE (warning.contains (248.0f, 356.0f));
}

TEST (Styles, IconButtonShowsItsPathFitted)
{
    const auto button =
        Styles::createIconButton (Styles::createWarningPath(), juce::FillType (juce::Colours::red));
    EXPECT_EQ (button->getName(), "Icon");
    EXPECT_EQ (button->getStyle(), juce::DrawableButton::ImageFitted);
    // With an edge indent of 0, the fitted image can use the button's whole area.
    EXPECT_EQ (button->getEdgeIndent(), 0);
    EXPECT_EQ (fillOf (button->getNormalImage()), juce::Colours::red);
}
