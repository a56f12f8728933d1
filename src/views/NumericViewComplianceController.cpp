/*
 * Keeps, for each registered numeric view, a map from colour id to the values whose verdict sets
 * that colour. It recolours views whenever a watched value, the measurement state, the colour
 * description or the profile changes. update builds one checker and reads the highlight once, then
 * updateView tests each colour id's values against the active profile. Registering a view adds a
 * component listener, so a deleted view's entries are dropped before its address can be reused.
 */
#include "views/NumericViewComplianceController.h"

#include "processor/PluginProcessor.h"
#include "toolkit/DebugOutput.h"
#include "views/PeerInterface.h"

NumericViewComplianceController::NumericViewComplianceController (Processing::ProfileManager& profiles,
                                                                  Audio::RealtimeParameters& values,
                                                                  const juce::ValueTree& settings)
    : profileManager (profiles), realtimeValues (values), settingsTree (settings)
{
    // Follows the colour description stored in the settings tree; a change reruns every view.
    colourDescription.referTo (settingsTree, "barMeterLoudnessColorDescription", nullptr);
    watchProperty (colourDescription);
    stateWatcher.addParameter (
        realtimeValues.measurementState, [this] (const auto&) { updateAll(); }, true, pollRateHz);
    // Switching to another profile and editing the active one both recolour every view.
    profileManager.profileSwitchedCallbacks.emplace_back ([this] { updateAll(); }, hook);
    profileManager.profileChangedCallbacks.emplace_back ([this] { updateAll(); }, hook);
}

NumericViewComplianceController::NumericViewComplianceController (PeerInterface& editor,
                                                                  const juce::ValueTree& settings)
    : NumericViewComplianceController (editor.getProcessor().getProfileManager(),
                                       editor.getProcessor().getRealtimeParameters(), settings)
{
}

NumericViewComplianceController::~NumericViewComplianceController()
{
    // The watchers stop first, so no poll calls updateAll while members are being destroyed. Views
    // that were deleted have already left the registry, so only live ones are unhooked.
    stateWatcher.stop();
    valueWatcher.stop();
    for (auto& entry : registry)
        entry.first->removeComponentListener (this);
}

void NumericViewComplianceController::addView (BaseNumericView& view, int colourId,
                                               const std::vector<const RealtimeParameter<float>*>& watched)
{
    attach (view);
    // Null entries are not watched. A change to any watched value reruns every view, not just this
    // one.
    for (auto* value : watched)
        if (value != nullptr)
            valueWatcher.addParameter (
                *value, [this] (const auto&) { updateAll(); }, true, pollRateHz);
    // The listener is added only once per view, however many colour ids it registers.
    if (registry.find (&view) == registry.end())
        view.addComponentListener (this);
    registry[&view][colourId] = watched;
    // Brings only this view up to date at once.
    update ({juce::WeakReference<juce::Component> (&view)});
}

void NumericViewComplianceController::addView (BaseNumericView& view, int colourId,
                                               const RealtimeParameter<float>& watched)
{
    addView (view, colourId, std::vector<const RealtimeParameter<float>*>{&watched});
}

juce::Colour NumericViewComplianceController::getHighlightColour()
{
    return colourDescription.get().getColourForValue (1.0f);
}

void NumericViewComplianceController::componentBeingDeleted (juce::Component& component)
{
    // A new view at the same address must not inherit these entries. The view is no longer a
    // numeric view here, so it is found by address.
    for (auto it = registry.begin(); it != registry.end(); ++it)
        if (static_cast<juce::Component*> (it->first) == &component)
        {
            registry.erase (it);
            break;
        }
    component.removeComponentListener (this);
}

void NumericViewComplianceController::update (const ViewList& views)
{
    // The checker, colours and measurement state are read once and shared by every view in this
    // pass.
    const Compliancy::DialogAwareChecker checker (profileManager.getActiveProfile(),
                                                  realtimeValues.dialogRatio);
    const auto description = colourDescription.get();
    const auto highlight = description.getColourForValue (1.0f);
    // Without colours there is nothing to highlight with.
    const auto highlighting = !description.getColours().empty();
    const auto state = realtimeValues.measurementState.get();
    for (const auto& reference : views)
        if (auto* view = dynamic_cast<BaseNumericView*> (reference.get()))
            updateView (*view, checker, highlight, highlighting, state);
}

void NumericViewComplianceController::updateView (BaseNumericView& view,
                                                  const Compliancy::DialogAwareChecker& checker,
                                                  juce::Colour highlight, bool highlighting,
                                                  Audio::RealtimeParameters::MeasurementState state)
{
    // Views that are attached but never registered through addView are left alone.
    const auto found = registry.find (&view);
    if (found == registry.end())
        return;
    const auto& profile = profileManager.getActiveProfile();
    for (const auto& [colourId, watched] : found->second)
    {
        // A colour id fails when any of its relevant values is not compliant. Null and irrelevant
        // values are skipped, and the first failure ends the search.
        bool fails = false;
        try
        {
            for (auto* value : watched)
            {
                if (value == nullptr || !checker.isRelevant (value->identifier))
                    continue;
                if (!checker.check (*value, profile.getValue (value->identifier), state).compliant)
                {
                    fails = true;
                    break;
                }
            }
        }
        catch (const std::exception& e)
        {
            // An incomplete profile: say so and leave the colours as they are.
            vantor::writeDebugOutput ("NumericViewComplianceController: " + juce::String (e.what()));
            // Only this colour id keeps its old colours; the remaining ids are still checked.
            continue;
        }
        fails = fails && highlighting;
        // Every colour id sets the frame, so the highest id in the map that was not skipped
        // decides it. A passing id sets the frame to the default transparent colour and its own
        // colour to white.
        view.setColour (BaseNumericView::frameColourId, fails ? highlight : juce::Colour());
        view.setColour (colourId, fails ? highlight : juce::Colours::white);
    }
}
