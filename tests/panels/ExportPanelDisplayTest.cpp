/*
 * Renders the report panel the factory makes for the processor's constant logger and a command
 * manager. The panel is placed on the desktop and painted once at twice its size. It then crops
 * each of its three pages into its own image. Each page must fit within the panel's height and
 * show more than 200 pixels that differ from the panel background.
 */
#include "common/ComponentRender.h"
#include "common/MessagePump.h"
#include "editor/PluginLookAndFeel.h"
#include "panels/PanelTestSupport.h"
#include "panels/ReportPanelFactory.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

// The EXPORT panel as the window shows it, one picture per page.
TEST (ExportPanelDisplay, RendersEveryPageReadably)
{
    PluginLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    {
        paneltest::ScratchHome home;
        Audio::PluginProcessor processor;
        juce::ApplicationCommandManager commands;
        // The panel is bound to the processor's constant logger and to this command manager.
        auto panel = ReportPanelFactory::create ({processor.getConstantLogger(), &commands});
        panel->setSize (460, 900);
        // Off the other display tests' way: they run side by side on one display.
        panel->setTopLeftPosition (-3000, 60);
        // Putting the panel on the desktop and pumping lets layout and posted updates finish
        // before anything is painted.
        panel->addToDesktop (0);
        panel->setVisible (true);
        testgui::pumpFor (50);

        const auto image = testgui::paintComponent (*panel, 2.0f);
        // Page bounds are relative to the viewport's content, so the viewport's top offset moves
        // them into panel coordinates.
        const auto viewportTop = panel->getViewport().getY();
        const std::pair<const char*, const char*> pages[] = {{"PARAMETER", "export-parameter"},
                                                             {"REPORT", "export-report"},
                                                             {"CONSTANT_LOG", "export-constant-log"}};
        for (const auto& [section, name] : pages)
        {
            auto* page = panel->getPageRoot()->findSection (section, false);
            ASSERT_NE (page, nullptr) << section;
            // The crop adds an 8-pixel margin around the page, clipped to the panel so it never
            // runs past its edges.
            const auto area = page->getBounds()
                                  .translated (0, viewportTop)
                                  .expanded (8, 8)
                                  .getIntersection (panel->getLocalBounds());
            ASSERT_FALSE (area.isEmpty()) << section;
            // Every page lies inside the panel: nothing cut off at the bottom.
            EXPECT_LE (page->getBounds().getBottom() + viewportTop, panel->getHeight()) << section;
            // The image was painted at scale 2, so the crop area doubles too.
            testgui::writeRender (image.getClippedImage (area * 2), "panels", name);
            EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colour (0xff1b2028), area * 2), 200)
                << section;
        }
        panel->removeFromDesktop();
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    testgui::pumpFor (20);
}
