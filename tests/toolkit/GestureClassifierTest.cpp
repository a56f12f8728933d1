/*
 * Checks how the gesture classifier sorts pointer tracks and how the mouse listener feeds a click
 * aggregator and a track recorder. Each classifier test builds tracks with the helper below and
 * calls begin with them. It then calls update, whose return value is the gesture found, and reads
 * the pinch scale, axis and vote counts after that update. The track tests run only where no
 * display covers (0, 0), since their pixel distances are set for 300 dpi. The hold and listener
 * tests pump the message loop so that timers can fire.
 */
#include "toolkit/GestureClassifier.h"
#include "common/MessagePump.h"
#include "common/SyntheticEvents.h"

#include <gtest/gtest.h>

namespace
{
using Track = vantor::GestureTrack;

// A track from (x0, y0) at 0 ms through the points, each 100 ms later.
Track track (juce::Point<int> start, std::initializer_list<juce::Point<int>> points)
{
    // The track starts at time 0, and each point is added 100 ms after the one before, so two
    // points land at 100 and 200 ms.
    Track t (0, start, false);
    juce::int64 time = 0;
    for (auto p : points)
        t.addPoint (time += 100, p);
    return t;
}

// True when the desktop has no display containing the point (0, 0).
bool headless()
{
    return juce::Desktop::getInstance().getDisplays().getDisplayForPoint ({0, 0}) == nullptr;
}
} // namespace

TEST (GestureClassifier, DecidesByTheTracks)
{
    if (!headless())
        GTEST_SKIP() << "lengths are checked at 300 dpi";

    // 300 dpi: 12 px are about 1 mm.
    struct Case
    {
        const char* name;
        std::vector<Track> tracks;
        int expected;
    };
    // At 12 px per mm, the slow move covers 60 px (about 5 mm) in 200 ms and the fast one covers
    // 600 px (about 50 mm) in the same time. The two pointers move in opposite directions.
    const Case cases[] = {
        {"standing still", {track ({100, 100}, {{100, 100}})}, vantor::GestureClassifier::none},
        {"slow move", {track ({100, 100}, {{130, 100}, {160, 100}})}, vantor::GestureClassifier::drag},
        {"fast long move", {track ({100, 100}, {{400, 100}, {700, 100}})}, vantor::GestureClassifier::swipe},
        {"two pointers apart",
         {track ({100, 100}, {{40, 40}}), track ({200, 200}, {{260, 260}})},
         vantor::GestureClassifier::pinch},
    };
    for (const auto& c : cases)
    {
        // A new classifier for each case, so votes and state from one case cannot sway the next.
        vantor::GestureClassifier classifier;
        classifier.begin (c.tracks);
        EXPECT_EQ (classifier.update (c.tracks), c.expected) << c.name;
    }
}

TEST (GestureClassifier, PinchScaleAndVotes)
{
    if (!headless())
        GTEST_SKIP() << "lengths are checked at 300 dpi";

    // Two pointers spreading apart diagonally: the averaged histogram cancels out.
    std::vector<Track> tracks{track ({100, 100}, {{40, 100}}), track ({200, 100}, {{260, 100}})};
    vantor::GestureClassifier classifier;
    classifier.begin (tracks);
    EXPECT_EQ (classifier.update (tracks), vantor::GestureClassifier::pinch);
    // Latest points 220 apart, first points 100 apart, each sum starting at 1.
    EXPECT_DOUBLE_EQ (classifier.getPinchScale(), 221.0 / 101.0);
    EXPECT_EQ (classifier.getPinchAxis(), 1);
    EXPECT_EQ (classifier.getVotes (vantor::GestureClassifier::pinch), 100);

    // A swipe vote doubles the swipe counter and clears drag; a drag vote takes the swipe counter.
    std::vector<Track> fast{track ({100, 100}, {{400, 100}, {700, 100}})};
    vantor::GestureClassifier votes;
    // This classifier begins with a single track that has no points, then updates with the fast
    // track.
    votes.begin ({track ({100, 100}, {})});
    EXPECT_EQ (votes.update (fast), vantor::GestureClassifier::swipe);
    EXPECT_EQ (votes.getVotes (vantor::GestureClassifier::swipe), 400);
}

TEST (GestureClassifier, ASinglePointerHeldIsReported)
{
    struct
    {
        int count = 0;
    } held;
    vantor::GestureClassifier::Settings settings;
    // All three entries are 30 ms, so the hold is due after 30 ms whichever entry the classifier
    // picks.
    settings.holdTimeoutsMs = {30, 30, 30};
    vantor::GestureClassifier classifier (settings);
    classifier.onHeld = [&held] { ++held.count; };
    classifier.begin ({track ({10, 10}, {})});
    // Waits up to 1000 ms for the first hold callback.
    EXPECT_TRUE (testgui::pumpUntil ([&] { return held.count == 1; }, 1000));
    EXPECT_TRUE (classifier.wasHeld());

    classifier.begin ({track ({10, 10}, {}), track ({50, 50}, {})}); // two pointers: no timer
    // 60 ms is twice the hold timeout, and the count staying at 1 shows that no further hold was
    // reported after the two-pointer begin.
    testgui::pumpFor (60);
    EXPECT_EQ (held.count, 1);
}

TEST (GestureMouseListener, DrivesBothWhileEnabledWithTheTimeoutOfTheInputType)
{
    juce::Component c;
    c.setSize (100, 100);
    vantor::ConsecutiveClickAggregator aggregator;
    vantor::GestureTrackRecorder recorder;
    vantor::GestureMouseListener listener (aggregator, recorder);
    // Distinct values let the check below tell which entry a mouse-down picked: a mouse event
    // takes the first, 123.
    listener.clickTimeoutsMs = {123, 456, 789};

    testgui::send (listener, testgui::Mouse::down, testgui::mouseEvent (c, {10.0f, 10.0f}));
    EXPECT_EQ (aggregator.timeout, 123);
    EXPECT_EQ (recorder.getTracks().size(), 1u);
    testgui::send (listener, testgui::Mouse::up, testgui::mouseEvent (c, {10.0f, 10.0f}));
    EXPECT_TRUE (recorder.getTracks().front().ended);

    // While disabled, the mouse-down is not recorded, so the recorder still holds the one track.
    listener.enabled = false;
    testgui::send (listener, testgui::Mouse::down, testgui::mouseEvent (c, {50.0f, 50.0f}));
    EXPECT_EQ (recorder.getTracks().size(), 1u);
    // Pumps past the 123 ms timeout set above before the component, aggregator, recorder and
    // listener go out of scope.
    testgui::pumpFor (200);
}
