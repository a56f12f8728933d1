#pragma once

#include "engine/RealtimeParameters.h"
#include "engine/ValueTreePropertyListener.h"
#include "history/AnimationContextRel.h"
#include "toolkit/NestedTimer.h"
#include "views/RealtimeParameterChangeListener.h"

#include <optional>

// Keeps the shared animation context following the measurement: the full range grows with the
// measured time and, while "historyAutoScroll" is on, the shown range keeps to the newest time.
// Changes collect between ticks of a 30 ms timer and are handled together.
class HistoryFollowController
{
public:
    enum Changes
    {
        measurementStateChanged = 1,
        followSettingsChanged = 2,
        timeAdvanced = 4,
        resetHappened = 8
    };

    // Everything one follow step looks at.
    struct Inputs
    {
        AnimationContextRel stored;
        Audio::Time receivedHostTime;
        Audio::Time currentHostTime;
        Audio::Time hostTimeAfterJump;
        Audio::TimeRange hostTimeRange;
        Audio::TimeRange measuredTimeRange;
        int measurementState = Audio::RealtimeParameters::noMeasurement;
        bool showRelativeTime = false;
        bool autoScroll = false;
        int changes = 0;
    };

    // The context after one step, or nothing when there is no valid host time.
    static std::optional<AnimationContextRel> update (const Inputs& inputs);

    HistoryFollowController (juce::ValueTree uiTree, Audio::RealtimeParameters& values);
    ~HistoryFollowController();

    // One step with the given changes against the current values; stores the result.
    void update (int changes);
    int getPendingChanges() const noexcept { return pending; }

private:
    void reset();
    void timeArrived();

    juce::CachedValue<AnimationContextRel> animationContext;
    juce::CachedValue<bool> showRelativeTime;
    juce::CachedValue<bool> historyAutoScroll;
    Audio::RealtimeParameters& parameters;
    RealtimeParameterChangeListener<Audio::Time> timeListener;
    RealtimeParameterChangeListener<Audio::TimeRange> rangeListener;
    RealtimeParameterChangeListener<bool> resetListener;
    RealtimeParameterChangeListener<Audio::RealtimeParameters::MeasurementState> stateListener;
    ValueTreePropertyListener settingsListener;
    Audio::Time receivedHostTime;
    NestedTimer followTimer;
    int pending = 0;

    JUCE_DECLARE_NON_COPYABLE (HistoryFollowController)
};
