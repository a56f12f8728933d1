/*
 * Display tests that place toolkit components in a real desktop window, an editor of a silent
 * processor, and pump the message loop so popup menus and modal state behave as they do in use.
 * The combo-box look opens its menu towards the side with more room, inside a hidden layer child
 * of the window. The tests find the menu as the topmost modal component named menu and the layer
 * by type among the window's children. The gallery test lays out many styled components, opens a
 * combo menu, renders the window and counts pixels that differ from the window fill in known
 * areas.
 */
#include "toolkit/ButtonLookAndFeel.h"
#include "toolkit/ButtonPainters.h"
#include "toolkit/ComboBoxLookAndFeel.h"
#include "toolkit/ComponentStyleKeys.h"
#include "toolkit/LinearSliderLookAndFeel.h"
#include "toolkit/MultiStateButton.h"
#include "toolkit/SvgImageButton.h"
#include "toolkit/VantorLogo.h"

#include "common/ComponentRender.h"
#include "common/MessagePump.h"
#include "common/SilentProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

namespace
{
// An opaque editor with one fixed fill, so any rendered pixel of another colour comes from a
// component placed on it.
struct Window : juce::AudioProcessorEditor
{
    explicit Window (juce::AudioProcessor& p, int w, int h) : juce::AudioProcessorEditor (p)
    {
        setOpaque (true);
        setSize (w, h);
    }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff1b2028)); }
};

// Only the topmost modal component is looked at, and only when it is named menu; any other modal
// component gives null.
juce::Component* findModalMenu()
{
    auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
    return modal != nullptr && modal->getName() == "menu" ? modal : nullptr;
}

// The first direct child of the hidden-layer type, or null when no menu has been opened.
vantor::ComboBoxLookAndFeel::HiddenLayer* findLayer (juce::Component& window)
{
    for (auto* c : window.getChildren())
        if (auto* layer = dynamic_cast<vantor::ComboBoxLookAndFeel::HiddenLayer*> (c))
            return layer;
    return nullptr;
}

// Four items with ids 1 to 4 in order; the first is selected without sending a change message.
void fillCombo (juce::ComboBox& box)
{
    for (auto text : {"EBU R128", "ATSC A/85", "ITU-R BS.1770-4", "Streaming -14 LUFS"})
        box.addItem (text, box.getNumItems() + 1);
    box.setSelectedId (1, juce::dontSendNotification);
}

void closeMenus()
{
    // Dismissal finishes later in the message loop, so the loop is pumped until no menu is modal.
    juce::PopupMenu::dismissAllActiveMenus();
    testgui::pumpUntil ([] { return findModalMenu() == nullptr; });
}

// A white cross on a 20 x 20 view box. The gallery's image buttons recolour it through their
// colour id.
const char* const crossSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 20">
  <path d="M4,6 L6,4 L10,8 L14,4 L16,6 L12,10 L16,14 L14,16 L10,12 L6,16 L4,14 L8,10 Z" fill="#ffffff"/></svg>)";

struct PulseState : vantor::MultiStateButton::State
{
    explicit PulseState (juce::Colour c) : colour (c) {}
    // Paints a filled circle inset by 4 in the colour given; the other state methods are left to
    // the base class.
    void paint (juce::Graphics& g, juce::Rectangle<float> b, bool, bool) override
    {
        g.setColour (colour);
        g.fillEllipse (b.reduced (4.0f));
    }
    juce::Colour colour;
};
} // namespace

TEST (ComboBoxLookAndFeelDisplay, MenuOpensTowardsTheLargerRoomInsideAHiddenLayer)
{
    struct Case
    {
        int boxY;
        bool expectAbove;
    };
    // In a 300-high window, a box at y 240 has 240 pixels above and 36 below, so its menu opens
    // above. At y 20 it has 20 above and 256 below, so it opens below.
    for (auto c : {Case{240, true}, Case{20, false}})
    {
        SilentProcessor processor;
        Window window (processor, 400, 300);
        window.addToDesktop (0);
        window.setVisible (true);
        vantor::ComboBoxLookAndFeel look;
        juce::ComboBox box;
        look.setAnchor (&box);
        box.setLookAndFeel (&look);
        fillCombo (box);
        window.addAndMakeVisible (box);
        box.setBounds (20, c.boxY, 160, 24);

        box.showPopup();
        ASSERT_TRUE (testgui::pumpUntil ([] { return findModalMenu() != nullptr; })) << "box at " << c.boxY;
        auto* menu = findModalMenu();
        auto* layer = findLayer (window);
        ASSERT_NE (layer, nullptr);
        EXPECT_TRUE (layer->isParentOf (menu));

        const int border = look.getPopupMenuBorderSize();
        // Above: from the window's top down to the box's bottom edge, y + 24. Below: from that
        // edge down to the window's bottom. Either way the layer is then grown by the popup
        // border.
        const auto expectedLayer = c.expectAbove
                                       ? juce::Rectangle<int> (0, 0, 400, c.boxY + 24)
                                       : juce::Rectangle<int> (0, c.boxY + 24, 400, 300 - c.boxY - 24);
        EXPECT_EQ (layer->getBounds(), expectedLayer.expanded (border));

        const auto placement = look.getMenuPlacement();
        EXPECT_TRUE (placement.attached);
        EXPECT_EQ (placement.above, c.expectAbove);
        const auto menuBounds = menu->getScreenBounds(), boxBounds = box.getScreenBounds();
        if (c.expectAbove)
            EXPECT_LE (menuBounds.getBottom(), boxBounds.getY());
        else
            EXPECT_GE (menuBounds.getY(), boxBounds.getBottom());

        // The box is drawn connected towards the menu: square corners on that side.
        auto image = testgui::paintComponent (box);
        // Row 0 is the top of the 24-high box and row 23 its bottom. The corner pixel in the row
        // facing the menu is nearly opaque, while the opposite corner is rounded away.
        const int touchingRow = c.expectAbove ? 0 : 23;
        EXPECT_GT (image.getPixelAt (0, touchingRow).getAlpha(), 200) << "square corner towards the menu";
        EXPECT_LT (image.getPixelAt (0, 23 - touchingRow).getAlpha(), 200) << "round corner away from it";

        closeMenus();
        // A SafePointer becomes null when the layer is deleted. The layer must outlive the
        // dismissal itself and go later in the message loop.
        juce::Component::SafePointer<juce::Component> layerAfter (layer);
        EXPECT_NE (layerAfter, nullptr) << "the layer goes after the current message";
        testgui::pumpUntil ([&] { return layerAfter == nullptr; });
        EXPECT_EQ (layerAfter, nullptr);
        EXPECT_FALSE (look.getMenuPlacement().attached);
        // The look is a local about to be destroyed, so the box drops it first.
        box.setLookAndFeel (nullptr);
    }
}

TEST (ComboBoxLookAndFeelDisplay, AMenuThatIsNoPopupWindowLeavesTheBoxRound)
{
    SilentProcessor processor;
    Window window (processor, 300, 200);
    window.addToDesktop (0);
    window.setVisible (true);
    vantor::ComboBoxLookAndFeel look;
    juce::ComboBox box;
    look.setAnchor (&box);
    window.addAndMakeVisible (box);
    box.setBounds (20, 20, 160, 24);

    juce::Component other ("not a menu");
    window.addAndMakeVisible (other);
    other.setBounds (20, 60, 100, 100);
    // A modal component without the name menu must not make the look report an attached menu.
    other.enterModalState (false);
    EXPECT_FALSE (look.getMenuPlacement().attached);
    other.exitModalState (0);
    // Pumps the loop after leaving modal state, before the window and components go out of scope.
    testgui::pumpFor (10);
}

TEST (StyleGalleryDisplay, PaintersLooksComboLogoAndBoxes)
{
    SilentProcessor processor;
    Window window (processor, 760, 440);
    window.addToDesktop (0);
    window.setVisible (true);

    juce::OwnedArray<juce::Component> parts;
    // parts owns every added component and the window shows it. The returned pointer lets a caller
    // cast to the concrete type.
    auto add = [&] (juce::Component* c, juce::Rectangle<int> bounds) -> juce::Component*
    {
        parts.add (c);
        window.addAndMakeVisible (c);
        c->setBounds (bounds);
        return c;
    };
    auto label = [&] (const juce::String& text, int x, int y)
    {
        auto* l = new juce::Label ({}, text);
        l->setColour (juce::Label::textColourId, juce::Colour (0xff9c9c9c));
        l->setFont (juce::Font (13.0f));
        add (l, {x, y, 340, 18});
    };

    // Painter buttons and switches: on, off and disabled.
    label ("Painters: standard and switch (on, off, disabled)", 20, 10);
    // Column i: 0 is on, 1 is off, and 2 is off and disabled.
    for (int i = 0; i < 3; ++i)
    {
        // The painter function passed in draws the button, reading its corner radius, shadow,
        // texts and font from the component properties set below.
        auto* standard = new vantor::Components::ToggleButton (vantor::Components::drawStandardButton);
        auto& p = standard->getProperties();
        p.set (vantor::ComponentStyleKeys::roundedOutlineCornerRadiusInPx, 5);
        p.set (vantor::ComponentStyleKeys::shadowWidthInPx, 4);
        p.set (vantor::ComponentStyleKeys::onText, "ON");
        p.set (vantor::ComponentStyleKeys::offText, "OFF");
        p.set (vantor::ComponentStyleKeys::fontName, "Roboto");
        standard->setColour (vantor::Components::onFillColourId, juce::Colour (0xff2f7fd6));
        standard->setColour (vantor::Components::offFillColourId, juce::Colour (0xff333333));
        standard->setToggleState (i == 0, juce::dontSendNotification);
        standard->setEnabled (i != 2);
        add (standard, {20 + i * 90, 32, 80, 28});

        auto* toggle = new vantor::Components::ToggleButton (vantor::Components::drawSwitchButton);
        auto& q = toggle->getProperties();
        q.set (vantor::ComponentStyleKeys::roundedOutlineCornerRadiusInPx, 4);
        q.set (vantor::ComponentStyleKeys::shadowWidthInPx, 3);
        q.set (vantor::ComponentStyleKeys::onText, "Gate on");
        q.set (vantor::ComponentStyleKeys::offText, "Gate off");
        toggle->setColour (vantor::Components::fillColourId, juce::Colour (0xff222222));
        toggle->setColour (vantor::Components::knobColourId, juce::Colour (0xff3fa9f5));
        toggle->setColour (vantor::Components::offKnobColourId, juce::Colour (0xffa5a5a5));
        toggle->setToggleState (i == 0, juce::dontSendNotification);
        toggle->setEnabled (i != 2);
        add (toggle, {300 + i * 100, 28, 90, 36});
    }

    // The control looks.
    label ("Toolkit looks: toggle texts, text field, button group, sliders", 20, 80);
    vantor::vntLookAndFeel plainLook;
    vantor::ToggleTextButtonLookAndFeel toggleLook;
    toggleLook.setTexts ("Linked", "Unlinked");
    for (int i = 0; i < 2; ++i)
    {
        auto* t = new juce::ToggleButton();
        t->setLookAndFeel (&toggleLook);
        t->setToggleState (i == 0, juce::dontSendNotification);
        add (t, {20 + i * 100, 104, 90, 26});
    }
    vantor::TextFieldLookAndFeel fieldLook;
    fieldLook.setHintText ("Folder of the log");
    auto* field = static_cast<juce::TextEditor*> (add (new juce::TextEditor(), {230, 104, 170, 26}));
    field->setLookAndFeel (&fieldLook);
    auto* fieldButton = new juce::DrawableButton ("browse", juce::DrawableButton::ImageFitted);
    fieldButton->setLookAndFeel (&fieldLook);
    add (fieldButton, {400, 104, 30, 26});

    // Two 24 x 24 white triangles pointing left and right, used as the button group's end images
    // and the slider's images.
    juce::Image arrowLeft (juce::Image::ARGB, 24, 24, true), arrowRight (juce::Image::ARGB, 24, 24, true);
    {
        juce::Graphics gl (arrowLeft), gr (arrowRight);
        gl.setColour (juce::Colours::white);
        gr.setColour (juce::Colours::white);
        juce::Path left, right;
        left.addTriangle (4.0f, 12.0f, 18.0f, 4.0f, 18.0f, 20.0f);
        right.addTriangle (20.0f, 12.0f, 6.0f, 4.0f, 6.0f, 20.0f);
        gl.fillPath (left);
        gr.fillPath (right);
    }
    vantor::ButtonGroupLookAndFeel groupLook;
    groupLook.setEndImages (arrowLeft, arrowRight);
    // Left to right: the first button joins only on its right, the middle on both sides and the
    // last only on its left, so the three draw as one group.
    const int groupEdges[] = {juce::Button::ConnectedOnRight,
                              juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight,
                              juce::Button::ConnectedOnLeft};
    for (int i = 0; i < 3; ++i)
    {
        auto* b = new juce::TextButton();
        b->setLookAndFeel (&groupLook);
        b->setConnectedEdges (groupEdges[i]);
        b->setToggleState (i == 1, juce::dontSendNotification);
        add (b, {450 + i * 44, 104, 44, 26});
    }
    vantor::ButtonLookAndFeel buttonLook;
    auto* plainButton = new juce::TextButton ("Reset");
    plainButton->setLookAndFeel (&buttonLook);
    plainButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff5a2a2a));
    add (plainButton, {600, 104, 70, 26});
    auto* vntButton = new juce::TextButton ("Start");
    vntButton->setLookAndFeel (&plainLook);
    add (vntButton, {680, 104, 60, 26});

    vantor::LinearSliderLookAndFeel sliderLook;
    sliderLook.setBipolar (true);
    sliderLook.setOrigin (0.5f);
    sliderLook.setValueText ("+2.5 LU");
    sliderLook.setImages (arrowLeft, arrowRight);
    auto* slider = new juce::Slider (juce::Slider::LinearBar, juce::Slider::NoTextBox);
    slider->setLookAndFeel (&sliderLook);
    slider->setRange (-10.0, 10.0);
    slider->setValue (2.5);
    slider->setColour (juce::Slider::trackColourId, juce::Colour (0xff3a9c5a));
    slider->setColour (juce::Slider::thumbColourId, juce::Colours::white);
    slider->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xfff1f1f1));
    add (slider, {20, 146, 300, 28});

    auto* rotary = new juce::Slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    rotary->setLookAndFeel (&plainLook);
    rotary->setRange (0.0, 1.0);
    rotary->setValue (0.65);
    rotary->setNumDecimalPlacesToDisplay (2);
    rotary->getProperties().set ("unit", "LU");
    add (rotary, {340, 140, 70, 70});
    auto* scrollbar = new juce::ScrollBar (true);
    scrollbar->setLookAndFeel (&plainLook);
    scrollbar->setRangeLimits (0.0, 100.0);
    scrollbar->setCurrentRange (20.0, 30.0);
    add (scrollbar, {420, 140, 12, 70});

    // A combo box with its attached menu.
    label ("Combo box with its attached menu (opened)", 20, 330);
    vantor::ComboBoxLookAndFeel comboLook;
    auto* combo = new juce::ComboBox();
    comboLook.setAnchor (combo);
    comboLook.setLabelBorder ({0, 6, 0, 0});
    combo->setLookAndFeel (&comboLook);
    fillCombo (*combo);
    // The combo sits at y 184, 26 high, so its menu is expected below it. The area from y 212 is
    // checked for it later.
    add (combo, {20, 184, 200, 26});

    // The logo and coloured boxes, a multi-state button, a text-cycle button and an image button.
    label ("Logo, coloured boxes and small components", 400, 220);
    add (new vantor::VantorLogo (juce::Colour (0xff3fa9f5), juce::Colour (0xfff1f1f1)), {400, 244, 200, 46});
    const juce::uint32 boxColours[] = {0xff171b21, 0xff3a9c5a, 0xfff2b632, 0xffd63b2f, 0x803fa9f5};
    for (int i = 0; i < 5; ++i)
        add (new vantor::ColoredBox (juce::Colour (boxColours[i])), {400 + i * 44, 300, 38, 38});
    auto* multi = new vantor::MultiStateButton();
    multi->addState (std::make_unique<PulseState> (juce::Colour (0xff3a9c5a)));
    multi->addState (std::make_unique<PulseState> (juce::Colour (0xffd63b2f)));
    add (multi, {400, 350, 36, 36});
    auto* cycle = new vantor::TextCycleButton ({"LUFS", "LU"});
    cycle->setLookAndFeel (&plainLook);
    add (cycle, {446, 352, 70, 30});
    auto* image = new vantor::SvgImageButton ("close");
    image->normalSvg = crossSvg;
    image->normalColourId = juce::TextButton::textColourOffId;
    image->setColour (juce::TextButton::textColourOffId, juce::Colour (0xfff1f1f1));
    image->shadows = juce::DropShadow (juce::Colours::black, 4, {1, 1});
    // Images are rebuilt only after the svg, colour id, colour and shadow are all set.
    image->updateImagesWithDimming();
    add (image, {530, 350, 36, 36});
    auto* dimmed = new vantor::SvgImageButton ("closeDisabled");
    dimmed->normalSvg = crossSvg;
    dimmed->normalColourId = juce::TextButton::textColourOffId;
    dimmed->setColour (juce::TextButton::textColourOffId, juce::Colour (0xfff1f1f1));
    dimmed->updateImagesWithDimming();
    // Disabled after its images are built, so the gallery shows the dimmed image.
    dimmed->setEnabled (false);
    add (dimmed, {570, 350, 36, 36});

    // The menu is opened and awaited before rendering so that it appears in the rendered window.
    combo->showPopup();
    ASSERT_TRUE (testgui::pumpUntil ([] { return findModalMenu() != nullptr; }));
    auto rendered = testgui::renderComponent (window, "toolkit", "StyleGallery");

    EXPECT_TRUE (comboLook.getMenuPlacement().attached);
    EXPECT_FALSE (comboLook.getMenuPlacement().above);
    const auto background = juce::Colour (0xff1b2028);
    // Each area must hold many pixels that differ from the window fill: over 4000 of the 16000 in
    // the menu area, 500 of the 9200 in the logo and 2000 of the 21000 in the painter row.
    EXPECT_GT (testgui::countPixelsNotOf (rendered, background, {20, 212, 200, 80}), 4000) << "the open menu";
    EXPECT_GT (testgui::countPixelsNotOf (rendered, background, {400, 244, 200, 46}), 500) << "the logo";
    EXPECT_GT (testgui::countPixelsNotOf (rendered, background, {20, 32, 700, 30}), 2000) << "the painters";

    closeMenus();
    // parts is declared before the looks, so the looks are destroyed first. Each component drops
    // its look here while the looks still exist.
    for (auto* c : parts)
        c->setLookAndFeel (nullptr);
    testgui::pumpFor (20);
}
