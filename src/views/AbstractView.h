#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <map>
#include <vector>

// The root of every view: a small set of named values that controllers push in and the view
// reports as changes. A viewable id is the address of a static identifier that the view class
// declares; ids are compared and ordered by that address, never by text.
//
// Values may be set from any thread. A change is decided and stored on the setting thread under
// the view's lock; it is reported (valueChanged) on the message thread only: at once when the
// value is set there, otherwise on a later turn of the message loop, once per id however often
// it changed in between.
class AbstractView
{
public:
    using ViewableId = const juce::Identifier*;

    AbstractView();
    virtual ~AbstractView();

    // True when the value was accepted as a change. Ids the view does not declare are refused.
    bool setValue (ViewableId id, const juce::var& value);
    // Throws std::out_of_range ("invalid map<K, T> key") for an id that was never set.
    juce::var getValue (ViewableId id) const;
    juce::var getValueOr (ViewableId id, const juce::var& fallback) const;
    bool hasValue (ViewableId id) const;

    bool isViewable (ViewableId id) const;
    std::vector<ViewableId> getViewableIds() const;
    void addViewableIds (const std::vector<ViewableId>& ids);

    // Brackets a burst of values so that each changed id is reported once. Not counted: the first
    // releaseUpdates ends any nesting.
    void holdUpdates();
    void releaseUpdates();

    struct ScopedUpdateHold
    {
        explicit ScopedUpdateHold (AbstractView& v) : view (v) { view.holdUpdates(); }
        ~ScopedUpdateHold() { view.releaseUpdates(); }
        AbstractView& view;
        JUCE_DECLARE_NON_COPYABLE (ScopedUpdateHold)
    };

    int getOrientation() const noexcept { return orientation.load(); }
    void setOrientation (int newOrientation);
    bool isVertical() const noexcept { return getOrientation() < 2; }

    virtual bool valuesDiffer (ViewableId id, const juce::var& current, const juce::var& proposed);
    virtual void orientationChanged (int newOrientation);
    // Runs on the message thread with the view's lock held, so it may read values again.
    virtual void valueChanged (ViewableId id) = 0;
    virtual void repaintValue (ViewableId id);

    juce::CriticalSection& getLock() const noexcept { return lock; }

private:
    // Message thread: at once; elsewhere: queued for the message thread.
    void reportChange (ViewableId id);
    void deliverQueuedChanges();

    struct QueuedChangeDelivery : public juce::AsyncUpdater
    {
        explicit QueuedChangeDelivery (AbstractView& v) : view (v) {}
        void handleAsyncUpdate() override { view.deliverQueuedChanges(); }
        AbstractView& view;
    };

    std::atomic<int> orientation{0};
    std::map<ViewableId, juce::var> values;
    std::vector<ViewableId> viewableIds;
    bool holdingUpdates = false;
    std::vector<ViewableId> pendingIds;
    mutable juce::CriticalSection lock;

    std::vector<ViewableId> queuedIds;
    QueuedChangeDelivery queuedDelivery{*this};

    JUCE_DECLARE_NON_COPYABLE (AbstractView)
};
