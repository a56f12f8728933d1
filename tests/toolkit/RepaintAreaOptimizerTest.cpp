/*
 * Tests RepaintAreaOptimizer, which collects areas to repaint under identifiers. With no timer it
 * repaints each area at once; otherwise a timer at the set frequency repaints their union. The
 * Optimizer fixture gives it an owned FakeTarget with bounds 100 x 50, identity mapping, constant
 * visibility and a log of repaints. update adds an area while an UpdateGuard for the id is alive,
 * and paint hands collectPaintedAreas a Graphics clipped to an area, which takes painted areas out
 * of the pending ones.
 */
#include "toolkit/RepaintAreaOptimizer.h"
#include "common/MessagePump.h"

#include <gtest/gtest.h>

namespace
{
using Rect = juce::Rectangle<int>;

// Records every repaint; bounds 100 x 50.
struct FakeTarget : vantor::RepaintTarget
{
    explicit FakeTarget (std::vector<Rect>& log) : repaints (log) {}
    void repaint (Rect area) override { repaints.push_back (area); }
    Rect getLocalBounds() const override { return {0, 0, 100, 50}; }
    bool isVisibleAtACorner() const override { return true; }
    Rect localAreaToGlobal (Rect area) const override { return area; }
    Rect globalAreaToLocal (Rect area) const override { return area; }
    std::vector<Rect>& repaints;
};

struct Optimizer
{
    explicit Optimizer (float frequency) : optimizer (std::make_unique<FakeTarget> (repaints), frequency) {}

    void update (const char* id, Rect area)
    {
        vantor::RepaintAreaOptimizer::UpdateGuard guard (optimizer, juce::Identifier (id));
        optimizer.addArea (area);
    }

    // A paint whose clip is the given area.
    void paint (Rect clip)
    {
        juce::Image image (juce::Image::ARGB, 100, 50, true);
        juce::Graphics g (image);
        g.reduceClipRegion (clip);
        optimizer.collectPaintedAreas (g);
    }

    // Declared before optimizer, so the vector exists when the target is built with a reference to
    // it and outlives the optimizer.
    std::vector<Rect> repaints;
    vantor::RepaintAreaOptimizer optimizer;
};
} // namespace

TEST (RepaintAreaOptimizer, TimerRunsAtTheNearestWholeFrequency)
{
    struct Case
    {
        float frequency;
        bool running;
        int interval;
    };
    // The frequency is rounded before the interval is taken: 29.6 gives 30 and 1000 / 30 = 33 ms.
    // 2.5 gives 500 ms, that is 2 per second, and 0.4 rounds to 0, which runs no timer.
    const Case cases[] = {
        {30.0f, true, 33}, {29.6f, true, 33}, {2.5f, true, 500}, {0.4f, false, 0}, {0.0f, false, 0}};
    for (const auto& c : cases)
    {
        Optimizer o (c.frequency);
        EXPECT_EQ (o.optimizer.isTimerRunning(), c.running) << c.frequency;
        EXPECT_EQ (o.optimizer.getTimerInterval(), c.interval) << c.frequency;
    }

    Optimizer o (30.0f);
    o.optimizer.setRepaintFrequency (30.0f);
    EXPECT_EQ (o.optimizer.getTimerInterval(), 33);
    o.optimizer.setRepaintFrequency (0.0f);
    EXPECT_FALSE (o.optimizer.isTimerRunning());
}

TEST (RepaintAreaOptimizer, WithoutTimerEveryUpdateRepaintsAtOnce)
{
    struct Case
    {
        Rect added;
        std::vector<Rect> expected;
    };
    const Case cases[] = {
        {{10, 10, 5, 5}, {{10, 10, 5, 5}}},
        {{90, 40, 30, 30}, {{90, 40, 10, 10}}}, // clipped to the target
        {{200, 200, 5, 5}, {}},                 // outside: nothing to repaint
    };
    for (const auto& c : cases)
    {
        Optimizer o (0.0f);
        o.update ("a", c.added);
        EXPECT_EQ (o.repaints, c.expected) << c.added.toString();
    }
}

TEST (RepaintAreaOptimizer, PaintedAreasJoinTheNextFlush)
{
    Optimizer o (0.0f);
    o.update ("level", {10, 10, 5, 5});
    o.paint ({0, 0, 100, 50});
    EXPECT_TRUE (o.optimizer.getCombinedArea().isEmpty());

    o.update ("level", {40, 10, 5, 5});
    ASSERT_EQ (o.repaints.size(), 2u);
    // The earlier, painted area of level joins the next flush: x from 10 to 45 gives (10, 10, 35,
    // 5).
    EXPECT_EQ (o.repaints.back(), Rect (10, 10, 35, 5));
}

TEST (RepaintAreaOptimizer, PaintOutsideAPendingAreaKeepsItUnlessItsIdWasPaintedBefore)
{
    Optimizer o (30.0f);
    o.update ("a", {10, 10, 5, 5});
    o.update ("b", {60, 10, 5, 5});
    o.paint ({0, 0, 50, 50}); // holds a only
    EXPECT_EQ (o.optimizer.getCombinedArea(), Rect (60, 10, 5, 5));

    o.update ("a", {70, 30, 5, 5});
    o.paint ({0, 0, 50, 50}); // a's new area is not inside, but a was painted before: dropped
    EXPECT_EQ (o.optimizer.getCombinedArea(), Rect (60, 10, 5, 5));

    o.optimizer.clear();
    EXPECT_TRUE (o.optimizer.getCombinedArea().isEmpty());
}

TEST (RepaintAreaOptimizer, TimerFlushesTheUnionOnceAndEmptyIdsAddNothing)
{
    Optimizer o (30.0f);
    o.update ("a", {10, 10, 5, 5});
    o.update ("b", {30, 20, 5, 5});
    o.update ("c", {500, 500, 5, 5});
    EXPECT_TRUE (o.repaints.empty());

    EXPECT_TRUE (testgui::pumpUntil ([&] { return !o.repaints.empty(); }, 1000));
    // This is the union of a and b, from (10, 10) to (35, 25); c lies outside the 100 x 50 bounds
    // and adds nothing.
    EXPECT_EQ (o.repaints.front(), Rect (10, 10, 25, 15));

    // A tick changes no map: without a paint the same area is flushed again.
    o.repaints.clear();
    EXPECT_TRUE (testgui::pumpUntil ([&] { return !o.repaints.empty(); }, 1000));
    EXPECT_EQ (o.repaints.front(), Rect (10, 10, 25, 15));
}

TEST (RepaintAreaOptimizer, ComponentTargetRepaintsItsComponent)
{
    juce::Component parent, child;
    parent.setBounds (0, 0, 200, 100);
    child.setBounds (20, 30, 50, 40);
    parent.addAndMakeVisible (child);
    vantor::ComponentTarget target (child);
    EXPECT_EQ (target.getLocalBounds(), Rect (0, 0, 50, 40));
    // Coordinates are relative to a parent that is not on the desktop, so the child's (20, 30)
    // offset moves (1, 2) to (21, 32).
    EXPECT_EQ (target.localAreaToGlobal ({1, 2, 3, 4}), Rect (21, 32, 3, 4));
    EXPECT_EQ (target.globalAreaToLocal ({21, 32, 3, 4}), Rect (1, 2, 3, 4));
    EXPECT_FALSE (target.isVisibleAtACorner()); // not on the desktop: not showing
}
