/*
 * Tests the history panel builder through HistoryPanelHost. It checks which layers, buttons and
 * boxes a build makes, and that a second build replaces them rather than adding to them. It also
 * checks that buttons trigger the layer commands, that layers follow their "UI" flags and that the
 * inspection layer follows the mouse. The integrated line and range bar must switch to dialogue
 * values as the profile and measured ratio decide, and the true-peak threshold must follow the
 * active profile without reaching a processor that is gone. Helpers list layer names, gather one
 * type of component from a section, set up profiles and measured values, and wait for the shown
 * values.
 */
#include "HistoryPanelHost.h"

#include "editor/CommandIds.h"
#include "engine/StateKeys.h"
#include "history/InspectionLayer.h"
#include "history/TimeInvariantValueLayer.h"
#include "history/TruePeakLayer.h"
#include "history/TruePeakOverValueProvider.h"
#include "profiles/ProfileManager.h"
#include "views/StandardBarMeterView.h"

#include "common/MessagePump.h"
#include "common/SyntheticEvents.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
namespace Keys = StateKeys::Window;
namespace Ids = RealtimeParameterIdentifiers;

// Names come in layer-index order, so comparing two lists also checks their order.
juce::StringArray layerNames (const LayeredTimeLineView& view)
{
    juce::StringArray names;
    for (int i = 0; i < view.getNumLayers(); ++i)
        names.add (view.getLayer (i)->getName().toString());
    return names;
}

// Only the section's direct children are searched, in order; children with no component or of
// another type are skipped.
template <typename T> std::vector<T*> componentsOf (vantor::Layout::Section& section)
{
    std::vector<T*> found;
    for (auto* child : section.getChildren())
        if (auto* c = dynamic_cast<T*> (child->getComponent()))
            found.push_back (c);
    return found;
}

// Every layer a build puts into the history view, in index order; after two builds exactly these
// must remain.
const juce::StringArray mainLayers{"notMeasuredRegions",
                                   "preFillTimePosition",
                                   "gridHidingTimeLabels",
                                   "variance",
                                   "momentary",
                                   "shorterm",
                                   "integrated",
                                   "truepeak",
                                   "playHeadPosition",
                                   "gridTimeLabelsOnly",
                                   "inspection"};
// The overview's layers, where "subRegion" takes the place of the history's grid and inspection
// layers.
const juce::StringArray overviewLayers{"notMeasuredRegions", "truepeak",         "shorterm",
                                       "momentary",          "playHeadPosition", "subRegion"};

enum class Ratio
{
    missing,
    off,
    switchedOn
};

// "EBU R128 ('20)" without its dialogue-ratio value, with it as built in, or with it switched on,
// made active.
void activateProfile (Audio::PluginProcessor& processor, Ratio ratio)
{
    auto& manager = processor.getProfileManager();
    if (ratio == Ratio::missing)
    {
        // The built-in profile is copied, stripped of its ratio and added under a new identifier,
        // so the built-in profile itself is left unchanged.
        auto profile = *manager.findBuiltInProfile ("EBU R128 ('20)");
        auto& values = profile.Values;
        values.erase (std::remove_if (values.begin(), values.end(),
                                      [] (const Processing::Value& v)
                                      { return v.identifier == Ids::dialogRatio(); }),
                      values.end());
        profile.identifier = "without dialogue ratio";
        manager.add (profile, true);
        return;
    }
    manager.setActiveProfile ("EBU R128 ('20)");
    // The ratio value stays in the profile but is enabled only for switchedOn.
    manager.getActiveProfileForEditing()->setValueEnabled (Ids::dialogRatio(), ratio == Ratio::switchedOn);
}

void setMeasuredValues (Audio::RealtimeParameters& values, float ratio)
{
    // The plain values show the line at -23.5 and the bar from -30 to -20; the dialogue values
    // show -26 and -33 to -24.
    values.integratedLoudness.set (-23.5f);
    values.dialogLoudness.set (-26.0f);
    values.dialogRatio.set (ratio);
    values.loudnessRangeUpper.set (-30.0f);
    values.loudnessRangeLower.set (-20.0f);
    values.dialogLoudnessRangeUpper.set (-33.0f);
    values.dialogLoudnessRangeLower.set (-24.0f);
}

// Waits until the integrated line and the range bar both show the plain or both the dialogue
// values of setMeasuredValues.
::testing::AssertionResult showsValues (HistoryPanelHost& host, bool dialogue)
{
    auto* line = host.historyView.findLayer ("integrated");
    auto* bar = dynamic_cast<StandardBarMeterView*> (
        host.section (HistoryPanelBuilder::Paths::rangeBar).getComponent());
    if (line == nullptr || bar == nullptr)
        return ::testing::AssertionFailure() << "no integrated line or range bar";
    using B = StandardBarMeterView::ViewableIDs;
    // A missing value reads as 0, which matches none of the expected numbers.
    const auto number = [] (AbstractView& view, AbstractView::ViewableId id)
    { return (double)view.getValueOr (id, 0.0); };
    const double expectedLine = dialogue ? -26.0 : -23.5;
    const double start = dialogue ? -33.0 : -30.0;
    const double end = dialogue ? -24.0 : -20.0;
    const juce::String label = dialogue ? "Dia IL" : "IL";
    // All six readings must match at the same time. pumpUntil retries until they do or it gives
    // up, and a failure then reports what was last shown.
    const auto matches = [&]
    {
        return number (*line, &TimeInvariantValueLayer::ViewableIDs::horizontalLine) == expectedLine &&
               line->getValue (&TimeInvariantValueLayer::ViewableIDs::label).toString() == label &&
               number (*bar, &B::barMin) == start && number (*bar, &B::barNeedleMin) == start &&
               number (*bar, &B::barMax) == end && number (*bar, &B::barNeedleMax) == end;
    };
    if (testgui::pumpUntil (matches))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "line " << number (*line, &TimeInvariantValueLayer::ViewableIDs::horizontalLine) << " \""
           << line->getValue (&TimeInvariantValueLayer::ViewableIDs::label).toString() << "\", bar "
           << number (*bar, &B::barMin) << " ... " << number (*bar, &B::barMax);
}
} // namespace

TEST (HistoryPanelBuilder, TwoBuildsLeaveOneOfEverything)
{
    HistoryPanelHost host;
    host.build();
    // Built twice to show that the second build replaces the first one's layers, components and
    // hooks instead of adding to them.
    host.build();

    EXPECT_EQ (layerNames (host.historyView), mainLayers);
    EXPECT_EQ (layerNames (host.overviewView), overviewLayers);

    auto& column = host.section (HistoryPanelBuilder::Paths::topRowLeftColumn);
    juce::StringArray texts;
    for (auto* button : componentsOf<juce::TextButton> (column))
        texts.add (button->getButtonText());
    EXPECT_EQ (texts, juce::StringArray ({"I", "S", "M", "V", "TP", "F"}));
    EXPECT_EQ (componentsOf<juce::ComboBox> (column).size(), 1u);
    // Six toggle buttons, one time-base box and one spacer make up the column's eight children.
    ASSERT_EQ (column.getNumChildren(), 8);
    EXPECT_EQ (column.getChildren()[5]->getName(), "SPACER");
    EXPECT_EQ (column.getChildren()[7]->getOwnLimits().getLimit (vantor::Layout::Axis::horizontal, false),
               100);

    auto& timeWindow = host.section (HistoryPanelBuilder::Paths::timeWindowCombo);
    EXPECT_EQ (timeWindow.getNumChildren(), 0);
    EXPECT_NE (dynamic_cast<juce::ComboBox*> (timeWindow.getComponent()), nullptr);
    EXPECT_NE (dynamic_cast<StandardBarMeterView*> (
                   host.section (HistoryPanelBuilder::Paths::rangeBar).getComponent()),
               nullptr);
    EXPECT_EQ (host.section (HistoryPanelBuilder::Paths::historyView).getComponent(), &host.historyView);
    EXPECT_EQ (host.section (HistoryPanelBuilder::Paths::overview).getComponent(), &host.overviewView);

    // One enter list and one exit list after two builds: the hooks do not pile up.
    EXPECT_EQ (host.mouseActivity.enterList.size(), 1u);
    EXPECT_EQ (host.mouseActivity.exitList.size(), 1u);
    // Only the five layer buttons register a layer; "F" does not.
    EXPECT_EQ (host.layerButtons,
               juce::StringArray ({"integrated", "shorterm", "momentary", "variance", "truepeak"}));
    // Each build hands a new time-scale box and a new time-base box to the controllers, hence two
    // of each.
    EXPECT_EQ (host.timeScaleBoxes, 2);
    EXPECT_EQ (host.timeBaseBoxes, 2);
    EXPECT_EQ (host.overviewView.getTooltip(), "Zoombar/scrollbar");
    // The controllers filled the new boxes.
    auto* timeWindowBox = dynamic_cast<juce::ComboBox*> (timeWindow.getComponent());
    // The time-scale box has nine entries, and the time-base box gets three, one for each mode
    // named in its tooltip.
    EXPECT_EQ (timeWindowBox->getNumItems(), 9);
    EXPECT_EQ (timeWindowBox->getTooltip(), "Select History View Time Scale");
    auto* timeBaseBox = componentsOf<juce::ComboBox> (column)[0];
    EXPECT_EQ (timeBaseBox->getNumItems(), 3);
    EXPECT_EQ (componentsOf<juce::ComboBox> (column)[0]->getTooltip(),
               "Choose Time Mode (ELAPSED / SYSTEM  / HOST)");
}

TEST (HistoryPanelBuilder, TopRowButtonsTriggerTheLayerCommands)
{
    HistoryPanelHost host;
    host.build();
    // Each of the column's six buttons must trigger its own command, looked up by its text; at()
    // throws for an unknown text, which fails the test.
    const std::map<juce::String, int> expected{
        {"I", CommandIds::historyLayerIntegrated}, {"S", CommandIds::historyLayerShortTerm},
        {"M", CommandIds::historyLayerMomentary},  {"V", CommandIds::historyLayerVariance},
        {"TP", CommandIds::historyLayerTruePeak},  {"F", CommandIds::historyAutoFollow}};
    for (auto* button :
         componentsOf<juce::TextButton> (host.section (HistoryPanelBuilder::Paths::topRowLeftColumn)))
        EXPECT_EQ (button->getCommandID(), expected.at (button->getButtonText())) << button->getButtonText();

    // Clicking "S" switches the short-term curve off.
    host.tree.setProperty (Keys::showHistoryLayerShortTermLoudness(), true, nullptr);
    // The flag is set first so that the click toggles from a known start.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return host.historyView.isLayerVisible ("shorterm"); }));
    // Index 1 is "S" in the column order checked by the first test.
    auto* s = componentsOf<juce::TextButton> (host.section (HistoryPanelBuilder::Paths::topRowLeftColumn))[1];
    s->triggerClick();
    ASSERT_TRUE (testgui::pumpUntil ([&] { return !host.historyView.isLayerVisible ("shorterm"); }));
    // The click reaches the layer through the tree: the flag itself is now false.
    EXPECT_FALSE ((bool)host.tree[Keys::showHistoryLayerShortTermLoudness()]);
}

TEST (HistoryPanelBuilder, TimeBaseTooltipWithoutAHost)
{
    // When the host is constructed with true, its time-base box offers no HOST mode.
    HistoryPanelHost host (true);
    host.build();
    auto boxes = componentsOf<juce::ComboBox> (host.section (HistoryPanelBuilder::Paths::topRowLeftColumn));
    ASSERT_EQ (boxes.size(), 1u);
    EXPECT_EQ (boxes[0]->getTooltip(), "Choose Time Mode (ELAPSED / SYSTEM)");
}

TEST (HistoryPanelBuilder, LayersFollowTheirFlagsAndARebuildKeepsThem)
{
    HistoryPanelHost host;
    host.tree.setProperty (Keys::showHistoryLayerTruePeak(), true, nullptr);
    host.tree.setProperty (Keys::showHistoryLayerMomentaryLoudness(), true, nullptr);
    host.build();
    EXPECT_TRUE (host.historyView.isLayerVisible ("truepeak"));

    host.tree.setProperty (Keys::showHistoryLayerTruePeak(), false, nullptr);
    host.tree.setProperty (Keys::showHistoryLayerMomentaryLoudness(), false, nullptr);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return !host.historyView.isLayerVisible ("truepeak"); }));
    // Both flags were written together, so momentary is checked once the true-peak change has
    // arrived.
    EXPECT_FALSE (host.historyView.isLayerVisible ("momentary"));
    // The overview's true peaks do not follow the history's flag.
    EXPECT_TRUE (host.overviewView.isLayerVisible ("truepeak"));

    // A rebuild (a new channel layout) keeps switched-off layers hidden.
    host.build();
    EXPECT_FALSE (host.historyView.isLayerVisible ("truepeak"));
    EXPECT_FALSE (host.historyView.isLayerVisible ("momentary"));
    // No flag was written for "shorterm", so it stays visible.
    EXPECT_TRUE (host.historyView.isLayerVisible ("shorterm"));
    EXPECT_TRUE (host.overviewView.isLayerVisible ("truepeak"));

    // Exactly one overview curve when the setup's choice wrote both flags.
    host.tree.setProperty (Keys::showOverviewLayerShortTermLoudness(), false, nullptr);
    host.tree.setProperty (Keys::showOverviewLayerMomentaryLoudness(), true, nullptr);
    host.build();
    EXPECT_FALSE (host.overviewView.isLayerVisible ("shorterm"));
    EXPECT_TRUE (host.overviewView.isLayerVisible ("momentary"));
}

TEST (HistoryPanelBuilder, InspectionShowsOnlyWhileTheMouseIsOverTheHistory)
{
    HistoryPanelHost host;
    host.build();
    // Hidden until the mouse enters the history view.
    EXPECT_FALSE (host.historyView.isLayerVisible ("inspection"));
    auto* inspection = host.historyView.findLayer ("inspection");
    ASSERT_NE (inspection, nullptr);
    EXPECT_TRUE (inspection->isAlwaysOnTop());
    EXPECT_EQ (inspection->findColour (InspectionLayer::cursorColourId), juce::Colour (0xff1550a9));

    const auto e = testgui::mouseEvent (host.historyView, {10.0f, 10.0f});
    // Events go straight to the host's mouse-activity listener, with no window involved, so no
    // pumping is needed between them.
    testgui::send (host.mouseActivity, testgui::Mouse::enter, e);
    EXPECT_TRUE (host.historyView.isLayerVisible ("inspection"));
    testgui::send (host.mouseActivity, testgui::Mouse::exit, e);
    EXPECT_FALSE (host.historyView.isLayerVisible ("inspection"));
}

TEST (HistoryPanelBuilder, IntegratedLineAndRangeBarSwitchToDialogueValues)
{
    struct Case
    {
        const char* name;
        Ratio ratio;
        float measuredRatio;
        bool dialogue;
    };
    // The case names put the profile's ratio at 50. Dialogue values appear only when the ratio is
    // switched on and the measured ratio is at or above it.
    const Case cases[] = {
        {"switched on, ratio above the profile's", Ratio::switchedOn, 80.0f, true},
        {"switched on, ratio at the profile's", Ratio::switchedOn, 50.0f, true},
        {"switched on, ratio below the profile's", Ratio::switchedOn, 20.0f, false},
        {"not switched on", Ratio::off, 80.0f, false},
        {"profile without a ratio", Ratio::missing, 80.0f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        HistoryPanelHost host;
        // The profile and the measurements are set before the build, and the build must pick them
        // up.
        activateProfile (host.processor, c.ratio);
        setMeasuredValues (host.processor.getRealtimeParameters(), c.measuredRatio);
        host.build();
        EXPECT_TRUE (showsValues (host, c.dialogue));
    }
}

TEST (HistoryPanelBuilder, IntegratedLineAndRangeBarFollowProfileSwitchesAndEdits)
{
    HistoryPanelHost host;
    activateProfile (host.processor, Ratio::off);
    setMeasuredValues (host.processor.getRealtimeParameters(), 80.0f);
    host.build();
    // The bar takes a new value only where it moves a pixel: it needs its place in the panel.
    host.setSize (700, 300);
    ASSERT_GT (host.section (HistoryPanelBuilder::Paths::rangeBar).getComponent()->getHeight(), 100);
    ASSERT_TRUE (showsValues (host, false));

    // No value changes from here on: only the profile does.
    auto& manager = host.processor.getProfileManager();
    // Enabling the ratio edits the active profile. The measured 80 is above the profile's ratio,
    // so dialogue values appear.
    manager.getActiveProfileForEditing()->setValueEnabled (Ids::dialogRatio(), true);
    EXPECT_TRUE (showsValues (host, true));
    manager.getActiveProfileForEditing()->setValueEnabled (Ids::dialogRatio(), false);
    EXPECT_TRUE (showsValues (host, false));
    // Only the active profile changes here: the first switch must bring dialogue values, and the
    // switch after it the plain ones again.
    manager.setActiveProfile ("Netflix");
    EXPECT_TRUE (showsValues (host, true));
    manager.setActiveProfile ("EBU R128 ('11)");
    EXPECT_TRUE (showsValues (host, false));
}

TEST (HistoryPanelBuilder, NothingPollsTheProcessorAfterThePanelAndTheProcessorHaveGone)
{
    // A host that closes the window and removes the plug-in at once: the panel's layers go, and the
    // processor right after them, before the message loop runs again.
    auto host = std::make_unique<HistoryPanelHost>();
    host->processor.getProfileManager().setActiveProfile ("ATSC A-85 ('13)");
    host->build();
    // The provider is reached through the layer so the test can watch the profile's threshold
    // arrive.
    auto* layer = dynamic_cast<TruePeakLayer*> (host->historyView.findLayer ("truepeak"));
    ASSERT_NE (layer, nullptr);
    auto* provider = dynamic_cast<TruePeakOverValueProvider*> (layer->getProvider().get());
    ASSERT_NE (provider, nullptr);
    // -2 is the threshold this profile gives, so its listener is known to have run before the
    // teardown.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return provider->getThreshold() == -2.0f; }));

    // The message thread stays busy until every timer has fallen due and the timer thread, after
    // its 300 ms wait for a busy message thread, has queued its call again: the listeners' polls
    // then come ahead of the deferred deletions that the panel's going posts. (The wait only makes
    // a fault show; nothing passes or fails by its length.)
    juce::Thread::sleep (400);
    // Destroys the panel's views and then the processor without pumping; the test passes if the
    // pump that follows touches neither.
    host.reset();
    // Well past the profile listeners' poll and the deferred deletions.
    testgui::pumpFor (300);
}

TEST (HistoryPanelBuilder, TruePeakThresholdFollowsTheProfileInBothViews)
{
    HistoryPanelHost host;
    host.processor.getProfileManager().setActiveProfile ("ATSC A-85 ('13)");
    host.build();
    // Each view has its own true-peak layer and provider, and each is checked separately.
    for (auto* view : {&host.historyView, &host.overviewView})
    {
        auto* layer = dynamic_cast<TruePeakLayer*> (view->findLayer ("truepeak"));
        ASSERT_NE (layer, nullptr);
        auto* provider = dynamic_cast<TruePeakOverValueProvider*> (layer->getProvider().get());
        ASSERT_NE (provider, nullptr);
        // "ATSC A-85 ('13)" gives a threshold of -2 and "EBU R128 ('20)" gives -1.
        ASSERT_TRUE (testgui::pumpUntil ([&] { return provider->getThreshold() == -2.0f; }));
        host.processor.getProfileManager().setActiveProfile ("EBU R128 ('20)");
        ASSERT_TRUE (testgui::pumpUntil ([&] { return provider->getThreshold() == -1.0f; }));
        // Switched back so that the next view starts from -2 again.
        host.processor.getProfileManager().setActiveProfile ("ATSC A-85 ('13)");
    }
    // The history's strip is 16 px high over the full width.
    host.setSize (700, 300);
    // update() lays the layers out for the new size before the strip is measured.
    host.historyView.update();
    auto* strip = host.historyView.findLayer ("truepeak");
    EXPECT_EQ (strip->getBounds(), juce::Rectangle<int> (0, 0, host.historyView.getWidth(), 16));
}

TEST (HistoryPanelBuilder, OverviewCurvesAreInsetAndVanishBelowThreePixels)
{
    HistoryPanelHost host;
    // Momentary is switched on so that both overview curves exist to be measured.
    host.tree.setProperty (Keys::showOverviewLayerMomentaryLoudness(), true, nullptr);
    host.build();
    host.overviewView.setVisible (true);
    host.overviewView.setBounds (0, 0, 300, 40);
    host.overviewView.update();
    for (auto* name : {"shorterm", "momentary"})
    {
        auto* layer = host.overviewView.findLayer (name);
        // In a 40 px view the curves sit 1 px in from the top and the bottom: y 1, height 38.
        EXPECT_EQ (layer->getBounds(), juce::Rectangle<int> (0, 1, 300, 38)) << name;
        // Both curves share a scale running from -59 to -5.
        EXPECT_NEAR (layer->getScaleDescription().getPoints().getFirst().value, -59.0f, 1e-4f);
        EXPECT_NEAR (layer->getScaleDescription().getPoints().getLast().value, -5.0f, 1e-4f);
    }
    // At 2 px, which is under three, each curve is given zero height.
    host.overviewView.setBounds (0, 0, 300, 2);
    host.overviewView.update();
    for (auto* name : {"shorterm", "momentary"})
        EXPECT_EQ (host.overviewView.findLayer (name)->getHeight(), 0) << name;
}
