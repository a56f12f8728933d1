/*
 * Tests how AnimationContextRel turns mouse drags and wheel steps into pans and zooms of its
 * visible time range, how lengths snap to a time grid, and how MouseDragState starts drags and
 * tracks directions. A context holds a full range, a base range and a visible range. applyGesture
 * reads a MouseDragState and GestureParameters, moves the visible range, and can rebuild the base
 * when a zoom out passes it. All times are built in seconds at 48 kHz and checked in seconds
 * within a small tolerance.
 */
#include "history/AnimationContextRel.h"

#include <gtest/gtest.h>

using Audio::Time;
using Audio::TimeRange;

namespace
{
constexpr double rate = 48000.0;

// The visible range is set through setVisibleRange, not by direct assignment like the other two
// ranges.
AnimationContextRel contextOf (double fullStart, double fullEnd, double baseStart, double baseEnd,
                               double visibleStart, double visibleEnd)
{
    AnimationContextRel c;
    c.fullRange = TimeRange::fromSeconds (fullStart, fullEnd, rate);
    c.baseRange = TimeRange::fromSeconds (baseStart, baseEnd, rate);
    c.setVisibleRange (TimeRange::fromSeconds (visibleStart, visibleEnd, rate));
    return c;
}

// verticalDirection is 1 for an upward pull (dy < 0), 2 for a downward pull and 0 for none.
// relativeX is where the zoom is anchored across the width.
MouseDragState drag (int axis, int dx, int dy, float relativeX = 0.5f)
{
    MouseDragState s;
    s.mode = MouseDragState::dragging;
    s.axis = axis;
    s.delta = {dx, dy};
    s.verticalDirection = dy < 0 ? 1 : dy > 0 ? 2 : 0;
    s.relativePosition = {relativeX, 0.5f};
    return s;
}

// The state of the zero-delta wheel replay that follows a wheel step.
MouseDragState wheelReplay (int lastWheelDirection)
{
    // In the snapping cases below, direction 2 zooms in and rounds down, while 1 zooms out and
    // rounds up.
    MouseDragState s;
    s.mode = MouseDragState::wheel;
    s.axis = MouseDragState::vertical;
    s.wheelVerticalDirection = lastWheelDirection;
    s.relativePosition = {0.5f, 0.5f};
    return s;
}
} // namespace

TEST (AnimationContextRel, GesturesZoomAndPanTheVisibleRange)
{
    const auto second = (juce::int64)rate;
    struct Case
    {
        const char* name;
        AnimationContextRel context;
        GestureParameters parameters;
        double start, end;         // the visible range afterwards, in seconds
        double baseStart, baseEnd; // the base range afterwards
    };
    // second is the time per pixel of pull, so a 10-pixel drag moves 10 s. The bools after it are
    // the lambda's limit, snap and anchorAtEnd, with the two leading trues held fixed.
    const auto params =
        [&] (MouseDragState s, bool snap = false, bool anchorAtEnd = false, bool limit = false)
    { return GestureParameters{s, second, true, true, limit, snap, anchorAtEnd}; };
    // Zoom rule, traced from a length of 10: a pull of up to half the length (4 or 5 px up) grows
    // it by the pull, split around the anchor. 12 px down shrinks it to half, giving 5, and 12 px
    // up grows it by 2·12 - 5 = 19, giving 29. Snapping, for example, turns 7.3 s into 7 s around
    // the centre 103.65, giving 100.15 to 107.15.
    const std::vector<Case> cases{
        {"drag right pans to earlier times", contextOf (0, 600, 0, 600, 100, 130),
         params (drag (MouseDragState::horizontal, 10, 0)), 90, 120, 0, 600},
        {"a pan stops at the base start with its length", contextOf (0, 600, 0, 600, 5, 35),
         params (drag (MouseDragState::horizontal, 10, 0)), 0, 30, 0, 600},
        {"a pan stops at the base end with its length", contextOf (0, 600, 0, 600, 560, 590),
         params (drag (MouseDragState::horizontal, -20, 0)), 570, 600, 0, 600},
        {"zooming in by more than half gives half", contextOf (0, 600, 0, 600, 100, 110),
         params (drag (MouseDragState::vertical, 0, 12)), 102.5, 107.5, 0, 600},
        {"zooming out by more than half grows by twice the pull less half the length",
         contextOf (0, 600, 0, 600, 100, 110), params (drag (MouseDragState::vertical, 0, -12)), 90.5, 119.5,
         0, 600},
        {"zooming out by less than half grows by the pull", contextOf (0, 600, 0, 600, 100, 110),
         params (drag (MouseDragState::vertical, 0, -4)), 98, 112, 0, 600},
        {"zooming out by exactly half grows by the pull", contextOf (0, 600, 0, 600, 100, 110),
         params (drag (MouseDragState::vertical, 0, -5)), 97.5, 112.5, 0, 600},
        {"zooming at the left edge keeps the start", contextOf (0, 600, 0, 600, 100, 120),
         params (drag (MouseDragState::vertical, 0, 4, 0.0f)), 100, 116, 0, 600},
        {"below one second gives one second", contextOf (0, 600, 0, 600, 100, 101.5),
         GestureParameters{drag (MouseDragState::vertical, 0, 7), second / 10, true, true, false, false,
                           false},
         100.25, 101.25, 0, 600},
        {"not above 24 hours", contextOf (0, 200000, 0, 200000, 0, 86000),
         GestureParameters{drag (MouseDragState::vertical, 0, -10), 100 * second, true, true, false, false,
                           false},
         0, 86400, 0, 200000},
        {"zooming out past the base rebuilds it at the full start", contextOf (0, 600, 0, 300, 0, 300),
         params (drag (MouseDragState::vertical, 0, -60)), 0, 360, 0, 360},
        {"or at the full end with relative time", contextOf (0, 600, 300, 600, 300, 600),
         params (drag (MouseDragState::vertical, 0, -60), false, true), 240, 600, 240, 600},
        {"limited to the full length", contextOf (0, 60, 0, 60, 0, 60),
         params (drag (MouseDragState::vertical, 0, -12), false, false, true), 0, 60, 0, 60},
        {"a zoom in snaps down to whole seconds", contextOf (0, 600, 0, 600, 100, 107.3),
         params (wheelReplay (2), true), 100.15, 107.15, 0, 600},
        {"a zoom out snaps up to ten seconds", contextOf (0, 600, 0, 600, 100, 147),
         params (wheelReplay (1), true), 98.5, 148.5, 0, 600},
        {"within the tolerance the nearest count, zoom in", contextOf (0, 600, 0, 600, 100, 105.05),
         params (wheelReplay (2), true), 100.025, 105.025, 0, 600},
        {"within the tolerance the nearest count, zoom out", contextOf (0, 600, 0, 600, 100, 105.05),
         params (wheelReplay (1), true), 100.025, 105.025, 0, 600},
        {"a wheel step zooms by its delta", contextOf (0, 600, 0, 600, 100, 110),
         [&]
         {
             // A vertical wheel delta of -0.02 counts as a 2-second pull, growing 10 s to 12 s
             // around the middle, from 99 to 111.
             MouseDragState s = wheelReplay (0);
             s.setWheelDeltas (0.0f, -0.02f);
             return GestureParameters{s, second, true, true, false, false, false};
         }(),
         99, 111, 0, 600},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto context = c.context;
        context.applyGesture (c.parameters);
        const auto visible = context.getVisibleRange();
        EXPECT_NEAR (visible.getStart().inSeconds(), c.start, 1e-4);
        EXPECT_NEAR (visible.getEnd().inSeconds(), c.end, 1e-4);
        EXPECT_NEAR (context.baseRange.getStart().inSeconds(), c.baseStart, 1e-4);
        EXPECT_NEAR (context.baseRange.getEnd().inSeconds(), c.baseEnd, 1e-4);
        // No gesture may change the full range or the position.
        EXPECT_EQ (context.fullRange, c.context.fullRange);
        EXPECT_EQ (context.position, c.context.position);
    }
}

TEST (AnimationContextRel, GesturesLeaveInvalidAndEmptyContextsAlone)
{
    const GestureParameters zoomOut{
        drag (MouseDragState::vertical, 0, -12), 48000, true, true, false, false, false};
    auto invalidFull = contextOf (0, 600, 0, 600, 100, 110);
    invalidFull.fullRange = TimeRange();
    auto emptyBase = contextOf (0, 600, 0, 600, 100, 110);
    emptyBase.baseRange = TimeRange::fromSeconds (50, 50, rate);
    // An invalid full range, an empty base and a default context must each come out of a zoom
    // unchanged.
    for (const auto& context : {invalidFull, emptyBase, AnimationContextRel()})
    {
        auto changed = context;
        changed.applyGesture (zoomOut);
        EXPECT_EQ (changed, context);
    }
}

TEST (AnimationContextRel, SnapsLengthsToTheTimeGrid)
{
    struct Case
    {
        double length;
        int direction;
        double snapped, step;
    };
    // Steps follow the length: 12 s uses 5, 47 s uses 10, 100 s uses 60, 700 s uses 300, 2000 s
    // uses 600 and 5000 s uses 3600. A length within 0.1 of a whole step count, such as 5.05 or
    // 9.95, takes the nearest count whichever the direction. Rounding down gives no less than one
    // step, so 0.4 becomes 1.
    const std::vector<Case> cases{
        {7.3, 2, 7, 1},     {7.3, 1, 8, 1},     {47, 1, 50, 10},      {47, 2, 40, 10},
        {5.05, 1, 5, 1},    {5.05, 2, 5, 1},    {0.4, 2, 1, 1},       {12, 2, 10, 5},
        {100, 2, 60, 60},   {700, 1, 900, 300}, {2000, 2, 1800, 600}, {5000, 2, 3600, 3600},
        {34.95, 2, 30, 10}, {34.95, 1, 40, 10}, {9.95, 2, 10, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.length);
        const auto range = TimeRange::fromSeconds (100.0, 100.0 + c.length, rate);
        const auto snapped = snapToTimeGrid (range, c.direction, 0.1);
        EXPECT_NEAR (snapped.getLength().inSeconds(), c.snapped, 1e-6);
        // Centred where the range was.
        EXPECT_NEAR ((snapped.getStart().inSeconds() + snapped.getEnd().inSeconds()) / 2,
                     100.0 + c.length / 2, 1e-4);
        EXPECT_EQ (timeGridStepFor (range), TimeRange::fromSeconds (0.0, c.step, rate));
    }
}

TEST (MouseDragState, DragsStartAtSixPixelsOnTheirAxis)
{
    struct Case
    {
        juce::Point<int> to;
        bool starts;
        int axis;
    };
    // A drag starts once either offset reaches 6 pixels, so (3, 4), 5 pixels away, stays idle with
    // axis 0. Axis 2 follows the larger horizontal offset and 1 the larger vertical one. On a tie
    // it is 2 when dy is positive and 1 when dy is negative.
    const std::vector<Case> cases{
        {{5, 0}, false, 0}, {{3, 4}, false, 0},  {{6, 0}, true, 2}, {{-6, 0}, true, 2},
        {{0, 6}, true, 1},  {{0, -6}, true, 1},  {{6, 6}, true, 2}, {{-6, 6}, true, 2},
        {{6, -6}, true, 1}, {{-6, -6}, true, 1}, {{7, 6}, true, 2}, {{6, 7}, true, 1},
    };
    const juce::Point<float> down{100.0f, 100.0f};
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.to.toString());
        MouseDragState s;
        EXPECT_EQ (s.startDragIfFarEnough (down, down.toInt() + c.to), c.starts);
        EXPECT_EQ (s.mode, c.starts ? MouseDragState::dragging : MouseDragState::idle);
        EXPECT_EQ (s.axis, c.axis);
    }
}

TEST (MouseDragState, TracksMovementDirectionsAndWheel)
{
    MouseDragState s;
    s.update ({10, 20}, 100, 50);
    // Moving from x = 10 to x = 7 gives a delta of (-3, 0) and a horizontal direction of 1. The
    // vertical direction reads 2 although there was no vertical move. The relative position
    // divides by the given size: 7/100 and 20/50.
    s.update ({7, 20}, 100, 50);
    EXPECT_EQ (s.delta, juce::Point<int> (-3, 0));
    EXPECT_EQ (s.horizontalDirection, 1);
    EXPECT_EQ (s.verticalDirection, 2);
    EXPECT_FLOAT_EQ (s.relativePosition.x, 0.07f);
    EXPECT_FLOAT_EQ (s.relativePosition.y, 0.4f);
    // A vertical wheel value of 0.125 becomes a delta of 12 and direction 2. A zero step keeps the
    // last direction, and negative values give 1.
    s.setWheelDeltas (0.0f, 0.125f);
    EXPECT_EQ (s.wheelDelta, juce::Point<int> (0, 12));
    EXPECT_EQ (s.wheelVerticalDirection, 2);
    s.setWheelDeltas (0.0f, 0.0f);
    EXPECT_EQ (s.wheelVerticalDirection, 2);
    s.setWheelDeltas (-0.5f, -0.2f);
    EXPECT_EQ (s.wheelHorizontalDirection, 1);
    EXPECT_EQ (s.wheelVerticalDirection, 1);
    // reset returns the mode to idle and clears the wheel direction and the last position.
    s.reset();
    EXPECT_EQ (s.mode, MouseDragState::idle);
    EXPECT_EQ (s.wheelVerticalDirection, 0);
    EXPECT_EQ (s.lastPosition, juce::Point<int>());
}
