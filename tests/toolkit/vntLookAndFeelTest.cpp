/*
 * Exercises vntLookAndFeel. It checks that font lookup maps the Roboto family and the default
 * sans-serif name onto embedded Roboto faces by style, and how dialog icon and text are laid out.
 * It also covers the cached version label, panel background and shadow, scrollbar thumb, popup
 * separator, button outline and the five-slot information text store. One test renders a panel
 * with a dialog to an image file for inspection. Drawing checks paint into a cleared ARGB image
 * and then sample or count pixels, so anything still transparent counts as unpainted.
 */
#include "toolkit/vntLookAndFeel.h"
#include "toolkit/EmbeddedFonts.h"

#include "common/ComponentRender.h"

#include <gtest/gtest.h>

using vantor::vntLookAndFeel;

namespace
{
// Cleared image: every pixel starts as transparent black, so any drawing shows up in the counts.
juce::Image blank (int w, int h)
{
    return juce::Image (juce::Image::ARGB, w, h, true);
}

// Counts pixels that differ from the blank background within area.
int painted (const juce::Image& image, juce::Rectangle<int> area = {})
{
    return testgui::countPixelsNotOf (image, juce::Colours::transparentBlack, area);
}
} // namespace

TEST (vntLookAndFeel, RobotoAndTheDefaultFaceAreServedByStyle)
{
    vntLookAndFeel look;
    struct Case
    {
        const char* typeface;
        const char* style;
        const char* expectedRobotoStyle; // nullptr: left to the base class
    };
    const auto sans = juce::Font::getDefaultSansSerifFontName();
    // The style matches regardless of case ("BOLD" gives bold), but the family does not:
    // lower-case "roboto" and other families fall to the base class. Styles containing Italic
    // resolve to the regular Roboto face.
    const Case cases[] = {
        {"Roboto", "BOLD", "bold"},     {"Roboto", "Thin", "thin"},      {"Roboto", "light", "light"},
        {"Roboto", "Medium", "medium"}, {"Roboto", "Italic", "regular"}, {"Roboto", "Bold Italic", "regular"},
        {"roboto", "bold", nullptr},    {"Lato", "bold", nullptr},
    };
    for (const auto& c : cases)
    {
        auto face = look.getTypefaceForFont (juce::Font (c.typeface, c.style, 12.0f));
        if (c.expectedRobotoStyle != nullptr)
            EXPECT_EQ (face.get(), vantor::EmbeddedFonts::getRobotoTypeface (c.expectedRobotoStyle).get())
                << c.typeface << " " << c.style;
        else
            EXPECT_NE (face.get(), vantor::EmbeddedFonts::getRobotoTypeface ("regular").get())
                << c.typeface << " " << c.style;
    }
    // The platform's default sans-serif name is also served from the embedded Roboto faces, chosen
    // by style.
    EXPECT_EQ (look.getTypefaceForFont (juce::Font (sans, "bold", 12.0f)).get(),
               vantor::EmbeddedFonts::getRobotoTypeface ("bold").get());
}

TEST (vntLookAndFeel, DialogIconAndTextAreLaidOutByTheIcon)
{
    vntLookAndFeel look;
    juce::Component dialog;
    dialog.setSize (300, 200);
    juce::AttributedString text;
    text.append ("Short message", juce::Font (14.0f), juce::Colours::white);

    struct Case
    {
        int type;
        bool hasIcon;
        float textX;
        int areaX;
    };
    // Types 3 and 7 have no icon, so the text starts at x 20 and the text area at 23. With an
    // icon, both move right by 32, the icon's width.
    const Case cases[] = {{0, true, 52.0f, 55},  {1, true, 52.0f, 55}, {2, true, 52.0f, 55},
                          {3, false, 20.0f, 23}, {4, true, 52.0f, 55}, {7, false, 20.0f, 23}};
    for (const auto& c : cases)
    {
        EXPECT_EQ (look.getDialogIcon (c.type).isValid(), c.hasIcon) << c.type;
        auto image = blank (300, 200);
        juce::Rectangle<float> r;
        {
            // The Graphics lives only in this block, so its drawing is finished before the image
            // is inspected.
            juce::Graphics g (image);
            r = look.drawDialogContent (g, dialog, c.type, text);
        }
        // With an icon the text's centre is expected at 26, the icon's top at 10 plus half its
        // 32-pixel height.
        EXPECT_FLOAT_EQ (r.getX(), c.textX) << c.type;
        // The icon occupies the 32×32 square at (20, 10); more than 200 painted pixels there means
        // it was drawn.
        EXPECT_EQ (painted (image, {20, 10, 32, 32}) > 200, c.hasIcon) << "icon of type " << c.type;
        // A one-line text is centred on the 32-pixel icon, or starts at the top without one.
        if (c.hasIcon)
            EXPECT_NEAR (r.getCentreY(), 26.0f, 1.0f) << c.type;
        else
            EXPECT_FLOAT_EQ (r.getY(), 10.0f) << c.type;
        EXPECT_GT (painted (image, r.toNearestInt()), 0) << "text of type " << c.type;
        // The text area runs from areaX to x 280, which is 20 short of the 300-wide dialog, and
        // from y 10 with height 180, leaving 10 pixels top and bottom.
        EXPECT_EQ (look.getDialogTextArea (dialog, c.type),
                   juce::Rectangle<int> (c.areaX, 10, 280 - c.areaX, 180))
            << c.type;
    }

    // A long text is taller than the icon: it starts at the top and the icon is centred beside it.
    juce::AttributedString longText;
    longText.append (
        juce::String::repeatedString ("A rather long message that wraps over several lines. ", 4),
        juce::Font (14.0f), juce::Colours::white);
    auto image = blank (300, 200);
    juce::Graphics g (image);
    auto r = look.drawDialogContent (g, dialog, 0, longText);
    // A long text starts at the top margin, is taller than the icon, and still ends within the
    // 10-pixel bottom margin.
    EXPECT_FLOAT_EQ (r.getY(), 10.0f);
    EXPECT_GT (r.getHeight(), 32.0f);
    EXPECT_LE (r.getBottom(), 190.0f);
}

TEST (vntLookAndFeel, VersionLabelIsBuiltOnce)
{
    vntLookAndFeel look;
    // Each call returns the same stored layout, so its address stays the same.
    const auto* first = &look.getVersionLayout();
    EXPECT_EQ (first, &look.getVersionLayout());
    EXPECT_EQ (first->getNumLines(), 2);
    EXPECT_EQ (first->getLine (0).runs.getFirst()->colour, juce::Colour (0xff9c9c9c));
    EXPECT_FLOAT_EQ (first->getLine (0).runs.getFirst()->font.getHeight(), 11.0f);
    const auto texts = vntLookAndFeel::getVersionTexts();
    ASSERT_EQ (texts.size(), 2);
    EXPECT_EQ (texts[0], "Version: 1.2.2 () - x64");
    // The second text begins with a newline so the two texts lay out as two lines; "\nDate: " is 7
    // characters and a dd-mm-YYYY date is 10, giving the 17 checked below.
    EXPECT_EQ (texts[1], "\nDate: " + juce::Time::getCompilationDate().formatted ("%d-%m-%Y"));
    EXPECT_EQ (texts[1].length(), 17) << "dd-mm-YYYY";
}

TEST (vntLookAndFeel, PanelsAreRoundedDarkBoxesAndNeverFailOnTinySizes)
{
    // Widths 0 and 1 only have to draw without failing; only the full 40 width is sampled.
    for (int w : {0, 1, 40})
    {
        auto image = blank (40, 40);
        juce::Graphics g (image);
        vntLookAndFeel::fillPanelBackground (g, w, 40);
        vntLookAndFeel::drawPanelShadow (g, w, 40);
        if (w == 40)
        {
            EXPECT_EQ (image.getPixelAt (20, 20), juce::Colour (0xff333333));
            // The top-left pixel stays transparent because the panel's corner is rounded.
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corner";
        }
    }
}

TEST (vntLookAndFeel, OnlyAVerticalScrollBarThumbIsDrawnLightenedUnderTheMouse)
{
    vntLookAndFeel look;
    struct Case
    {
        bool vertical, over;
        juce::Colour expected;
    };
    const juce::Colour thumb (0xff404040);
    // A horizontal bar gets no thumb, so its sampled pixel stays transparent; a vertical bar under
    // the mouse uses the lightened thumb colour.
    const Case cases[] = {{true, false, thumb},
                          {true, true, vntLookAndFeel::lighten (thumb)},
                          {false, false, juce::Colours::transparentBlack}};
    for (const auto& c : cases)
    {
        juce::ScrollBar bar (c.vertical);
        bar.setColour (juce::ScrollBar::thumbColourId, thumb);
        auto image = blank (20, 100);
        {
            juce::Graphics g (image);
            // The thumb spans 10 to 40 along the 100-pixel track, so (10, 20) falls inside it.
            look.drawScrollbar (g, bar, 0, 0, 20, 100, c.vertical, 10, 30, c.over, false);
        }
        EXPECT_EQ (image.getPixelAt (10, 20), c.expected);
        // Column 1 is inside the two-pixel inset, so it stays clear even where a thumb is drawn.
        EXPECT_EQ (image.getPixelAt (1, 20).getAlpha(), 0) << "inset by two pixels";
    }
    // lighten raises each colour channel and keeps alpha (0x00 becomes 0x49 at alpha 0x80); darken
    // lowers them (0xff becomes 0xb6).
    EXPECT_EQ (vntLookAndFeel::lighten (juce::Colour (0x80000000)), juce::Colour (0x80494949));
    EXPECT_EQ (vntLookAndFeel::darken (juce::Colour (0xffffffff)), juce::Colour (0xffb6b6b6));
}

TEST (vntLookAndFeel, PopupSeparatorsNeedRoom)
{
    vntLookAndFeel look;
    for (int width : {8, 9, 40})
    {
        auto image = blank (40, 20);
        {
            juce::Graphics g (image);
            // The item is drawn as a separator; an 8-pixel-wide area paints nothing, while 9 and
            // 40 paint something.
            look.drawPopupMenuItem (g, {0, 0, width, 20}, true, true, false, false, false, {}, {}, nullptr,
                                    nullptr);
        }
        EXPECT_EQ (painted (image) > 0, width > 8) << width;
    }
}

TEST (vntLookAndFeel, ControlOutlinesFollowTheState)
{
    struct Case
    {
        bool down, highlighted;
        juce::uint32 colour;
    };
    for (auto c :
         {Case{true, false, 0xfff1f1f1}, Case{false, true, 0xffa5a5a5}, Case{false, false, 0xff666666}})
    {
        // Pressed takes precedence over highlighted; the static colour must match what
        // drawButtonBackground strokes.
        EXPECT_EQ (vntLookAndFeel::getControlOutlineColour (c.down, c.highlighted), juce::Colour (c.colour));
        vntLookAndFeel look;
        juce::TextButton button;
        button.setSize (40, 20);
        auto image = blank (40, 20);
        {
            juce::Graphics g (image);
            look.drawButtonBackground (g, button, juce::Colours::red, c.highlighted, c.down);
        }
        // The top edge pixel, forced to full alpha, carries the outline colour; the red colour
        // passed in is not used as a fill, so the middle stays transparent.
        EXPECT_EQ (image.getPixelAt (20, 0).withAlpha ((juce::uint8)255), juce::Colour (c.colour));
        EXPECT_EQ (image.getPixelAt (20, 12).getAlpha(), 0) << "no fill inside";
    }
}

TEST (vntLookAndFeel, KeepsFiveInformationTexts)
{
    vntLookAndFeel look;
    // All five slots start empty.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE (look.getInformationText (i).isEmpty());
    look.setInformationText (2, "https://example.org");
    // Index 5 is outside the five slots: setting it has no effect, and reading it, like reading
    // -1, returns an empty string.
    look.setInformationText (5, "ignored");
    EXPECT_EQ (look.getInformationText (2), "https://example.org");
    EXPECT_TRUE (look.getInformationText (5).isEmpty());
    EXPECT_TRUE (look.getInformationText (-1).isEmpty());
}

TEST (vntLookAndFeel, RendersAPanelWithDialogAndInformation)
{
    // Minimal content that supplies the top and bottom layouts drawInformationsPanel draws.
    struct Content : juce::Component, vantor::InformationsContent
    {
        Content()
        {
            juce::AttributedString top, bottom;
            top.append ("KESTRA loudness meter", juce::Font (18.0f), juce::Colours::white);
            bottom.append ("Made with care", juce::Font (12.0f), juce::Colour (0xff9c9c9c));
            topLayout.createLayout (top, 300.0f);
            bottomLayout.createLayout (bottom, 300.0f);
        }
        const juce::TextLayout& getTopTextLayout() const override { return topLayout; }
        const juce::TextLayout& getBottomTextLayout() const override { return bottomLayout; }
        juce::TextLayout topLayout, bottomLayout;
    } content;
    content.setSize (360, 200);
    vntLookAndFeel look;
    auto image = blank (360, 330);
    {
        juce::Graphics g (image);
        vntLookAndFeel::fillPanelBackground (g, 360, 200);
        vntLookAndFeel::drawPanelShadow (g, 360, 200);
        look.drawInformationsPanel (g, content, true);
        // Moves the origin 10 pixels below the 200-high panel, so a 120-high dialog panel fits
        // underneath in the same 330-high image.
        g.setOrigin (0, 210);
        vntLookAndFeel::fillPanelBackground (g, 360, 120);
        vntLookAndFeel::drawPanelShadow (g, 360, 120);
        juce::AttributedString text;
        text.append ("The measurement will be reset. Do you want to go on?", juce::Font (15.0f),
                     juce::Colours::white);
        juce::Component dialog;
        dialog.setSize (360, 120);
        look.drawDialogContent (g, dialog, 1, text);
    }
    // Writes the image out so the combined look can be checked by eye.
    testgui::writeRender (image, "toolkit", "vntLookAndFeel");
    // The region near the top right of the first panel must hold the information picture, and the
    // second check counts pixels that differ from the panel colour where the version label is
    // drawn.
    EXPECT_GT (painted (image, {280, 20, 50, 40}), 500) << "information picture in the top right";
    EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colour (0xff333333), {30, 75, 200, 25}), 20)
        << "version";
}
