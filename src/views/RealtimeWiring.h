#pragma once

#include "engine/RealtimeParameter.h"
#include "engine/RealtimeParameters.h"
#include "views/AbstractView.h"
#include "views/RealtimeParameterChangeListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace Processing
{
class ProfileManager;
}

// Small pieces that connect views to the engine's realtime values. Each listener belongs to the
// component it serves and goes with it. Message thread only.

// Sets the view's viewable value to the realtime value whenever it changes, at once and then
// polled rateHz times per second.
RealtimeParameterChangeListener<float>* attachRealtimeParameterListener (juce::Component& viewComponent,
                                                                         AbstractView& view,
                                                                         AbstractView::ViewableId id,
                                                                         const RealtimeParameter<float>& value,
                                                                         unsigned rateHz = 30);

// Shows the normal value, or the dialogue value instead while the dialogue values are shown
// (Compliancy::showsDialogueValues for the active profile and the switch value, the measured
// dialogue ratio): on every change of the three values (polled 30 times per second) and of the
// profile, switched or edited.
void subscribeLayerToRealtimeParameters (juce::Component& viewComponent, AbstractView& view,
                                         AbstractView::ViewableId id, const RealtimeParameter<float>& switchValue,
                                         const RealtimeParameter<float>& normalValue,
                                         const RealtimeParameter<float>& dialogueValue,
                                         Processing::ProfileManager& profiles);

// The value the layer shows now (the rule above).
const RealtimeParameter<float>& chooseDialogueAwareValue (const RealtimeParameter<float>& switchValue,
                                                          const RealtimeParameter<float>& normalValue,
                                                          const RealtimeParameter<float>& dialogueValue,
                                                          const Processing::ProfileManager& profiles);

// Whether the dialogue values are shown now, for the active profile and the measured ratio.
bool showsDialogueValues (const Processing::ProfileManager& profiles,
                          const RealtimeParameter<float>& dialogRatio);

// Runs the update whenever the dialogue ratio, one of the given values (each polled 30 times per
// second, the first poll at once) or the active profile (switched or edited) changes, for as long
// as the component lives: everything that decides between a value and its dialogue value.
void followDialogueChoice (juce::Component& component, const RealtimeParameter<float>& dialogRatio,
                           const std::vector<const RealtimeParameter<float>*>& values,
                           Processing::ProfileManager& profiles, std::function<void()> update);

// Calls back with the measurement state, at once and then 5 times per second; goes with the component.
RealtimeParameterChangeListener<Audio::RealtimeParameters::MeasurementState>*
addMeasurementStateListener (juce::Component& component,
                             const RealtimeParameter<Audio::RealtimeParameters::MeasurementState>& state,
                             std::function<void (Audio::RealtimeParameters::MeasurementState)> callback);

// A bool watcher (30 per second, at once) that goes with the component.
RealtimeParameterChangeListener<bool>* addBooleanWatcher (juce::Component& component, const RealtimeParameter<bool>& value,
                                                         std::function<void (bool)> callback);
