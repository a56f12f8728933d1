/*
 * Tests the helpers that connect realtime parameters to views. chooseDialogueAwareValue picks the
 * integrated or the dialogue loudness parameter from the active profile's dialogue-ratio setting.
 * subscribeLayerToRealtimeParameters keeps a view value following that choice as values and
 * profiles change. The attach and add helpers return periodic listeners with fixed poll periods.
 * Values reach the view by polling, so checks on shown values wait through the message pump with
 * pumpUntil instead of checking at once.
 */
#include "views/RealtimeWiring.h"

#include "common/MessagePump.h"
#include "engine/StateKeys.h"
#include "processor/PluginProcessor.h"
#include "profiles/ProfileManager.h"
#include "views/ComponentView.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
namespace Ids = RealtimeParameterIdentifiers;
// The one viewable id the sink view accepts; the wiring helpers get its address as the target id.
const juce::Identifier shown ("shown");

// Minimal view that only stores values pushed under `shown`, so a test can read what the wiring
// delivered.
struct SinkView : ComponentView
{
    SinkView() { addViewableIds ({&shown}); }
    void draw (juce::Graphics&) override {}
    // The 1e9 fallback lies far from every value set here, so each pumpUntil condition stays false
    // until a value has really arrived.
    double shownValue() const { return (double)getValueOr (&shown, 1.0e9); }
};

// Three standalone parameters with distinct starting values (0, -23, -30), so the shown value
// tells which parameter was chosen.
struct Values
{
    RealtimeParameter<float> ratio{Ids::dialogRatio(), 0.0f};
    RealtimeParameter<float> integrated{Ids::integratedLoudness(), -23.0f};
    RealtimeParameter<float> dialogue{Ids::dialogLoudness(), -30.0f};
};

// Deletes the dialogue-ratio entry, so the profile no longer has the value at all, which differs
// from having it disabled. ASSERT_NE in a void helper returns only from the helper.
void removeDialogRatio (Processing::ProfileManager& profiles)
{
    auto* profile = profiles.getActiveProfileForEditing();
    ASSERT_NE (profile, nullptr);
    auto& v = profile->Values;
    v.erase (std::remove_if (v.begin(), v.end(), [] (const Processing::Value& x) { return x.identifier == Ids::dialogRatio(); }),
             v.end());
}
} // namespace

TEST (RealtimeWiring, DialogueValueOnlyWhileTheProfileJudgesTheDialogueLoudness)
{
    Audio::PluginProcessor processor;
    auto& profiles = processor.getProfileManager();
    profiles.setActiveProfile ("EBU R128 ('20)");
    ASSERT_TRUE (profiles.getActiveProfile().hasValue (Ids::dialogRatio()));
    // The profile's dialogue-ratio threshold; the cases below sit on both sides of it.
    const auto limit = profiles.getActiveProfile().getValue (Ids::dialogRatio()).value;
    Values v;

    struct Case
    {
        bool switchedOn;
        float ratio;
        bool dialogue;
    };
    // While switched off, any ratio keeps the integrated value. Switched on, limit - 0.1 still
    // keeps it, while exactly the limit selects dialogue, so the comparison includes the limit.
    for (const auto& c : {Case{false, limit + 10.0f, false}, Case{false, 100.0f, false},
                          Case{true, limit - 0.1f, false}, Case{true, limit, true}, Case{true, 100.0f, true}})
    {
        profiles.getActiveProfileForEditing()->setValueEnabled (Ids::dialogRatio(), c.switchedOn);
        v.ratio.set (c.ratio);
        // Compares addresses, since the helper returns a reference to one of the parameters passed
        // in.
        const auto* taken = &chooseDialogueAwareValue (v.ratio, v.integrated, v.dialogue, profiles);
        EXPECT_EQ (taken, c.dialogue ? &v.dialogue : &v.integrated) << c.switchedOn << " " << c.ratio;
    }

    removeDialogRatio (profiles);
    ASSERT_FALSE (profiles.getActiveProfile().hasValue (Ids::dialogRatio()));
    v.ratio.set (100.0f);
    EXPECT_EQ (&chooseDialogueAwareValue (v.ratio, v.integrated, v.dialogue, profiles), &v.integrated);
}

TEST (RealtimeWiring, SubscribedLayerFollowsTheValuesAndTheProfileAndItsListenersGoWithIt)
{
    Audio::PluginProcessor processor;
    auto& profiles = processor.getProfileManager();
    profiles.setActiveProfile ("EBU R128 ('20)");
    const auto limit = profiles.getActiveProfile().getValue (Ids::dialogRatio()).value;
    Values v;
    v.ratio.set (limit + 10.0f);
    auto view = std::make_unique<SinkView>();
    // The subscription must register exactly one profile-switched callback.
    const auto callbacksBefore = profiles.profileSwitchedCallbacks.size();
    subscribeLayerToRealtimeParameters (*view, *view, &shown, v.ratio, v.integrated, v.dialogue, profiles);
    EXPECT_EQ (profiles.profileSwitchedCallbacks.size(), callbacksBefore + 1);

    // Much dialogue, but the profile does not judge it.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return view->shownValue() == -23.0; }));
    // Switching the ratio on in the profile is enough: no value changes.
    profiles.getActiveProfileForEditing()->setValueEnabled (Ids::dialogRatio(), true);
    // The ratio was already limit + 10, so enabling it in the profile alone must trigger a new
    // choice, with no parameter update.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return view->shownValue() == -30.0; }));
    v.dialogue.set (-31.0f);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return view->shownValue() == -31.0; }));
    // A profile that never judges the dialogue loudness.
    profiles.setActiveProfile ("EBU R128 ('11)");
    ASSERT_TRUE (testgui::pumpUntil ([&] { return view->shownValue() == -23.0; }));
    profiles.setActiveProfile ("Netflix");
    ASSERT_TRUE (testgui::pumpUntil ([&] { return view->shownValue() == -31.0; }));

    // Gone with the view: no poll and no profile callback reaches it any more.
    view.reset();
    // After the view is gone, a ratio change is pumped for 80 ms. Then every live profile callback
    // is fired by hand, and none may reach the destroyed view.
    v.ratio.set (0.0f);
    testgui::pumpFor (80);
    for (auto& entry : profiles.profileSwitchedCallbacks)
        if (entry.isAlive() && entry.callback)
            entry.callback();
}

TEST (RealtimeWiring, AttachedListenerPushesTheValueAndMeasurementStateComesAtOnce)
{
    Values v;
    auto view = std::make_unique<SinkView>();
    auto* listener = attachRealtimeParameterListener (*view, *view, &shown, v.integrated);
    // A plain value listener polls every 33 ms.
    EXPECT_EQ (listener->getPeriodMs(), 33);
    // The initial -23 reaches the view without any set call.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return view->shownValue() == -23.0; }));
    v.integrated.set (-20.5f);
    ASSERT_TRUE (testgui::pumpUntil ([&] { return view->shownValue() == -20.5; }));

    using State = Audio::RealtimeParameters::MeasurementState;
    RealtimeParameter<State> state (Ids::measurementState(), State::measuring);
    juce::Component owner;
    int calls = 0;
    State last{};
    auto* stateListener = addMeasurementStateListener (owner, state,
                                                       [&] (State s)
                                                       {
                                                           ++calls;
                                                           last = s;
                                                       });
    // Measurement-state listeners poll more slowly, every 200 ms.
    EXPECT_EQ (stateListener->getPeriodMs(), 200);
    // The callback fires once with the starting state although the value never changed.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return calls == 1; }));
    EXPECT_EQ (last, State::measuring);

    RealtimeParameter<bool> flag (RealtimeParameterIdentifier ("flag"), true);
    bool seen = false;
    auto* watcher = addBooleanWatcher (owner, flag, [&] (bool b) { seen = b; });
    EXPECT_EQ (watcher->getPeriodMs(), 33);
    EXPECT_TRUE (testgui::pumpUntil ([&] { return seen; }));

    // Destroying the view and then changing and pumping the value checks that its listener no
    // longer delivers to it.
    view.reset();
    v.integrated.set (-10.0f);
    testgui::pumpFor (60);
}
