#pragma once

#include "toolkit/ConsecutiveClickAggregator.h"
#include "toolkit/GestureTrack.h"

#include <array>

namespace vantor
{

// Classifies what the pointers of a gesture did (none, tap, drag, swipe, pinch) by votes weighted
// with the time each decision held. Lengths are judged in millimetres of the screen. Message thread
// only.
class GestureClassifier : private juce::Timer
{
public:
    enum Class
    {
        none = 0,
        tap = 1,
        drag = 2,
        swipe = 3,
        pinch = 4
    };

    // Our defaults, in one place: nothing in the system sets them.
    struct Settings
    {
        double tapDistanceMm = 2.0;
        double swipeDistanceMm = 20.0;
        double swipeSpeedMmPerSecond = 100.0;
        double pinchDistanceMm = 5.0;
        // How long a single pointer must stay down to count as held, by input type (mouse, touch, pen).
        std::array<int, 3> holdTimeoutsMs{{600, 500, 500}};
    };

    GestureClassifier();
    explicit GestureClassifier (Settings settingsToUse) : settings (settingsToUse) {}
    ~GestureClassifier() override { stopTimer(); }

    // Starts a gesture at its first press: clears the votes; a single pointer starts the hold timer
    // of its input type.
    void begin (const std::vector<GestureTrack>& tracks);
    // Votes on the tracks as they are now and answers the leading class.
    int update (const std::vector<GestureTrack>& tracks);

    int getLeadingClass() const;
    bool wasHeld() const { return held; }
    // Of the last pinch decision: the scale factor and the axis (1 horizontal, 2 vertical, 0 mixed).
    double getPinchScale() const { return pinchScale; }
    int getPinchAxis() const { return pinchAxis; }
    juce::int64 getVotes (int c) const { return votes[(size_t)c]; }

    Settings settings;
    // Called when a single pointer has been held down for its input type's hold time.
    std::function<void()> onHeld;

private:
    int decide (const std::vector<GestureTrack>& tracks);
    void timerCallback() override;

    std::array<juce::int64, 6> votes{};
    juce::int64 lastVoteTime = 0;
    bool held = false;
    double pinchScale = 1.0;
    int pinchAxis = 0;
};

// Drives a click aggregator and a gesture recorder from one component's mouse events while enabled,
// setting the aggregator's timeout by the pointer's input type before every press.
class GestureMouseListener : public juce::MouseListener
{
public:
    GestureMouseListener (ConsecutiveClickAggregator& aggregatorToDrive,
                          GestureTrackRecorder& recorderToDrive)
        : aggregator (aggregatorToDrive), recorder (recorderToDrive)
    {
    }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    bool enabled = true;
    // Mouse, touch, pen.
    std::array<int, 3> clickTimeoutsMs{{400, 500, 500}};

private:
    ConsecutiveClickAggregator& aggregator;
    GestureTrackRecorder& recorder;
};

} // namespace vantor
