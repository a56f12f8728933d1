/*
 * Keeps a view's values under one lock and routes each accepted change to valueChanged on the
 * message thread. setValue accepts only declared ids whose new value differs from the stored one
 * by valuesDiffer. While updates are held, changed ids gather once each in pendingIds until
 * releaseUpdates reports them. reportChange calls valueChanged at once on the message thread; from
 * other threads it queues the id once in queuedIds and triggers the async updater, whose callback
 * delivers the queue later and checks again for a hold.
 */
#include "views/AbstractView.h"

#include <algorithm>
#include <stdexcept>

namespace
{
template <typename T> bool contains (const std::vector<T>& list, const T& item)
{
    return std::find (list.begin(), list.end(), item) != list.end();
}

// Keeping these lists free of duplicates is what makes an id that changed several times get
// reported only once.
void appendOnce (std::vector<AbstractView::ViewableId>& list, AbstractView::ViewableId id)
{
    if (!contains (list, id))
        list.push_back (id);
}
} // namespace

AbstractView::AbstractView() = default;

AbstractView::~AbstractView()
{
    // Stops a delivery that was triggered but has not yet run from calling into this view while it
    // is destroyed.
    queuedDelivery.cancelPendingUpdate();
}

bool AbstractView::setValue (ViewableId id, const juce::var& value)
{
    const juce::ScopedLock sl (lock);

    if (!contains (viewableIds, id))
        return false;

    const auto found = values.find (id);
    // An id that was never set is compared against a void var, so its first non-void value always
    // counts as a change.
    const juce::var current = found != values.end() ? found->second : juce::var();
    if (!valuesDiffer (id, current, value))
        return false;

    // Stored before reporting, so valueChanged reads the new value.
    values[id] = value;

    if (holdingUpdates)
        appendOnce (pendingIds, id);
    else
        reportChange (id);
    return true;
}

juce::var AbstractView::getValue (ViewableId id) const
{
    const juce::ScopedLock sl (lock);
    const auto found = values.find (id);
    // Spelled out: callers and their tests rely on this exact text, which the standard library
    // words differently from one implementation to the next.
    if (found == values.end())
        throw std::out_of_range ("invalid map<K, T> key");
    return found->second;
}

juce::var AbstractView::getValueOr (ViewableId id, const juce::var& fallback) const
{
    const juce::ScopedLock sl (lock);
    const auto found = values.find (id);
    return found != values.end() ? found->second : fallback;
}

bool AbstractView::hasValue (ViewableId id) const
{
    const juce::ScopedLock sl (lock);
    return values.count (id) != 0;
}

bool AbstractView::isViewable (ViewableId id) const
{
    const juce::ScopedLock sl (lock);
    return contains (viewableIds, id);
}

std::vector<AbstractView::ViewableId> AbstractView::getViewableIds() const
{
    const juce::ScopedLock sl (lock);
    return viewableIds;
}

void AbstractView::addViewableIds (const std::vector<ViewableId>& ids)
{
    const juce::ScopedLock sl (lock);
    for (auto id : ids)
        appendOnce (viewableIds, id);
}

void AbstractView::holdUpdates()
{
    const juce::ScopedLock sl (lock);
    holdingUpdates = true;
}

void AbstractView::releaseUpdates()
{
    std::vector<ViewableId> released;
    {
        const juce::ScopedLock sl (lock);
        holdingUpdates = false;
        // Empties pendingIds as the hold ends, so the next hold starts with an empty list, and
        // changes made from here on are reported directly.
        released.swap (pendingIds);
    }
    for (auto id : released)
        reportChange (id);
}

void AbstractView::setOrientation (int newOrientation)
{
    // Stored first, so that orientationChanged sees getOrientation() already returning the new
    // value; it runs on the calling thread without the lock.
    orientation.store (newOrientation);
    orientationChanged (newOrientation);
}

bool AbstractView::valuesDiffer (ViewableId, const juce::var& current, const juce::var& proposed)
{
    return current != proposed;
}

void AbstractView::orientationChanged (int) {}

void AbstractView::repaintValue (ViewableId) {}

void AbstractView::reportChange (ViewableId id)
{
    // On the message thread the change is reported synchronously, inside the caller's setValue or
    // releaseUpdates.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        const juce::ScopedLock sl (lock);
        valueChanged (id);
        return;
    }

    {
        const juce::ScopedLock sl (lock);
        appendOnce (queuedIds, id);
    }
    // Several triggers before the callback runs lead to a single handleAsyncUpdate, which then
    // delivers every id queued so far.
    queuedDelivery.triggerAsyncUpdate();
}

void AbstractView::deliverQueuedChanges()
{
    std::vector<ViewableId> delivering;
    {
        const juce::ScopedLock sl (lock);
        // Ids queued while this delivery runs land in the emptied list and wait for the next async
        // round.
        delivering.swap (queuedIds);
    }

    for (auto id : delivering)
    {
        const juce::ScopedLock sl (lock);
        // A hold that began after the change was queued takes it over.
        if (holdingUpdates)
            appendOnce (pendingIds, id);
        else
            valueChanged (id);
    }
}
