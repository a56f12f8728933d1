/*
 * Keeps each pointer's path as summary numbers and offers tests on them. addPoint accumulates
 * length, a per-direction histogram and the latest speed and direction. average folds several
 * tracks into one mean track for the classifier. isTap and isSwipe judge lengths and speeds in
 * millimetres at the latest position. GestureTrackRecorder opens a track on each press, finds the
 * running track of a drag or release by its input source, and tells its listeners, calling them
 * from a copy of the list.
 */
#include "toolkit/GestureTrack.h"

#include "toolkit/DrawHelpers.h"

#include <algorithm>
#include <cmath>

namespace vantor
{

GestureTrack::GestureTrack (juce::int64 time, juce::Point<int> position, bool keepFull)
    : trail{Point{time, position}}, keepFullTrail (keepFull)
{
}

GestureTrack::GestureTrack (const juce::MouseEvent& press, bool keepFull)
    : GestureTrack (press.eventTime.toMilliseconds(), press.getScreenPosition(), keepFull)
{
    inputType = (int)press.source.getType();
    clicks = press.getNumberOfClicks();
    modifiers = press.mods.getRawFlags();
    // A shared copy of the source lets copies of the track still match later events from the same
    // pointer.
    source = std::make_shared<juce::MouseInputSource> (press.source);
}

void GestureTrack::addPoint (juce::int64 time, juce::Point<int> position)
{
    // Copied by value, because the push_back below may reallocate the trail.
    const auto latest = trail.back();
    const auto delta = position - latest.position;
    const auto a = latest.position.getDistanceFrom (position);
    distance += a;
    const auto dt = (double)(time - latest.time) / 1000.0;

    if (a > 0.0)
    {
        const auto dx = std::abs (delta.x), dy = std::abs (delta.y);
        // Ties (|dx| == |dy|) count as horizontal; screen y grows downward, so a move of (3, -5)
        // is up.
        if (dx < dy)
            direction = delta.y <= 0 ? up : down;
        else
            direction = delta.x <= 0 ? left : right;
        histogram[(size_t)direction] += a;
        // Events in the same millisecond keep the previous speed.
        if (dt > 0.0)
            speed = a / dt;
        // Without the full trail the track holds at most two points: the first, and the latest,
        // which is overwritten in place.
        if (keepFullTrail || trail.size() < 2)
            trail.push_back ({time, position});
        else
            trail.back() = {time, position};
    }
    else if (dt > 0.2)
    {
        speed = 0.0;
    }
}

int GestureTrack::getDominantDirection() const
{
    // addPoint never adds to index 0 (none), so a track without movement answers none.
    return (int)std::distance (histogram.begin(), std::max_element (histogram.begin(), histogram.end()));
}

int GestureTrack::axisOf (int direction)
{
    if (direction == left || direction == right)
        return 1;
    if (direction == up || direction == down)
        return 2;
    return 0;
}

void GestureTrack::average (GestureTrack& mean, const GestureTrack& track, int index)
{
    if (index == 0)
    {
        // The first track is copied whole, source and trail included.
        mean = track;
        return;
    }

    const auto previousDominant = mean.getDominantDirection();
    const auto i = (double)index;
    // Running mean: at index 2, a mean of 10 and a value of 40 give (10 * 2 + 40) / 3 = 20.
    const auto fold = [i] (double m, double t) { return (m * i + t) / (i + 1.0); };
    const auto foldPoint = [&fold] (juce::Point<int> m, juce::Point<int> t)
    { return juce::Point<int> ((int)fold (m.x, t.x), (int)fold (m.y, t.y)); };

    // Clicks take the maximum, modifiers are combined, and the mean has ended only if every track
    // has.
    mean.clicks = std::max (mean.clicks, track.clicks);
    mean.modifiers |= track.modifiers;
    mean.ended = mean.ended && track.ended;
    mean.distance = fold (mean.distance, track.distance);
    mean.speed = fold (mean.speed, track.speed);
    for (size_t k = 0; k < mean.histogram.size(); ++k)
        mean.histogram[k] = fold (mean.histogram[k], track.histogram[k]);

    auto first = mean.getFirstPoint();
    auto latest = mean.getLatestPoint();
    first.position = foldPoint (first.position, track.getFirstPoint().position);
    first.time = std::min (first.time, track.getFirstPoint().time);
    latest.position = foldPoint (latest.position, track.getLatestPoint().position);
    latest.time = std::max (latest.time, track.getLatestPoint().time);
    // The mean keeps two points: the averaged positions, with the earliest start time and the
    // latest end time.
    mean.trail = {first, latest};

    mean.direction = mean.getDominantDirection();
    // Disagreeing directions make the mean's dominant direction none from here on, while direction
    // keeps the value computed just above.
    if (previousDominant != track.getDominantDirection())
        mean.histogram = {1.0, 0.0, 0.0, 0.0, 0.0};
}

bool GestureTrack::isTap (double tapDistanceMm) const
{
    // A tap is a total path below the threshold, however long the pointer was down.
    return DrawHelpers::pixelsToMillimetres (distance, getLatestPoint().position) < tapDistanceMm;
}

bool GestureTrack::isSwipe (double swipeDistanceMm, double swipeSpeedMmPerSecond) const
{
    const auto at = getLatestPoint().position;
    const auto distanceMm = DrawHelpers::pixelsToMillimetres (distance, at);
    auto speedMm = DrawHelpers::pixelsToMillimetres (speed, at);
    // A zero latest speed, as after a pause, falls back to the average speed over the whole track.
    if (speedMm == 0.0)
    {
        const auto seconds = (double)getDuration() / 1000.0;
        speedMm = seconds > 0.0 ? distanceMm / seconds : 0.0;
    }

    const auto halfDistance = swipeDistanceMm / 2.0;
    // Vertical swipes need half the horizontal speed; halfSpeed is half of that requirement again.
    const auto halfSpeed =
        (direction == left || direction == right ? swipeSpeedMmPerSecond : swipeSpeedMmPerSecond / 2.0) / 2.0;
    const auto f = juce::jlimit (0.0, 1.0, (distanceMm - halfDistance) / halfDistance);
    const auto g = juce::jlimit (0.0, 1.0, (speedMm - halfSpeed) / halfSpeed);
    // f and g rise from 0 at half the threshold to 1 at the full threshold. With the defaults, 18
    // mm at 90 mm/s horizontally gives f = g = 0.8 and a score of 0.32 + 0.4 = 0.72, a swipe; f =
    // 1 with g = 0.5 scores 0.625, not a swipe.
    return 0.5 * f * g + 0.25 * (f + g) > 0.66;
}

void GestureTrackRecorder::addListener (Listener* listener)
{
    // Adding a listener twice has no effect.
    if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void GestureTrackRecorder::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

template <typename Call> void GestureTrackRecorder::callListeners (Call&& call)
{
    // From a copy, so a listener may add or remove listeners; a removed one is not called any more.
    const auto copy = listeners;
    for (auto* l : copy)
        if (std::find (listeners.begin(), listeners.end(), l) != listeners.end())
            call (*l);
}

GestureTrack* GestureTrackRecorder::findRunningTrack (const juce::MouseEvent& e)
{
    // Tracks built without a press have no source and never match.
    for (auto& track : tracks)
        if (!track.ended && track.source != nullptr && *track.source == e.source)
            return &track;
    return nullptr;
}

void GestureTrackRecorder::mouseDown (const juce::MouseEvent& e)
{
    // A press after every track ended starts a new gesture.
    if (std::all_of (tracks.begin(), tracks.end(), [] (const GestureTrack& t) { return t.ended; }))
        tracks.clear();

    tracks.emplace_back (e, keepFullTrail);
    const auto& track = tracks.back();
    callListeners ([&track] (Listener& l) { l.trackStarted (track); });
}

void GestureTrackRecorder::mouseDrag (const juce::MouseEvent& e)
{
    // Drags from a source with no running track are ignored.
    if (auto* track = findRunningTrack (e))
    {
        track->addPoint (e.eventTime.toMilliseconds(), e.getScreenPosition());
        callListeners ([track] (Listener& l) { l.trackMoved (*track); });
    }
}

void GestureTrackRecorder::mouseUp (const juce::MouseEvent& e)
{
    auto* track = findRunningTrack (e);
    if (track == nullptr)
        return;

    // The release position becomes the final point before the track ends.
    track->addPoint (e.eventTime.toMilliseconds(), e.getScreenPosition());
    track->ended = true;
    callListeners ([track] (Listener& l) { l.trackEnded (*track); });
    // Reported once all tracks have ended; the tracks stay readable until the next press clears
    // them.
    if (std::all_of (tracks.begin(), tracks.end(), [] (const GestureTrack& t) { return t.ended; }))
        callListeners ([this] (Listener& l) { l.allTracksEnded (tracks); });
}

} // namespace vantor
