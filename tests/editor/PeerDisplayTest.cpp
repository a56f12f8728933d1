/*
 * Drives the whole editor, Peer, inside a real desktop window and checks what it shows and how it
 * reacts: collapsing the history panel, the rendered default layout, channel notices from other
 * threads, the error watcher, the tooltip window and look-and-feel shared between editors, the
 * logo's About dialog, and the setup and export panels that follow flags in the editor's UI tree.
 * ShownPeer owns the window and the editor. dialogAt, liveOverlays and titleOf read the editor's
 * overlay placer. setFlag writes a UI flag and then delivers posted messages, so the editor has
 * reacted before the test checks.
 */
#include "common/ComponentRender.h"
#include "common/MessagePump.h"
#include "common/SyntheticEvents.h"
#include "editor/Peer.h"
#include "editor/PluginLookAndFeel.h"
#include "editor/SharedEditorObjects.h"
#include "engine/StateKeys.h"
#include "toolkit/HideableDialogPanel.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
namespace W = StateKeys::Window;

// An editor in its own window, off the other display tests' way.
struct ShownPeer
{
    // Places the window far left of any screen so it opens out of sight, adds it to the desktop,
    // then sizes it to the editor and pumps messages so the first layout has run.
    explicit ShownPeer (Audio::PluginProcessor& processor, PanelMakers makers = {})
        : peer (std::make_unique<Peer> (processor, std::move (makers)))
    {
        window.setTopLeftPosition (-3000, 60);
        window.setSize (10, 10);
        window.addToDesktop (0);
        window.setVisible (true);
        window.addAndMakeVisible (*peer);
        window.setSize (peer->getWidth(), peer->getHeight());
        testgui::pumpFor (20);
    }
    ~ShownPeer()
    {
        // The editor is deleted while its window is still on the desktop, and only then is the
        // window's native peer removed.
        peer.reset();
        window.removeFromDesktop();
    }

    juce::Component window;
    std::unique_ptr<Peer> peer;
};

HideableDialogPanel* dialogAt (Peer& peer, size_t index)
{
    const auto& overlays = peer.getOverlayPlacer().getOverlays();
    // Yields null for an index past the end, for an overlay whose container is gone, or for
    // content that is not a HideableDialogPanel.
    if (index >= overlays.size() || overlays[index]->container == nullptr)
        return nullptr;
    return dynamic_cast<HideableDialogPanel*> (overlays[index]->container->getContent());
}

size_t liveOverlays (Peer& peer)
{
    size_t n = 0;
    // Overlays being dismissed still sit in the list, so only containers that are not dismissing
    // count as live.
    for (const auto& e : peer.getOverlayPlacer().getOverlays())
        if (e->container != nullptr && !e->container->isDismissing())
            ++n;
    return n;
}

juce::String titleOf (HideableDialogPanel* panel)
{
    // An empty title stands for no panel or a panel without a header.
    return panel != nullptr && panel->header != nullptr ? juce::String (panel->header->title) : juce::String();
}

void setFlag (Peer& peer, const juce::Identifier& key, bool value)
{
    peer.getUiTree().setProperty (key, value, nullptr);
    // Delivers the messages that the property change posted, so the editor's reaction is done when
    // this returns.
    EXPECT_TRUE (testgui::deliverPosted());
}
} // namespace

TEST (PeerDisplay, HistoryOffAndOnChangesWidthAndRightResizers)
{
    Audio::PluginProcessor processor;
    ShownPeer shown (processor);
    auto& peer = *shown.peer;
    auto* resizers = peer.getResizers();
    ASSERT_TRUE (resizers->hasResizers());
    EXPECT_TRUE (resizers->getRightEdge()->isVisible());
    EXPECT_TRUE (resizers->getCorner()->isVisible());
    EXPECT_TRUE (resizers->getBottomEdge()->isVisible());

    auto& root = peer.getContentRoot();
    auto* history = root.findSection ("*/HistoryPanel");
    // The width the history panel takes up is the larger of its minimum and the width it asks for;
    // hiding the panel must shrink the editor by exactly this much.
    const auto h = std::max (history->getLimits().effectiveWidth.min, history->getRequiredSize().getWidth());
    const auto wide = peer.getWidth();
    const auto minimumWithHistory = resizers->getConstrainer().getMinimumWidth();
    const auto historyMinimum = history->getLimits().effectiveWidth.min;
    EXPECT_GE (historyMinimum, 400);

    setFlag (peer, W::showHistoryView(), false);
    EXPECT_EQ (peer.getWidth(), wide - h);
    // With the history hidden the right edge and the corner resizers disappear, while the bottom
    // edge stays.
    EXPECT_FALSE (resizers->getRightEdge()->isVisible());
    EXPECT_FALSE (resizers->getCorner()->isVisible());
    EXPECT_TRUE (resizers->getBottomEdge()->isVisible());
    // The collapsed panel's minimum no longer counts.
    EXPECT_EQ (resizers->getConstrainer().getMinimumWidth(), minimumWithHistory - historyMinimum);

    setFlag (peer, W::showHistoryView(), true);
    EXPECT_EQ (peer.getWidth(), wide);
    EXPECT_TRUE (resizers->getRightEdge()->isVisible());
    EXPECT_TRUE (resizers->getCorner()->isVisible());
}

TEST (PeerDisplay, RendersTheDefaultLayout)
{
    Audio::PluginProcessor processor;
    ShownPeer shown (processor);
    auto& peer = *shown.peer;
    const auto image = testgui::renderComponent (peer, "editor", "editor-layout");
    EXPECT_EQ (image.getWidth(), peer.getWidth());
    // The head is dark, the body in the window's background.
    EXPECT_EQ (image.getPixelAt (5, 25), juce::Colour (0xff171b21));
    EXPECT_EQ (image.getPixelAt (5, image.getHeight() - 20), juce::Colour (0xff1b2028));
    // The application logo is drawn in the head.
    auto* logo = peer.getContentRoot().findSection ("*/ApplicationLogo");
    // More than 50 pixels inside the logo's bounds differ from the head colour, so something is
    // drawn there.
    EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colour (0xff171b21), logo->getBounds()), 50);
}

TEST (PeerDisplay, ChannelNoticeFromAnotherThreadRebuildsOnceAndNotAfterDeletion)
{
    Audio::PluginProcessor processor;
    ShownPeer shown (processor);
    auto& peer = *shown.peer;
    const auto before = peer.getChannelRebuildCount();
    std::thread ([&peer] { peer.channelConfigurationChanged(); }).join();
    // A notice from another thread only posts the rebuild, so the count stays unchanged until the
    // message loop runs it.
    EXPECT_EQ (peer.getChannelRebuildCount(), before);
    EXPECT_TRUE (testgui::pumpUntil ([&] { return peer.getChannelRebuildCount() != before; }));
    ASSERT_TRUE (testgui::deliverPosted());
    // Delivering every remaining posted message still leaves exactly one rebuild, so the notice
    // ran only once.
    EXPECT_EQ (peer.getChannelRebuildCount(), before + 1);

    // On the message thread the rebuild is immediate.
    peer.channelConfigurationChanged();
    EXPECT_EQ (peer.getChannelRebuildCount(), before + 2);

    // Posted, then the editor goes: the posted call does nothing.
    std::thread ([&peer] { peer.channelConfigurationChanged(); }).join();
    shown.peer.reset();
    // The posted call arrives after the editor is deleted; the test passes only if delivering it
    // completes.
    EXPECT_TRUE (testgui::deliverPosted());
}

TEST (PeerDisplay, ErrorWatcherShowsTheRecordingLimitMessage)
{
    Audio::PluginProcessor processor;
    ShownPeer shown (processor);
    auto& peer = *shown.peer;
    auto& errorId = processor.getRealtimeParameters().errorId;

    // Error id 7 must stay without a dialog, while 1 below opens exactly one.
    errorId.set (7);
    ASSERT_TRUE (testgui::waitForTimersOfPeriod (80)); // the error poll has looked
    EXPECT_EQ (liveOverlays (peer), 0u);

    errorId.set (1);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return liveOverlays (peer) == 1; }));
    auto* panel = dialogAt (peer, 0);
    ASSERT_NE (panel, nullptr);
    auto* text = panel->content.get();
    ASSERT_NE (text, nullptr);
    // Cleared so the processor holds no error when the editor goes.
    errorId.set (0);
}

TEST (PeerDisplay, EditorsShareOneTooltipWindowAndOneLook)
{
    std::weak_ptr<juce::TooltipWindow> tooltip;
    {
        Audio::PluginProcessor first, second;
        auto a = std::make_unique<Peer> (first);
        auto b = std::make_unique<Peer> (second);
        // Two editors share one tooltip window, and while any editor lives the default
        // look-and-feel is the plugin's.
        EXPECT_EQ (a->getTooltipWindow(), b->getTooltipWindow());
        ASSERT_NE (a->getTooltipWindow(), nullptr);
        tooltip = getSharedTooltipWindow();
        EXPECT_EQ (tooltip.lock().get(), a->getTooltipWindow());
        EXPECT_NE (dynamic_cast<PluginLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
        a.reset();
        // With one editor left, the shared tooltip window survives.
        EXPECT_FALSE (tooltip.expired());
        EXPECT_NE (dynamic_cast<PluginLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
    }
    // Once the last editor is gone, the tooltip window is freed and the default look-and-feel is
    // no longer the plugin's.
    EXPECT_TRUE (tooltip.expired());
    EXPECT_EQ (dynamic_cast<PluginLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

    Audio::PluginProcessor third;
    Peer c (third);
    // A later editor gets a new tooltip window of its own.
    EXPECT_NE (c.getTooltipWindow(), nullptr);
}

TEST (PeerDisplay, LogoClickOpensAboutUnlessAModalDialogIsOnTop)
{
    Audio::PluginProcessor processor;
    ShownPeer shown (processor);
    auto& peer = *shown.peer;
    auto* logo = peer.getContentRoot().findSection ("*/ApplicationLogo")->getComponent();
    ASSERT_NE (logo, nullptr);

    RealtimeParameter<int> error (RealtimeParameterIdentifier ("errorId"), 1);
    // The error dialog sits on top, so the logo click below leaves the overlays as they are and
    // opens no About.
    peer.showErrorDialog (error);
    ASSERT_EQ (liveOverlays (peer), 1u);
    testgui::click (*logo, logo->getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (testgui::deliverPosted());
    EXPECT_EQ (liveOverlays (peer), 1u);
    EXPECT_NE (titleOf (dialogAt (peer, 0)), "About");

    peer.getOverlayPlacer().removeAllOverlays();
    testgui::click (*logo, logo->getLocalBounds().getCentre().toFloat());
    ASSERT_TRUE (testgui::pumpUntil ([&] { return liveOverlays (peer) == 1u; }));
    EXPECT_EQ (titleOf (dialogAt (peer, peer.getOverlayPlacer().getOverlays().size() - 1)), "About");
    // A further request while About is showing returns false.
    EXPECT_FALSE (peer.showAboutBox());
}

TEST (PeerDisplay, SetupPanelFollowsItsFlag)
{
    Audio::PluginProcessor processor;
    int made = 0;
    PanelMakers makers;
    // The setup maker counts its calls and returns a plain 300 by 200 component, which the editor
    // shows in a dialog titled SETUP.
    makers.setup = [&made] (Peer&)
    {
        ++made;
        auto c = std::make_unique<juce::Component>();
        c->setSize (300, 200);
        return c;
    };
    ShownPeer shown (processor, makers);
    auto& peer = *shown.peer;

    setFlag (peer, W::showSetup(), true);
    ASSERT_EQ (liveOverlays (peer), 1u);
    EXPECT_EQ (made, 1);
    auto* panel = dialogAt (peer, 0);
    EXPECT_EQ (titleOf (panel), "SETUP");

    // Clearing the flag leaves the panel open.
    setFlag (peer, W::showSetup(), false);
    EXPECT_EQ (liveOverlays (peer), 1u);

    // Closing the panel clears the flag.
    setFlag (peer, W::showSetup(), true);
    // Setting the flag again while the first panel stays open opens a second panel rather than
    // reusing the first.
    ASSERT_EQ (liveOverlays (peer), 2u);
    auto* second = dialogAt (peer, 1);
    ASSERT_NE (second, nullptr);
    second->notifyClose();
    // The test pumps until closing the second panel has written the flag back to false.
    EXPECT_TRUE (testgui::pumpUntil ([&] { return !(bool)peer.getUiTree()[W::showSetup()]; }));
}

TEST (PeerDisplay, ExportPressedWhileSetupIsOpenOpensExport)
{
    Audio::PluginProcessor processor;
    ShownPeer shown (processor);
    auto& peer = *shown.peer;
    setFlag (peer, W::showSetup(), true);
    ASSERT_EQ (liveOverlays (peer), 1u);
    EXPECT_EQ (titleOf (dialogAt (peer, 0)), "SETUP");

    // Export opens on top of the open setup panel, giving two live overlays with EXPORT last.
    setFlag (peer, W::showReportMenu(), true);
    ASSERT_EQ (liveOverlays (peer), 2u);
    EXPECT_EQ (titleOf (dialogAt (peer, 1)), "EXPORT");
}

TEST (PeerDisplay, RefusedPanelPutsItsFlagBack)
{
    Audio::PluginProcessor processor;
    ShownPeer shown (processor);
    auto& peer = *shown.peer;
    RealtimeParameter<int> error (RealtimeParameterIdentifier ("errorId"), 1);
    peer.showErrorDialog (error);
    // With the error dialog open the setup panel is refused: no second overlay appears and the
    // flag is put back to false.
    setFlag (peer, W::showSetup(), true);
    EXPECT_EQ (liveOverlays (peer), 1u);
    EXPECT_FALSE ((bool)peer.getUiTree()[W::showSetup()]);
}
