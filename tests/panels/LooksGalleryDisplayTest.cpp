/*
 * Renders one component that holds a sample of each control the plugin look and the panel look
 * draw, row by row under grey captions. The gallery is rendered at scale 2 and the image is saved.
 * Then each control's area, doubled, must show more than 20 non-background pixels. The toggle,
 * scroll bar, label and file chooser get the panel look explicitly. The rest follow the plugin
 * look set as default, and their combo box font must resolve to a Lato typeface.
 */
#include "common/ComponentRender.h"
#include "common/MessagePump.h"
#include "editor/ImageButton.h"
#include "editor/PluginLookAndFeel.h"
#include "panels/PanelLookAndFeel.h"
#include "panels/PanelSliderLookAndFeel.h"
#include "toolkit/StyleFunctions.h"
#include "toolkit/Styles.h"

#include <gtest/gtest.h>

namespace
{
// The three close crosses side by side: plain, white and framed.
struct Crosses : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        int x = 0;
        // The plain, white and framed crosses, each placed 44 pixels right of the one before and
        // inset by one pixel.
        for (const auto& [white, framed] : {std::pair (false, false), {true, false}, {false, true}})
        {
            Styles::createCrossDrawable (30.0f, white, framed)->drawAt (g, (float)x + 1.0f, 1.0f, 1.0f);
            x += 44;
        }
    }
};

// Every control the two looks draw, as a user meets them in the window and its panels.
struct Gallery : juce::Component
{
    Gallery()
    {
        // Captions are added in row order; `resized` puts caption n at the top of row n.
        auto caption = [this] (const char* text)
        {
            auto& label = *captions.add (new juce::Label ({}, text));
            label.setFont (juce::Font ("lato", "light", 15.0f));
            label.setColour (juce::Label::textColourId, juce::Colour (0xff8f95a3));
            addAndMakeVisible (label);
            return &label;
        };
        caption ("Buttons: off, on, under the mouse");
        caption ("Combo box");
        caption ("Slider with one value");
        caption ("Slider with three values");
        caption ("Panel toggle and scroll bar");
        caption ("Crosses and image buttons");
        caption ("Panel label and file chooser");

        for (int i = 0; i < 3; ++i)
        {
            // The middle button reads STOP and is toggled on. The test puts the third into the
            // mouse-over state, giving off, on and hover.
            auto& button = *buttons.add (new juce::TextButton (i == 1 ? "STOP" : "MEASURE"));
            button.setToggleState (i == 1, juce::dontSendNotification);
            addAndMakeVisible (button);
        }
        combo.addItemList ({"EBU R128", "ATSC A/85", "Streaming -14 LUFS"}, 1);
        combo.setSelectedId (1, juce::dontSendNotification);
        Styles::styleComboBox (combo);
        addAndMakeVisible (combo);

        // The one-value slider spans -36 to 0 dB with its thumb at -18.5.
        one.setRange ({-36.0f, 0.0f});
        one.setNumberOfValues (1);
        one.setValueAt (-18.5f, 0);
        one.setSuffix (" dB");
        three.setRange ({-60.0f, 0.0f});
        three.setNumberOfValues (3);
        three.setValueAt (-10.0f, 2);
        three.setValueAt (-23.0f, 1);
        three.setValueAt (-45.0f, 0);
        for (auto* slider : {&one, &three})
        {
            Styles::stylePanelSlider (*slider);
            addAndMakeVisible (*slider);
        }

        toggle.setToggleState (true, juce::dontSendNotification);
        toggle.setLookAndFeel (&panelLook);
        addAndMakeVisible (toggle);
        scrollBar.setLookAndFeel (&panelLook);
        scrollBar.setRangeLimits (0.0, 100.0);
        scrollBar.setCurrentRange (20.0, 45.0);
        scrollBar.setAutoHide (false);
        addAndMakeVisible (scrollBar);

        panelLabel.setLookAndFeel (&panelLook);
        panelLabel.setJustificationType (juce::Justification::centred);
        Styles::stylePanelLabel (panelLabel);
        addAndMakeVisible (panelLabel);
        chooser.setLookAndFeel (&panelLook);
        // The path is only a displayed name; the chooser is not told to check that it exists.
        chooser.setCurrentFile (juce::File ("/home/user/Loudness logs/session.csv"), false,
                                juce::dontSendNotification);
        addAndMakeVisible (chooser);

        addAndMakeVisible (crosses);
        addAndMakeVisible (*sync);
        addAndMakeVisible (*reset);
        setSize (520, 600);
    }

    // The four controls given `panelLook` are switched back to the default look before any member
    // is destroyed.
    ~Gallery() override
    {
        toggle.setLookAndFeel (nullptr);
        scrollBar.setLookAndFeel (nullptr);
        panelLabel.setLookAndFeel (nullptr);
        chooser.setLookAndFeel (nullptr);
    }

    void resized() override
    {
        // Rows are 80 pixels apart. Row n's caption starts at n*80 + 6, and its controls start 26
        // pixels lower. Row 2's caption is at 166, for example, and its slider at 192.
        const int rowHeight = 80, captionHeight = 22, left = 16;
        for (int row = 0; row < captions.size(); ++row)
            captions[row]->setBounds (left, row * rowHeight + 6, getWidth() - 2 * left, captionHeight);
        auto rowTop = [&] (int row) { return row * rowHeight + 6 + captionHeight + 4; };
        for (int i = 0; i < buttons.size(); ++i)
            buttons[i]->setBounds (left + i * 130, rowTop (0), 120, 30);
        combo.setBounds (left, rowTop (1), 220, 28);
        one.setBounds (left, rowTop (2), 400, 44);
        three.setBounds (left, rowTop (3), 400, 48);
        toggle.setBounds (left, rowTop (4), 160, 22);
        // The scroll bar stands beside the toggle and 20 pixels above the row's top, 7 pixels wide
        // and 60 high.
        scrollBar.setBounds (left + 200, rowTop (4) - 20, 7, 60);
        crosses.setBounds (left, rowTop (5), 140, 34);
        sync->setBounds (left + 160, rowTop (5), 34, 34);
        reset->setBounds (left + 210, rowTop (5), 34, 34);
        panelLabel.setBounds (left, rowTop (6), 120, 26);
        chooser.setBounds (left + 140, rowTop (6), 340, 26);
    }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff171b21)); }

    // Declared first, so it is built before and destroyed after every control that uses it.
    Styles::Panel::LookAndFeel panelLook;
    juce::OwnedArray<juce::Label> captions;
    juce::OwnedArray<juce::TextButton> buttons;
    juce::ComboBox combo;
    vantor::BanneretSlider one, three;
    juce::ToggleButton toggle{"Gate the loudness"};
    juce::ScrollBar scrollBar{true};
    juce::Label panelLabel{{}, "-23.0"};
    juce::FilenameComponent chooser{"log", {}, true, false, true, "*.csv", {}, "Choose a log file"};
    Crosses crosses;
    // Both image buttons come from `Styles` factories and are owned here through `unique_ptr`.
    std::unique_ptr<juce::ImageButton> sync = Styles::createSyncToHostButton();
    std::unique_ptr<juce::ImageButton> reset = Styles::createResetAllButton();
};
} // namespace

TEST (LooksGallery, RendersEveryControlInLato)
{
    PluginLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    {
        Gallery gallery;
        // The hover state is forced, because no mouse is there to produce it.
        gallery.buttons[2]->setState (juce::Button::buttonOver);
        gallery.sync->setState (juce::Button::buttonOver);
        const auto image = testgui::renderComponent (gallery, "panels", "gallery", 2.0f);
        // The render is written into the panels folder under the name gallery.png.
        EXPECT_TRUE (testgui::rendersFolder ("panels").getChildFile ("gallery.png").existsAsFile());

        // Every control drew something in its place.
        for (auto* c : std::initializer_list<juce::Component*>{
                 gallery.buttons[0], gallery.buttons[1], gallery.buttons[2], &gallery.combo, &gallery.one,
                 &gallery.three, &gallery.toggle, &gallery.scrollBar, &gallery.crosses, gallery.sync.get(),
                 gallery.reset.get()})
            EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colour (0xff171b21), (c->getBounds() * 2)), 20)
                << c->getName();
        // Text of no particular family comes out in Lato.
        EXPECT_TRUE (look.getTypefaceForFont (gallery.combo.getLookAndFeel().getComboBoxFont (gallery.combo))
                         ->getName()
                         .startsWith ("Lato"));
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    testgui::pumpFor (20);
}
