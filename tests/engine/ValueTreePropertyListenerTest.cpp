/*
 * Checks ValueTreePropertyListener, which watches (tree, property) places and calls their
 * callbacks later on the message thread. deliverPending pumps that thread to let queued calls run.
 * The tests cover coalescing of repeated changes into one call with the value current at delivery
 * time, optional initial delivery, and ignoring of duplicate places. They also cover matching of
 * subtrees with the same type, no calls after removal or destruction, changes made inside a
 * callback arriving with the next delivery, and logging of a failing callback without stopping the
 * others.
 */
#include "engine/ValueTreePropertyListener.h"
#include "engine/StateKeys.h"

#include <gtest/gtest.h>

namespace
{
void deliverPending()
{
    // Runs the dispatch loop for up to 20 ms. The tests rely on every queued delivery running
    // within that time.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

struct Call
{
    juce::String tag;
    juce::ValueTree tree;
    juce::Identifier property;
    juce::var value;
};

struct ListenerTest : ::testing::Test
{
    juce::ValueTree tree{"Engine"};
    std::vector<Call> calls;

    ValueTreePropertyListener::Callback record (juce::String tag)
    {
        // Records the tag, the tree the change was seen on, the property and the delivered value.
        return [this, tag] (const ValueTreeProperty& place, const juce::var& value) {
            calls.push_back ({tag, place.tree, place.property, value});
        };
    }

    juce::StringArray tags() const
    {
        juce::StringArray t;
        for (const auto& c : calls)
            t.add (c.tag + "=" + c.value.toString());
        return t;
    }
};
} // namespace

TEST_F (ListenerTest, CoalescesRepeatedChangesAndDeliversTheValueAtDeliveryTime)
{
    ValueTreePropertyListener listener;
    listener.addProperty ({tree, "a"}, record ("a"), juce::dontSendNotification);
    listener.addProperty ({tree, "b"}, record ("b"), juce::dontSendNotification);

    tree.setProperty ("a", 1, nullptr);
    // Three changes produce a single call carrying the last value, 3.
    tree.setProperty ("a", 2, nullptr);
    tree.setProperty ("a", 3, nullptr);
    EXPECT_TRUE (calls.empty()); // never from inside the change
    deliverPending();
    EXPECT_EQ (tags(), juce::StringArray ({"a=3"}));

    calls.clear();
    tree.setProperty ("a", 4, nullptr);
    tree.setProperty ("b", 5, nullptr);
    tree.setProperty ("a", 6, nullptr);
    deliverPending();
    // Each place is called once with its final value, a before b.
    EXPECT_EQ (tags(), juce::StringArray ({"a=6", "b=5"}));

    calls.clear();
    tree.setProperty ("a", 6, nullptr); // unchanged value: the tree reports nothing
    tree.setProperty ("unwatched", 1, nullptr);
    deliverPending();
    EXPECT_TRUE (calls.empty());

    // Values are looked up by property name. An unwatched name returns the given default.
    EXPECT_EQ (listener.getPropertyValue ("b", -1), juce::var (5));
    EXPECT_EQ (listener.getPropertyValue ("c", -1), juce::var (-1));
}

TEST_F (ListenerTest, InitialDeliveryIsAsynchronousAndDuplicatesAreIgnored)
{
    tree.setProperty ("a", 7, nullptr);
    ValueTreePropertyListener listener;
    // Even a synchronous initial notification arrives only after the loop is pumped. A fresh
    // "Engine" tree with the same property counts as the same place, so "second" is never called.
    listener.addProperty ({tree, "a"}, record ("first"), juce::sendNotificationSync);
    listener.addProperty ({juce::ValueTree ("Engine"), "a"}, record ("second"), juce::sendNotificationSync);
    listener.addProperty ({tree, "missing"}, record ("missing"), juce::sendNotificationAsync);
    EXPECT_TRUE (calls.empty());
    deliverPending();
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_EQ (calls[0].tag, "first");
    EXPECT_EQ (calls[0].value, juce::var (7));
    EXPECT_EQ (calls[1].tag, "missing");
    // A missing property is still delivered initially, as a void value.
    EXPECT_TRUE (calls[1].value.isVoid());

    calls.clear();
    tree.setProperty ("a", 8, nullptr);
    deliverPending();
    EXPECT_EQ (tags(), juce::StringArray ({"first=8"}));
}

TEST_F (ListenerTest, SubTreesOfTheSameTypeCountAsTheSamePlace)
{
    auto sameType = juce::ValueTree ("Engine");
    auto otherType = juce::ValueTree ("UI");
    tree.appendChild (sameType, nullptr);
    tree.appendChild (otherType, nullptr);

    // This constructor form gives no initial delivery. A change on the child of the same type is
    // delivered with that child as its tree, while the "UI" child is not watched.
    ValueTreePropertyListener listener ({tree, "k"}, record ("k"));
    sameType.setProperty ("k", 1, nullptr);
    otherType.setProperty ("k", 2, nullptr);
    deliverPending();
    ASSERT_EQ (calls.size(), 1u);
    EXPECT_EQ (calls[0].tree, sameType);
    EXPECT_EQ (calls[0].value, juce::var (1));
}

TEST_F (ListenerTest, NothingIsCalledAfterRemovalOrDestruction)
{
    {
        ValueTreePropertyListener listener ({tree, "a"}, record ("a"));
        tree.setProperty ("a", 1, nullptr);
        // Removing all places also drops the change already pending.
        listener.removeAllProperties();
        deliverPending();
        EXPECT_TRUE (calls.empty());
        tree.setProperty ("a", 2, nullptr);
        deliverPending();
        EXPECT_TRUE (calls.empty());
    }
    {
        auto listener =
            std::make_unique<ValueTreePropertyListener> (ValueTreeProperty{tree, "a"}, record ("a"));
        tree.setProperty ("a", 3, nullptr);
        // Destroying the listener with a change pending means no call arrives later.
        listener.reset();
        deliverPending();
        EXPECT_TRUE (calls.empty());
    }

    // A callback may destroy its own listener; later places of the same delivery are not called.
    auto listener = std::make_unique<ValueTreePropertyListener>();
    // A callback taking no arguments is accepted. Here it destroys its own listener, so b's
    // pending change is never delivered.
    listener->addProperty (
        {tree, "a"}, [&] { listener.reset(); }, juce::dontSendNotification);
    listener->addProperty ({tree, "b"}, record ("b"), juce::dontSendNotification);
    tree.setProperty ("a", 4, nullptr);
    tree.setProperty ("b", 4, nullptr);
    deliverPending();
    EXPECT_EQ (listener, nullptr);
    EXPECT_TRUE (calls.empty());
}

TEST_F (ListenerTest, ChangesMadeByACallbackComeWithTheNextDelivery)
{
    ValueTreePropertyListener listener;
    listener.addProperty (
        {tree, "a"},
        [&] (const ValueTreeProperty&, const juce::var& v)
        {
            calls.push_back ({"a", tree, "a", v});
            // The change made inside the callback is queued rather than delivered at once, so
            // three pumps yield 1, 2 and 3, and the chain ends at 3.
            if (static_cast<int> (v) < 3)
                tree.setProperty ("a", static_cast<int> (v) + 1, nullptr);
        },
        juce::dontSendNotification);
    tree.setProperty ("a", 1, nullptr);
    deliverPending();
    deliverPending();
    deliverPending();
    EXPECT_EQ (tags(), juce::StringArray ({"a=1", "a=2", "a=3"}));
}

TEST_F (ListenerTest, KeepsWatchingAfterManyMoreAdditions)
{
    auto ui = tree.getOrCreateChildWithName (StateKeys::Trees::ui(), nullptr);
    ValueTreePropertyListener listener;
    int engineCalls = 0;
    // With false, there is no initial call. A place on the root keeps working after 100 more
    // places are added on a child.
    listener.addProperty (
        {tree, StateKeys::Engine::shouldMeasure()}, [&] { ++engineCalls; }, false);
    for (int i = 0; i < 100; ++i)
        listener.addProperty ({ui, juce::Identifier ("p" + juce::String (i))}, record ("ui"),
                              juce::dontSendNotification);

    tree.setProperty (StateKeys::Engine::shouldMeasure(), true, nullptr);
    ui.setProperty ("p99", 1, nullptr);
    deliverPending();
    EXPECT_EQ (engineCalls, 1);
    EXPECT_EQ (tags(), juce::StringArray ({"ui=1"}));

    listener.addProperty (
        {tree, StateKeys::Engine::syncToHostMode()}, [&] { engineCalls += 10; }, true);
    deliverPending();
    EXPECT_EQ (engineCalls, 11);
}

TEST_F (ListenerTest, AChangeMadeBeforeWatchingIsNotDeliveredLater)
{
    ValueTreePropertyListener listener ({tree, "a"}, record ("a"));
    // b changes before it is watched, and that change is not delivered afterwards.
    tree.setProperty ("b", 1, nullptr);
    listener.addProperty ({tree, "b"}, record ("b"), juce::dontSendNotification);
    tree.setProperty ("a", 1, nullptr);
    deliverPending();
    EXPECT_EQ (tags(), juce::StringArray ({"a=1"}));
}

TEST_F (ListenerTest, AFailingCallbackIsLoggedAndTheOthersStillRun)
{
    struct CapturingLogger : juce::Logger
    {
        juce::StringArray lines;
        void logMessage (const juce::String& message) override { lines.add (message); }
    } logger;
    juce::Logger::setCurrentLogger (&logger);

    // One callback throws a standard exception and the other throws a string literal. Each is
    // caught and logged once, and b's callback still runs.
    const std::function<void()> throwers[] = {
        [] { throw std::runtime_error ("cant find value for identifier"); },
        [] { throw "cant find value for identifier"; },
    };
    for (const auto& thrower : throwers)
    {
        calls.clear();
        logger.lines.clear();
        ValueTreePropertyListener listener;
        listener.addProperty (
            {tree, "a"}, [&thrower] (const ValueTreeProperty&, const juce::var&) { thrower(); },
            juce::dontSendNotification);
        listener.addProperty ({tree, "b"}, record ("b"), juce::dontSendNotification);
        // The values are incremented because the tree persists across rounds, and an unchanged
        // value would not be reported at all.
        tree.setProperty ("a", (int)tree["a"] + 1, nullptr);
        tree.setProperty ("b", (int)tree["b"] + 1, nullptr);
        deliverPending();
        EXPECT_EQ (calls.size(), 1u) << "the other watcher is still called";
        ASSERT_EQ (logger.lines.size(), 1);
        EXPECT_TRUE (logger.lines[0].contains ("property change of a failed")) << logger.lines[0];
    }
    // The logger is removed here because the local logger is about to be destroyed.
    juce::Logger::setCurrentLogger (nullptr);
}
