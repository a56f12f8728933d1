/*
 * Classifies a gesture by voting. begin resets the state at the first press. Each update asks
 * decide for a class from the current tracks and adds the milliseconds since the previous vote to
 * that class, so a decision counts by how long it held. Tap votes are dropped once tap stops
 * leading, and drag and swipe take each other's votes. A one-shot timer reports a held single
 * pointer. GestureMouseListener feeds the click aggregator and the track recorder from mouse
 * events.
 */
#include "toolkit/GestureClassifier.h"

#include "toolkit/DrawHelpers.h"

#include <algorithm>

namespace vantor
{
namespace
{
size_t inputIndex (int inputType)
{
    // Out-of-range input types use the nearest table entry: 5 reads index 2 and -1 reads index 0.
    return (size_t)juce::jlimit (0, 2, inputType);
}

juce::int64 latestTime (const std::vector<GestureTrack>& tracks)
{
    juce::int64 t = 0;
    for (const auto& track : tracks)
        t = std::max (t, track.getLatestPoint().time);
    return t;
}
} // namespace

GestureClassifier::GestureClassifier() : settings (Settings()) {}

void GestureClassifier::begin (const std::vector<GestureTrack>& tracks)
{
    votes = {};
    held = false;
    pinchScale = 1.0;
    pinchAxis = 0;
    lastVoteTime = 0;
    // The earliest press time, so the first vote weighs the whole time since the gesture began.
    for (size_t i = 0; i < tracks.size(); ++i)
        lastVoteTime =
            i == 0 ? tracks[i].getFirstPoint().time : std::min (lastVoteTime, tracks[i].getFirstPoint().time);
    // A timer left from a previous gesture is stopped first; a gesture with several pointers never
    // starts one.
    stopTimer();
    if (tracks.size() == 1)
        startTimer (settings.holdTimeoutsMs[inputIndex (tracks.front().inputType)]);
}

int GestureClassifier::getLeadingClass() const
{
    // Ties go to the lower class, so all-zero votes answer none.
    return (int)std::distance (votes.begin(), std::max_element (votes.begin(), votes.end()));
}

int GestureClassifier::decide (const std::vector<GestureTrack>& tracks)
{
    const auto isTap = [this] (const GestureTrack& t) { return t.isTap (settings.tapDistanceMm); };
    // Tap is answered only while tap already leads and every track is still within the tap
    // distance.
    if (getLeadingClass() == tap && std::all_of (tracks.begin(), tracks.end(), isTap))
        return tap;

    GestureTrack mean;
    for (size_t i = 0; i < tracks.size(); ++i)
        GestureTrack::average (mean, tracks[i], (int)i);

    // average resets the mean's histogram to none when tracks disagree in direction, so pointers
    // moving apart fall through to the pinch test below.
    if (mean.getDominantDirection() != GestureTrack::none)
    {
        const auto isSwipe = [this] (const GestureTrack& t)
        { return t.isSwipe (settings.swipeDistanceMm, settings.swipeSpeedMmPerSecond); };
        return std::all_of (tracks.begin(), tracks.end(), isSwipe) ? swipe : drag;
    }

    const auto start = mean.getFirstPoint().position;
    const auto& first = tracks.front();
    // Both sums start at 1, so the ratio never divides by zero. Suppose the first pointer and one
    // other are both counted, starting 100 px apart and ending 200 px apart: the first track adds
    // 0 to each sum, giving (1 + 200) / (1 + 100), about 1.99.
    double latestSum = 1.0, firstSum = 1.0;
    int counted = 0, commonAxis = -1;
    bool sameAxis = true;
    for (const auto& t : tracks)
    {
        const auto before = t.getFirstPoint().position.getDistanceFrom (start);
        const auto after = t.getLatestPoint().position.getDistanceFrom (start);
        const auto changeMm =
            DrawHelpers::pixelsToMillimetres (std::abs (after - before), t.getLatestPoint().position);
        // Only tracks whose distance from the mean start changed by more than the pinch distance
        // are counted; without one, the answer is none.
        if (changeMm <= settings.pinchDistanceMm)
            continue;
        ++counted;
        latestSum += t.getLatestPoint().position.getDistanceFrom (first.getLatestPoint().position);
        firstSum += t.getFirstPoint().position.getDistanceFrom (first.getFirstPoint().position);
        if (commonAxis >= 0 && commonAxis != t.getAxis())
            sameAxis = false;
        commonAxis = t.getAxis();
    }
    if (counted == 0)
        return none;

    pinchScale = latestSum / firstSum;
    pinchAxis = sameAxis ? first.getAxis() : 0;
    return pinch;
}

int GestureClassifier::update (const std::vector<GestureTrack>& tracks)
{
    if (tracks.empty())
        return getLeadingClass();

    const auto decided = decide (tracks);
    const auto now = latestTime (tracks);
    // The weight is the time since the last vote, never negative: deciding swipe at 1200 ms after
    // a vote at 1000 ms adds 200 to swipe.
    votes[(size_t)decided] += std::max<juce::int64> (0, now - lastVoteTime);
    lastVoteTime = now;

    if (getLeadingClass() != tap)
        votes[tap] = 0;
    if (decided == drag)
    {
        // A drag takes all swipe votes; a swipe doubles its own and clears drag's, so one of the
        // two soon leads clearly.
        votes[drag] += votes[swipe];
        votes[swipe] = 0;
    }
    else if (decided == swipe)
    {
        votes[swipe] *= 2;
        votes[drag] = 0;
    }
    return getLeadingClass();
}

void GestureClassifier::timerCallback()
{
    stopTimer();
    held = true;
    if (onHeld)
        onHeld();
}

void GestureMouseListener::mouseDown (const juce::MouseEvent& e)
{
    if (!enabled)
        return;
    // Set before forwarding the press, so the aggregator uses the timeout of this pointer's input
    // type.
    aggregator.timeout = clickTimeoutsMs[inputIndex ((int)e.source.getType())];
    aggregator.mouseDown (e);
    recorder.mouseDown (e);
}

void GestureMouseListener::mouseDrag (const juce::MouseEvent& e)
{
    if (!enabled)
        return;
    aggregator.mouseDrag (e);
    recorder.mouseDrag (e);
}

void GestureMouseListener::mouseUp (const juce::MouseEvent& e)
{
    if (!enabled)
        return;
    aggregator.mouseUp (e);
    recorder.mouseUp (e);
}

} // namespace vantor
