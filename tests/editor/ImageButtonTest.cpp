/*
 * Checks the button factories and how the sync-to-host button draws. The first test checks that
 * each button has the expected name, three 32×32 images with normal and over the same and down
 * different, and the ImageButton look-and-feel. The second test renders the button in its normal,
 * over and down states, checks the colours of frame and face, and checks that over and down show
 * different images.
 */
#include "editor/ImageButton.h"
#include "common/ComponentRender.h"

#include <gtest/gtest.h>

namespace
{
// Colours count as equal when every channel, alpha included, differs by at most 1, which allows
// for rounding when colours are blended.
bool close (juce::Colour a, juce::Colour b)
{
    // Channels are widened to int before subtracting, so 3 and 5 give a difference of 2 instead of
    // wrapping around.
    auto near = [] (juce::uint8 x, juce::uint8 y) { return std::abs ((int)x - (int)y) <= 1; };
    return near (a.getRed(), b.getRed()) && near (a.getGreen(), b.getGreen()) &&
           near (a.getBlue(), b.getBlue()) && near (a.getAlpha(), b.getAlpha());
}
} // namespace

TEST (ImageButton, ButtonsCarryTheirNamesAndImages)
{
    for (const auto& [button, name] : {std::pair (Styles::createSyncToHostButton(), "SyncToHost"),
                                       std::pair (Styles::createResetAllButton(), "ResetAll")})
    {
        EXPECT_EQ (button->getName(), name);
        for (const auto& image : {button->getNormalImage(), button->getOverImage(), button->getDownImage()})
        {
            EXPECT_EQ (image.getWidth(), 32) << name;
            EXPECT_EQ (image.getHeight(), 32) << name;
        }
        EXPECT_TRUE (button->getNormalImage() == button->getOverImage());
        EXPECT_FALSE (button->getNormalImage() == button->getDownImage());
        EXPECT_NE (dynamic_cast<Styles::ControlSection::Components::ImageButton::LookAndFeel*> (
                       &button->getLookAndFeel()),
                   nullptr);
    }
}

TEST (ImageButton, HoveredAndPressedOnTheSameFace)
{
    const juce::Colour face (0xff1b2028), black (0xff000000);
    // Hover and press both veil the face with the same faint white; a whiter frame is drawn over
    // black.
    const auto veiled = face.overlaidWith (juce::Colour (0x12ffffff));
    const auto whiteFrame =
        black.overlaidWith (juce::Colour (0x12ffffff)).overlaidWith (juce::Colour (0xccffffff));
    struct Case
    {
        juce::Button::ButtonState state;
        juce::Colour inside, frame;
        const char* name;
    };
    const Case cases[] = {
        {juce::Button::buttonNormal, face, black, "sync-normal"},
        {juce::Button::buttonOver, veiled, whiteFrame, "sync-over"},
        {juce::Button::buttonDown, veiled, whiteFrame, "sync-down"},
    };
    juce::Image images[3];
    int index = 0;
    for (const auto& c : cases)
    {
        auto button = Styles::createSyncToHostButton();
        button->setSize (40, 40);
        button->setState (c.state);
        // The last argument is taken as the render scale: a 40-pixel button is then 80 pixels in
        // the image, which is why the checks below reach up to 68.
        const auto image = testgui::renderComponent (*button, "editor", c.name, 2.0f);
        images[index++] = image;
        // Corners of the face lie outside the image, which is inset by 3 pixels.
        EXPECT_TRUE (close (image.getPixelAt (0, 0), c.frame)) << c.name;
        EXPECT_TRUE (close (image.getPixelAt (6, 6), c.inside)) << c.name;
        // More than 100 pixels in the middle 56×56 square differ from the face, so the icon is
        // drawn.
        EXPECT_GT (testgui::countPixelsNotOf (image, c.inside, {12, 12, 56, 56}), 100) << c.name;
    }
    // Pressing shows the down image, which differs from the over image.
    int differing = 0;
    // Over and down are compared pixel by pixel over the same middle square.
    for (int y = 12; y < 68; ++y)
        for (int x = 12; x < 68; ++x)
            differing += images[1].getPixelAt (x, y) != images[2].getPixelAt (x, y) ? 1 : 0;
    EXPECT_GT (differing, 50);
}
