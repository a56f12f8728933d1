#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The bookkeeping of one mouse or wheel gesture over a history view.
struct MouseDragState
{
    enum Mode
    {
        dragging = 0,
        wheel = 1,
        idle = 3
    };
    enum Axis
    {
        none = 0,
        vertical = 1,  // zoom
        horizontal = 2 // pan
    };
    // Directions: 1 upwards or leftwards (negative), 2 downwards or rightwards, 0 not yet.

    int mode = idle;
    int axis = none;
    juce::Point<int> lastPosition;
    juce::Point<float> relativePosition;
    juce::Point<int> delta;
    int verticalDirection = 0;
    int horizontalDirection = 0;
    juce::Point<int> wheelDelta;
    int wheelVerticalDirection = 0;
    int wheelHorizontalDirection = 0;

    // The movement since the previous event and the pointer as a fraction of the component.
    void update (juce::Point<int> position, int width, int height);
    void update (const juce::MouseEvent& event);
    // Wheel deltas times 100, rounded to nearest even; directions change only for non-zero parts.
    void setWheelDeltas (float deltaX, float deltaY);
    // Idle again, everything else cleared.
    void reset();

    // Whether a pointer this far from where the button went down starts a gesture (6 pixels).
    static bool isFarEnoughToStart (juce::Point<float> mouseDown, juce::Point<int> position);
    // Horizontal (pan) for a mostly sideways movement and for exactly 45 degrees downwards;
    // vertical (zoom) otherwise, exactly 45 degrees upwards included.
    static int axisOfMovement (juce::Point<float> mouseDown, juce::Point<int> position);

    // A drag that has gone far enough becomes a gesture on its axis; true when it started now.
    bool startDragIfFarEnough (juce::Point<float> mouseDown, juce::Point<int> position);

    // A button press: a wheel gesture ends and the pointer is noted.
    void press (const juce::MouseEvent& event);
    // A drag event: the movement is noted and a gesture starts once the pointer has gone far
    // enough; true when it started with this event.
    bool dragTo (const juce::MouseEvent& event);
    // Shows on the event's component a hand while panning, left-right arrows while zooming and
    // the normal cursor otherwise.
    void showCursor (const juce::MouseEvent& event) const;
};

// What one application of the zoom and pan arithmetic needs besides the context.
struct GestureParameters
{
    MouseDragState state;
    juce::int64 samplesPerPixel = 0;
    bool invertHorizontal = false;
    bool invertVertical = false;
    bool limitToFullLength = false;
    bool snapToGrid = false;
    bool anchorAtEnd = false;
};
