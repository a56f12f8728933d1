/*
 * Renders the LOUDNESS/TRUE PEAK page of the SETUP panel with the "EBU R128 ('20)" profile active.
 * The UI tree is first given that profile's default loudness and true-peak zone descriptions,
 * which the two zone editors read. The panel is made with an overlay placer over a plain component
 * and shown off-screen. It is then painted at scale 2, and the page's crop is saved. Checks: the
 * page's bottom fits in the panel, the crop has more than 2000 non-background pixels, and each
 * LOUDNESS row ends within the viewport's visible width.
 */
#include "common/ComponentRender.h"
#include "common/MessagePump.h"
#include "editor/DefaultColorDescriptions.h"
#include "editor/PluginLookAndFeel.h"
#include "engine/StateKeys.h"
#include "panels/PanelTestSupport.h"
#include "panels/SetupPanelFactory.h"
#include "processor/PluginProcessor.h"
#include "profiles/ProfileManager.h"
#include "toolkit/OnePageSectionComponent.h"
#include "toolkit/OverlayPlacer.h"
#include "toolkit/Section.h"

#include <gtest/gtest.h>

// The LOUDNESS/TRUE PEAK page of the SETUP panel for "EBU R128 ('20)", as the window shows it.
TEST (LoudnessPageDisplay, RendersTheProfileRowsAndBothZoneEditors)
{
    PluginLookAndFeel look;
    juce::LookAndFeel::setDefaultLookAndFeel (&look);
    {
        paneltest::ScratchHome home;
        Audio::PluginProcessor processor;
        auto& manager = processor.getProfileManager();
        // The default zone descriptions below are derived from this active profile.
        manager.setActiveProfile ("EBU R128 ('20)");
        juce::ValueTree uiTree ("UI");
        using Converter = juce::VariantConverter<ColoredScaleDescription>;
        // Without these properties the zone editors would find no description and show no thumbs.
        uiTree.setProperty (
            StateKeys::Window::barMeterLoudnessColorDescription(),
            Converter::toVar (createDefaultLoudnessColorDescription (manager.getActiveProfile())), nullptr);
        uiTree.setProperty (
            StateKeys::Window::barMeterTruePeakColorDescription(),
            Converter::toVar (createDefaultTruePeakColorDescription (manager.getActiveProfile())), nullptr);
        juce::Component window;
        window.setSize (600, 400);
        // The placer hangs its overlays on this window, which must outlive the panel.
        vantor::OverlayPlacer placer (window);

        auto panel = SetupPanelFactory::create (SetupPanelContext{processor, uiTree, &placer});
        // 2400 pixels high, so every page can lie inside the panel.
        panel->setSize (460, 2400);
        // Off the other display tests' way: they run side by side on one display.
        panel->setTopLeftPosition (-3000, 60);
        panel->addToDesktop (0);
        panel->setVisible (true);
        ASSERT_TRUE (testgui::deliverPosted()); // the bound controls read their sources

        auto* page = panel->getPageRoot()->findSection ("LOUDNESS_TRUE_PEAK", false);
        ASSERT_NE (page, nullptr);
        // Page bounds are in viewport coordinates, so the viewport's top is added to place them in
        // the panel.
        const auto top = panel->getViewport().getY();
        EXPECT_LE (page->getBounds().getBottom() + top, panel->getHeight());
        const auto area =
            page->getBounds().translated (0, top).expanded (8, 8).getIntersection (panel->getLocalBounds());
        const auto image = testgui::paintComponent (*panel, 2.0f);
        testgui::writeRender (image.getClippedImage (area * 2), "panels", "setup-loudness");
        EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colour (0xff1b2028), area * 2), 2000);

        // Every control lies inside the panel's width: nothing cut off at the right.
        for (auto* row : page->findSection ("LOUDNESS", false)->getChildren())
            EXPECT_LE (row->getBounds().getRight(), panel->getViewport().getMaximumVisibleWidth())
                << row->getName();

        // The panel leaves the desktop and is destroyed while the placer still exists; the
        // placer's overlays are then removed.
        panel->removeFromDesktop();
        panel.reset();
        placer.removeAllOverlays();
        testgui::pumpFor (30);
    }
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    testgui::pumpFor (20);
}
