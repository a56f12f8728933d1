#pragma once

#include "engine/RealtimeParameter.h"
#include "engine/RealtimeParameters.h"
#include "toolkit/NestedTimer.h"
#include "views/RealtimeParameterChangeListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// Switches the registered history views between their two repaint regimes: while a measurement
// runs, one 33 ms pass updates every view; otherwise each view's layers repaint on their own ticks.
// Message thread.
class LayeredTimeLineViewRefresher
{
public:
    using MeasurementState = Audio::RealtimeParameters::MeasurementState;
    using ViewReference = std::shared_ptr<juce::WeakReference<juce::Component>>;

    static constexpr unsigned statePollRateHz = 50;
    static constexpr int updateIntervalMs = 33;

    explicit LayeredTimeLineViewRefresher (const RealtimeParameter<MeasurementState>& measurementState);
    ~LayeredTimeLineViewRefresher();

    // False, and nothing added, when the view is registered already.
    bool addView (ViewReference view);

    bool isRefreshing() const { return timer.isTimerRunning(); }

private:
    void stateChanged (MeasurementState state);
    void refresh();

    std::vector<ViewReference> views;
    RealtimeParameterChangeListener<MeasurementState> stateListener;
    NestedTimer timer;

    JUCE_DECLARE_NON_COPYABLE (LayeredTimeLineViewRefresher)
};
