/*
 * Drives the static HistoryFollowController::update step, which takes the stored animation context
 * plus one poll of host and measurement state and returns the next context, or nothing. The tests
 * check the ranges it produces over long runs and in single cases. measuringAt builds the poll for
 * a running measurement whose host and measured ranges both span from the start time to the host
 * time. The last test builds a real controller on a UI tree and realtime parameters, raises the
 * reset signal and counts the animationContext writes that follow.
 */
#include "history/HistoryFollowController.h"

#include "common/MessagePump.h"

#include <gtest/gtest.h>

using Audio::Time;
using Audio::TimeRange;
using Follow = HistoryFollowController;

namespace
{
// Sample rate for every Time and TimeRange built here; at 48 kHz, 4800 samples are 0.1 s.
constexpr double rate = 48000.0;

Time at (double seconds)
{
    return Time::fromSeconds (seconds, rate);
}

TimeRange span (double a, double b)
{
    return TimeRange::fromSeconds (a, b, rate);
}

// A measurement running from the start time, the host at the given time.
Follow::Inputs measuringAt (const AnimationContextRel& stored, double start, double host, bool relative,
                            int changes = 0)
{
    Follow::Inputs in;
    in.stored = stored;
    in.receivedHostTime = at (host);
    in.currentHostTime = at (host);
    // The received and current host times agree, so the poll has no lag between them; the jump
    // time and both ranges begin at start.
    in.hostTimeAfterJump = at (start);
    in.hostTimeRange = span (start, host);
    in.measuredTimeRange = span (start, host);
    in.measurementState = Audio::RealtimeParameters::measuring;
    in.showRelativeTime = relative;
    // Following is on in every poll built here; single cases switch it off afterwards.
    in.autoScroll = true;
    // changes carries the flags for what happened since the last poll, such as resetHappened or
    // timeAdvanced.
    in.changes = changes;
    return in;
}
} // namespace

TEST (HistoryFollowController, RelativeTimeFollowsATenthBehindTheHostForHours)
{
    // The first poll raises resetHappened to set up a fresh context from an empty one; every later
    // poll only reports timeAdvanced.
    auto context = *Follow::update (measuringAt ({}, 0.0, 0.5, true, Follow::resetHappened));
    // Simulated polls at 30 Hz over two hours.
    for (int tick = 1; tick <= 2 * 3600 * 30; ++tick)
    {
        const double host = 0.5 + tick / 30.0;
        context = *Follow::update (measuringAt (context, 0.0, host, true, Follow::timeAdvanced));
        // 997 shares no factor with 30, so the checked ticks land on changing fractions of a
        // second; the final tick, two hours in, is checked as well.
        if (tick % 997 != 0 && tick != 2 * 3600 * 30)
            continue;
        SCOPED_TRACE (host);
        // In relative mode the position trails the host by 4800 samples (0.1 s). Exact equality
        // after 216000 polls shows that no rounding drift builds up.
        const auto followed = at (host) + Time (-4800, rate);
        ASSERT_EQ (context.position, followed);
        // The reference time moves with the position, and the base ends at the same followed time.
        ASSERT_EQ (context.referenceTime, context.position);
        ASSERT_EQ (context.baseRange.getEnd(), followed);
        ASSERT_NEAR (context.getVisibleRange().getEnd().inSeconds(), followed.inSeconds(), 1e-4);
        ASSERT_NEAR (context.getVisibleRange().getLength().inSeconds(), 10.0, 1e-3);
        // The full range always runs from the measurement start to the newest host time.
        ASSERT_EQ (context.fullRange, span (0.0, host));
    }
}

TEST (HistoryFollowController, AbsoluteTimeFillsFromTheJumpThenScrolls)
{
    // A 30 s window after the host jumped to one minute.
    AnimationContextRel context;
    // The stored context already holds half a second of history from 60 s and a 30 s base starting
    // there.
    context.fullRange = span (60.0, 60.5);
    context.baseRange = span (60.0, 90.0);
    for (int tick = 0; tick <= 90 * 30; ++tick)
    {
        const double host = 60.5 + tick / 30.0;
        context = *Follow::update (measuringAt (context, 60.0, host, false, Follow::timeAdvanced));
        const double followed = host - 0.1;
        const auto visible = context.getVisibleRange();
        SCOPED_TRACE (host);
        ASSERT_NEAR (visible.getLength().inSeconds(), 30.0, 1e-3);
        // Until the followed time passes 90 s, the window stays put and fills; after that its end
        // tracks the host minus 0.1 s. At host 100.5 the end is 100.4.
        ASSERT_NEAR (visible.getEnd().inSeconds(), std::max (90.0, followed), 1e-3);
        // Absolute time keeps the reference at zero, and the base keeps its start at the jump.
        ASSERT_EQ (context.referenceTime, Time (0, rate));
        ASSERT_NEAR (context.baseRange.getStart().inSeconds(), 60.0, 1e-3);
    }
}

TEST (HistoryFollowController, StepsOfTheRecord)
{
    AnimationContextRel following;
    following.fullRange = span (0.0, 100.0);
    following.baseRange = span (40.0, 100.0);
    following.setVisibleRange (span (70.0, 100.0));

    struct Case
    {
        const char* name;
        Follow::Inputs in;
        TimeRange base, visible;
    };
    // No measurement and a stored base of only 5 s, so a settings change has to widen it to 10 s.
    auto stoppedShort = measuringAt (following, 0.0, 100.0, false, Follow::followSettingsChanged);
    stoppedShort.measurementState = Audio::RealtimeParameters::noMeasurement;
    stoppedShort.stored.baseRange = span (0.0, 5.0);
    stoppedShort.stored.setVisibleRange (span (0.0, 5.0));
    auto reset = measuringAt (following, 0.0, 100.0, false, Follow::resetHappened);
    reset.measurementState = Audio::RealtimeParameters::measurementStopped;
    // The host range 200..230 s lies wholly after the stored base of 40..100 s, so nothing of the
    // old base can be kept.
    auto movedBack = measuringAt (following, 200.0, 230.0, false, Follow::timeAdvanced);
    movedBack.measurementState = Audio::RealtimeParameters::measurementStopped;
    // The 60 s base is moved to end at 120 s, while the shown 70..100 s stays where it was.
    auto relativeStopped = measuringAt (following, 0.0, 120.0, true, Follow::followSettingsChanged);
    relativeStopped.measurementState = Audio::RealtimeParameters::measurementStopped;
    auto notFollowing = measuringAt (following, 0.0, 100.0, false, Follow::timeAdvanced);
    notFollowing.autoScroll = false;
    const std::vector<Case> cases{
        {"a base under 10 s is widened when settings change", stoppedShort, span (0.0, 10.0),
         span (0.0, 10.0)},
        {"a reset shows the whole full range", reset, span (0.0, 100.0), span (0.0, 100.0)},
        {"ranges that no longer overlap rebuild the base", movedBack, span (200.0, 230.0),
         span (200.0, 230.0)},
        {"stopped with relative time the base ends at the newest time", relativeStopped, span (60.0, 120.0),
         span (70.0, 100.0)},
        {"without following the shown range stays while the base takes the full range", notFollowing,
         span (0.0, 100.0), span (70.0, 100.0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto next = Follow::update (c.in);
        ASSERT_TRUE (next.has_value());
        EXPECT_EQ (next->baseRange, c.base);
        // The visible range is read back through the base, so its ends are compared within 0.1 ms
        // instead of exactly.
        EXPECT_NEAR (next->getVisibleRange().getStart().inSeconds(), c.visible.getStart().inSeconds(), 1e-4);
        EXPECT_NEAR (next->getVisibleRange().getEnd().inSeconds(), c.visible.getEnd().inSeconds(), 1e-4);
    }

    auto noHost = measuringAt (following, 0.0, 100.0, false, Follow::timeAdvanced);
    // With default-constructed host times, update returns no context at all.
    noHost.receivedHostTime = noHost.currentHostTime = Time();
    EXPECT_FALSE (Follow::update (noHost).has_value());
}

TEST (HistoryFollowController, ResetSignalAndQuietTimes)
{
    juce::ValueTree ui ("UI");
    Audio::RealtimeParameters values (rate);
    int writes = 0;
    // Counts only writes of animationContext, so other UI properties the controller sets do not
    // affect the count.
    struct Counter : juce::ValueTree::Listener
    {
        explicit Counter (int& n) : count (n) {}
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key) override
        {
            if (key == juce::Identifier ("animationContext"))
                ++count;
        }
        int& count;
    } counter (writes);
    ui.addListener (&counter);

    values.hostTime.set (at (20.0));
    values.hostTimeRange.set (span (0.0, 20.0));
    values.measuredTimeRange.set (span (0.0, 20.0));
    values.measurementState.set (Audio::RealtimeParameters::measurementStopped);
    // The realtime values are set before the controller is built, so the reset it handles sees a
    // stopped measurement over 0..20 s.
    HistoryFollowController controller (ui, values);
    // A reset stores the default, turns following on and then shows the whole range.
    values.hasBeenResetSignal.set (true);
    // pumpUntil runs the message loop until both context writes have arrived.
    ASSERT_TRUE (testgui::pumpUntil ([&] { return writes >= 2; }));
    EXPECT_TRUE ((bool)ui["historyAutoScroll"]);
    const auto shown = juce::VariantConverter<AnimationContextRel>::fromVar (ui["animationContext"]);
    // A 0..20 s base with relative fractions 0 and 1 means the whole measured range is shown.
    EXPECT_EQ (shown.baseRange, span (0.0, 20.0));
    EXPECT_EQ (shown.relativeStart, 0.0);
    EXPECT_EQ (shown.relativeEnd, 1.0);

    // Nothing pending: nothing rewritten.
    testgui::pumpUntil ([&] { return controller.getPendingChanges() == 0; });
    testgui::pumpFor (100);
    const int settled = writes;
    // Another 150 ms of idle polling must not write the unchanged context again.
    testgui::pumpFor (150);
    EXPECT_EQ (writes, settled);
    // The listener is removed while the counter is still alive, because ui outlives it.
    ui.removeListener (&counter);
}
