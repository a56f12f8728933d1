/*
 * Exercises three lifetime helpers: ComponentOwnedObjectDeleteHelper, which ties an object's
 * deletion to a component's deletion (at once or on a later message), NestedTimer, and lists of
 * CallbackEntry guarded by EventHooks. Tracked writes its own liveness into a bool owned by the
 * caller, so a test can see a deletion without keeping a pointer to the object. pumpMessages runs
 * the JUCE dispatch loop, which lets posted deletions and timer callbacks take place.
 */
#include "common/MessagePump.h"
#include "toolkit/CallbackEntry.h"
#include "toolkit/ComponentOwnedObjectDeleteHelper.h"
#include "toolkit/NestedTimer.h"

#include <gtest/gtest.h>

namespace
{
struct Tracked
{
    // The flag is a reference to a bool owned by the caller. That bool must outlive the object,
    // because the destructor writes to it even when the deletion runs on a later message.
    explicit Tracked (bool& aliveFlag) : alive (aliveFlag) { alive = true; }
    virtual ~Tracked() { alive = false; }
    bool& alive;
};

void pumpMessages (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

struct RecordingListener : vantor::ComponentOwnedObjectDeleteHelper<Tracked>::Listener
{
    RecordingListener (juce::Component*& seenComponent, bool& objectWasAlive)
        : component (seenComponent), alive (objectWasAlive)
    {
    }
    // Records the component and whether the object was still alive at that moment, so the test can
    // check that the listener runs before the object is deleted.
    void objectWillBeDeleted (juce::Component& c, Tracked* object) override
    {
        component = &c;
        alive = object != nullptr && object->alive;
    }
    juce::Component*& component;
    bool& alive;
};
} // namespace

TEST (ComponentOwnedObjectDeleteHelper, DeletesAtOnceOrOnALaterTurnOfTheMessageLoop)
{
    for (bool deferred : {false, true})
    {
        bool alive = false;
        // The component is held in a unique_ptr so that reset() ends its life at a chosen point.
        auto component = std::make_unique<juce::Component>();
        vantor::ComponentOwnedObjectDeleteHelper<Tracked>::create (*component, std::make_unique<Tracked> (alive),
                                                                   deferred);
        EXPECT_TRUE (alive);
        component.reset();
        // Right after reset, alive is false in immediate mode; in deferred mode it stays true
        // until the message loop runs.
        EXPECT_EQ (alive, deferred) << "deferred " << deferred;
        pumpMessages (50);
        EXPECT_FALSE (alive);
    }
}

TEST (ComponentOwnedObjectDeleteHelper, TellsItsListenerFirstAndCopesWithNoObject)
{
    bool alive = false;
    juce::Component* seen = nullptr;
    bool aliveWhenTold = false;
    auto component = std::make_unique<juce::Component>();
    vantor::ComponentOwnedObjectDeleteHelper<Tracked>::create (
        *component, std::make_unique<Tracked> (alive), false,
        std::make_unique<RecordingListener> (seen, aliveWhenTold));
    auto* expected = component.get();
    component.reset();
    EXPECT_EQ (seen, expected);
    // The listener saw the object alive, yet the object is gone after reset, so the notification
    // came first.
    EXPECT_TRUE (aliveWhenTold);
    EXPECT_FALSE (alive);

    // An empty object: the helper still goes with its component.
    for (bool deferred : {false, true})
    {
        auto other = std::make_unique<juce::Component>();
        // With a null object, the test only requires create, deletion of the component and pumping
        // to complete without failing.
        vantor::ComponentOwnedObjectDeleteHelper<Tracked>::create (*other, nullptr, deferred);
        other.reset();
        pumpMessages (10);
    }
}

// A poller that reads something owned elsewhere until it is stopped.
struct Poller : Tracked
{
    using Tracked::Tracked;
    void stop() { stopped = true; }
    bool stopped = false;
};

TEST (ComponentOwnedObjectDeleteHelper, StopsADeferredObjectAsSoonAsItsComponentGoes)
{
    for (bool deferred : {false, true})
    {
        bool alive = false;
        auto component = std::make_unique<juce::Component>();
        auto poller = std::make_unique<Poller> (alive);
        auto* seen = poller.get();
        vantor::ComponentOwnedObjectDeleteHelper<Poller>::create (*component, std::move (poller), deferred);
        component.reset();
        // Whatever goes between the component and the deferred deletion, the object polls no more.
        if (deferred)
        {
            // In deferred mode the object still exists after its component is gone. Reading
            // seen->stopped is only valid while alive is true, hence the ASSERT.
            ASSERT_TRUE (alive);
            EXPECT_TRUE (seen->stopped);
        }
        pumpMessages (50);
        EXPECT_FALSE (alive) << "deferred " << deferred;
    }
}

TEST (NestedTimer, CallsItsFunctionAndStopsWhenDestroyed)
{
    int ticks = 0;
    auto timer = std::make_unique<NestedTimer> ([&ticks] { ++ticks; });
    EXPECT_FALSE (timer->isTimerRunning());
    timer->startTimer (5);
    // Waits for the first tick rather than a fixed pause, which a loaded machine can outlast.
    EXPECT_TRUE (testgui::pumpUntil ([&ticks] { return ticks > 0; }, 5000));

    timer.reset();
    const int before = ticks;
    pumpMessages (50);
    // At a 5 ms interval, 50 ms of pumping would add several ticks if destroying the timer had not
    // stopped it.
    EXPECT_EQ (ticks, before);

    NestedTimer empty {std::function<void()>()};
    empty.startTimer (5);
    pumpMessages (30); // an empty function is skipped, not thrown
}

TEST (CallbackEntry, DeadEntriesAreDroppedAndTheRestCalledInOrder)
{
    std::vector<int> calls;
    auto first = std::make_unique<Events::EventHook> ("first");
    auto doomed = std::make_unique<Events::EventHook> ("doomed");

    std::vector<CallbackEntry<>> list;
    // Entries without a hook count as alive permanently; entries 2 and 3 live only as long as
    // their hooks.
    list.push_back ({[&] { calls.push_back (1); }});
    list.push_back ({[&] { calls.push_back (2); }, *doomed});
    list.push_back ({[&] { calls.push_back (3); }, *first});
    list.push_back ({[&] { calls.push_back (4); }});

    CallbackEntry<>::notifyAll (list);
    EXPECT_EQ (calls, (std::vector<int> {1, 2, 3, 4}));

    doomed.reset();
    // isAlive reflects the hook's destruction at once, but the vector is pruned only inside
    // notifyAll.
    EXPECT_FALSE (list[1].isAlive());
    EXPECT_EQ (list.size(), 4u); // the dead entry stays until the next notification
    calls.clear();
    CallbackEntry<>::notifyAll (list);
    // Worked result: entry 2 is skipped and removed, so the remaining calls are 1, 3, 4 and the
    // list shrinks from 4 to 3.
    EXPECT_EQ (calls, (std::vector<int> {1, 3, 4}));
    EXPECT_EQ (list.size(), 3u);

    // An entry guarded by several hooks dies with any of them.
    auto second = std::make_unique<Events::EventHook>();
    // The entry starts guarded by `first`; the extra guard added next is the one that kills it.
    CallbackEntry<> both ([] {}, *first);
    both.guards.emplace_back (second.get());
    EXPECT_TRUE (both.isAlive());
    second.reset();
    EXPECT_FALSE (both.isAlive());
}

TEST (CallbackEntry, AHookKilledDuringNotificationSilencesItsEntry)
{
    std::vector<int> calls;
    auto hook = std::make_unique<Events::EventHook>();
    std::vector<CallbackEntry<void (int)>> list;
    // The first callback destroys the hook that guards the second entry while the loop is running.
    // The expected {10, 12} shows that liveness is checked as each entry is reached, not once
    // before the loop.
    list.push_back ({[&] (int v) {
        calls.push_back (v);
        hook.reset();
    }});
    list.push_back ({[&] (int v) { calls.push_back (v + 1); }, *hook});
    list.push_back ({[&] (int v) { calls.push_back (v + 2); }});

    CallbackEntry<void (int)>::notifyAll (list, 10);
    EXPECT_EQ (calls, (std::vector<int> {10, 12}));
}
