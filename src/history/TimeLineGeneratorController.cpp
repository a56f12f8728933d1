/*
 * Binds a time-base combo box to the engine's timelineGenerationType property. Item ids are entry
 * index + 1, so entries that are not offered keep their place but are left out of the box. Engine
 * changes refill the box through the property listener. A user selection writes the property
 * through the CachedValue. While a measurement runs, it is written only after the OK of a warning
 * shown through the editor's overlay placer, and Cancel restores the box. Weak references guard
 * the dialog callbacks and the combo box.
 */
#include "history/TimeLineGeneratorController.h"

#include "engine/StateKeys.h"
#include "processor/PluginProcessor.h"
#include "toolkit/HideableDialogPanel.h"
#include "toolkit/OverlayPlacer.h"
#include "views/PeerInterface.h"

// Host time is offered only when the processor is not stand-alone.
TimeLineGeneratorController::TimeLineGeneratorController (Audio::PluginProcessor& processor)
    : TimeLineGeneratorController (processor.getEngineState(), !processor.isStandalone(),
                                   processor.getRealtimeParameters().measurementState)
{
}

TimeLineGeneratorController::TimeLineGeneratorController (
    juce::ValueTree engineTree, bool hostTimeOffered,
    const RealtimeParameter<Audio::RealtimeParameters::MeasurementState>& state)
    : engine (engineTree), measurementState (state)
{
    namespace TimeBases = StateKeys::TimeBases;
    // A host entry without text keeps its index, so ids still map to entries, but it is never
    // added to the box.
    entries.emplace_back (TimeBases::hostTime(), hostTimeOffered ? "HOST" : "");
    entries.emplace_back (TimeBases::systemTime(), "SYSTEM");
    entries.emplace_back (TimeBases::processedSampleCounter(), "ELAPSED");

    timelineGenerationType.referTo (engine, StateKeys::Engine::timelineGenerationType(), nullptr);
    // Engine-side changes to the property re-list and re-select the box.
    propertyListener.addProperty ({engine, StateKeys::Engine::timelineGenerationType()},
                                  [this] { updateComboBox(); }, false);
}

TimeLineGeneratorController::~TimeLineGeneratorController()
{
    // Both callback sources are detached before members go away.
    propertyListener.removeAllProperties();
    if (auto* box = getComboBox())
        box->removeListener (this);
}

juce::ComboBox* TimeLineGeneratorController::getComboBox() const
{
    // Null once the component is deleted or when it is not a combo box.
    return dynamic_cast<juce::ComboBox*> (comboBox.get());
}

void TimeLineGeneratorController::setComboBox (juce::Component* component)
{
    // The listener moves from the old box to the new one before the box is filled.
    if (auto* old = getComboBox())
        old->removeListener (this);
    comboBox = component;
    if (auto* box = getComboBox())
        box->addListener (this);
    updateComboBox();
}

void TimeLineGeneratorController::updateComboBox()
{
    auto* box = getComboBox();
    if (box == nullptr)
        return;
    // Any change callback from the asynchronous clear comes later and finds the selection already
    // matching the property, so comboBoxChanged returns without acting.
    box->clear (juce::sendNotificationAsync);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].second.isNotEmpty())
            box->addItem (entries[i].second, (int)i + 1);

    // Reads the tree now, since the cached value may lag a change made elsewhere.
    timelineGenerationType.forceUpdateOfCachedValue();
    // Id 0 selects nothing when no entry matches the property.
    int selected = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].first.toString() == timelineGenerationType.get())
            selected = (int)i + 1;
    box->setSelectedId (selected, juce::dontSendNotification);
}

DialogContent TimeLineGeneratorController::createWarning (std::function<void()> onOk, std::function<void()> onCancel)
{
    return {"Warning",
            "This will reset the complete measurement.",
            {DialogButton ("OK", std::move (onOk), false), DialogButton ("Cancel", std::move (onCancel), true)}};
}

vantor::OverlayPlacer* TimeLineGeneratorController::findOverlayPlacer (juce::Component& box)
{
    auto* editor = PeerInterface::find (&box);
    return editor != nullptr ? &editor->getOverlayPlacer() : nullptr;
}

void TimeLineGeneratorController::comboBoxChanged (juce::ComboBox* box)
{
    if (box == nullptr || box != getComboBox())
        return;
    const int id = box->getSelectedId();
    auto* placer = findOverlayPlacer (*box);
    // Id 0, or no editor to show a warning in, changes nothing.
    if (id < 1 || placer == nullptr)
        return;
    const juce::String chosen =
        id <= (int)entries.size() ? entries[(std::size_t)id - 1].first.toString() : juce::String();
    timelineGenerationType.forceUpdateOfCachedValue();
    if (chosen == timelineGenerationType.get())
        return;

    // The dialog buttons may fire after this controller is gone, so both callbacks check the weak
    // reference.
    juce::WeakReference<TimeLineGeneratorController> self (this);
    auto ok = [self, chosen]
    {
        if (self != nullptr)
            self->timelineGenerationType = chosen;
    };
    auto cancel = [self]
    {
        if (self != nullptr)
            self->updateComboBox();
    };

    // With no measurement running there is nothing to reset, so the change applies at once.
    if (measurementState.get() == Audio::RealtimeParameters::noMeasurement)
    {
        ok();
        return;
    }
    // A warning that cannot be shown counts as "Cancel".
    if (!placer->addDialog (HideableDialogPanel::createWarning (createWarning (ok, cancel)), true))
        cancel();
}
