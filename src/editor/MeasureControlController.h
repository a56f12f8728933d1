#pragma once

#include "engine/RealtimeParameters.h"
#include "engine/ValueTreePropertyListener.h"
#include "toolkit/NestedTimer.h"
#include "views/RealtimeParameterChangeListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace Audio
{
class PluginProcessor;
}

// Keeps the start/stop button's icon in step with the measurement: a stop square while measuring
// on the system clock, a pause sign while measuring on another time base, a play triangle
// otherwise. A measurement stopped on a time base that can resume makes the button blink once a
// second until it starts again or is reset. Message thread only.
class MeasureControlController
{
public:
    using MeasurementState = Audio::RealtimeParameters::MeasurementState;

    explicit MeasureControlController (Audio::PluginProcessor& processor);
    ~MeasureControlController();

    // The button must be a juce::DrawableButton; it is only watched, never owned.
    void setStartStopButton (juce::Component* button);

    // With swapOnly, flips the blinking button's colours and nothing else; otherwise follows the
    // host's transport (when synced) and sets the icon.
    void updateButton (bool swapOnly);
    void onMeasurementStateChanged();
    // A start, a stop or a sync change by hand ends the blinking, with the button's own colours.
    void stopBlinkingUnlessSynced();

    void storeButtonColours (juce::Component* button, const juce::String& name);
    void applyButtonColours (juce::Component* button, const juce::String& name);
    static void swapButtonColours (juce::Component* button);

    bool isBlinking() const { return blinkTimer.isTimerRunning(); }
    juce::Component* getBlinkTarget() const { return blinkTarget.get(); }

    // The icon in a 20 x 20 box.
    static juce::Path createIconPath (MeasurementState state, const juce::Identifier& timeLine);

    static constexpr int blinkIntervalMs = 1000;
    static constexpr unsigned pollRateHz = 50;

private:
    juce::FillType getSavedFill (const juce::String& key) const;
    juce::Identifier getTimeLine() const;

    const RealtimeParameter<MeasurementState>* measurementState;
    const RealtimeParameter<bool>* hostIsRunning;
    juce::ValueTree engineTree;
    juce::CachedValue<bool> syncToHost;
    juce::CachedValue<bool> shouldMeasure;
    juce::WeakReference<juce::Component> startStopButton;
    juce::WeakReference<juce::Component> blinkTarget;
    NestedTimer blinkTimer{[this] { updateButton (true); }};
    std::map<juce::String, juce::FillType> savedColours;
    RealtimeParameterChangeListener<MeasurementState> stateListener;
    RealtimeParameterChangeListener<bool> hostListener;
    ValueTreePropertyListener propertyListener;

    JUCE_DECLARE_NON_COPYABLE (MeasureControlController)
};
