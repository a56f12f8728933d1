/*
 * Each press that is not near an open sequence starts a PendingMouseDown. It holds the latest
 * press, runs a timeout timer and collects later presses that land nearby, and listeners hear
 * pressStarted at once. The aggregated press goes out once, when the timer fires or when a drag
 * begins. The release goes out when the sequence ends: on timer expiry after a release, on a
 * release at the maximum count, or on a release after the timer has already stopped. The pending
 * array owns every sequence, and finish deletes it.
 */
#include "toolkit/ConsecutiveClickAggregator.h"

#include "toolkit/DrawHelpers.h"

#include <cmath>

namespace vantor
{
// Builds the event again from every field of the original because the fields of juce::MouseEvent
// are const. Only the click count changes.
juce::MouseEvent withNumberOfClicks (const juce::MouseEvent& e, int numberOfClicks)
{
    return juce::MouseEvent (e.source, e.position, e.mods, e.pressure, e.orientation, e.rotation, e.tiltX,
                             e.tiltY, e.eventComponent, e.originalComponent, e.eventTime, e.mouseDownPosition,
                             e.mouseDownTime, numberOfClicks, e.mouseWasDraggedSinceMouseDown());
}

struct ConsecutiveClickAggregator::PendingMouseDown : public juce::Timer
{
    PendingMouseDown (ConsecutiveClickAggregator& owner, const juce::MouseEvent& e)
        : aggregator (owner), press (std::make_unique<juce::MouseEvent> (withNumberOfClicks (e, 1))),
          component (e.eventComponent), pressPosition (e.getScreenPosition())
    {
    }

    void timerCallback() override { aggregator.tick (*this); }

    Event makeEvent (const juce::MouseEvent& e, juce::Point<int> current) const
    {
        return {e, component, pressPosition, current};
    }

    ConsecutiveClickAggregator& aggregator;
    int clicks = 1;
    std::unique_ptr<juce::MouseEvent> press;
    juce::WeakReference<juce::Component> component;
    juce::Point<int> pressPosition;
    bool pressDelivered = false;
    std::unique_ptr<juce::MouseEvent> release;
    juce::Point<int> releasePosition;
};

ConsecutiveClickAggregator::ConsecutiveClickAggregator (int timeoutMs, int maximumClicksToUse,
                                                        double maximumDistanceMm)
    : timeout (timeoutMs), maximumClicks (maximumClicksToUse), maximumDistance (maximumDistanceMm)
{
}

ConsecutiveClickAggregator::~ConsecutiveClickAggregator() = default;

ConsecutiveClickAggregator::PendingMouseDown*
ConsecutiveClickAggregator::findSequence (const juce::MouseEvent& e) const
{
    const auto position = e.getScreenPosition();
    // The limit is converted from millimetres to pixels at the event's screen position, so it
    // follows the pixel density of the display under the pointer.
    const auto limit = juce::roundToInt (DrawHelpers::millimetresToPixels (maximumDistance, position));

    PendingMouseDown* best = nullptr;
    int bestDistance = 0;
    for (auto* p : pending)
    {
        // Skips sequences whose component is gone, whose latest press is newer than this event, or
        // that come from another input type (mouse against touch).
        if (p->component == nullptr || p->press->eventTime > e.eventTime ||
            p->press->source.getType() != e.source.getType())
            continue;
        const auto distance = (int)position.getDistanceFrom (p->pressPosition);
        // Distance is measured from the sequence's first press, and a press exactly at the limit
        // does not join. Among the candidates the nearest wins: with a limit of 8 px and sequences
        // at 3 px and 6 px, the 3 px one is chosen.
        if (distance < limit && (best == nullptr || distance < bestDistance))
        {
            best = p;
            bestDistance = distance;
        }
    }
    return best;
}

void ConsecutiveClickAggregator::mouseDown (const juce::MouseEvent& e)
{
    // A press joins its sequence: the count rises, the stored press is replaced and an earlier
    // release is dropped, so only the last release is reported. The timer is not restarted, so
    // every press must come within the timeout of the first one.
    if (auto* p = findSequence (e))
    {
        ++p->clicks;
        p->press = std::make_unique<juce::MouseEvent> (withNumberOfClicks (e, p->clicks));
        p->component = e.eventComponent;
        p->release.reset();
        return;
    }

    // A new sequence has no earlier position, so pressStarted gets the press position as its
    // current position.
    auto* p = pending.add (new PendingMouseDown (*this, e));
    p->startTimer (timeout);
    const auto event = p->makeEvent (e, p->pressPosition);
    listeners.call ([&event] (Listener& l) { l.pressStarted (event); });
}

void ConsecutiveClickAggregator::mouseDrag (const juce::MouseEvent& e)
{
    auto* p = findSequence (e);
    // A drag counts only after real movement. The press is then delivered early so that receivers
    // see the down before the first drag.
    if (p == nullptr || !e.mouseWasDraggedSinceMouseDown())
        return;

    p->stopTimer();
    deliverPress (*p);
    const auto event = p->makeEvent (withNumberOfClicks (e, p->clicks), e.getScreenPosition());
    listeners.call ([&event] (Listener& l) { l.aggregatedMouseDrag (event); });
}

void ConsecutiveClickAggregator::mouseUp (const juce::MouseEvent& e)
{
    auto* p = findSequence (e);
    // A release with no sequence (for example, a press made too far away) passes straight through
    // with the event's own click count and press position.
    if (p == nullptr)
    {
        const Event event{e, e.eventComponent, e.getMouseDownScreenPosition(), e.getScreenPosition()};
        listeners.call ([&event] (Listener& l) { l.aggregatedMouseUp (event); });
        return;
    }

    p->release = std::make_unique<juce::MouseEvent> (withNumberOfClicks (e, p->clicks));
    p->releasePosition = e.getScreenPosition();
    // With a maximum of 3, the third release ends the sequence now. An earlier release waits for
    // the timer. If the timer was already stopped by a tick or a drag, the release ends the
    // sequence at once.
    if (p->clicks >= maximumClicks)
        tick (*p);
    else if (!p->isTimerRunning())
        finish (*p);
}

void ConsecutiveClickAggregator::deliverPress (PendingMouseDown& p)
{
    if (p.pressDelivered)
        return;
    p.pressDelivered = true;
    const auto event = p.makeEvent (*p.press, p.pressPosition);
    listeners.call ([&event] (Listener& l) { l.aggregatedMouseDown (event); });
}

void ConsecutiveClickAggregator::tick (PendingMouseDown& p)
{
    p.stopTimer();
    // Called from the timer or at the maximum count. Without a release yet, the sequence stays
    // pending with its timer stopped until mouseUp finishes it.
    deliverPress (p);
    if (p.release != nullptr)
        finish (p);
}

void ConsecutiveClickAggregator::finish (PendingMouseDown& p)
{
    if (p.release != nullptr)
    {
        const auto event = p.makeEvent (*p.release, p.releasePosition);
        listeners.call ([&event] (Listener& l) { l.aggregatedMouseUp (event); });
    }
    // Safe from the pending press's own timer callback: nothing of it is touched afterwards.
    pending.removeObject (&p);
}

} // namespace vantor
