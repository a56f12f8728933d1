/*
 * Drives mouse helpers with synthetic events. ConsecutiveClickAggregator folds presses at one
 * place into a single multi-click sequence. MouseMovementListener throttles move callbacks.
 * GestureTrack and its recorder turn pointer paths into distance, speed, direction and tap or
 * swipe decisions. runClicks replays timed Steps against a fresh aggregator, asserts that no press
 * is left pending, and returns the Recorder's log.
 */
#include "common/MessagePump.h"
#include "common/SyntheticEvents.h"
#include "toolkit/ConsecutiveClickAggregator.h"
#include "toolkit/GestureTrack.h"
#include "toolkit/MouseMovementListener.h"

#include <gtest/gtest.h>

namespace
{
// Each log entry is the event kind followed by the click count, for example "down2" for the press
// of a double click.
struct Recorder : vantor::ConsecutiveClickAggregator::Listener
{
    using Event = vantor::ConsecutiveClickAggregator::Event;
    void pressStarted (const Event& e) override { add ("start", e); }
    void aggregatedMouseDown (const Event& e) override { add ("down", e); }
    void aggregatedMouseDrag (const Event& e) override { add ("drag", e); }
    void aggregatedMouseUp (const Event& e) override { add ("up", e); }
    void add (const char* kind, const Event& e)
    {
        log.add (kind + juce::String (e.event.getNumberOfClicks()));
    }
    juce::StringArray log;
};

// atMs is measured from the start of the run; only x varies, and y is fixed at 10.
struct Step
{
    int atMs;
    testgui::Mouse kind;
    float x;
};

// Feeds the steps at their times (relative to the start) and pumps the message loop between them.
juce::StringArray runClicks (const std::vector<Step>& steps, int timeoutMs, int maximumClicks,
                             int pumpAfterMs)
{
    juce::Component c;
    c.setSize (400, 100);
    // Timeout and maximum come from the caller. With 2.0 as the third argument, moving from x 10
    // to 11 still aggregates, while moving from 10 to 200 starts a new sequence.
    vantor::ConsecutiveClickAggregator aggregator (timeoutMs, maximumClicks, 2.0);
    Recorder recorder;
    aggregator.addListener (&recorder);

    const auto start = juce::Time::getCurrentTime();
    for (const auto& step : steps)
    {
        const auto time = start + juce::RelativeTime::milliseconds (step.atMs);
        // Waits until the step's wall-clock time, with the step time plus one second as the
        // timeout. The event carries the scheduled time rather than the actual one, so the
        // aggregator sees exact intervals even if pumping overshoots.
        testgui::pumpUntil ([&] { return juce::Time::getCurrentTime() >= time; }, step.atMs + 1000, 1);
        const auto dragged = step.kind == testgui::Mouse::drag;
        const auto e =
            testgui::mouseEvent (c, {step.x, 10.0f}, {}, 1, juce::Point<float> (10.0f, 10.0f), dragged, time);
        if (step.kind == testgui::Mouse::down)
            aggregator.mouseDown (e);
        else if (step.kind == testgui::Mouse::drag)
            aggregator.mouseDrag (e);
        else
            aggregator.mouseUp (e);
    }
    // Pumping for 700 ms, longer than the 500 ms timeout, lets any sequence that is waiting on its
    // timer finish before the log is read.
    testgui::pumpFor (pumpAfterMs);
    EXPECT_EQ (aggregator.getNumPendingPresses(), 0);
    return recorder.log;
}
} // namespace

TEST (ConsecutiveClickAggregator, AggregatesPressesAtOnePlace)
{
    using M = testgui::Mouse;
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        int maximumClicks;
        juce::StringArray expected;
    };
    // In the first case the second press at 300 ms is within 500 ms, so the two presses form one
    // sequence; no third press follows, so the timer delivers down2/up2. In the second case the
    // third press at 80 ms reaches the maximum of 3, so the sequence is delivered at that release
    // without waiting.
    const Case cases[] = {
        {"double click ends with the timer",
         {{0, M::down, 10}, {50, M::up, 10}, {300, M::down, 10}, {350, M::up, 10}},
         3,
         {"start1", "down2", "up2"}},
        {"the maximum ends at the release",
         {{0, M::down, 10},
          {20, M::up, 10},
          {40, M::down, 10},
          {60, M::up, 10},
          {80, M::down, 11},
          {100, M::up, 11}},
         3,
         {"start1", "down3", "up3"}},
        {"a press too far away starts a second sequence",
         {{0, M::down, 10}, {20, M::up, 10}, {40, M::down, 200}, {60, M::up, 200}},
         3,
         {"start1", "start1", "down1", "up1", "down1", "up1"}},
        {"dragging delivers the press at once",
         {{0, M::down, 10}, {20, M::drag, 12}, {40, M::up, 12}},
         3,
         {"start1", "down1", "drag1", "up1"}},
        {"a release without a sequence passes on", {{0, M::up, 10}}, 3, {"up1"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (runClicks (c.steps, 500, c.maximumClicks, 700), c.expected) << c.name;
}

TEST (MouseMovementListener, CallsAtTheFirstMoveAndOnceMoreAfterTheInterval)
{
    std::vector<juce::uint32> calls;
    MouseMovementListener listener ([&] { calls.push_back (juce::Time::getMillisecondCounter()); });
    listener.intervalInMs = 1000; // long enough that a loaded machine's pump cannot overrun it
    juce::Component c;
    const auto e = testgui::mouseEvent (c, {1.0f, 1.0f});

    listener.mouseMove (e);
    // The first move calls at once. A second move about 100 ms later falls inside the 1000 ms
    // interval, so no call is made, but the timer is armed to deliver one more call later.
    EXPECT_EQ (calls.size(), 1u); // at once
    testgui::pumpFor (100);
    listener.mouseMove (e); // within the interval: nothing
    EXPECT_EQ (calls.size(), 1u);
    EXPECT_TRUE (listener.isTimerRunning());
    // The second call comes from the timer about 1000 ms after the first, after which the timer
    // stops.
    EXPECT_TRUE (testgui::pumpUntil ([&] { return calls.size() == 2; }, 5000));
    ASSERT_EQ (calls.size(), 2u);
    EXPECT_GE (calls[1] - calls[0], 900u); // timers may fire a little early, never much
    EXPECT_FALSE (listener.isTimerRunning());
}

TEST (GestureTrack, HistogramDirectionsAndTheFirstOfTheLargest)
{
    // The track starts at (100, 100) at time 0; the two points that follow each move 10 pixels.
    vantor::GestureTrack track (0, {100, 100}, false);
    track.addPoint (100, {110, 100}); // right
    track.addPoint (200, {110, 90});  // up
    // Each segment adds its length to the bucket for its direction: 10 to right and 10 to up.
    EXPECT_DOUBLE_EQ (track.histogram[vantor::GestureTrack::right], 10.0);
    EXPECT_DOUBLE_EQ (track.histogram[vantor::GestureTrack::up], 10.0);
    // With equal buckets the result is up, matching the "first of the largest" in the test name.
    EXPECT_EQ (track.getDominantDirection(), vantor::GestureTrack::up);
    EXPECT_EQ (track.getAxis(), 2);
    // Worked numbers: 10 + 10 = 20 pixels over 200 ms gives a speed of 100 per second.
    EXPECT_DOUBLE_EQ (track.distance, 20.0);
    EXPECT_DOUBLE_EQ (track.speed, 100.0);
    EXPECT_EQ (track.trail.size(), 2u); // only the first and the latest point

    struct Case
    {
        juce::Point<int> delta;
        int direction;
    };
    // {-3, 3} and {-3, 0} expect the same direction, and {3, -3} expects something other than {0,
    // -3}, so these equal diagonals resolve to their horizontal part.
    const Case cases[] = {{{0, -3}, 1}, {{1, 3}, 2}, {{-3, 3}, 3}, {{-3, 0}, 3}, {{3, -3}, 4}};
    for (const auto& c : cases)
    {
        vantor::GestureTrack t (0, {0, 0}, true);
        t.addPoint (10, c.delta);
        EXPECT_EQ (t.direction, c.direction) << c.delta.toString();
    }

    // Standing still for more than 0.2 s clears the speed but adds no point.
    track.addPoint (500, {110, 90});
    // The new point comes 300 ms after the last one, at the same position.
    EXPECT_DOUBLE_EQ (track.speed, 0.0);
    EXPECT_EQ (track.getLatestPoint().time, 200);
}

TEST (GestureTrack, TapsAndSwipesInMillimetres)
{
    // Skipped when any display is found; the millimetre values in the cases rely on the resolution
    // used when there is none.
    if (juce::Desktop::getInstance().getDisplays().getDisplayForPoint ({0, 0}) != nullptr)
        GTEST_SKIP() << "a display is present";

    // 300 dpi: 118.11 pixels are 10 mm. Swipe distance 10 mm, speed 100 mm/s (horizontal).
    struct Case
    {
        int pixels;
        int durationMs;
        bool horizontal;
        bool tap, swipe;
    };
    const Case cases[] = {
        {10, 100, true, true, false},    // 0.85 mm: a tap
        {236, 100, true, false, true},   // 20 mm at 200 mm/s: f = g = 1
        {118, 1000, true, false, false}, // 10 mm at 10 mm/s: f = 1, g = 0 -> 0.25
        {177, 150, true, false, true},   // 15 mm at 100 mm/s: f = 1, g = 1 -> 1.0
        {177, 300, true, false, false},  // 15 mm at 50 mm/s: f = 1, g = 0 -> 0.25
        {177, 300, false, false, true},  // vertical needs half the speed: g = 1
        {100, 100, true, false, false},  // 8.5 mm at 85 mm/s: f = 0.69, g = 0.69 -> 0.58
    };
    for (const auto& c : cases)
    {
        vantor::GestureTrack t (0, {0, 0}, false);
        t.addPoint (c.durationMs,
                    c.horizontal ? juce::Point<int> (c.pixels, 0) : juce::Point<int> (0, c.pixels));
        EXPECT_EQ (t.isTap (1.0), c.tap) << c.pixels << " " << c.durationMs;
        EXPECT_EQ (t.isSwipe (10.0, 100.0), c.swipe) << c.pixels << " " << c.durationMs;
    }
}

TEST (GestureTrack, AveragingFoldsTracksIntoAMean)
{
    // b starts 100 ms later, at (10, 20).
    vantor::GestureTrack a (0, {0, 0}, false), b (100, {10, 20}, false);
    a.addPoint (100, {20, 0});  // right 20
    b.addPoint (300, {10, 60}); // down 40
    a.ended = true;
    vantor::GestureTrack mean;
    vantor::GestureTrack::average (mean, a, 0);
    vantor::GestureTrack::average (mean, b, 1);
    // Worked numbers: distances of 20 and 40 average to 30.
    EXPECT_DOUBLE_EQ (mean.distance, 30.0);
    EXPECT_FALSE (mean.ended);
    // The start position (5, 10) is the midpoint of the two starts. The times 0 and 300 are the
    // earliest start and the latest end, not averages; an averaged start would be 50.
    EXPECT_EQ (mean.getFirstPoint().position, juce::Point<int> (5, 10));
    EXPECT_EQ (mean.getFirstPoint().time, 0);
    EXPECT_EQ (mean.getLatestPoint().time, 300);
    // The averaged histogram holds right 10 and down 20, so down wins.
    EXPECT_EQ (mean.direction, vantor::GestureTrack::down); // of the averaged histogram
    // The dominant directions differed: the histogram is reset to "none".
    EXPECT_EQ (mean.getDominantDirection(), vantor::GestureTrack::none);
}

TEST (GestureTrackRecorder, OneTrackPerPointerUntilAllEnded)
{
    struct Log : vantor::GestureTrackRecorder::Listener
    {
        void trackStarted (const vantor::GestureTrack&) override { events.add ("start"); }
        void trackMoved (const vantor::GestureTrack&) override { events.add ("move"); }
        void trackEnded (const vantor::GestureTrack& t) override
        {
            events.add ("end " + juce::String (t.distance));
        }
        void allTracksEnded (const std::vector<vantor::GestureTrack>& t) override
        {
            events.add ("all " + juce::String ((int)t.size()));
        }
        juce::StringArray events;
    } log;

    juce::Component c;
    c.setSize (200, 200);
    vantor::GestureTrackRecorder recorder;
    recorder.addListener (&log);
    recorder.mouseDown (testgui::mouseEvent (c, {10.0f, 10.0f}));
    recorder.mouseDrag (testgui::mouseEvent (c, {13.0f, 14.0f}, {}, 1, {}, true));
    recorder.mouseUp (testgui::mouseEvent (c, {13.0f, 14.0f}, {}, 1, {}, true));
    // The drag from (10, 10) to (13, 14) moves 3 by 4 pixels, which gives the distance of 5 in
    // "end 5"; the single pointer gives "all 1".
    EXPECT_EQ (log.events, (juce::StringArray{"start", "move", "end 5", "all 1"}));
}
