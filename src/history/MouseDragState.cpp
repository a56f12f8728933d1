/*
 * Tracks one pointer gesture. Each mouse event notes the movement since the last one and the
 * pointer's fraction of the component. A drag becomes a pan or zoom gesture once the pointer is
 * far enough from where the button went down. The axis is chosen once, when the gesture starts,
 * and holds until reset. A press ends only a wheel gesture.
 */
#include "history/MouseDragState.h"

#include <cmath>

void MouseDragState::update (juce::Point<int> position, int width, int height)
{
    delta = position - lastPosition;
    // A zero component leaves the last direction as it was, so a purely vertical move keeps the
    // horizontal direction.
    if (delta.x != 0)
        horizontalDirection = delta.x > 0 ? 2 : 1;
    if (delta.y != 0)
        verticalDirection = delta.y > 0 ? 2 : 1;
    lastPosition = position;
    // A component without size gives no proportion: the pointer counts as at its origin.
    relativePosition = {width > 0 ? (float)position.x / (float)width : 0.0f,
                        height > 0 ? (float)position.y / (float)height : 0.0f};
}

void MouseDragState::update (const juce::MouseEvent& event)
{
    const auto* component = event.eventComponent;
    update (event.getPosition(), component != nullptr ? component->getWidth() : 0,
            component != nullptr ? component->getHeight() : 0);
}

void MouseDragState::setWheelDeltas (float deltaX, float deltaY)
{
    // For example, a wheel delta of -0.3 becomes -30 and sets the direction to 1.
    wheelDelta = {(int)std::nearbyint (deltaX * 100.0f), (int)std::nearbyint (deltaY * 100.0f)};
    if (wheelDelta.x != 0)
        wheelHorizontalDirection = wheelDelta.x > 0 ? 2 : 1;
    if (wheelDelta.y != 0)
        wheelVerticalDirection = wheelDelta.y > 0 ? 2 : 1;
}

void MouseDragState::reset()
{
    *this = MouseDragState();
}

bool MouseDragState::isFarEnoughToStart (juce::Point<float> mouseDown, juce::Point<int> position)
{
    const float distance = std::hypot (mouseDown.x - (float)position.x, mouseDown.y - (float)position.y);
    // Rounded to whole pixels: a move of 3 by 4 (distance 5) does not start a gesture, while 4 by
    // 4 (about 5.66, rounded to 6) does.
    return std::nearbyint (distance) >= 6.0f;
}

int MouseDragState::axisOfMovement (juce::Point<float> mouseDown, juce::Point<int> position)
{
    // The angle of the movement from straight down, compared in whole pixels so that exactly
    // 45 degrees falls on the same side on every machine.
    const long dx = std::lround (mouseDown.x) - position.x;
    const long dy = position.y - std::lround (mouseDown.y);
    const long ax = std::abs (dx), ay = std::abs (dy);
    // From a press at (10,10), the pointer at (14,14) gives horizontal and at (14,6) gives
    // vertical. No movement at all counts as vertical.
    return (ax > ay || (ax == ay && dy > 0)) ? horizontal : vertical;
}

bool MouseDragState::startDragIfFarEnough (juce::Point<float> mouseDown, juce::Point<int> position)
{
    // Only an idle state can start, so the axis is set at most once per gesture.
    if (mode != idle || !isFarEnoughToStart (mouseDown, position))
        return false;
    axis = axisOfMovement (mouseDown, position);
    mode = dragging;
    return true;
}

void MouseDragState::press (const juce::MouseEvent& event)
{
    if (mode == wheel)
        mode = idle;
    update (event);
}

bool MouseDragState::dragTo (const juce::MouseEvent& event)
{
    update (event);
    return mode == idle && startDragIfFarEnough (event.mouseDownPosition, event.getPosition());
}

void MouseDragState::showCursor (const juce::MouseEvent& event) const
{
    if (event.eventComponent == nullptr)
        return;
    auto cursor = juce::MouseCursor::NormalCursor;
    if (mode == dragging)
        cursor = axis == horizontal ? juce::MouseCursor::DraggingHandCursor : juce::MouseCursor::LeftRightResizeCursor;
    event.eventComponent->setMouseCursor (cursor);
}
