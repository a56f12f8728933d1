/*
 * Checks several event helpers: setOwnedLookAndFeel and when the looks it owns are destroyed,
 * event hooks that drop callbacks once their component dies, EventOnComponentMouseActivity's named
 * callback lists, and ButtonTextOnStateChangeSetter following a command's ticked state.
 * CountingLook counts live instances through a shared int, so tests can see when an owned look is
 * deleted. LookWatcher records each look change it is told about.
 */
#include "common/MessagePump.h"
#include "common/SyntheticEvents.h"
#include "toolkit/ButtonTextOnStateChangeSetter.h"
#include "toolkit/CommandTarget.h"
#include "toolkit/EventOnComponentMouseActivity.h"
#include "toolkit/OwnedLookAndFeel.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace
{
struct CountingLook : juce::LookAndFeel_V4
{
    // Adds to the shared count on construction and subtracts on destruction, so the count is the
    // number of looks still alive.
    explicit CountingLook (int& aliveCount) : alive (aliveCount) { ++alive; }
    ~CountingLook() override { --alive; }
    int& alive;
};

struct LookWatcher : juce::Component
{
    // Stores the look in force when notified, so a test can see what a child had while its parent
    // was being deleted.
    void lookAndFeelChanged() override
    {
        ++changes;
        seen = &getLookAndFeel();
    }
    int changes = 0;
    juce::LookAndFeel* seen = nullptr;
};

struct Named : juce::Component
{
};
} // namespace

TEST (OwnedLookAndFeel, LooksLiveUntilAfterTheComponentAndAreClearedFirst)
{
    int alive = 0;
    auto component = std::make_unique<LookWatcher>();
    auto first = std::make_unique<CountingLook> (alive);
    auto* firstLook = first.get();
    vantor::setOwnedLookAndFeel (*component, std::move (first));
    EXPECT_EQ (&component->getLookAndFeel(), firstLook);
    // Setting a new owned look notifies the component once.
    EXPECT_EQ (component->changes, 1);

    vantor::setOwnedLookAndFeel (*component, std::make_unique<CountingLook> (alive));
    EXPECT_NE (&component->getLookAndFeel(), firstLook);
    EXPECT_EQ (component->changes, 2);
    EXPECT_EQ (alive, 2); // the first stays alive

    // The look the component already has is set again without a change.
    int otherAlive = 0;
    juce::Component plain;
    CountingLook shared (otherAlive);
    plain.setLookAndFeel (&shared);
    LookWatcher watcher;
    auto sameLook = std::make_unique<CountingLook> (otherAlive);
    watcher.setLookAndFeel (sameLook.get());
    const auto changesBefore = watcher.changes;
    auto* sameRaw = sameLook.get();
    // Handing over ownership of the look the component already uses does not notify it again.
    vantor::setOwnedLookAndFeel (watcher, std::move (sameLook));
    EXPECT_EQ (watcher.changes, changesBefore);
    EXPECT_EQ (&watcher.getLookAndFeel(), sameRaw);
    plain.setLookAndFeel (nullptr);

    // While the component goes, its look is cleared first: its children fall back to the default.
    LookWatcher child;
    component->addChildComponent (child);
    component.reset();
    EXPECT_EQ (child.seen, &juce::LookAndFeel::getDefaultLookAndFeel());
    EXPECT_EQ (alive, 2); // deleted on a later turn of the message loop
    // The 1000 bounds how long the pump waits for both owned looks to be deleted.
    EXPECT_TRUE (testgui::pumpUntil ([&] { return alive == 0; }, 1000));
}

TEST (EventHooks, AHookForAComponentDiesWithItAndKillsItsCallbacks)
{
    auto component = std::make_unique<Named>();
    component->setComponentID ("meter");
    // The hook's name is the component's type name and its component ID joined by a colon, so here
    // it ends in ":meter".
    auto* hook = Events::createHookFor (*component);
    EXPECT_EQ (hook->name, juce::String (typeid (Named).name()) + ":meter");

    std::vector<CallbackEntry<>> list;
    std::vector<int> calls;
    list.emplace_back ([&] { calls.push_back (1); });
    list.emplace_back ([&] { calls.push_back (2); }, *hook);
    list.emplace_back ([&] { calls.push_back (3); });
    // Entries run in list order. After the component is deleted, its hooked entry is skipped and
    // removed, leaving two entries.
    CallbackEntry<>::notifyAll (list);
    component.reset();
    CallbackEntry<>::notifyAll (list);
    EXPECT_EQ (calls, (std::vector<int>{1, 2, 3, 1, 3}));
    EXPECT_EQ (list.size(), 2u);
}

TEST (EventOnComponentMouseActivity, NamesAreReplacedInPlaceAndDeadGuardsSkipped)
{
    juce::Component watched;
    watched.setSize (100, 100);
    EventOnComponentMouseActivity activity (watched);
    std::vector<juce::String> calls;
    const auto record = [&calls] (const char* text)
    { return [&calls, text] (const juce::MouseEvent&) { calls.push_back (text); }; };

    auto guard = std::make_unique<Events::EventHook>();
    // Adding "a" to the move list a second time replaces the first "a" where it stood, so a2 runs
    // before b. "a" on enter belongs to a separate list.
    activity.addCallback (EventOnComponentMouseActivity::move, "a", {record ("a")});
    activity.addCallback (EventOnComponentMouseActivity::move, "b", {record ("b")});
    activity.addCallback (5, "c", {record ("c"), *guard}); // any other kind: the move list
    activity.addCallback (EventOnComponentMouseActivity::move, "a", {record ("a2")});
    activity.addCallback (EventOnComponentMouseActivity::enter, "a", {record ("enter")});
    activity.addCallback (EventOnComponentMouseActivity::exit, "x", {record ("exit")});

    const auto e = testgui::mouseEvent (watched, {5.0f, 5.0f});
    struct Case
    {
        testgui::Mouse kind;
        std::vector<juce::String> expected;
    };
    const Case cases[] = {{testgui::Mouse::move, {"a2", "b", "c"}},
                          {testgui::Mouse::enter, {"enter"}},
                          {testgui::Mouse::exit, {"exit"}}};
    for (const auto& c : cases)
    {
        calls.clear();
        testgui::send (activity, c.kind, e);
        EXPECT_EQ (calls, c.expected);
    }

    // Once the guard is gone, "c" is skipped and the other move callbacks still run.
    guard.reset();
    calls.clear();
    testgui::send (activity, testgui::Mouse::move, e);
    EXPECT_EQ (calls, (std::vector<juce::String>{"a2", "b"}));
}

TEST (ButtonTextOnStateChangeSetter, FollowsTheTickedStateOfTheButtonsCommand)
{
    bool ticked = false;
    vantor::CommandTarget target;
    // Command 3001's info reads the ticked flag each time it is asked, so changing the flag and
    // calling applicationCommandListChanged updates the button text.
    target.addCommand (std::make_unique<GenericCommand<3001>> (
        [&ticked] (juce::ApplicationCommandInfo& info)
        {
            info.shortName = "Follow";
            info.setTicked (ticked);
        },
        [] (const auto&) { return true; }));
    juce::ApplicationCommandManager manager;
    manager.registerAllCommandsForTarget (&target);
    manager.setFirstCommandTarget (&target);

    auto button = std::make_unique<juce::TextButton> ("unset");
    button->setCommandToTrigger (nullptr, 3001, false);
    // Ticked gives the first text and unticked the second.
    ButtonTextOnStateChangeSetter setter (*button, "Following", "Not following", &manager);

    for (bool state : {true, false, true})
    {
        ticked = state;
        setter.applicationCommandListChanged();
        EXPECT_EQ (button->getButtonText(), state ? "Following" : "Not following");
    }

    // A command without a target leaves the text alone; so does a deleted button or no manager.
    button->setCommandToTrigger (nullptr, 4000, false);
    setter.applicationCommandListChanged();
    EXPECT_EQ (button->getButtonText(), "Following");
    ButtonTextOnStateChangeSetter withoutManager (*button, "a", "b", nullptr);
    withoutManager.applicationCommandListChanged();
    EXPECT_EQ (button->getButtonText(), "Following");
    button.reset();
    setter.applicationCommandListChanged();
    manager.setFirstCommandTarget (nullptr);
}
