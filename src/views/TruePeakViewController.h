#pragma once

#include "engine/RealtimeParameters.h"
#include "profiles/ProfileManager.h"
#include "toolkit/EventHook.h"
#include "views/ColoredScaleDescription.h"
#include "views/ComponentViewControllerBase.h"
#include "views/RealtimeParameterChangeListener.h"

class PeerInterface;

// Gives the true-peak views (bars, bar grids, numeric views, the history's true-peak layer) the
// fixed -54 ... +6 dBTP scale, absolute values rounded to 0.1 dB, the grid's hot zone around the
// active profile's true-peak maximum and the colour zones of "barMeterTruePeakColorDescription".
// Follows the colour setting, the measurement state (50 Hz) and profile switches and edits.
//
// Use: the editor owns one and offers it as getViewController (controllerName); views are added
// with attach (view).
class TruePeakViewController : public ComponentViewControllerBase
{
public:
    static constexpr const char* controllerName = "TruePeakViewController";
    static constexpr unsigned pollRateHz = 50;

    // The processor's profiles and values and the window's "UI" tree.
    explicit TruePeakViewController (PeerInterface& editor);
    TruePeakViewController (Processing::ProfileManager& profiles, Audio::RealtimeParameters& values,
                            const juce::ValueTree& uiTree);
    ~TruePeakViewController() override;

    // -54 ... +6 dBTP, 6 dB per tenth below 0 dBTP and the top tenth above, labelled "dBTP".
    static vantor::ScaleDescription createTruePeakScale();
    // The grid's hot zone for a true-peak maximum: 6 dB either side, kept on the scale.
    static juce::Range<float> computeHotZone (float target);

protected:
    void update (const ViewList& views) override;

private:
    Processing::ProfileManager& profileManager;
    juce::CachedValue<ColoredScaleDescription> colourDescription;
    Events::EventHook hook{"TruePeakViewController"};
    const RealtimeParameter<Audio::RealtimeParameters::MeasurementState>& measurementState;
    RealtimeParameterChangeListener<Audio::RealtimeParameters::MeasurementState> stateWatcher;

    JUCE_DECLARE_NON_COPYABLE (TruePeakViewController)
};
