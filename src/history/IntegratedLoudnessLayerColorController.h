#pragma once

#include "engine/RealtimeParameter.h"
#include "history/TimeInvariantValueLayer.h"
#include "views/ColoredScaleDescription.h"
#include "views/ComponentViewControllerBase.h"
#include "views/RealtimeParameterChangeListener.h"

class PeerInterface;

// Colours the integrated-loudness line of a history view with the colour of the zone, in the
// loudness colour description, that the current integrated loudness falls in.
class IntegratedLoudnessLayerColorController : public ComponentViewControllerBase
{
public:
    IntegratedLoudnessLayerColorController (PeerInterface& editor, TimeInvariantValueLayer& layer);
    IntegratedLoudnessLayerColorController (juce::ValueTree uiTree, const RealtimeParameter<float>& integratedLoudness,
                                            TimeInvariantValueLayer& layer);
    ~IntegratedLoudnessLayerColorController() override;

    // One that lives as long as the layer.
    static void create (PeerInterface& editor, TimeInvariantValueLayer& layer);

protected:
    void update (const ViewList& views) override;

private:
    const RealtimeParameter<float>& integratedLoudness;
    RealtimeParameterChangeListener<float> loudnessListener;
    juce::CachedValue<ColoredScaleDescription> colorDescription;
};
