#include "SetupTestSupport.h"

#include "common/ComponentRender.h"
#include "common/MessagePump.h"
#include "editor/ColorTheme.h"
#include "editor/PluginLookAndFeel.h"
#include "engine/IOManager.h"
#include "panels/ColorThemePreviewComponent.h"
#include "toolkit/OnePageSectionComponent.h"

#include <gtest/gtest.h>

namespace
{
using C = juce::AudioChannelSet;

// The SETUP panel in a window on the desktop, as the editor shows it.
class SetupPanelDisplayTest : public ::testing::Test
{
protected:
    SetupPanelDisplayTest()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&look);
        auto layout = window.processor.getBusesLayout();
        layout.inputBuses.getReference (0) = C::create5point1();
        layout.outputBuses.getReference (0) = C::create5point1();
        window.processor.setBusesLayout (layout);
        window.processor.getIOManager().setInternalChannelSet (C::create5point1(), juce::sendNotification);
        window.processor.getIOManager().setChannelRouting (5, 3, true);
        window.processor.getIOManager().setChannelRouting (3, 3, false);
        window.processor.getIOManager().setInternalLabel (3, "Sub");

        auto context = window.context();
        context.colorThemeManager = &themes;
        panel = SetupPanelFactory::create (context);
        panel->setBounds (0, 0, 560, 460);
        window.addAndMakeVisible (*panel);
        window.setSize (560, 460);
        window.setTopLeftPosition (-3000, -3000); // off the screen, away from other tests' windows
        window.addToDesktop (0);
        window.setVisible (true);
        testgui::pumpFor (50);
    }

    ~SetupPanelDisplayTest() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        testgui::pumpFor (20);
        panel.reset();
        window.removeFromDesktop();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    juce::Image renderPage (const juce::String& title, const juce::String& name)
    {
        panel->itemClicked (title);
        testgui::pumpFor (30);
        return testgui::renderComponent (*panel, "panels", name);
    }

    PluginLookAndFeel look;
    SetupWindow window;
    ColorThemeManager themes{{window.uiTree, "colorThemeManager"}};
    std::unique_ptr<OnePageSectionComponent> panel;
};

// Whether the section's component lies wholly inside the panel's visible part.
bool isWhollyVisible (OnePageSectionComponent& panel, juce::Component* c)
{
    if (c == nullptr || !c->isShowing())
        return false;
    const auto area = panel.getLocalArea (c, c->getLocalBounds());
    return panel.getViewport().getBounds().contains (area);
}
} // namespace

TEST_F (SetupPanelDisplayTest, RendersEveryPage)
{
    const auto general = renderPage ("GENERAL", "setup-general");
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
        EXPECT_GE (button->getWidth(), look.getTextButtonWidthToFitText (*button, button->getHeight()))
            << button->getButtonText();
    }

    renderPage ("AUDIO", "setup-audio");
    auto* group = panel->getPageRoot()->findSection ("*/ChannelStripSection", false);
    ASSERT_NE (group, nullptr);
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
    panel->itemClicked ("LOOK");
    testgui::pumpFor (30);
    auto* box = dynamic_cast<juce::ComboBox*> (
        panel->getPageRoot()->findSection ("*/COLOR THEME/Content", false)->getChildren()[0]->getComponent());
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getText(), "Theme1");
    // An open menu closes as soon as nothing of ours has the focus.
    box->setWantsKeyboardFocus (true);
    box->grabKeyboardFocus();
    box->showPopup();

    auto findMenu = []
    {
        auto* modal = juce::ModalComponentManager::getInstance()->getModalComponent (0);
        return modal != nullptr && modal->getName() == "menu" ? modal : nullptr;
    };
    ASSERT_TRUE (testgui::pumpUntil ([&] { return findMenu() != nullptr; }));
    testgui::pumpFor (50);
    juce::Component::SafePointer<juce::Component> menu (findMenu());
    ASSERT_NE (menu, nullptr);

    // The panel with the menu drawn under its box (the window lies off the screen, so the real menu
    // was moved onto it).
    auto image = testgui::paintComponent (*panel);
    const auto at = panel->getLocalPoint (box, juce::Point<int> (0, box->getHeight()));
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
    EXPECT_EQ (previews, 7);
}
