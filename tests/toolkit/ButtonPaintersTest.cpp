/*
 * Renders ToggleButtons painted by drawStandardButton and drawSwitchButton into images, then
 * probes single pixels and rectangles. The probes check the bare outline, the fill chosen by
 * toggle state and by the enabled state of the button and its parent, the off-state colour id, and
 * the switch knob position and label visibility at several sizes. style() applies the corner
 * radius, shadow, texts and fill colours shared by most cases.
 */
#include "toolkit/ButtonPainters.h"
#include "toolkit/ComponentStyleKeys.h"
#include "toolkit/MultiStateButton.h"

#include "common/ComponentRender.h"

#include <gtest/gtest.h>

using vantor::Components::ToggleButton;

namespace
{
juce::Image paint (juce::Component& c)
{
    return testgui::paintComponent (c);
}

void style (juce::Button& b)
{
    auto& p = b.getProperties();
    p.set (vantor::ComponentStyleKeys::roundedOutlineCornerRadiusInPx, 6);
    p.set (vantor::ComponentStyleKeys::shadowWidthInPx, 4);
    p.set (vantor::ComponentStyleKeys::onText, "ON");
    p.set (vantor::ComponentStyleKeys::offText, "OFF");
    b.setColour (0x200101, juce::Colour (0xff2060c0)); // on fill
    b.setColour (0x200106, juce::Colour (0xff404040)); // off fill
}
} // namespace

TEST (ButtonPainters, ABareButtonIsASquareOutlineWithoutShadowOrText)
{
    ToggleButton button (vantor::Components::drawStandardButton);
    button.setSize (60, 24);
    auto image = paint (button);
    // Alpha is forced to opaque so only the colour is compared; with no corner radius set, the
    // outline reaches the very corner pixel.
    EXPECT_EQ (image.getPixelAt (0, 0).withAlpha ((juce::uint8)255), juce::Colour (0xff9c9c9c))
        << "square corner";
    // Everything 2 pixels in from each edge stays transparent: a bare button paints no fill,
    // shadow or text.
    EXPECT_EQ (testgui::countPixelsNotOf (image, juce::Colours::transparentBlack, {2, 2, 56, 20}), 0);
}

TEST (ButtonPainters, FillFollowsTheStateChainAndHalvesWhenDisabled)
{
    struct Case
    {
        bool on, enabled, parentEnabled;
        juce::Colour expectedFill;
    };
    const juce::Colour onFill (0xff2060c0), offFill (0xff404040);
    // The expected disabled fill halves the brightness and keeps the hue, which matches the two
    // comparisons below.
    auto half = [] (juce::Colour c) { return c.withBrightness (c.getBrightness() * 0.5f); };
    // The last case keeps the button enabled but disables its parent, and still expects the halved
    // fill.
    const Case cases[] = {{true, true, true, onFill},
                          {false, true, true, offFill},
                          {true, false, true, half (onFill)},
                          {false, true, false, half (offFill)}};
    for (const auto& c : cases)
    {
        juce::Component parent;
        parent.setSize (80, 40);
        ToggleButton button (vantor::Components::drawStandardButton);
        style (button);
        // Removing the shadow width leaves only the fill under the probe pixel.
        button.getProperties().remove (vantor::ComponentStyleKeys::shadowWidthInPx);
        parent.addAndMakeVisible (button);
        button.setBounds (0, 0, 80, 40);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setEnabled (c.enabled);
        parent.setEnabled (c.parentEnabled);
        auto image = paint (button);
        auto probe = image.getPixelAt (8, 30);
        EXPECT_NEAR (probe.getBrightness(), c.expectedFill.getBrightness(), 0.02f)
            << "on " << c.on << " enabled " << c.enabled << " parent " << c.parentEnabled;
        EXPECT_NEAR (probe.getHue(), c.expectedFill.getHue(), 0.02f);
    }
}

TEST (ButtonPainters, OffStateColourChangesOnlyTheOffFill)
{
    ToggleButton button (vantor::Components::drawStandardButton);
    button.setSize (60, 30);
    button.setColour (0x200001, juce::Colour (0xff00ff00));
    button.setColour (0x200106, juce::Colour (0xffff0000));
    // Colour 0x200106 shows while the button is off, and 0x200001 once it is toggled on.
    EXPECT_EQ (paint (button).getPixelAt (30, 25), juce::Colour (0xffff0000));
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_EQ (paint (button).getPixelAt (30, 25), juce::Colour (0xff00ff00));
}

TEST (ButtonPainters, SwitchKnobIsUpWhenOnAndLabelsShowOnlyWhenWide)
{
    struct Case
    {
        int w, h;
        bool on;
        bool labels;
    };
    const Case cases[] = {
        {80, 40, true, true}, {80, 40, false, true}, {16, 40, true, false}, {40, 40, false, false}};
    for (const auto& c : cases)
    {
        ToggleButton button (vantor::Components::drawSwitchButton);
        style (button);
        button.setColour (0x200201, juce::Colours::white);
        button.setSize (c.w, c.h);
        button.setToggleState (c.on, juce::dontSendNotification);
        auto image = paint (button);
        // s is the switch track width: min(w, 0.4h). At 80x40 that is 16; at 16x40 it is also 16,
        // which leaves a label area of negative width.
        const int s = (int)std::min ((float)c.w, 0.4f * (float)c.h);
        // Knob k = min(h, round(0.4 h)) with h = H - 4: rows 2 .. 2 + k on, the bottom ones off.
        const int top = 2 + 3, bottom = c.h - 2 - 3;
        // The knob colour id was set to white, so white at the top probe means the knob is up.
        EXPECT_EQ (image.getPixelAt (s / 2, top) == juce::Colours::white, c.on) << c.w << "x" << c.h;
        EXPECT_EQ (image.getPixelAt (s / 2, bottom) == juce::Colours::white, !c.on) << c.w << "x" << c.h;
        // The labels may only occupy the area right of the track, past a one-pixel gap.
        const juce::Rectangle<int> labelArea (s + 1, 0, c.w - s - 1, c.h);
        // An empty label area counts as no labels, so no pixels are counted in it; 40x40 has room
        // but still expects none.
        const bool labelsDrawn =
            !labelArea.isEmpty() &&
            testgui::countPixelsNotOf (image, juce::Colours::transparentBlack, labelArea) > 0;
        EXPECT_EQ (labelsDrawn, c.labels) << c.w << "x" << c.h;
    }
}
