#pragma once

#include "engine/RealtimeParameters.h"
#include "profiles/DialogAwareChecker.h"
#include "profiles/ProfileManager.h"
#include "toolkit/EventHook.h"
#include "views/BaseNumericView.h"
#include "views/ColoredScaleDescription.h"
#include "views/ComponentViewControllerBase.h"
#include "views/RealtimeParameterChangeListener.h"

#include <map>
#include <vector>

// Colours numeric views by the active profile's verdict on the values they show: a failing value
// gets the highlight (the loudness colour description's colour at 1.0) on the view's frame and on
// the caller's colour id. Watches the values and the measurement state at 50 Hz and follows
// profile switches and edits.
class NumericViewComplianceController : public ComponentViewControllerBase, private juce::ComponentListener
{
public:
    static constexpr unsigned pollRateHz = 50;

    NumericViewComplianceController (Processing::ProfileManager& profiles, Audio::RealtimeParameters& values,
                                     const juce::ValueTree& settings);
    // The window's processor's profiles and values.
    NumericViewComplianceController (class PeerInterface& editor, const juce::ValueTree& settings);
    ~NumericViewComplianceController() override;

    // Replaces the list watched for this view and colour id.
    void addView (BaseNumericView& view, int colourId,
                  const std::vector<const RealtimeParameter<float>*>& watched);
    void addView (BaseNumericView& view, int colourId, const RealtimeParameter<float>& watched);

    int getNumRegisteredViews() const { return (int)registry.size(); }

    // The colour a failing value is shown in.
    juce::Colour getHighlightColour();

protected:
    void update (const ViewList& views) override;

private:
    void componentBeingDeleted (juce::Component& component) override;
    void updateView (BaseNumericView& view, const Compliancy::DialogAwareChecker& checker,
                     juce::Colour highlight, bool highlighting,
                     Audio::RealtimeParameters::MeasurementState state);

    Processing::ProfileManager& profileManager;
    Audio::RealtimeParameters& realtimeValues;
    juce::ValueTree settingsTree;
    juce::CachedValue<ColoredScaleDescription> colourDescription;
    RealtimeParameterChangeListener<Audio::RealtimeParameters::MeasurementState> stateWatcher;
    RealtimeParameterChangeListener<float> valueWatcher;
    Events::EventHook hook;
    std::map<BaseNumericView*, std::map<int, std::vector<const RealtimeParameter<float>*>>> registry;

    JUCE_DECLARE_NON_COPYABLE (NumericViewComplianceController)
};
