// The window's history panel and commands in the real window, over 30 s of measured programme.
#include "common/ComponentRender.h"
#include "common/MessagePump.h"
#include "common/NativeKeys.h"
#include "common/SpeechTestSignals.h"
#include "editor/CommandIds.h"
#include "editor/Peer.h"
#include "engine/ProgrammeSignal.h"
#include "engine/StateKeys.h"
#include "history/TimeBasedValueLayer.h"
#include "history/TimeInvariantValueLayer.h"
#include "history/ViewPortLayer.h"
#include "profiles/ProfileManager.h"
#include "views/BarMeterCollection.h"
#include "views/NumericViewableIDs.h"
#include "views/SimpleStandardBarMeterCollectionView.h"
#include "views/StandardBarMeterView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
namespace W = StateKeys::Window;

struct PlayingHost : juce::AudioPlayHead
{
    juce::AudioPlayHead::PositionInfo info;
    juce::Optional<PositionInfo> getPosition() const override { return info; }
};

constexpr double rate = 48000.0;

// Feeds the processor as an offline host does: every block is measured before the next comes.
void measure (Audio::PluginProcessor& processor, const juce::AudioBuffer<float>& programme)
{
    constexpr int blockSize = 480;
    PlayingHost playHead;
    playHead.info.setIsPlaying (true);
    processor.setPlayHead (&playHead);
    processor.setNonRealtime (true);
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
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

void measure (Audio::PluginProcessor& processor, double seconds)
{
    measure (processor, makeProgramme (rate, 2, seconds));
}

// The host stops: one block with the transport halted ends the measurement, and no more come.
void stopHost (Audio::PluginProcessor& processor)
{
    PlayingHost playHead;
    processor.setPlayHead (&playHead);
    juce::AudioBuffer<float> block (2, 480);
    block.clear();
    juce::MidiBuffer midi;
    processor.processBlock (block, midi);
    processor.setPlayHead (nullptr);
}

// Spoken sentences, then a shorter and louder stretch of music: mostly dialogue, and a programme
// whose integrated loudness and range differ clearly from those of its dialogue.
juce::AudioBuffer<float> speechProgramme()
{
    const auto speech = speechsignals::spokenSentences (rate);
    const auto music = speechsignals::chordSequence (rate, 15.0);
    const float speechGain = juce::Decibels::decibelsToGain (-10.0f);
    juce::AudioBuffer<float> programme (2, (int)(speech.size() + music.size()));
    for (int ch = 0; ch < 2; ++ch)
    {
        auto* out = programme.getWritePointer (ch);
        for (std::size_t i = 0; i < speech.size(); ++i)
            out[i] = speechGain * speech[i];
        std::copy (music.begin(), music.end(), out + speech.size());
    }
    return programme;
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

// Shows a panel as its command does, and waits until the window has laid it out.
void setFlagAndWait (Peer& peer, const juce::Identifier& flag)
{
    const auto wide = peer.getWidth();
    peer.getUiTree().setProperty (flag, true, nullptr);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return peer.getWidth() > wide; }));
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

// What the window shows of the integrated loudness and the loudness range, in the four places
// that choose between a value and its dialogue value.
struct LoudnessDisplays
{
    explicit LoudnessDisplays (Peer& peer)
    {
        auto& root = peer.getContentRoot();
        const auto at = [&root] (const juce::String& path) -> juce::Component*
        {
            auto* section = root.findSection (path, false);
            return section != nullptr ? section->getComponent() : nullptr;
        };
        if (auto* bars = dynamic_cast<BarMeterCollection*> (at ("*/LeftPanel")))
            if ((slot = bars->getMeterSlot ("IL")) != nullptr)
                if (auto* pair = dynamic_cast<SimpleStandardBarMeterCollectionView*> (slot->getView (2)))
                    needle = pair->getView (0);
        automatic = dynamic_cast<AbstractView*> (at ("*/LargeView_1"));
        rangeBar = dynamic_cast<AbstractView*> (at ("*/LoudnessRangeView"));
        if (auto* history = findView (peer, "Zoombar/scrollbar", false))
            line = history->findLayer ("integrated");
    }

    bool complete() const
    {
        return slot != nullptr && needle != nullptr && automatic != nullptr && rangeBar != nullptr &&
               line != nullptr;
    }

    // All four show the plain values, or all four the dialogue values, of the processor.
    bool show (const Audio::RealtimeParameters& values, bool dialogue) const
    {
        using B = StandardBarMeterView::ViewableIDs;
        const auto number = [] (AbstractView* view, AbstractView::ViewableId id)
        { return (double)view->getValueOr (id, 0.0); };
        const double loudness = (dialogue ? values.dialogLoudness : values.integratedLoudness).get();
        const double start = (dialogue ? values.dialogLoudnessRangeUpper : values.loudnessRangeUpper).get();
        const double end = (dialogue ? values.dialogLoudnessRangeLower : values.loudnessRangeLower).get();
        // The views take a new number only when it differs in what they show, one decimal.
        const auto near = [] (double a, double b) { return std::abs (a - b) < 0.051; };
        const juce::String label = dialogue ? "Dia IL" : "IL";
        return slot->getLabelText() == label && near (number (needle, &B::barNeedleMax), loudness) &&
               near (number (automatic, &NumericViewableIDs::numberDisplay), loudness) &&
               near (number (line, &TimeInvariantValueLayer::ViewableIDs::horizontalLine), loudness) &&
               line->getValue (&TimeInvariantValueLayer::ViewableIDs::label).toString() == label &&
               near (number (rangeBar, &B::barMin), start) && near (number (rangeBar, &B::barMax), end);
    }

    BarMeterCollection::MeterSlotView* slot = nullptr;
    AbstractView* needle = nullptr;
    AbstractView* automatic = nullptr;
    AbstractView* rangeBar = nullptr;
    AbstractView* line = nullptr;
};

TEST (PeerHistoryDisplay, SpeechShowsDialogueValuesEverywhereOnceTheProfileJudgesThem)
{
    Audio::PluginProcessor processor;
    auto& profiles = processor.getProfileManager();
    profiles.setActiveProfile ("EBU R128 ('20)");
    juce::AudioBuffer<float> programme;
    try
    {
        programme = speechProgramme();
    }
    catch (const std::exception& e)
    {
        GTEST_SKIP() << e.what();
    }
    measure (processor, programme);
    const auto& values = processor.getRealtimeParameters();
    // More than half of it is speech, and the dialogue values differ from the plain ones.
    ASSERT_GT (values.dialogRatio.get(), 50.0f);
    ASSERT_GT (std::abs (values.dialogLoudness.get() - values.integratedLoudness.get()), 0.5f);
    // The engine's "lower" values hold the range's end, its upper edge: the music lifts it.
    ASSERT_GT (std::abs (values.dialogLoudnessRangeLower.get() - values.loudnessRangeLower.get()), 0.5f);

    ShownPeer shown (processor);
    auto& peer = *shown.peer;
    const LoudnessDisplays displays (peer);
    ASSERT_TRUE (displays.complete());
    auto* history = findView (peer, "Zoombar/scrollbar", false);
    const auto seconds = (double)programme.getNumSamples() / rate;
    history->setValue (&LayeredTimeLineView::ViewableIDs::timeRange,
                       Audio::TimeRange::toVar (Audio::TimeRange::fromSeconds (0.0, seconds + 2.0, rate)));

    // Once with the history, once without it, where the integrated slot shows instead.
    const auto render = [&] (const juce::String& name)
    {
        testgui::pumpFor (200);
        testgui::renderComponent (peer, "editor", name);
        const auto wide = peer.getWidth();
        peer.getUiTree().setProperty (W::showHistoryView(), false, nullptr);
        auto* needle = dynamic_cast<juce::Component*> (displays.needle);
        ASSERT_NE (needle, nullptr);
        ASSERT_TRUE (testgui::pumpUntil ([&] { return peer.getWidth() < wide && needle->isShowing(); }));
        testgui::pumpFor (200);
        testgui::renderComponent (peer, "editor", name + "-meters");
        peer.getUiTree().setProperty (W::showHistoryView(), true, nullptr);
        ASSERT_TRUE (testgui::pumpUntil ([&] { return peer.getWidth() == wide; }));
    };

    // The profile holds a dialogue ratio but does not judge it: every place shows the plain values.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return displays.show (values, false); }, 10000));
    render ("editor-dialogue-ratio-off");

    // Switched on, as the setup panel does: all of them switch together.
    profiles.getActiveProfileForEditing()->setValueEnabled (RealtimeParameterIdentifiers::dialogRatio(),
                                                            true);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return displays.show (values, true); }, 10000));
    render ("editor-dialogue-ratio-on");
    processor.releaseResources();
}

// A panel hidden since the window opened has views without any size: they still keep what they
// are handed, so the panel shows the current values when it appears while the values stand still.
TEST (PeerHistoryDisplay, PanelsShownLateShowTheCurrentValues)
{
    Audio::PluginProcessor processor;
    measure (processor, 0.0); // prepared, nothing measured yet
    auto ui = processor.getEngineState().getOrCreateChildWithName (StateKeys::Trees::ui(), nullptr);
    ui.setProperty (W::showHistoryView(), false, nullptr);
    ui.setProperty (W::showTruePeakView(), false, nullptr);
    ShownPeer shown (processor);
    auto& peer = *shown.peer;
    auto& root = peer.getContentRoot();
    const auto componentAt = [&root] (const char* path)
    {
        auto* section = root.findSection (path, false);
        return section != nullptr ? section->getComponent() : nullptr;
    };
    auto* rangeBar = dynamic_cast<AbstractView*> (componentAt ("*/LoudnessRangeView"));
    auto* truePeaks = dynamic_cast<BarMeterCollection*> (componentAt ("*/TruePeakView"));
    ASSERT_TRUE (rangeBar != nullptr && truePeaks != nullptr);
    ASSERT_EQ (truePeaks->getNumMeterSlots(), 2);
    ASSERT_EQ (dynamic_cast<juce::Component*> (rangeBar)->getWidth(), 0);
    // The hidden bars take the values of the window's opening first.
    testgui::pumpFor (100);

    measure (processor, 30.0);
    stopHost (processor);
    const auto& values = processor.getRealtimeParameters();
    ASSERT_EQ (values.measurementState.get(), Audio::RealtimeParameters::measurementStopped);
    ASSERT_GT (values.loudnessRangeLower.get() - values.loudnessRangeUpper.get(), 3.0f);

    // Every bar next to the value it must hold, and the channels' maxima beside them.
    using B = StandardBarMeterView::ViewableIDs;
    struct Shown
    {
        AbstractView* view;
        AbstractView::ViewableId id;
        const RealtimeParameter<float>* value;
    };
    std::vector<Shown> shownValues = {{rangeBar, &B::barMin, &values.loudnessRangeUpper},
                                      {rangeBar, &B::barNeedleMin, &values.loudnessRangeUpper},
                                      {rangeBar, &B::barMax, &values.loudnessRangeLower},
                                      {rangeBar, &B::barNeedleMax, &values.loudnessRangeLower}};
    const auto levels = values.truePeaksPpm.get();
    const auto holds = values.truePeaksHoldPpm.get();
    const auto maxima = values.maxTruePeaks.get();
    for (int ch = 0; ch < 2; ++ch)
    {
        auto* slot = truePeaks->getMeterSlot ("CH" + juce::String (ch));
        ASSERT_NE (slot, nullptr);
        const auto index = (std::size_t)ch;
        shownValues.push_back ({slot->getView (2), &B::barMax, &(*levels)[index]});
        shownValues.push_back ({slot->getView (2), &B::barNeedleMax, &(*holds)[index]});
        shownValues.push_back ({slot->getView (0), &NumericViewableIDs::numberDisplay, &(*maxima)[index]});
    }
    // Measured, the values lie well above where the window opened.
    for (const auto& v : shownValues)
        ASSERT_GT (v.value->get(), -60.0f);
    // Well inside what one pixel of a drawn bar spans: the shown value is the current one.
    const auto allCurrent = [&shownValues]
    {
        for (const auto& v : shownValues)
            if (std::abs ((double)v.view->getValueOr (v.id, -1000.0) - (double)v.value->get()) > 0.051)
                return false;
        return true;
    };
    // The values stand still now: whatever the bars took while hidden is what they show.
    testgui::pumpFor (200);

    setFlagAndWait (peer, W::showHistoryView());
    setFlagAndWait (peer, W::showTruePeakView());
    EXPECT_TRUE (testgui::pumpUntil (allCurrent, 2000));
    for (const auto& v : shownValues)
        EXPECT_NEAR ((double)v.view->getValueOr (v.id, -1000.0), (double)v.value->get(), 0.051)
            << v.id->toString();

    // The history and its overview, hidden as long, show the measured stretch as well.
    for (const bool overview : {false, true})
    {
        auto* view = findView (peer, "Zoombar/scrollbar", overview);
        ASSERT_NE (view, nullptr);
        EXPECT_TRUE (testgui::pumpUntil (
            [view]
            {
                auto* curve = dynamic_cast<TimeBasedValueLayer*> (view->findLayer ("shorterm"));
                return curve != nullptr &&
                       curve->getTimeRange().getEnd().samples > (juce::int64) (20.0 * rate) &&
                       !curve->getDrawData().empty();
            },
            5000))
            << (overview ? "overview" : "history");
    }
    testgui::pumpFor (200);
    testgui::renderComponent (peer, "editor", "panels-shown-late");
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
