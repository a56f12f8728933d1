/*
 * Checks the panel look and feel in two ways: its colour table and the sizes it reports, and pixel
 * renders at scale 1. The renders cover the toggle's box and text placement, label text colours,
 * and the scroll bar thumb. They also cover the file chooser's browse button and its layout. The
 * fixture makes the panel look the default for each test and removes it after. The last two tests
 * check the panel slider look: coloured segments taken from a stored zone description, and where
 * its value editors are placed.
 */
#include "panels/PanelLookAndFeel.h"
#include "common/ComponentRender.h"
#include "common/MessagePump.h"
#include "panels/PanelSliderLookAndFeel.h"
#include "toolkit/SliderDrawing.h"

#include <gtest/gtest.h>

namespace
{
class PanelLookAndFeelTest : public ::testing::Test
{
protected:
    PanelLookAndFeelTest() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~PanelLookAndFeelTest() override { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }

    Styles::Panel::LookAndFeel look;
};

// Counts pixels of exactly one colour as the area minus the pixels of any other colour; an empty
// area means the whole image.
int countPixelsOf (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area = {})
{
    if (area.isEmpty())
        area = image.getBounds();
    return area.getWidth() * area.getHeight() - testgui::countPixelsNotOf (image, colour, area);
}

// The fill colour of a path drawable; anything else gives a default `Colour`, which matches none
// of the expected colours.
juce::Colour fillOf (juce::Drawable* drawable)
{
    auto* path = dynamic_cast<juce::DrawablePath*> (drawable);
    return path != nullptr ? path->getFill().colour : juce::Colour();
}
} // namespace

TEST_F (PanelLookAndFeelTest, PanelColours)
{
    // Each entry pairs a colour id with the ARGB value the panel look must return for it.
    const std::pair<int, juce::uint32> colours[] = {
        {juce::PopupMenu::backgroundColourId, 0xff171b21},
        {juce::PopupMenu::highlightedBackgroundColourId, 0xff8f95a3},
        {juce::PopupMenu::textColourId, 0xff8f95a3},
        {juce::PopupMenu::highlightedTextColourId, 0xff171b21},
        {juce::Label::textColourId, 0xff8f95a3},
        {juce::Label::textWhenEditingColourId, 0xff8f95a3},
        {juce::Label::backgroundColourId, 0xff171b21},
        {juce::Label::backgroundWhenEditingColourId, 0xff8f95a3},
        {juce::Label::outlineWhenEditingColourId, 0xff101317},
        {juce::TextButton::textColourOnId, 0xff8f95a3},
        {juce::TextButton::textColourOffId, 0xff8f95a3},
        {juce::TextButton::buttonOnColourId, 0xff9aa1b4},
        {juce::TextEditor::backgroundColourId, 0xff171b21},
        {juce::TextEditor::focusedOutlineColourId, 0xff101317},
        {juce::TextEditor::textColourId, 0xff8f95a3},
        {juce::TextEditor::highlightedTextColourId, 0xff8f95a3},
        {juce::ComboBox::backgroundColourId, 0xff171b21},
        {juce::ComboBox::textColourId, 0xff8f95a3},
        {juce::ComboBox::outlineColourId, 0xff101317},
        {juce::ComboBox::buttonColourId, 0xff101317},
        {juce::ComboBox::arrowColourId, 0xff101317},
    };
    // Ids are printed in hex in a failure message.
    for (const auto& [id, argb] : colours)
        EXPECT_EQ (look.findColour (id).getARGB(), argb) << std::hex << id;
}

TEST_F (PanelLookAndFeelTest, ToggleBoxAndTextPlaces)
{
    for (const auto on : {false, true})
    {
        juce::ToggleButton toggle ("Gate");
        toggle.setToggleState (on, juce::dontSendNotification);
        toggle.setSize (100, 20);
        // At scale 1 the image's pixels line up with the toggle's coordinates. Each state is also
        // saved to its own file.
        const auto image = testgui::renderComponent (toggle, "panels", on ? "toggle-on" : "toggle-off", 1.0f);
        // The box's 15.8 × 15.8 frame from 2.1, filled inside from 5.1 when on.
        EXPECT_GT (image.getPixelAt (2, 10).getAlpha(), 0);
        EXPECT_GT (image.getPixelAt (17, 10).getAlpha(), 0);
        // Pixel (10, 10) lies inside the box, so it takes the fill colour only when the toggle is
        // on.
        EXPECT_EQ (image.getPixelAt (10, 10) == juce::Colour (0xff9aa1b4), on);
        EXPECT_EQ (image.getPixelAt (0, 10).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (10, 0).getAlpha(), 0);
        // Nothing between the box and the text, which starts at 2.1 + 15.8 + 6.32.
        EXPECT_EQ (testgui::countPixelsNotOf (image, juce::Colours::transparentBlack, {19, 0, 5, 20}), 0);
        // The text begins at 2.1 + 15.8 + 6.32 = 24.22, so columns 24 to 63 must hold more than 20
        // drawn pixels.
        EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colours::transparentBlack, {24, 0, 40, 20}), 20);
    }
}

TEST_F (PanelLookAndFeelTest, LabelTextColourIsItsOwnOrThePanelGrey)
{
    // The look's own label colour is set to red, yet text without its own colour must still come
    // out panel grey. So red must never appear.
    look.setColour (juce::Label::textColourId, juce::Colours::red);
    for (const auto own : {false, true})
    {
        juce::Label label ({}, "MMMM");
        if (own)
            label.setColour (juce::Label::textColourId, juce::Colours::white);
        label.setFont (juce::Font (20.0f));
        label.setSize (80, 30);
        const auto image = testgui::paintComponent (label);
        // White when the label sets its own colour, the panel grey when it does not.
        EXPECT_GT (countPixelsOf (image, own ? juce::Colours::white : juce::Colour (0xff8f95a3)), 10) << own;
        EXPECT_EQ (countPixelsOf (image, juce::Colours::red), 0);
        // No background is filled.
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
    }
}

TEST_F (PanelLookAndFeelTest, PopupItemsAreSixteenHigh)
{
    for (const auto separator : {false, true})
    {
        // The width passed in comes back unchanged. Items and separators alike are 16 high, even
        // with a standard height of 30.
        int width = 123, height = 0;
        look.getIdealPopupMenuItemSize ("A rather long menu entry", separator, 30, width, height);
        EXPECT_EQ (height, 16);
        EXPECT_EQ (width, 123);
    }
    EXPECT_FLOAT_EQ (look.getPopupMenuFont().getHeight(), 16.0f);
}

TEST_F (PanelLookAndFeelTest, ScrollBarIsAPlainThumb)
{
    juce::ScrollBar bar (true);
    EXPECT_EQ (look.getDefaultScrollbarWidth(), 7);
    EXPECT_FALSE (look.areScrollbarButtonsVisible());
    EXPECT_EQ (look.getMinimumScrollbarThumbSize (bar), 7);
    // A view of 250 out of 1000 on a 200-pixel bar gives a thumb 50 pixels long at the top. That
    // thumb must fill all 7 × 50 pixels, and the 150 rows below must stay empty.
    bar.setRangeLimits (0.0, 1000.0);
    bar.setCurrentRange (0.0, 250.0);
    bar.setAutoHide (false);
    bar.setSize (7, 200);
    const auto image = testgui::renderComponent (bar, "panels", "scrollbar");
    const auto thumb = juce::Colour (0xff535c68);
    EXPECT_EQ (countPixelsOf (image, thumb, {0, 0, 7, 50}), 7 * 50);
    EXPECT_EQ (testgui::countPixelsNotOf (image, juce::Colours::transparentBlack, {0, 50, 7, 150}), 0);
}

TEST_F (PanelLookAndFeelTest, FileChooserArrowButton)
{
    // The look hands over a new button, which the caller owns.
    std::unique_ptr<juce::Button> made (look.createFilenameComponentBrowseButton ("..."));
    auto* button = dynamic_cast<juce::DrawableButton*> (made.get());
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getName(), "FileChooser");
    EXPECT_EQ (button->getStyle(), juce::DrawableButton::ImageOnButtonBackground);
    button->setSize (20, 20);
    // Normal and pressed show the same fill.
    EXPECT_EQ (fillOf (button->getCurrentImage()), juce::Colour (0xff9aa1b4));
    button->setState (juce::Button::buttonDown);
    EXPECT_EQ (fillOf (button->getCurrentImage()), juce::Colour (0xff9aa1b4));
    button->setState (juce::Button::buttonNormal);
    // When disabled, the colour is read from the button's only child drawable, which shows the
    // grey.
    button->setEnabled (false);
    ASSERT_EQ (button->getNumChildComponents(), 1);
    EXPECT_EQ (fillOf (dynamic_cast<juce::Drawable*> (button->getChildComponent (0))),
               juce::Colour (0xff6e7380));

    juce::FilenameComponent chooser ("log", {}, true, false, true, {}, {}, "choose");
    chooser.setLookAndFeel (&look);
    chooser.setSize (200, 24);
    juce::Component* browse = nullptr;
    juce::ComboBox* box = nullptr;
    for (auto* child : chooser.getChildren())
    {
        if (child->getName() == "FileChooser")
            browse = child;
        if (auto* b = dynamic_cast<juce::ComboBox*> (child))
            box = b;
    }
    ASSERT_NE (browse, nullptr);
    ASSERT_NE (box, nullptr);
    // In a 200 × 24 chooser, the browse button takes a 24-pixel square at the right and the box
    // fills the remaining 176 pixels.
    EXPECT_EQ (browse->getBounds(), juce::Rectangle<int> (176, 0, 24, 24));
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (0, 0, 176, 24));
    EXPECT_EQ (box->getJustificationType(), juce::Justification::centred);
    chooser.setLookAndFeel (nullptr);
}

TEST (PanelSliderLook, SegmentsTakeTheDescriptionsColoursOrTheSliderColour)
{
    const std::vector<juce::Colour> zones{juce::Colour (0xff2060c0), juce::Colour (0xff20c060),
                                          juce::Colour (0xffc04020)};
    // A scale from -40 to 0 dB with three zone colours, stored under the property the described
    // style reads.
    juce::ValueTree tree ("UI");
    tree.setProperty ("zones",
                      juce::VariantConverter<ColoredScaleDescription>::toVar (
                          ColoredScaleDescription (vantor::ScaleDescription (-40.0f, 0.0f), zones)),
                      nullptr);
    // The same two-value slider, drawn once with the plain panel style and once with the zone
    // colours.
    for (const auto described : {false, true})
    {
        vantor::BanneretSlider slider;
        slider.setRange ({-40.0f, 0.0f});
        slider.setNumberOfValues (2);
        slider.setValueAt (-30.0f, 0);
        slider.setValueAt (-10.0f, 1);
        slider.setSize (400, 48);
        if (described)
            Styles::stylePanelSliderWithColourDescription (slider, {tree, "zones"});
        else
            Styles::stylePanelSlider (slider);
        const auto image =
            testgui::renderComponent (slider, "panels", described ? "slider-zones" : "slider-plain");
        const auto track = slider.getTrackArea();
        const auto y = track.getCentreY();
        // Samples x at 12.5, 50 and 87.5 % of the track width, one point inside each of the three
        // segments the thumbs make.
        for (int segment = 0; segment < 3; ++segment)
        {
            // Values at a quarter and three quarters of the range.
            const auto x = track.getX() + (int)((float)track.getWidth() * (0.125f + 0.375f * (float)segment));
            EXPECT_EQ (image.getPixelAt (x, y),
                       described ? zones[(size_t)segment] : juce::Colour (0xff1b2028))
                << described << " " << segment << " " << x << "," << y << " " << track.toString();
        }
    }
    EXPECT_TRUE (testgui::deliverPosted()); // the owned looks go after their sliders
}

// A value editor for each thumb must cover exactly that thumb's tick rectangle and use the look
// that made it.
TEST (PanelSliderLook, ValueEditorCoversItsValueBox)
{
    Styles::Panel::Components::Slider::LookAndFeel look;
    vantor::BanneretSlider slider;
    slider.setRange ({-40.0f, 0.0f});
    slider.setNumberOfValues (3);
    slider.setSize (300, 60);
    // The tick rectangles are computed from the same bounds, track and positions the slider uses.
    const auto boxes = Styles::computeSliderTickRectangles (slider.getLocalBounds(), slider.getTrackArea(),
                                                            slider.getRelativePositions());
    for (int i = 0; i < 3; ++i)
    {
        auto editor = look.createValueEditor (slider, i);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getBounds(), boxes[i]) << i;
        EXPECT_EQ (&editor->getLookAndFeel(), &look);
        // `valueBoxAbove` is true when the box's centre lies in the upper half of the 60-pixel
        // slider.
        EXPECT_EQ (look.valueBoxAbove, boxes[i].getCentreY() < 30) << i;
        editor->setLookAndFeel (nullptr);
    }
    // Index 5 is past the three values, so an editor still comes back, but with empty bounds.
    auto missing = look.createValueEditor (slider, 5);
    ASSERT_NE (missing, nullptr);
    EXPECT_TRUE (missing->getBounds().isEmpty());
    missing->setLookAndFeel (nullptr);
}
