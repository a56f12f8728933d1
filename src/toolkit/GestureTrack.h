#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

namespace vantor
{

// The path of one pointer from press to release: its length, a histogram of its length per
// direction, the speed and direction of its latest movement, and its points (only the first and the
// latest unless the full trail is kept). Lengths in screen pixels.
class GestureTrack
{
public:
    enum Direction
    {
        none = 0,
        up = 1,
        down = 2,
        left = 3,
        right = 4
    };

    struct Point
    {
        juce::int64 time = 0; // milliseconds
        juce::Point<int> position;
    };

    GestureTrack() = default;
    GestureTrack (const juce::MouseEvent& press, bool keepFullTrail);
    GestureTrack (juce::int64 time, juce::Point<int> position, bool keepFullTrail);

    void addPoint (juce::int64 time, juce::Point<int> position);

    // The direction with the largest share of the path, the first on ties; none without movement.
    int getDominantDirection() const;
    // 1 horizontal (left or right), 2 vertical (up or down), 0 none.
    static int axisOf (int direction);
    int getAxis() const { return axisOf (getDominantDirection()); }

    // Folds the i-th track (counting from 0) into a running mean.
    static void average (GestureTrack& mean, const GestureTrack& track, int index);

    bool isTap (double tapDistanceMm) const;
    bool isSwipe (double swipeDistanceMm, double swipeSpeedMmPerSecond) const;

    Point getFirstPoint() const { return trail.front(); }
    Point getLatestPoint() const { return trail.back(); }
    juce::int64 getDuration() const { return getLatestPoint().time - getFirstPoint().time; }

    int inputType = 0;
    int clicks = 1;
    int modifiers = 0;
    std::shared_ptr<juce::MouseInputSource> source;
    double distance = 0.0;
    std::array<double, 5> histogram{};
    double speed = 0.0;
    int direction = none;
    std::vector<Point> trail{Point{}};
    bool ended = false;
    bool keepFullTrail = false;
};

// Records one track per pressed pointer from the mouse events fed to it, and tells its listeners
// when a track starts, moves or ends, and when the last running track has ended. Message thread
// only.
class GestureTrackRecorder
{
public:
    struct Listener
    {
        virtual ~Listener() = default;
        virtual void trackStarted (const GestureTrack&) {}
        virtual void trackMoved (const GestureTrack&) {}
        virtual void trackEnded (const GestureTrack&) {}
        virtual void allTracksEnded (const std::vector<GestureTrack>&) {}
    };

    explicit GestureTrackRecorder (bool keepFullTrails = false) : keepFullTrail (keepFullTrails) {}

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    void mouseDown (const juce::MouseEvent& e);
    void mouseDrag (const juce::MouseEvent& e);
    void mouseUp (const juce::MouseEvent& e);

    const std::vector<GestureTrack>& getTracks() const { return tracks; }

private:
    GestureTrack* findRunningTrack (const juce::MouseEvent& e);
    template <typename Call> void callListeners (Call&& call);

    bool keepFullTrail;
    std::vector<GestureTrack> tracks;
    std::vector<Listener*> listeners;
};

} // namespace vantor
