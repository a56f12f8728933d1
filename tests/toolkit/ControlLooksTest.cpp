/*
 * Renders the toolkit's control looks into transparent ARGB images and checks them by pixels. It
 * either counts pixels near a known colour in a region, or compares against a second render
 * without the part under test. Each case builds a fresh look and a sized JUCE control, then draws
 * through the look into a Graphics scoped to a block so the image is complete before probing. The
 * slider renders are also written out through writeRender for inspection.
 */
#include "toolkit/ButtonLookAndFeel.h"
#include "toolkit/LinearSliderLookAndFeel.h"

#include "common/ComponentRender.h"

#include <gtest/gtest.h>

namespace
{
juce::Image blank (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true);
}

// Counts pixels in the area whose summed absolute RGB distance from the colour is below the
// tolerance. Alpha is ignored, and the area is first clipped to the image, so a region reaching
// past the image counts only what lies inside.
int countNear (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area, int tolerance = 40)
{
    int n = 0;
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - colour.getRed()) + std::abs (p.getGreen() - colour.getGreen()) +
                    std::abs (p.getBlue() - colour.getBlue()) <
                tolerance)
                ++n;
        }
    return n;
}

// An opaque white square whose side alone shows which end image was drawn.
juce::Image square (int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    image.clear (image.getBounds(), juce::Colours::white);
    return image;
}
} // namespace

TEST (ToggleTextButtonLookAndFeel, TextsShowByStateAndFadeWhenDisabled)
{
    struct Case
    {
        juce::String on, off;
        bool toggled, enabled;
        int expectedTextAlpha; // 0: no text
    };
    // An empty on-text draws nothing even when toggled. An off state with an empty off-text draws
    // nothing. Disabled text is expected at alpha 77 of 255, about 0.3.
    const Case cases[] = {{"", "", true, true, 0},
                          {"ON", "OFF", true, true, 255},
                          {"ON", "", false, true, 0},
                          {"ON", "OFF", false, false, 77}};
    for (const auto& c : cases)
    {
        vantor::ToggleTextButtonLookAndFeel look;
        look.setTexts (c.on, c.off);
        juce::ToggleButton button;
        button.setSize (80, 30);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        button.setEnabled (c.enabled);
        button.setColour (juce::ToggleButton::textColourId, juce::Colour (0xffff0000));
        // Two renders of the same size: one through drawToggleButton, and one of the box alone
        // through the look's styles. Any pixel that differs therefore belongs to the text.
        auto withText = blank (80, 30), boxOnly = blank (80, 30);
        {
            juce::Graphics g (withText);
            look.drawToggleButton (g, button, false, false);
            juce::Graphics h (boxOnly);
            // Passes the button's toggled and enabled state and no connected edges, so this box
            // matches the one under the text.
            look.getStyles().drawBox (h, {0.0f, 0.0f, 80.0f, 30.0f}, c.toggled, false, c.enabled, 0);
        }
        int differing = 0, reddest = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 80; ++x)
                if (withText.getPixelAt (x, y) != boxOnly.getPixelAt (x, y))
                {
                    ++differing;
                    // Keeps the largest gain in red, which measures how strongly the red text
                    // colour was blended over the box.
                    reddest = std::max (reddest, withText.getPixelAt (x, y).getRed() -
                                                     boxOnly.getPixelAt (x, y).getRed());
                }
        EXPECT_EQ (differing > 0, c.expectedTextAlpha > 0) << c.on << "/" << c.off << " " << c.toggled;
        if (c.expectedTextAlpha > 0)
        {
            // Expects the alpha scaled by the red headroom over a box channel of 0x33. Enabled
            // gives 255 * 204 / 255 = 204; disabled gives 77 * 204 / 255 = 61, each within 30.
            EXPECT_NEAR (reddest, c.expectedTextAlpha * (255 - 0x33) / 255, 30) << "enabled " << c.enabled;
        }
    }
}

TEST (LinearSliderLookAndFeel, BipolarBarRunsFromTheOriginAndTheTextSitsOppositeTheThumb)
{
    vantor::LinearSliderLookAndFeel look;
    // Bipolar with origin 0.5 makes the bar start at the middle of the track, x 101 of 202,
    // instead of the left end.
    look.setBipolar (true);
    look.setOrigin (0.5f);
    look.setValueText ("-3.0");
    juce::Slider slider (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    slider.setSize (202, 30);
    slider.setColour (juce::Slider::trackColourId, juce::Colour (0xff00c000));
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffff0000));
    slider.setColour (juce::Slider::thumbColourId, juce::Colour (0xff0000ff));
    auto image = blank (202, 30);
    {
        juce::Graphics g (image);
        // A slider position of 160 puts the thumb right of the origin, so the bar should cover
        // about 101 to 160 and the text should sit in the left half.
        look.drawLinearSlider (g, 0, 0, 202, 30, 160.0f, 0.0f, 0.0f, juce::Slider::LinearBar, slider);
    }
    testgui::writeRender (image, "toolkit", "LinearSliderBipolar");
    const juce::Colour track (0xff00c000);
    EXPECT_GT (countNear (image, track, {110, 10, 40, 10}), 300) << "bar between origin and thumb";
    EXPECT_EQ (countNear (image, track, {10, 10, 80, 10}), 0) << "no bar left of the origin";
    EXPECT_GT (countNear (image, juce::Colour (0xffff0000), {0, 0, 101, 30}, 120), 5)
        << "text in the left half";
    // Starts at 102 so the boundary pixel next to the origin is left unchecked.
    EXPECT_EQ (countNear (image, juce::Colour (0xffff0000), {102, 0, 100, 30}, 120), 0);
    EXPECT_GT (countNear (image, juce::Colour (0xff0000ff), {158, 5, 5, 20}), 10) << "thumb";
}

TEST (LinearSliderLookAndFeel, TextUnderTheBarTakesTheContrastingColour)
{
    vantor::LinearSliderLookAndFeel look;
    // Eight wide glyphs so the text spans both the filled half (position 100 of 200) and the empty
    // half.
    look.setValueText ("WWWWWWWW");
    juce::Slider slider (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    slider.setSize (200, 30);
    slider.setColour (juce::Slider::trackColourId, juce::Colour (0xff00ff00));
    slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xffff0000));
    slider.setColour (juce::Slider::thumbColourId, juce::Colours::transparentBlack);
    auto image = blank (200, 30);
    {
        juce::Graphics g (image);
        look.drawLinearSlider (g, 0, 0, 200, 30, 100.0f, 0.0f, 0.0f, juce::Slider::LinearBar, slider);
    }
    testgui::writeRender (image, "toolkit", "LinearSliderContrast");
    // The colour the text is expected to switch to where it lies over the green bar.
    const auto contrast = juce::Colour (0xff00ff00).contrasting (1.0f);
    EXPECT_GT (countNear (image, contrast, {2, 4, 96, 22}), 20) << "covered half in the contrasting colour";
    // The wider tolerance of 120 also counts anti-aliased red glyph edges, so none may appear over
    // the bar.
    EXPECT_EQ (countNear (image, juce::Colour (0xffff0000), {2, 4, 96, 22}, 120), 0);
    EXPECT_GT (countNear (image, juce::Colour (0xffff0000), {102, 4, 96, 22}, 120), 20) << "uncovered half";
}

TEST (LinearSliderLookAndFeel, LayoutKeepsRoomForTheThumbAndNoTextBox)
{
    vantor::LinearSliderLookAndFeel look;
    look.setThumbWidth (3);
    juce::Slider slider;
    // A thumb width of 3 insets the slider area by 3 on each side. Width 100 gives 100 - 2 * 3 =
    // 94; width 4 would give -2, which is expected back as 0.
    for (auto [w, expected] : {std::pair<int, int>{100, 94}, {4, 0}})
    {
        slider.setSize (w, 20);
        auto layout = look.getSliderLayout (slider);
        EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (3, 0, expected, 20));
        EXPECT_TRUE (layout.textBoxBounds.isEmpty());
    }
    EXPECT_EQ (look.getSettings().thumbWidth, 3);
}

TEST (ButtonGroupLookAndFeel, OuterButtonsShowTheirEndImagesAndOnlyOuterCornersAreRound)
{
    vantor::ButtonGroupLookAndFeel look;
    // End images of side 8 and 4, so a count of 64 or 16 outline-coloured pixels tells which one
    // was drawn.
    look.setEndImages (square (8), square (4));
    struct Case
    {
        int edges;
        int expectedImageSide; // 8 left image, 4 right image, 0 none
        bool roundLeft, roundRight;
    };
    // Connected only on the right is the left end of a group. Connected on both sides is a middle
    // button with no image and square corners. Connected only on the left is the right end.
    const Case cases[] = {{juce::Button::ConnectedOnRight, 8, true, false},
                          {juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight, 0, false, false},
                          {juce::Button::ConnectedOnLeft, 4, false, true}};
    for (const auto& c : cases)
    {
        juce::TextButton button;
        button.setSize (40, 21);
        button.setConnectedEdges (c.edges);
        auto image = blank (40, 21);
        {
            juce::Graphics g (image);
            look.drawButtonBackground (g, button, juce::Colours::red, false, false);
        }
        const auto outline = look.getStyles().getOutlineColour (false, false, true);
        // With a tight tolerance of 10, only the image pixels match the outline colour, so the
        // count must equal the image's area.
        EXPECT_EQ (countNear (image, outline, {10, 5, 20, 12}, 10), c.expectedImageSide * c.expectedImageSide)
            << "edges " << c.edges;
        // A rounded corner leaves the extreme corner pixel mostly transparent, so alpha below 100
        // stands for a rounded corner.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha() < 100, c.roundLeft) << "edges " << c.edges;
        EXPECT_EQ (image.getPixelAt (39, 0).getAlpha() < 100, c.roundRight) << "edges " << c.edges;
    }
}

TEST (ButtonLookAndFeel, FillFollowsTheButtonColourUnlessKept)
{
    for (bool keep : {false, true})
    {
        vantor::ButtonLookAndFeel look;
        // With keep set, the look ignores the colour passed to drawButtonBackground and paints its
        // configured fill, 0xff333333 by default. Otherwise the passed blue shows.
        look.setKeepConfiguredFill (keep);
        juce::TextButton button;
        button.setSize (40, 30);
        auto image = blank (40, 30);
        {
            juce::Graphics g (image);
            look.drawButtonBackground (g, button, juce::Colour (0xff0000ff), false, false);
        }
        EXPECT_EQ (image.getPixelAt (20, 25), keep ? juce::Colour (0xff333333) : juce::Colour (0xff0000ff))
            << keep;
        // Drawing leaves the style stack at its single base entry, so nothing pushed during
        // drawing remains.
        EXPECT_EQ (look.getStyles().size(), 1u);
    }
}
