#pragma once

#include "engine/RealtimeParameter.h"
#include "engine/RealtimeParameters.h"
#include "engine/Time.h"
#include "toolkit/NestedTimer.h"
#include "views/AbstractView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// Watches realtime values from the message thread: a timer looks at each watched value and calls
// its callback when the value differs from the one compared last time. The engine only stores
// numbers; nobody is notified from the worker thread.
//
// Instances exist for float, bool, the measurement state, Audio::Time and Audio::TimeRange.
template <typename T> class RealtimeParameterChangeListener
{
public:
    using Callback = std::function<void (const RealtimeParameter<T>&)>;

    // The fastest and the default rate: faster polling than the screen is refreshed gains nothing,
    // and a rate of 0 asks for no particular speed.
    static constexpr unsigned maximumRateHz = 100;
    static constexpr unsigned rateWhenUnsetHz = 1;

    RealtimeParameterChangeListener();
    RealtimeParameterChangeListener (const RealtimeParameter<T>& parameter, Callback callback,
                                     bool notifyAtOnce, unsigned rateHz);
    ~RealtimeParameterChangeListener();

    // Starts watching a value (a value already watched keeps its callback) and (re)starts the
    // timer: after 1 ms when notifyAtOnce is set, which also calls back on that first tick
    // whether or not the value changed, else after one period.
    void addParameter (const RealtimeParameter<T>& parameter, Callback callback, bool notifyAtOnce,
                       unsigned rateHz);

    // The same for a callback that takes the value itself.
    void addListener (const RealtimeParameter<T>& parameter, std::function<void (const T&)> callback,
                      bool notifyAtOnce, unsigned rateHz);

    // Stops the timer for good: nothing is called back afterwards.
    void stop();

    int getPeriodMs() const noexcept { return period; }
    int getTimerIntervalMs() const { return timer.getTimerInterval(); }

    // The difference test of one poll (NaN always differs, so a NaN value is reported every tick).
    static bool differs (const T& last, const T& current) noexcept;

    // A callback that pushes the watched value into a view under an id: floats as doubles, bools
    // as bools, times in their var form. The view must outlive the listener.
    static Callback pushInto (AbstractView& view, AbstractView::ViewableId id);

    // A listener owned by a component: notify at once, 30 Hz. It stops calling back as soon as
    // the component starts being deleted and is deleted on a later turn of the message loop.
    static RealtimeParameterChangeListener*
    createTiedTo (juce::Component& component, const RealtimeParameter<T>& parameter, Callback callback);

private:
    struct Subscription
    {
        Callback callback;
        T lastValue;
        bool notifyPending;
    };

    void poll();

    std::map<const RealtimeParameter<T>*, Subscription> subscriptions;
    NestedTimer timer;
    int period = 1000;
    bool stopped = false;
    std::shared_ptr<bool> alive = std::make_shared<bool> (true);

    JUCE_DECLARE_NON_COPYABLE (RealtimeParameterChangeListener)
};

extern template class RealtimeParameterChangeListener<float>;
extern template class RealtimeParameterChangeListener<bool>;
extern template class RealtimeParameterChangeListener<Audio::RealtimeParameters::MeasurementState>;
extern template class RealtimeParameterChangeListener<Audio::Time>;
extern template class RealtimeParameterChangeListener<Audio::TimeRange>;

namespace juce
{

// The stored form of a list of realtime value names in settings trees: one [names, decorations]
// pair of string arrays per identifier. Anything but an array reads as an empty list.
template <> struct VariantConverter<std::vector<RealtimeParameterIdentifier>>
{
    static std::vector<RealtimeParameterIdentifier> fromVar (const var& v);
    static var toVar (const std::vector<RealtimeParameterIdentifier>& identifiers);
};

// [start, end]; read as start ... max (start, end). Anything but an array reads as 0 ... 0.
template <> struct VariantConverter<Range<int>>
{
    static Range<int> fromVar (const var& v);
    static var toVar (const Range<int>& range);
};

} // namespace juce
