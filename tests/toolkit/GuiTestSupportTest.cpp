/*
 * Checks the GUI test helpers. These pump the message loop until a condition holds or a time limit
 * passes, deliver posted messages one round at a time, wait for timers of a given period, send
 * synthetic mouse and key events to a component, and capture debug output. A recording component
 * turns each callback it receives into one line of text, so a whole event sequence is compared as
 * a string list. A self-reposting chain of messages shows how far each delivery round reaches.
 */
#include "common/DebugOutputCapture.h"
#include "common/MessagePump.h"
#include "common/SyntheticEvents.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Logs every mouse callback as kind, position and click count, adding "dragged" after movement
// since the press; for example, a press at (10, 20) logs "down 10, 20 clicks 1".
struct RecordingComponent : juce::Component
{
    void mouseDown (const juce::MouseEvent& e) override { record ("down", e); }
    void mouseDrag (const juce::MouseEvent& e) override { record ("drag", e); }
    void mouseUp (const juce::MouseEvent& e) override { record ("up", e); }
    void mouseDoubleClick (const juce::MouseEvent& e) override { record ("double", e); }
    // Returns true so the key counts as handled; the log line is "key " followed by the key's text
    // description.
    bool keyPressed (const juce::KeyPress& key) override
    {
        log.add ("key " + key.getTextDescription());
        return true;
    }
    void record (const juce::String& kind, const juce::MouseEvent& e)
    {
        log.add (kind + " " + e.position.toString() + " clicks " + juce::String (e.getNumberOfClicks()) +
                 (e.mouseWasDraggedSinceMouseDown() ? " dragged" : ""));
    }
    juce::StringArray log;
};

// A chain of messages, each posting the next one when it is delivered. The state is shared, so a
// chain left behind by a failed check harms no later test.
struct Chain
{
    static constexpr int length = 20;
    // Each delivery increments reached and posts the next step until reached hits length, so
    // reaching 20 takes 20 deliveries, each posted only after the one before has run.
    static void step (std::shared_ptr<Chain> c)
    {
        if (++c->reached < length)
            juce::MessageManager::callAsync ([c] { step (c); });
    }
    int reached = 0;
    bool other = false;
};
} // namespace

TEST (GuiTestSupport, PumpStopsAtTheConditionOrTheTimeLimit)
{
    bool done = false;
    // The condition turns true only when a 20 ms timer fires, so pumpUntil must keep delivering
    // timer callbacks while it waits.
    juce::Timer::callAfterDelay (20, [&done] { done = true; });
    EXPECT_TRUE (testgui::pumpUntil ([&done] { return done; }, 2000));

    const auto start = juce::Time::getMillisecondCounter();
    // A condition that never holds makes pumpUntil return false, and only after at least the 60 ms
    // limit, which is checked with the millisecond counter.
    EXPECT_FALSE (testgui::pumpUntil ([] { return false; }, 60));
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 60u);
}

TEST (GuiTestSupport, DeliveringWhatWasPostedReachesOneStepFurtherEachRound)
{
    auto chain = std::make_shared<Chain>();
    juce::MessageManager::callAsync ([chain] { Chain::step (chain); });
    juce::MessageManager::callAsync ([chain] { chain->other = true; });

    // One round delivers both queued messages: the first step raises reached to 1 and posts the
    // next, while the second message sets other.
    ASSERT_TRUE (testgui::deliverPosted());
    EXPECT_TRUE (chain->other);
    EXPECT_GE (chain->reached, 1);
    // Allowing up to 20 more rounds lets the chain reach its length of 20 and stop posting.
    ASSERT_TRUE (testgui::deliverPosted (Chain::length));
    EXPECT_EQ (chain->reached, Chain::length);
}

TEST (GuiTestSupport, WaitingForATimersPeriodLetsEveryRunningTimerOfThatPeriodTick)
{
    struct Counter : juce::Timer
    {
        void timerCallback() override { ++ticks; }
        int ticks = 0;
    } same, shorter;
    same.startTimer (40);
    shorter.startTimer (10);
    // Waiting for the 40 ms period must also let the 10 ms timer tick at least once.
    ASSERT_TRUE (testgui::waitForTimersOfPeriod (40));
    EXPECT_GE (same.ticks, 1);
    EXPECT_GE (shorter.ticks, 1);
}

TEST (GuiTestSupport, SyntheticEventsReachTheComponent)
{
    RecordingComponent c;
    c.setSize (100, 50);
    testgui::click (c, {10.0f, 20.0f});
    // A drag in 2 steps from (0, 0) to (40, 0) yields drag events at 20 and 40, then the release
    // at 40, all marked dragged.
    testgui::drag (c, {0.0f, 0.0f}, {40.0f, 0.0f}, 2);
    testgui::send (c, testgui::Mouse::doubleClick, {5.0f, 5.0f});
    testgui::pressKey (c, juce::KeyPress::returnKey);

    const juce::StringArray expected{"down 10, 20 clicks 1",        "up 10, 20 clicks 1",
                                     "down 0, 0 clicks 1",          "drag 20, 0 clicks 1 dragged",
                                     "drag 40, 0 clicks 1 dragged", "up 40, 0 clicks 1 dragged",
                                     "double 5, 5 clicks 2",        "key return"};
    EXPECT_EQ (c.log, expected);
}

TEST (GuiTestSupport, DebugOutputIsCapturedAndRestored)
{
    {
        // Captures nest: while inner lives, it receives "second" and the outer capture does not.
        // Once inner is gone, "third" goes to the outer one again.
        testgui::DebugOutputCapture capture;
        vantor::writeDebugOutput ("first");
        {
            testgui::DebugOutputCapture inner;
            vantor::writeDebugOutput ("second");
            EXPECT_EQ (inner.getMessages(), juce::StringArray{"second"});
        }
        vantor::writeDebugOutput ("third");
        EXPECT_EQ (capture.getMessages(), (juce::StringArray{"first", "third"}));
    }
    // The default function again: no capture left to call into.
    vantor::writeDebugOutput ("to the debugger output");
}
