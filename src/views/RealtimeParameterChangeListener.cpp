/*
 * Polls realtime engine values from a message-thread timer and calls back when a value has
 * changed, with one overloaded change test and one var conversion per supported value type. Each
 * listener keeps a map from watched value to its callback, the last compared value and a pending
 * first notification. A single timer serves every subscription in a listener, and its period is
 * set by the latest addParameter call. Helpers build callbacks that push values into views, or
 * listeners owned by a component. The file also holds the juce var converters for lists of
 * realtime value identifiers and for integer ranges.
 */
#include "views/RealtimeParameterChangeListener.h"

#include "toolkit/ComponentOwnedObjectDeleteHelper.h"

#include <cmath>

namespace
{
using MeasurementState = Audio::RealtimeParameters::MeasurementState;

// NaN compares unequal to itself, so the isnan checks make a NaN on either side count as a change
// on every tick.
bool changed (float last, float current) noexcept
{
    return last != current || std::isnan (last) || std::isnan (current);
}

bool changed (bool last, bool current) noexcept
{
    return last != current;
}

bool changed (MeasurementState last, MeasurementState current) noexcept
{
    return last != current;
}

// A time counts as changed when its sample count or its rate differs, or when either rate is NaN.
bool changed (const Audio::Time& last, const Audio::Time& current) noexcept
{
    return last.samples != current.samples || last.sampleRate != current.sampleRate ||
           std::isnan (last.sampleRate) || std::isnan (current.sampleRate);
}

// A range changes when either its start or its end changes under the time test above.
bool changed (const Audio::TimeRange& last, const Audio::TimeRange& current) noexcept
{
    return changed (last.getStart(), current.getStart()) || changed (last.getEnd(), current.getEnd());
}

juce::var toVar (float v)
{
    return juce::var (static_cast<double> (v));
}
juce::var toVar (bool v)
{
    return juce::var (v);
}
// The state is stored in the var as its underlying integer.
juce::var toVar (MeasurementState v)
{
    return juce::var (static_cast<int> (v));
}
juce::var toVar (const Audio::Time& v)
{
    return juce::VariantConverter<Audio::Time>::toVar (v);
}
juce::var toVar (const Audio::TimeRange& v)
{
    return Audio::TimeRange::toVar (v);
}
} // namespace

// Overload resolution on T picks one of the changed() tests above, so only the five instantiated
// types compile here.
template <typename T>
bool RealtimeParameterChangeListener<T>::differs (const T& last, const T& current) noexcept
{
    return changed (last, current);
}

// Each timer tick runs poll(); the timer is not started until a value is added.
template <typename T>
RealtimeParameterChangeListener<T>::RealtimeParameterChangeListener() : timer ([this] { poll(); })
{
}

template <typename T>
RealtimeParameterChangeListener<T>::RealtimeParameterChangeListener (const RealtimeParameter<T>& parameter,
                                                                     Callback callback, bool notifyAtOnce,
                                                                     unsigned rateHz)
    : RealtimeParameterChangeListener()
{
    addParameter (parameter, std::move (callback), notifyAtOnce, rateHz);
}

template <typename T> RealtimeParameterChangeListener<T>::~RealtimeParameterChangeListener()
{
    // Stopping the timer first keeps a pending tick from running poll() on a half-destroyed
    // object.
    timer.stopTimer();
}

template <typename T>
void RealtimeParameterChangeListener<T>::addParameter (const RealtimeParameter<T>& parameter,
                                                       Callback callback, bool notifyAtOnce, unsigned rateHz)
{
    // After stop(), new values are ignored, so a stopped listener never restarts its timer.
    if (stopped)
        return;

    // std::map::emplace does nothing when the key is already present, so a value added twice keeps
    // its first callback and last value.
    subscriptions.emplace (&parameter, Subscription{std::move (callback), parameter.get(), notifyAtOnce});

    // Examples: 30 Hz gives 1000 / 30 = 33 ms (truncated); 0 Hz falls back to 1 Hz, which is 1000
    // ms; 500 Hz is clamped to 100 Hz, which is 10 ms.
    const unsigned rate = rateHz == 0 ? rateWhenUnsetHz : juce::jmin (rateHz, maximumRateHz);
    period = static_cast<int> (1000.0 / static_cast<double> (rate));
    // Every call restarts the timer, and period belongs to the whole listener, so the last call's
    // rate applies to every watched value.
    timer.startTimer (notifyAtOnce ? 1 : period);
}

template <typename T>
void RealtimeParameterChangeListener<T>::addListener (const RealtimeParameter<T>& parameter,
                                                      std::function<void (const T&)> callback,
                                                      bool notifyAtOnce, unsigned rateHz)
{
    addParameter (
        parameter,
        [callback = std::move (callback)] (const RealtimeParameter<T>& p)
        {
            // An empty std::function is skipped instead of throwing bad_function_call.
            if (callback)
                callback (p.get());
        },
        notifyAtOnce, rateHz);
}

template <typename T> void RealtimeParameterChangeListener<T>::stop()
{
    // The flag also makes a poll that is already running return after its current callback.
    stopped = true;
    timer.stopTimer();
}

template <typename T> void RealtimeParameterChangeListener<T>::poll()
{
    // A callback may delete this listener; the weak pointer expires together with the member
    // alive, so the loop can tell and return without touching freed members.
    const std::weak_ptr<bool> stillAlive = alive;

    for (auto it = subscriptions.begin(); it != subscriptions.end(); ++it)
    {
        const T current = it->first->get();
        auto& subscription = it->second;
        const bool report = differs (subscription.lastValue, current) || subscription.notifyPending;

        // The compared value is kept, not one read after the callback: a change that lands while
        // the callback runs is then reported by the next tick instead of being lost.
        subscription.lastValue = current;
        if (!report)
            continue;

        // The pending flag is cleared before the callback, so the forced first notification fires
        // only once even if the callback re-enters.
        subscription.notifyPending = false;
        // The callback is copied, so it stays valid while it runs even if the listener or its map
        // entry is destroyed inside it.
        const auto callback = subscription.callback;
        if (callback)
            callback (*it->first);
        // Leaving here is needed because the iterator and the members may already be gone.
        if (stillAlive.expired() || stopped)
            return;
    }

    // The first tick may come after 1 ms for notifyAtOnce; this switches to the regular period,
    // and it restarts the timer only when the interval differs, so the timer is not reset on every
    // tick.
    if (timer.getTimerInterval() != period)
        timer.startTimer (period);
}

template <typename T>
typename RealtimeParameterChangeListener<T>::Callback
RealtimeParameterChangeListener<T>::pushInto (AbstractView& view, AbstractView::ViewableId id)
{
    // The view is captured by reference, and the toVar overload for T decides the stored form of
    // the value.
    return [&view, id] (const RealtimeParameter<T>& p) { view.setValue (id, toVar (p.get())); };
}

template <typename T>
RealtimeParameterChangeListener<T>*
RealtimeParameterChangeListener<T>::createTiedTo (juce::Component& component,
                                                  const RealtimeParameter<T>& parameter, Callback callback)
{
    // Stopped by its owner as soon as the component goes, deleted later.
    auto listener =
        std::make_unique<RealtimeParameterChangeListener> (parameter, std::move (callback), true, 30);
    // The raw pointer is taken before ownership moves into the helper; the caller may use it only
    // while the component exists.
    auto* result = listener.get();
    vantor::ComponentOwnedObjectDeleteHelper<RealtimeParameterChangeListener>::create (
        component, std::move (listener), true);
    return result;
}

// These explicit instantiations match the extern template declarations in the header, so the
// member definitions are compiled only in this file.
template class RealtimeParameterChangeListener<float>;
template class RealtimeParameterChangeListener<bool>;
template class RealtimeParameterChangeListener<MeasurementState>;
template class RealtimeParameterChangeListener<Audio::Time>;
template class RealtimeParameterChangeListener<Audio::TimeRange>;

namespace juce
{

// Each element is read as [names, decorations]; a part that is not an array is skipped, so it
// gives an identifier with no names or no added decorations.
std::vector<RealtimeParameterIdentifier>
VariantConverter<std::vector<RealtimeParameterIdentifier>>::fromVar (const var& v)
{
    std::vector<RealtimeParameterIdentifier> identifiers;
    const auto* elements = v.getArray();
    if (elements == nullptr)
        return identifiers;

    // The size of the outer array bounds the result, so one reserve avoids regrowth.
    identifiers.reserve (static_cast<std::size_t> (elements->size()));
    for (const auto& element : *elements)
    {
        StringArray names;
        if (const auto* list = element[0].getArray())
            for (const auto& name : *list)
                names.add (name.toString());

        RealtimeParameterIdentifier identifier (names);
        if (const auto* list = element[1].getArray())
            for (const auto& pattern : *list)
                identifier = identifier.withDecoration (pattern.toString());
        identifiers.push_back (std::move (identifier));
    }
    return identifiers;
}

// This writes the same [names, decorations] pairs that fromVar reads, so a round trip keeps the
// names and decorations in order.
var VariantConverter<std::vector<RealtimeParameterIdentifier>>::toVar (
    const std::vector<RealtimeParameterIdentifier>& identifiers)
{
    Array<var> elements;
    for (const auto& identifier : identifiers)
    {
        Array<var> names;
        for (const auto& name : identifier.getNames())
            names.add (name);
        Array<var> patterns;
        for (const auto& pattern : identifier.getDecorations())
            patterns.add (pattern);
        elements.add (Array<var> ({var (names), var (patterns)}));
    }
    return elements;
}

// Example: [2, 7] gives 2 to 7, and [5, 2] gives 5 to 5 because the end is raised to the start, so
// the range never has a negative length.
Range<int> VariantConverter<Range<int>>::fromVar (const var& v)
{
    if (!v.isArray())
        return {};
    const int start = v[0];
    const int end = v[1];
    return {start, jmax (start, end)};
}

var VariantConverter<Range<int>>::toVar (const Range<int>& range)
{
    // This is stored as a two-element array, the form fromVar expects.
    return Array<var> ({var (range.getStart()), var (range.getEnd())});
}

} // namespace juce
