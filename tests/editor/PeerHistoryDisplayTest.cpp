// The window's history panel and commands in the real window, over 30 s of measured programme.
#include "common/ComponentRender.h"
#include "common/MessagePump.h"
#include "common/NativeKeys.h"
#include "editor/CommandIds.h"
#include "editor/Peer.h"
#include "engine/ProgrammeSignal.h"
#include "engine/StateKeys.h"
#include "history/TimeBasedValueLayer.h"
#include "history/ViewPortLayer.h"

#include <gtest/gtest.h>

namespace
{
namespace W = StateKeys::Window;

struct PlayingHost : juce::AudioPlayHead
{
    juce::AudioPlayHead::PositionInfo info;
    juce::Optional<PositionInfo> getPosition() const override { return info; }
};

// Feeds the processor as an offline host does: every block is measured before the next comes.
void measure (Audio::PluginProcessor& processor, double seconds)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;
    PlayingHost playHead;
    playHead.info.setIsPlaying (true);
    processor.setPlayHead (&playHead);
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
    const auto programme = makeProgramme (rate, 2, seconds);
    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start + blockSize <= programme.getNumSamples(); start += blockSize)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, programme, ch, start, blockSize);
        playHead.info.setTimeInSamples (start);
        processor.processBlock (block, midi);
    }
    processor.setPlayHead (nullptr);
}

// An editor in its own window, off the other display tests' way.
struct ShownPeer
{
    explicit ShownPeer (Audio::PluginProcessor& processor) : peer (std::make_unique<Peer> (processor))
    {
        window.setTopLeftPosition (-3000, 60);
        window.addToDesktop (0);
        window.setVisible (true);
        window.addAndMakeVisible (*peer);
        window.setSize (peer->getWidth(), peer->getHeight());
        testgui::pumpFor (20);
    }
    ~ShownPeer()
    {
        peer.reset();
        window.removeFromDesktop();
    }

    juce::Component window;
    std::unique_ptr<Peer> peer;
};

LayeredTimeLineView* findView (juce::Component& parent, const juce::String& tooltip, bool wantOverview)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* view = dynamic_cast<LayeredTimeLineView*> (child))
            if ((view->getTooltip() == tooltip) == wantOverview)
                return view;
        if (auto* found = findView (*child, tooltip, wantOverview))
            return found;
    }
    return nullptr;
}

// Buttons with these texts inside the area of the window.
int countButtons (juce::Component& window, juce::Component& parent, const juce::StringArray& texts,
                  juce::Rectangle<int> area)
{
    int n = 0;
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*> (child);
            button != nullptr && texts.contains (button->getButtonText()) &&
            area.contains (window.getLocalArea (&parent, button->getBounds())))
            ++n;
        n += countButtons (window, *child, texts, area);
    }
    return n;
}
} // namespace

TEST (PeerHistoryDisplay, ThirtySecondsOfProgrammeInTheWindow)
{
    Audio::PluginProcessor processor;
    measure (processor, 30.0);
    ShownPeer shown (processor);
    auto& peer = *shown.peer;
    auto* history = findView (peer, "Zoombar/scrollbar", false);
    auto* overview = findView (peer, "Zoombar/scrollbar", true);
    ASSERT_NE (history, nullptr);
    ASSERT_NE (overview, nullptr);
    EXPECT_EQ (history->getNumLayers(), 11);
    EXPECT_EQ (overview->getNumLayers(), 6);
    // The history's own toggles; the meter area's view selector has a "TP" of its own.
    const auto historyArea = peer.getContentRoot().findSection ("*/HistoryPanel")->getBounds();
    EXPECT_EQ (countButtons (peer, peer, {"I", "S", "M", "V", "TP", "F"}, historyArea), 6);

    // Until the window's own controllers move the views, the test shows the measured range.
    const auto range = Audio::TimeRange::toVar (Audio::TimeRange::fromSeconds (0.0, 32.0, 48000.0));
    history->setValue (&LayeredTimeLineView::ViewableIDs::timeRange, range);
    overview->setValue (&LayeredTimeLineView::ViewableIDs::timeRange, range);
    overview->findLayer ("subRegion")
        ->setValue (&ViewPortLayer::ViewableIDs::subRegionTimeRange,
                    Audio::TimeRange::toVar (Audio::TimeRange::fromSeconds (10.0, 30.0, 48000.0)));
    const auto hasData = [] (LayeredTimeLineView& view, const char* name)
    {
        auto* layer = dynamic_cast<TimeBasedValueLayer*> (view.findLayer (name));
        return layer != nullptr && !layer->getDrawData().empty();
    };
    ASSERT_TRUE (testgui::pumpUntil (
        [&] { return hasData (*history, "momentary") && hasData (*history, "shorterm"); }, 10000));
    testgui::pumpFor (200);
    const auto image = testgui::renderComponent (peer, "editor", "editor-history");
    const auto area = peer.getLocalArea (history->getParentComponent(), history->getBounds());
    EXPECT_GT (testgui::countPixelsNotOf (image, juce::Colour (0xff171b21), area.reduced (40, 20)), 2000);
    processor.releaseResources();
}

TEST (PeerHistoryDisplay, KeysReachTheWindowsCommands)
{
    Audio::PluginProcessor processor;
    ShownPeer shown (processor);
    auto& peer = *shown.peer;
    auto ui = peer.getUiTree();
    const bool before = (bool)ui[W::showHistoryView()];
    ASSERT_TRUE (peer.getCommandManager().getKeyMappings()->keyPressed (
        juce::KeyPress ('h', juce::ModifierKeys::ctrlModifier, 0), &peer));
    EXPECT_EQ ((bool)ui[W::showHistoryView()], !before);
    juce::ApplicationCommandInfo info (CommandIds::saveReportToFile);
    ASSERT_NE (peer.getCommandManager().getTargetForCommand (CommandIds::saveReportToFile, info), nullptr);
    EXPECT_EQ (info.shortName, "Save report to file");
}

TEST (PeerHistoryDisplay, CopyShortcutResetsOncePerKeyStroke)
{
    struct Changes : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key) override
        {
            if (key == StateKeys::Engine::resetAllSignal())
                ++count;
        }
        int count = 0;
    } changes;

    Audio::PluginProcessor processor;
    ShownPeer shown (processor);
    auto& peer = *shown.peer;
    auto engine = processor.getEngineState();
    engine.addListener (&changes);
    peer.setWantsKeyboardFocus (true);
    peer.grabKeyboardFocus();
    ASSERT_TRUE (testgui::pumpUntil ([&] { return peer.hasKeyboardFocus (true); }));

    // A real stroke through the window: the command asks for both key edges, taken from the
    // keyboard state the windowing system keeps.
    const auto window = (unsigned long)(juce::pointer_sized_int)shown.window.getPeer()->getNativeHandle();
    constexpr unsigned long controlKey = 0xffe3, cKey = 0x63;
    ASSERT_TRUE (testgui::sendNativeKey (window, controlKey, true));
    ASSERT_TRUE (testgui::sendNativeKey (window, cKey, true));
    testgui::pumpFor (100);
    ASSERT_TRUE (testgui::sendNativeKey (window, cKey, false));
    ASSERT_TRUE (testgui::sendNativeKey (window, controlKey, false));
    ASSERT_TRUE (testgui::pumpUntil ([&] { return changes.count > 0; }, 2000));
    testgui::pumpFor (200);
    EXPECT_EQ (changes.count, 1);
    engine.removeListener (&changes);
}
