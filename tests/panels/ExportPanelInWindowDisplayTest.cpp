/*
 * Opens the EXPORT dialog through the window's UI state, with `ReportPanelFactory::makePanel` as
 * the peer's second panel maker, and checks what appears. The peer is hosted in an off-screen
 * desktop component. Setting `showReportMenu` in its UI tree makes the overlay placer open a
 * dialog, which the test waits for. The dialog must hold a page panel with three pages, a save
 * button bound to the save-report command with a tooltip, and two columns. Teardown removes the
 * overlays and pumps before the peer leaves its window and is destroyed.
 */
#include "common/MessagePump.h"
#include "editor/CommandIds.h"
#include "editor/Peer.h"
#include "engine/StateKeys.h"
#include "panels/PanelTestSupport.h"
#include "panels/ReportPanelFactory.h"
#include "toolkit/HideableDialogPanel.h"
#include "toolkit/Section.h"

#include <gtest/gtest.h>

// The window opens EXPORT with the panel this area makes, bound to its logger and its commands.
TEST (ExportPanelInWindow, ShowReportMenuOpensTheBoundPanel)
{
    paneltest::ScratchHome home;
    Audio::PluginProcessor processor;
    juce::Component window;
    {
        // The peer lives in an inner block, so it is destroyed before the window leaves the
        // desktop.
        Peer peer (processor, PanelMakers{{}, ReportPanelFactory::makePanel});
        window.setTopLeftPosition (-3000, 60);
        window.addToDesktop (0);
        window.setVisible (true);
        window.addAndMakeVisible (peer);
        // The window takes the peer's own size, so the peer is laid out as it would be in a real
        // window.
        window.setSize (peer.getWidth(), peer.getHeight());
        testgui::pumpFor (20);

        // Only the UI-tree flag is set; the overlay opens in response later, which is why the next
        // step pumps until one exists.
        peer.getUiTree().setProperty (StateKeys::Window::showReportMenu(), true, nullptr);
        const auto& overlays = peer.getOverlayPlacer().getOverlays();
        ASSERT_TRUE (testgui::pumpUntil ([&] { return !overlays.empty(); }));
        ASSERT_TRUE (testgui::deliverPosted()); // the bound controls read their sources
        ASSERT_EQ (overlays.size(), 1u);
        // The overlay's container holds a hideable dialog, whose content is the panel itself.
        auto* dialog = dynamic_cast<HideableDialogPanel*> (overlays[0]->container->getContent());
        ASSERT_NE (dialog, nullptr);
        auto* panel = dynamic_cast<OnePageSectionComponent*> (dialog->content.get());
        ASSERT_NE (panel, nullptr);
        // These are the shown item names, which use spaces where the page section ids use
        // underscores.
        EXPECT_EQ (panel->getItemNames(), juce::StringArray ({"PARAMETER", "REPORT", "CONSTANT LOG"}));

        auto* buttons = panel->getPageRoot()->findSection ("*/BUTTONS", false);
        ASSERT_NE (buttons, nullptr);
        auto* save = dynamic_cast<juce::TextButton*> (buttons->getChildren()[0]->getComponent());
        ASSERT_NE (save, nullptr);
        // The button is bound through its command id, so the command manager decides what a click
        // does.
        EXPECT_EQ (save->getCommandID(), CommandIds::saveReportToFile);
        EXPECT_TRUE (save->getTooltip().isNotEmpty());
        auto* columns = panel->getPageRoot()->findSection ("*/COL_0", false);
        ASSERT_NE (columns, nullptr);
        EXPECT_EQ (columns->getNumChildren(), 2);

        // Overlays are removed and messages pumped while the peer is still in its window.
        peer.getOverlayPlacer().removeAllOverlays();
        testgui::pumpFor (20);
        window.removeChildComponent (&peer);
    }
    window.removeFromDesktop();
    testgui::pumpFor (20);
}
