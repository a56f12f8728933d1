/*
 * Paints the add and delete menu buttons and the popup menu background of ComboBoxLookAndFeel into
 * transparent images and checks pixels. The fill and glyph colours depend on button type and
 * toggle state, and the pushed style must be popped again. The plain defaults from
 * EditableComboBoxLookAndFeelMethods are checked to fill the whole button. A detached menu must
 * have rounded corners and an outline, and item sizes must be fixed.
 */
#include "toolkit/ComboBoxLookAndFeel.h"

#include "common/ComponentRender.h"

#include <gtest/gtest.h>

namespace
{
juce::Image blank (int w, int h)
{
    // The final true clears the image, so any pixel the painter leaves untouched has alpha 0.
    return juce::Image (juce::Image::ARGB, w, h, true);
}
} // namespace

TEST (ComboBoxLookAndFeel, MenuButtonsFillByTypeAndSelection)
{
    vantor::ComboBoxLookAndFeel look;
    juce::ComboBox anchor;
    // The anchor combo box supplies colours, so a selected add button takes the colour set on it.
    look.setAnchor (&anchor);
    anchor.setColour (vantor::ComboBoxLookAndFeel::selectedAddButtonColourId, juce::Colour (0xff0000ff));
    // The unselected style's fill is the expected background of both buttons when they are not
    // toggled.
    const auto fill = look.getStyles().getAppearance (true).fillColour;
    struct Case
    {
        int type;
        bool toggled;
        juce::Colour expectedFill, expectedGlyph;
    };
    // A selected add button uses the anchor's blue; a selected delete button uses the look's own
    // colour and a white glyph.
    const Case cases[] = {
        {0, false, fill, juce::Colours::black},
        {0, true, juce::Colour (0xff0000ff), juce::Colours::black},
        {1, false, fill, juce::Colours::black},
        {1, true, look.findColour (vantor::ComboBoxLookAndFeel::selectedDeleteButtonColourId),
         juce::Colours::white},
    };
    for (const auto& c : cases)
    {
        juce::TextButton button;
        button.setSize (40, 20);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        auto image = blank (40, 20);
        {
            juce::Graphics g (image);
            if (c.type == 0)
                look.drawAddButton (g, button);
            else
                look.drawDeleteButton (g, button);
        }
        EXPECT_EQ (image.getPixelAt (8, 4), c.expectedFill) << c.type << " " << c.toggled;
        // The glyph probe sits at x 23 for the plus and at x 21 for the minus, on row 9.
        EXPECT_EQ (image.getPixelAt (c.type == 0 ? 23 : 21, 9), c.expectedGlyph) << "glyph " << c.type;
        EXPECT_EQ (image.getPixelAt (0, 19).getAlpha(), 0) << "no shape in the last two rows";
        // The add button's glyph is a plus, the delete button's a minus.
        EXPECT_EQ (image.getPixelAt (21, 5) == c.expectedGlyph, c.type == 0) << c.type;
    }
    // Every draw call pushes a style and pops it again, so the stack is back to its single base
    // entry.
    EXPECT_EQ (look.getStyles().size(), 1u) << "the pushed style is popped again";

    // Four pixels or fewer leave no room for the shape.
    juce::TextButton narrow;
    narrow.setSize (4, 20);
    auto image = blank (4, 20);
    {
        juce::Graphics g (image);
        look.drawAddButton (g, narrow);
    }
    EXPECT_EQ (testgui::countPixelsNotOf (image, juce::Colours::transparentBlack), 0);
}

TEST (ComboBoxLookAndFeel, DefaultMenuButtonLooksFillTheWholeButton)
{
    // Overrides nothing, so every draw uses the interface's default implementation.
    struct Plain : vantor::EditableComboBoxLookAndFeelMethods
    {
    } plain;
    struct Case
    {
        int type;
        bool toggled;
        juce::uint32 colour;
    };
    // Expected colours: grey for an unselected add button, blue for a selected one, and red for a
    // selected delete button and an unselected row delete button.
    for (auto c : {Case{0, false, 0xff808080}, Case{0, true, 0xff0000ff}, Case{1, true, 0xffff0000},
                   Case{2, false, 0xffff0000}})
    {
        juce::TextButton button;
        button.setSize (10, 10);
        button.setToggleState (c.toggled, juce::dontSendNotification);
        auto image = blank (10, 10);
        {
            juce::Graphics g (image);
            if (c.type == 0)
                plain.drawAddButton (g, button);
            else if (c.type == 1)
                plain.drawDeleteButton (g, button);
            else
                plain.drawRowDeleteButton (g, button);
        }
        // Matching opposite corners show that the default draw fills the whole 10x10 rectangle.
        EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (c.colour));
        EXPECT_EQ (image.getPixelAt (9, 9), juce::Colour (c.colour));
    }
}

TEST (ComboBoxLookAndFeel, ADetachedMenuIsAClosedRoundedShapeAndItemsAreTwiceAsWideAsHigh)
{
    vantor::ComboBoxLookAndFeel look;
    juce::ComboBox anchor;
    look.setAnchor (&anchor);
    EXPECT_FALSE (look.getMenuPlacement().attached);
    auto image = blank (100, 60);
    {
        juce::Graphics g (image);
        look.drawPopupMenuBackground (g, 100, 60);
    }
    // A transparent corner pixel means the corners are rounded, while the outline colour runs
    // along the top and bottom middle.
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";
    const auto outline = look.getStyles().getOutlineColour (false, true, true);
    EXPECT_EQ (image.getPixelAt (50, 0).withAlpha ((juce::uint8)255), outline) << "outline on top";
    EXPECT_EQ (image.getPixelAt (50, 59).withAlpha ((juce::uint8)255), outline) << "outline at the bottom";

    int w = 0, h = 0;
    // Neither the text length nor the separator flag matters: the width is twice the standard
    // height, so 21 gives 42.
    for (bool separator : {false, true})
    {
        look.getIdealPopupMenuItemSize ("a very long item text indeed", separator, 21, w, h);
        EXPECT_EQ (w, 42);
        EXPECT_EQ (h, 21);
    }
}
