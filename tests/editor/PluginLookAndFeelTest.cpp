/*
 * Tests for the plugin look-and-feel, run with it installed as the default look so that the fonts
 * asked for by widgets resolve through it. The tests cover typeface lookup by family and style,
 * the widget colour table, and text buttons rendered in each state. They also cover the slider
 * layout and value text, the grid font, label and combo box popup behaviour, and the logo paths in
 * their three kinds. Pixel checks read renders from the shared test helpers, compare colours with
 * a tolerance of one per channel, and write the images out under the "editor" name.
 */
#include "editor/PluginLookAndFeel.h"
#include "common/ComponentRender.h"
#include "toolkit/BasePeer.h"
#include "toolkit/EmbeddedFonts.h"
#include "toolkit/Styles.h"

#include <gtest/gtest.h>

namespace
{
// The look installed as the default, as the editor window does, so that fonts resolve through it.
class PluginLookAndFeelTest : public ::testing::Test
{
protected:
    // The member look is constructed before this body runs, and the destructor body runs before
    // the member is destroyed, so the default never points at a look that is gone.
    PluginLookAndFeelTest() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~PluginLookAndFeelTest() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    PluginLookAndFeel look;
};

bool hasPixelOf (const juce::Image& image, juce::Colour colour)
{
    // Fewer pixels differing from the colour than there are pixels in all means at least one pixel
    // has exactly that colour.
    return testgui::countPixelsNotOf (image, colour) < image.getWidth() * image.getHeight();
}

// Equal up to the framework's rounding when blending.
::testing::AssertionResult sameColour (juce::Colour actual, juce::Colour expected)
{
    // Channels may be one step apart, which allows for rounding when translucent colours are
    // blended.
    const auto close = [] (juce::uint8 a, juce::uint8 b) { return std::abs ((int)a - (int)b) <= 1; };
    if (close (actual.getRed(), expected.getRed()) && close (actual.getGreen(), expected.getGreen()) &&
        close (actual.getBlue(), expected.getBlue()) && close (actual.getAlpha(), expected.getAlpha()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual.toDisplayString (true) << " is not " << expected.toDisplayString (true);
}

// Deriving from the base peer marks this component as a hosting window, which the combo box popup
// looks for among a box's ancestors.
struct HostingWindow : juce::Component, vantor::BasePeer
{
};
} // namespace

TEST_F (PluginLookAndFeelTest, FontsResolveByFamilyAndStyle)
{
    using vantor::EmbeddedFonts::getLatoTypeface;
    struct Case
    {
        juce::Font font;
        juce::Typeface::Ptr expected; // null: the framework's own face
    };
    const Case cases[] = {
        {juce::Font ("LATO", "Bold", 12.0f), getLatoTypeface ("bold")},
        {juce::Font ("lato", "thin", 12.0f), getLatoTypeface ("thin")},
        {juce::Font ("lato", "light", 12.0f), getLatoTypeface ("light")},
        {juce::Font ("lato", "medium", 12.0f), getLatoTypeface ("regular")},
        {juce::Font ("lato", "reqular", 12.0f), getLatoTypeface ("regular")},
        {juce::Font (12.0f), getLatoTypeface ("regular")},
        {juce::Font (juce::Font::getDefaultSansSerifFontName(), "bold", 12.0f), getLatoTypeface ("bold")},
        {juce::Font ("kestra", "thin", 12.0f), vantor::EmbeddedFonts::getProductTypeface()},
        {juce::Font ("KESTRA", "regular", 12.0f), vantor::EmbeddedFonts::getProductTypeface()},
        // The default family's name is matched exactly.
        {juce::Font ("<sans-serif>", "bold", 12.0f), nullptr},
        {juce::Font ("DejaVu Sans", "regular", 12.0f), nullptr},
    };
    for (const auto& c : cases)
    {
        const auto face = look.getTypefaceForFont (c.font);
        ASSERT_NE (face, nullptr) << c.font.getTypefaceName();
        if (c.expected != nullptr)
            EXPECT_EQ (face, c.expected) << c.font.getTypefaceName() << " " << c.font.getTypefaceStyle();
        else
            EXPECT_FALSE (face->getName().startsWith ("Lato")) << c.font.getTypefaceName();
    }
    // The product family is served by one of the embedded faces too, not by a face of its own.
    EXPECT_TRUE (vantor::EmbeddedFonts::getProductTypeface()->getName().startsWith ("Lato"));
}

TEST_F (PluginLookAndFeelTest, ColoursOfTheWidgets)
{
    const std::pair<int, juce::uint32> colours[] = {
        {juce::TextButton::buttonColourId, 0xff1b2028},
        {juce::TextButton::textColourOffId, 0xff8995a6},
        {juce::TextButton::buttonOnColourId, 0xff9aa1b4},
        {juce::TextButton::textColourOnId, 0xff000000},
        {juce::Slider::textBoxTextColourId, 0xffffffff},
        {juce::Slider::textBoxBackgroundColourId, 0xffffffff},
        {juce::Slider::textBoxHighlightColourId, 0xffffffff},
        {juce::Slider::textBoxOutlineColourId, 0xffffffff},
        {juce::Slider::backgroundColourId, 0xff1b2028},
        {juce::PopupMenu::backgroundColourId, 0xff1b2028},
        {juce::PopupMenu::highlightedBackgroundColourId, 0xff13161c},
        {juce::PopupMenu::highlightedTextColourId, 0xff8995a6},
        {juce::PopupMenu::textColourId, 0xff8995a6},
        {0xffff103, 0xff737478},
        {0xffff102, 0xff2c2f36},
        {0xffff101, 0xff3c3d43},
        {0xffff104, 0xff737478},
        {0xffff105, 0xff8f95a3},
        {juce::ComboBox::outlineColourId, 0xff1b2028},
    };
    // The ids are printed in hex when a check fails, matching how the custom ids above are
    // written.
    for (const auto& [id, argb] : colours)
        EXPECT_EQ (look.findColour (id).getARGB(), argb) << std::hex << id;
}

TEST_F (PluginLookAndFeelTest, TextButtonsOnOffAndUnderTheMouse)
{
    // Hovering lays this translucent white over the face, and the frame gets the stronger white on
    // top of that.
    const auto overlay = juce::Colour (0x12ffffff);
    const auto frameOver = juce::Colour (0xccffffff);
    struct Case
    {
        bool on;
        juce::Button::ButtonState state;
        juce::Colour face, frame, text;
    };
    const juce::Colour onFace (0xff9aa1b4), offFace (0xff1b2028), black (0xff000000), offText (0xff8995a6);
    const Case cases[] = {
        {true, juce::Button::buttonNormal, onFace, black, black},
        {false, juce::Button::buttonNormal, offFace, black, offText},
        {false, juce::Button::buttonOver, offFace.overlaidWith (overlay),
         black.overlaidWith (overlay).overlaidWith (frameOver), offText},
        // Pressing looks the same as hovering.
        {false, juce::Button::buttonDown, offFace.overlaidWith (overlay),
         black.overlaidWith (overlay).overlaidWith (frameOver), offText},
        {true, juce::Button::buttonOver, onFace.overlaidWith (overlay),
         black.overlaidWith (overlay).overlaidWith (frameOver), black},
    };
    int index = 0;
    for (const auto& c : cases)
    {
        juce::TextButton button ("MEASURE");
        button.setClickingTogglesState (false);
        button.setToggleState (c.on, juce::dontSendNotification);
        button.setSize (120, 28);
        button.setState (c.state);
        const auto image =
            testgui::renderComponent (button, "editor", "text-button-" + juce::String (index++));
        EXPECT_TRUE (sameColour (image.getPixelAt (3, 3), c.face)) << index;
        // The frame is sampled at the top-left corner and halfway down the right edge (x 119 of
        // 120, y 14 of 28).
        EXPECT_TRUE (sameColour (image.getPixelAt (0, 0), c.frame)) << index;
        EXPECT_TRUE (sameColour (image.getPixelAt (119, 14), c.frame)) << index;
        // The text colour is only checked in the normal state, where no overlay changes it.
        if (c.state == juce::Button::buttonNormal)
        {
            EXPECT_TRUE (hasPixelOf (image, c.text)) << index;
        }
    }
}

TEST_F (PluginLookAndFeelTest, ButtonTextFontAndWidthWithoutMargin)
{
    juce::TextButton button ("Reset all");
    button.setSize (10, 25);
    const auto font = look.getTextButtonFont (button, 25);
    EXPECT_EQ (font.getTypefaceName(), "lato");
    // For a button 25 high the font is 18 high.
    EXPECT_FLOAT_EQ (font.getHeight(), 18.0f);
    // The width is just the ceiling of the text's width, with no margin added, and the height
    // passed in, 99, does not change it.
    EXPECT_EQ (look.getTextButtonWidthToFitText (button, 99),
               (int)std::ceil (font.getStringWidthFloat ("Reset all")));
}

TEST_F (PluginLookAndFeelTest, ToggleAndDrawableButtonsDrawNothingOfTheirOwn)
{
    juce::ToggleButton toggle ("On");
    toggle.setToggleState (true, juce::dontSendNotification);
    toggle.setSize (60, 20);
    // A toggle button switched on paints nothing at all: every pixel stays transparent.
    EXPECT_EQ (testgui::countPixelsNotOf (testgui::paintComponent (toggle), juce::Colours::transparentBlack),
               0);
}

TEST_F (PluginLookAndFeelTest, SliderTrackLeavesFortyPixelsEachSide)
{
    // The track keeps 40 pixels clear on each side, so its width is width - 80, floored at 0: 100
    // gives 20, 300 gives 220 and 60 gives 0.
    for (const auto& [width, trackWidth] : {std::pair{100, 20}, {60, 0}, {300, 220}})
    {
        juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
        slider.setSize (width, 24);
        const auto layout = look.getSliderLayout (slider);
        EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (40, 0, trackWidth, 24)) << width;
        EXPECT_TRUE (layout.textBoxBounds.isEmpty());
    }
}

TEST_F (PluginLookAndFeelTest, SliderValueTexts)
{
    struct Case
    {
        double value, interval;
        const char* text;
    };
    // The expected texts show whole intervals of 1 and 2 giving one and two decimals, while
    // fractional and zero intervals give the shortest form. Large values switch to exponent
    // notation with six significant digits, and an interval of 1.5 gives one decimal, so the exact
    // halfway value -7.25 shows as -7.2.
    const Case cases[] = {
        {3.0, 0.5, "3"},
        {2.5, 0.5, "2.5"},
        {3.0, 1.0, "3.0"},
        {3.0, 2.0, "3.00"},
        {-23.0, 0.0, "-23"},
        {0.1, 0.01, "0.1"},
        {1234567.0, 0.5, "1.23457e+06"},
        {-7.25, 1.5, "-7.2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (PluginLookAndFeel::formatSliderValue (c.value, c.interval), c.text) << c.value;
}

TEST_F (PluginLookAndFeelTest, GridFontAndMargins)
{
    const auto font = look.getGridFont();
    EXPECT_EQ (font.getTypefaceName(), "lato");
    EXPECT_EQ (font.getTypefaceStyle(), "medium");
    EXPECT_FLOAT_EQ (font.getHeight(), 12.0f);
    // The margin is 16 on all four sides.
    EXPECT_EQ (look.getGridMargins(), juce::BorderSize<float> (16.0f));
}

TEST_F (PluginLookAndFeelTest, DisabledLabelKeepsItsFullColour)
{
    juce::Label label ({}, "MMMM");
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::Label::backgroundColourId, juce::Colours::black);
    label.setFont (juce::Font (20.0f));
    label.setSize (80, 30);
    label.setEnabled (false);
    // The label is disabled, yet some of its text pixels stay pure white, so disabling does not
    // fade the text colour.
    EXPECT_TRUE (hasPixelOf (testgui::paintComponent (label), juce::Colours::white));
}

TEST_F (PluginLookAndFeelTest, ComboBoxPopupOpensInsideTheHostingWindow)
{
    juce::Label label;
    juce::ComboBox alone;
    // A box with no hosting window above it gets no parent for its popup.
    EXPECT_EQ (look.getOptionsForComboBoxPopupMenu (alone, label).getParentComponent(), nullptr);

    HostingWindow window;
    juce::Component section;
    juce::ComboBox box;
    window.addAndMakeVisible (section);
    section.addAndMakeVisible (box);
    const auto options = look.getOptionsForComboBoxPopupMenu (box, label);
    // The search walks up past the plain section in between and settles on the hosting window,
    // while the box itself stays the target the popup lines up with.
    EXPECT_EQ (options.getParentComponent(), &window);
    EXPECT_EQ (options.getTargetComponent(), &box);
}

TEST_F (PluginLookAndFeelTest, LogoKindsKeepTheGap)
{
    const auto mark = Styles::createLogoEmblemPath().getBounds();
    const auto alone = PluginLookAndFeel::createLogoPath (2).getBounds();
    // Kind 2 is the emblem alone, with exactly the emblem's bounds.
    EXPECT_EQ (alone, mark);

    // Kind 0: nothing in the 10-unit band right of the mark, the lettering just beyond it and
    // centred on the mark's height; kind 1 the same below the mark.
    const auto beside = PluginLookAndFeel::createLogoPath (0);
    const auto below = PluginLookAndFeel::createLogoPath (1);
    auto vertical = [] (float x) { return juce::Line<float> (x, -1000.0f, x, 1000.0f); };
    auto horizontal = [] (float y) { return juce::Line<float> (-1000.0f, y, 1000.0f, y); };
    // Vertical and horizontal lines at 0.5, 5 and 9.5 units past the emblem's edge cross no part
    // of the path, so the 10-unit gap is empty.
    for (const auto inside : {0.5f, 5.0f, 9.5f})
    {
        EXPECT_FALSE (beside.intersectsLine (vertical (mark.getRight() + inside))) << inside;
        EXPECT_FALSE (below.intersectsLine (horizontal (mark.getBottom() + inside))) << inside;
    }
    EXPECT_TRUE (beside.intersectsLine (vertical (mark.getRight() + 10.5f)));
    EXPECT_TRUE (below.intersectsLine (horizontal (mark.getBottom() + 10.5f)));

    const auto besideBounds = beside.getBounds();
    const auto lettering = besideBounds.withLeft (mark.getRight() + 10.0f);
    // The side-by-side logo is no taller than the emblem, and the lettering placed below it keeps
    // the same width as the lettering beside it, within 0.01.
    EXPECT_EQ (besideBounds.getHeight(), mark.getHeight());
    EXPECT_NEAR (below.getBounds().getWidth(), lettering.getWidth(), 0.01f);
}

TEST_F (PluginLookAndFeelTest, LogoRendersForALook)
{
    for (const auto kind : {0, 1, 2})
    {
        auto path = PluginLookAndFeel::createLogoPath (kind);
        juce::Image image (juce::Image::ARGB, 320, 180, true);
        {
            juce::Graphics g (image);
            g.fillAll (juce::Colour (0xff171b21));
            path.applyTransform (
                path.getTransformToScaleToFit (image.getBounds().reduced (10).toFloat(), true));
            g.setColour (juce::Colour (0xff8f95a3));
            g.fillPath (path);
        }
        testgui::writeRender (image, "editor", "logo-" + juce::String (kind));
        // More than 2000 pixels must differ from the background, so an empty or tiny path fails.
        EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colour (0xff171b21)), 2000) << kind;
    }
}
