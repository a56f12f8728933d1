/*
 * Opens the setup dialog inside a full editor window and checks how its pages look: the page list,
 * that chosen controls lie wholly inside the visible viewport, that help texts fit their buttons,
 * the channel strip widths, and the LOOK page's theme menu with its previews. The constructor
 * gives the processor a 5.1 layout with changed routing and a label, builds a Peer, widens the
 * meter column, shows the window, sets the SETUP flag in the UI tree and waits for the dialog
 * overlay. renderPage switches the page, lets the bound controls update and writes an image. The
 * destructor closes menus before it destroys the peer.
 */
#include "panels/SetupPanelFactory.h"

#include "editor/Peer.h"
#include "engine/StateKeys.h"
#include "toolkit/HideableDialogPanel.h"

#include "common/ComponentRender.h"
#include "common/MessagePump.h"
#include "editor/ColorTheme.h"
#include "engine/IOManager.h"
#include "panels/ColorThemePreviewComponent.h"
#include "toolkit/OnePageSectionComponent.h"

#include <gtest/gtest.h>

namespace
{
using C = juce::AudioChannelSet;

// The editor in a window of its own, off the screen and away from other display tests' windows,
// with SETUP opened through its flag.
class SetupPanelDisplayTest : public ::testing::Test
{
protected:
    SetupPanelDisplayTest()
    {
        // Both buses and the internal set are 5.1; the AUDIO page check below expects one strip
        // for each of the six channels.
        auto layout = processor.getBusesLayout();
        layout.inputBuses.getReference (0) = C::create5point1();
        layout.outputBuses.getReference (0) = C::create5point1();
        processor.setBusesLayout (layout);
        auto& io = processor.getIOManager();
        io.setInternalChannelSet (C::create5point1(), juce::sendNotification);
        // Changed routing and a channel label give the AUDIO page non-default content to draw.
        io.setChannelRouting (5, 3, true);
        io.setChannelRouting (3, 3, false);
        io.setInternalLabel (3, "Sub");

        // The only panel maker supplied is the setup panel's.
        peer = std::make_unique<Peer> (processor, PanelMakers{SetupPanelFactory::makePanel, {}});
        // SETUP covers the main panel; give its meter column the width the bar meters take, so the
        // panel is as wide as in the finished window whatever the meters' state.
        if (auto* meters = peer->getContentRoot().findSection ("*/LeftPanel", false))
        {
            meters->setMinWidth (meterColumnWidth);
            peer->getContentRoot().updateLayout();
        }
        window.setTopLeftPosition (-3000, 60);
        // The window starts tiny and is resized to the peer's size once the peer has been added.
        window.setSize (10, 10);
        window.addToDesktop (0);
        window.setVisible (true);
        window.addAndMakeVisible (*peer);
        window.setSize (peer->getWidth(), peer->getHeight());
        testgui::pumpFor (20);

        // SETUP is opened the way the editor opens it, through the UI flag; the dialog then shows
        // up as an overlay.
        peer->getUiTree().setProperty (StateKeys::Window::showSetup(), true, nullptr);
        EXPECT_TRUE (testgui::pumpUntil ([this] { return setupDialog() != nullptr; }));
        EXPECT_TRUE (testgui::deliverPosted()); // the bound controls read their sources
        // `panel` stays null if the dialog never appeared; each test asserts on it first.
        if (auto* dialog = setupDialog())
            panel = dynamic_cast<OnePageSectionComponent*> (dialog->content.get());
    }

    ~SetupPanelDisplayTest() override
    {
        // Menus are closed, and given time to go, before the peer is destroyed, so none outlives
        // the editor.
        juce::PopupMenu::dismissAllActiveMenus();
        testgui::pumpFor (20);
        peer.reset();
        window.removeFromDesktop();
    }

    HideableDialogPanel* setupDialog()
    {
        // Overlays that are being dismissed are skipped, so a dialog that is closing is not
        // returned; the match is on the header title.
        for (const auto& e : peer->getOverlayPlacer().getOverlays())
            if (auto* c = e->container.get(); c != nullptr && !c->isDismissing())
                if (auto* d = dynamic_cast<HideableDialogPanel*> (c->getContent());
                    d != nullptr && d->header != nullptr && d->header->title == "SETUP")
                    return d;
        return nullptr;
    }

    juce::Image renderPage (const juce::String& title, const juce::String& name)
    {
        // Switches to the page and delivers the posted updates, so the bound controls show their
        // values before the render.
        panel->itemClicked (title);
        EXPECT_TRUE (testgui::deliverPosted());
        return testgui::renderComponent (*setupDialog(), "panels", name);
    }

    static constexpr int meterColumnWidth = 200;

    Audio::PluginProcessor processor;
    juce::Component window;
    std::unique_ptr<Peer> peer;
    OnePageSectionComponent* panel = nullptr;
};

// Whether the section's component lies wholly inside the panel's visible part.
bool isWhollyVisible (OnePageSectionComponent& panel, juce::Component* c)
{
    // A null or hidden component fails. Otherwise its bounds are converted to panel coordinates
    // and must fit inside the viewport's bounds.
    if (c == nullptr || !c->isShowing())
        return false;
    const auto area = panel.getLocalArea (c, c->getLocalBounds());
    return panel.getViewport().getBounds().contains (area);
}
} // namespace

TEST_F (SetupPanelDisplayTest, RendersEveryPage)
{
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getItemNames(),
               juce::StringArray ({"GENERAL", "AUDIO", "LOOK", "LOUDNESS/TRUE PEAK", "HISTORY"}));
    const auto general = renderPage ("GENERAL", "setup-general");
    // More than 1000 pixels differing from that single colour shows that the page drew content.
    EXPECT_GT (testgui::countPixelsNotOf (general, juce::Colour (0xff1b2028)), 1000);
    auto* version =
        panel->getPageRoot()->findSection ("*/VERSION/Content", false)->getChildren()[0]->getComponent();
    EXPECT_TRUE (isWhollyVisible (*panel, version));
    for (auto* s : panel->getPageRoot()->findSection ("*/HELP/Content", false)->getChildren())
    {
        auto* button = dynamic_cast<juce::TextButton*> (s->getComponent());
        ASSERT_NE (button, nullptr);
        EXPECT_TRUE (isWhollyVisible (*panel, button)) << button->getButtonText();
        // The text fits its button.
        EXPECT_GE (button->getWidth(),
                   button->getLookAndFeel().getTextButtonWidthToFitText (*button, button->getHeight()))
            << button->getButtonText();
    }

    renderPage ("AUDIO", "setup-audio");
    auto* group = panel->getPageRoot()->findSection ("*/ChannelStripSection", false);
    ASSERT_NE (group, nullptr);
    // One strip for each of the six 5.1 channels, and every part of every strip must be wider than
    // 40 pixels.
    ASSERT_EQ (group->getNumChildren(), 6);
    for (auto* strip : group->getChildren())
        for (auto* part : strip->getChildren())
            EXPECT_GT (part->getComponent()->getWidth(), 40) << strip->getName();

    renderPage ("HISTORY", "setup-history");
    auto* overview =
        panel->getPageRoot()->findSection ("*/OVERVIEW/Content", false)->getChildren()[0]->getComponent();
    EXPECT_TRUE (isWhollyVisible (*panel, overview));
}

TEST_F (SetupPanelDisplayTest, RendersTheLookPageWithTheThemeMenuOpen)
{
    ASSERT_NE (panel, nullptr);
    panel->itemClicked ("LOOK");
    ASSERT_TRUE (testgui::deliverPosted());
    auto* box = dynamic_cast<juce::ComboBox*> (
        panel->getPageRoot()->findSection ("*/COLOR THEME/Content", false)->getChildren()[0]->getComponent());
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getText(), "Theme1");
    // A menu opens inside the part of the window that is on the screen.
    window.setTopLeftPosition (0, 0);
    testgui::pumpFor (20);
    // An open menu closes as soon as nothing of ours has the focus.
    box->setWantsKeyboardFocus (true);
    box->grabKeyboardFocus();
    box->showPopup();

    // The menu is looked for as the topmost modal component named "menu".
    auto findMenu = []
    {
        auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        return modal != nullptr && modal->getName() == "menu" ? modal : nullptr;
    };
    ASSERT_TRUE (testgui::pumpUntil ([&] { return findMenu() != nullptr; }));
    testgui::pumpFor (50);
    // The SafePointer becomes null if the menu closes, which the second check before visiting
    // catches.
    juce::Component::SafePointer<juce::Component> menu (findMenu());
    ASSERT_NE (menu, nullptr);

    // The panel with the menu drawn where it opened.
    auto* dialog = setupDialog();
    // The dialog and the menu are painted separately and drawn into one image, with the menu at
    // its place relative to the dialog. The canvas grows when the menu reaches past the dialog.
    auto image = testgui::paintComponent (*dialog);
    const auto at = dialog->getLocalPoint (menu, juce::Point<int>());
    const auto menuImage = testgui::paintComponent (*menu);
    const juce::Rectangle<int> menuArea (at.x, at.y, menuImage.getWidth(), menuImage.getHeight());
    juce::Image combined (juce::Image::ARGB, std::max (image.getWidth(), menuArea.getRight()),
                          std::max (image.getHeight(), menuArea.getBottom()), true);
    {
        juce::Graphics g (combined);
        g.drawImageAt (image, 0, 0);
        g.drawImageAt (menuImage, menuArea.getX(), menuArea.getY());
    }
    testgui::writeRender (combined, "panels", "setup-look");

    // Seven previews, each as wide as asked.
    int previews = 0;
    // Walks the menu's whole component tree, counting previews and checking each preview's width.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& c)
    {
        if (auto* p = dynamic_cast<ColorThemePreviewComponent*> (&c))
        {
            ++previews;
            EXPECT_GE (p->getWidth(), 100);
        }
        for (auto* child : c.getChildren())
            visit (*child);
    };
    ASSERT_NE (menu, nullptr);
    visit (*menu);
    // One preview per theme item in the menu.
    EXPECT_EQ (previews, 7);
}
