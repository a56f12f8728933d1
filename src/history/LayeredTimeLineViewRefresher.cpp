/*
 * Registers history views by weak reference and follows the measurement state through a listener
 * polled at statePollRateHz. Each state change sets every live view's measuring flag to match,
 * then starts or stops the 33 ms timer. Each timer tick runs update on every view that is still
 * alive.
 */
#include "history/LayeredTimeLineViewRefresher.h"

#include "history/LayeredTimeLineView.h"

LayeredTimeLineViewRefresher::LayeredTimeLineViewRefresher (
    const RealtimeParameter<MeasurementState>& measurementState)
    : timer ([this] { refresh(); })
{
    stateListener.addListener (
        measurementState, [this] (const MeasurementState& state) { stateChanged (state); }, true,
        statePollRateHz);
}

LayeredTimeLineViewRefresher::~LayeredTimeLineViewRefresher()
{
    // The listener stops before the timer, so a late state change cannot start the timer again
    // once it has stopped.
    stateListener.stop();
    timer.stopTimer();
}

bool LayeredTimeLineViewRefresher::addView (ViewReference view)
{
    if (view == nullptr)
        return false;
    // Duplicates are found by the component they point to, not by the shared pointer, so two
    // references to one view count once.
    for (const auto& existing : views)
        if (existing->get() == view->get())
            return false;
    views.push_back (std::move (view));
    return true;
}

void LayeredTimeLineViewRefresher::stateChanged (MeasurementState state)
{
    const bool measuring = state == Audio::RealtimeParameters::measuring;
    // A reference whose component has gone casts to null and is skipped; this class never removes
    // entries from the list.
    for (const auto& reference : views)
        if (auto* view = dynamic_cast<LayeredTimeLineView*> (reference->get()))
            if (view->isMeasuring() != measuring)
                view->setMeasuring (measuring);
    if (measuring)
        timer.startTimer (updateIntervalMs);
    else
        timer.stopTimer();
}

void LayeredTimeLineViewRefresher::refresh()
{
    for (const auto& reference : views)
        if (auto* view = dynamic_cast<LayeredTimeLineView*> (reference->get()))
            view->update();
}
