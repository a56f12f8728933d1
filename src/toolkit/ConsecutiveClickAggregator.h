#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vantor
{

// Turns quick successive presses of a pointer at one place into one press with a click count,
// delivered once the sequence is over: a receiver sees a single, double or triple click instead of
// a stream of presses. All presses of a sequence must come within the timeout of its first press;
// a release at the maximum number of clicks ends the sequence at once. The owner feeds it the mouse
// events of the components it watches. Message thread only.
class ConsecutiveClickAggregator
{
public:
    struct Event
    {
        juce::MouseEvent event;
        juce::WeakReference<juce::Component> component;
        juce::Point<int> pressPosition;   // screen
        juce::Point<int> currentPosition; // screen
    };

    struct Listener
    {
        virtual ~Listener() = default;
        virtual void pressStarted (const Event&) {}
        virtual void aggregatedMouseDown (const Event&) {}
        virtual void aggregatedMouseDrag (const Event&) {}
        virtual void aggregatedMouseUp (const Event&) {}
    };

    // Our defaults: a double-click's usual timing, three clicks at most, 2 mm of play.
    static constexpr int defaultTimeoutMs = 400;
    static constexpr int defaultMaximumClicks = 3;
    static constexpr double defaultMaximumDistanceMm = 2.0;

    ConsecutiveClickAggregator (int timeoutMs = defaultTimeoutMs,
                                int maximumClicksToUse = defaultMaximumClicks,
                                double maximumDistanceMm = defaultMaximumDistanceMm);
    ~ConsecutiveClickAggregator();

    void addListener (Listener* listener) { listeners.add (listener); }
    void removeListener (Listener* listener) { listeners.remove (listener); }

    void mouseDown (const juce::MouseEvent& e);
    void mouseDrag (const juce::MouseEvent& e);
    void mouseUp (const juce::MouseEvent& e);

    int timeout;
    int maximumClicks;
    double maximumDistance; // millimetres

    int getNumPendingPresses() const { return pending.size(); }

private:
    struct PendingMouseDown;

    PendingMouseDown* findSequence (const juce::MouseEvent& e) const;
    void deliverPress (PendingMouseDown& p);
    void finish (PendingMouseDown& p);
    void tick (PendingMouseDown& p);

    juce::ListenerList<Listener> listeners;
    juce::OwnedArray<PendingMouseDown> pending;

    JUCE_DECLARE_NON_COPYABLE (ConsecutiveClickAggregator)
};

// A copy of the event with another number of clicks.
juce::MouseEvent withNumberOfClicks (const juce::MouseEvent& e, int numberOfClicks);

} // namespace vantor
