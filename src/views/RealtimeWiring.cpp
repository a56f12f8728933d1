/*
 * Builds listeners that join views to realtime engine values, and each of them is owned by the
 * component it serves. Plain values are pushed into a view slot, or handed to a callback for bools
 * and the measurement state. For values with a dialogue variant, every input of the choice (the
 * ratio, both candidate values and profile switches or edits) triggers one shared update that
 * reads the active choice and pushes the chosen value. Callbacks that reach a view first check
 * through a SafePointer that the component still exists.
 */
#include "views/RealtimeWiring.h"

#include "engine/StateKeys.h"
#include "profiles/DialogAwareChecker.h"
#include "profiles/ProfileManager.h"
#include "toolkit/ComponentOwnedObjectDeleteHelper.h"
#include "toolkit/EventHook.h"

#include <algorithm>

namespace
{
// Measurement state changes rarely, so it is polled at a slower rate than the view values.
constexpr unsigned defaultRateHz = 30;
constexpr unsigned measurementStateRateHz = 5;

// The helper takes ownership of the listener for the component; the returned raw pointer is only
// for the caller's immediate use.
template <typename T> RealtimeParameterChangeListener<T>* tie (juce::Component& component,
                                                             std::unique_ptr<RealtimeParameterChangeListener<T>> listener)
{
    auto* raw = listener.get();
    vantor::ComponentOwnedObjectDeleteHelper<RealtimeParameterChangeListener<T>>::create (component, std::move (listener),
                                                                                        false);
    return raw;
}
} // namespace

RealtimeParameterChangeListener<float>* attachRealtimeParameterListener (juce::Component& viewComponent,
                                                                         AbstractView& view,
                                                                         AbstractView::ViewableId id,
                                                                         const RealtimeParameter<float>& value,
                                                                         unsigned rateHz)
{
    // The SafePointer becomes null once the component is deleted, so a late tick does not write
    // into a destroyed view.
    juce::Component::SafePointer<juce::Component> alive (&viewComponent);
    auto* target = &view;
    return tie (viewComponent, std::make_unique<RealtimeParameterChangeListener<float>> (
                                   value,
                                   [alive, target, id] (const RealtimeParameter<float>& p)
                                   {
                                       if (alive != nullptr)
                                           target->setValue (id, (double)p.get());
                                   },
                                   true, rateHz));
}

// The active profile and the current dialogue ratio together decide the choice; there is no state
// here.
bool showsDialogueValues (const Processing::ProfileManager& profiles,
                          const RealtimeParameter<float>& dialogRatio)
{
    return Compliancy::showsDialogueValues (profiles.getActiveProfile(), dialogRatio);
}

const RealtimeParameter<float>& chooseDialogueAwareValue (const RealtimeParameter<float>& switchValue,
                                                          const RealtimeParameter<float>& normalValue,
                                                          const RealtimeParameter<float>& dialogueValue,
                                                          const Processing::ProfileManager& profiles)
{
    // The choice is made again on every call, so a change of ratio or profile switches which value
    // the caller reads next.
    return showsDialogueValues (profiles, switchValue) ? dialogueValue : normalValue;
}

void followDialogueChoice (juce::Component& component, const RealtimeParameter<float>& dialogRatio,
                           const std::vector<const RealtimeParameter<float>*>& values,
                           Processing::ProfileManager& profiles, std::function<void()> update)
{
    // The ratio comes first and duplicates are dropped; for example values {&ratio, &a, &a} give
    // watched {ratio, a}, so each distinct value gets exactly one listener.
    std::vector<const RealtimeParameter<float>*> watched{&dialogRatio};
    for (const auto* value : values)
        if (std::find (watched.begin(), watched.end(), value) == watched.end())
            watched.push_back (value);
    // Each listener notifies at once, so the update runs once per watched value on the first
    // ticks, even if nothing changed.
    for (const auto* value : watched)
        tie (component,
             std::make_unique<RealtimeParameterChangeListener<float>> (
                 *value, [update] (const RealtimeParameter<float>&) { update(); }, true, defaultRateHz));

    // Both profile callback lists receive the update together with the component's event hook, so
    // profile switches and edits also run it.
    auto* hook = Events::createHookFor (component);
    profiles.profileSwitchedCallbacks.emplace_back (update, *hook);
    profiles.profileChangedCallbacks.emplace_back (update, *hook);
}

void subscribeLayerToRealtimeParameters (juce::Component& viewComponent, AbstractView& view,
                                         AbstractView::ViewableId id, const RealtimeParameter<float>& switchValue,
                                         const RealtimeParameter<float>& normalValue,
                                         const RealtimeParameter<float>& dialogueValue,
                                         Processing::ProfileManager& profiles)
{
    juce::Component::SafePointer<juce::Component> alive (&viewComponent);
    auto* target = &view;
    followDialogueChoice (viewComponent, switchValue, {&normalValue, &dialogueValue}, profiles,
                          [alive, target, id, &switchValue, &normalValue, &dialogueValue, &profiles]
                          {
                              // The update can still be called from a profile callback or a
                              // listener after the component is gone, and this check makes it do
                              // nothing then.
                              if (alive == nullptr)
                                  return;
                              // The value is chosen at call time, not at subscription, so one
                              // update serves both the normal and the dialogue value.
                              const auto& taken = chooseDialogueAwareValue (switchValue, normalValue,
                                                                            dialogueValue, profiles);
                              // The view takes doubles, so the float is widened before it is
                              // stored.
                              target->setValue (id, (double)taken.get());
                          });
}

RealtimeParameterChangeListener<Audio::RealtimeParameters::MeasurementState>*
addMeasurementStateListener (juce::Component& component,
                             const RealtimeParameter<Audio::RealtimeParameters::MeasurementState>& state,
                             std::function<void (Audio::RealtimeParameters::MeasurementState)> callback)
{
    using State = Audio::RealtimeParameters::MeasurementState;
    // The wrapper hands the callback the state itself rather than the parameter, so callers need
    // not read it.
    return tie (component, std::make_unique<RealtimeParameterChangeListener<State>> (
                               state, [callback] (const RealtimeParameter<State>& p) { callback (p.get()); }, true,
                               measurementStateRateHz));
}

RealtimeParameterChangeListener<bool>* addBooleanWatcher (juce::Component& component, const RealtimeParameter<bool>& value,
                                                         std::function<void (bool)> callback)
{
    // This is the same pattern for bools, polled at the default 30 Hz.
    return tie (component, std::make_unique<RealtimeParameterChangeListener<bool>> (
                               value, [callback] (const RealtimeParameter<bool>& p) { callback (p.get()); }, true,
                               defaultRateHz));
}
