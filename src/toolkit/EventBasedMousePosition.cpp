/*
 * Tracks the mouse over a component from its own and its children's mouse events, updating
 * position and isOver before each callback runs.
 */
#include "toolkit/EventBasedMousePosition.h"

EventBasedMousePosition::EventBasedMousePosition (juce::Component& componentToWatch)
    : component (&componentToWatch)
{
    // With true, events from the component's children are delivered too.
    component->addMouseListener (this, true);
}

EventBasedMousePosition::~EventBasedMousePosition()
{
    component->removeMouseListener (this);
}

void EventBasedMousePosition::mouseMove (const juce::MouseEvent& e)
{
    update (e, onMove);
}

void EventBasedMousePosition::mouseEnter (const juce::MouseEvent& e)
{
    update (e, onEnter);
}

void EventBasedMousePosition::mouseExit (const juce::MouseEvent& e)
{
    update (e, onExit);
}

void EventBasedMousePosition::update (const juce::MouseEvent& e,
                                      const std::function<void (const juce::MouseEvent&)>& callback)
{
    // Child events are converted into the watched component's coordinates. On a mouseExit from a
    // child into the parent, the point is still inside, so isOver stays true.
    position = component->getLocalPoint (e.eventComponent, e.getPosition());
    isOver = component->reallyContains (position.toFloat(), true);
    if (!isOver)
        position = {-1, -1};
    if (callback)
        callback (e);
}
