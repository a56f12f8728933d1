/*
 * Colours a TimeInvariantValueLayer's line from the current integrated loudness. The constructor
 * binds a cached colour description from the UI tree, attaches the layer, watches that description
 * and registers a polled listener on the loudness parameter. A change to either one reruns update.
 * update looks up the description's colour for the current loudness and sets it as the line colour
 * of each attached TimeInvariantValueLayer. create hands the controller to a helper that keeps it
 * for as long as the layer lives.
 */
#include "history/IntegratedLoudnessLayerColorController.h"

#include "engine/StateKeys.h"
#include "processor/PluginProcessor.h"
#include "toolkit/ComponentOwnedObjectDeleteHelper.h"
#include "views/PeerInterface.h"

namespace
{
// The loudness is polled 50 times a second, once every 20 ms.
constexpr unsigned pollRateHz = 50;
}

IntegratedLoudnessLayerColorController::IntegratedLoudnessLayerColorController (PeerInterface& editor,
                                                                                TimeInvariantValueLayer& layer)
    : IntegratedLoudnessLayerColorController (editor.getUiTree(),
                                              editor.getProcessor().getRealtimeParameters().integratedLoudness,
                                              layer)
{
}

IntegratedLoudnessLayerColorController::IntegratedLoudnessLayerColorController (
    juce::ValueTree uiTree, const RealtimeParameter<float>& loudness, TimeInvariantValueLayer& layer)
    : integratedLoudness (loudness)
{
    colorDescription.referTo (uiTree, StateKeys::Window::barMeterLoudnessColorDescription(), nullptr);
    attach (layer);
    watchProperty (colorDescription);
    // Each loudness change seen at the poll rate reruns updateAll, so the colour follows the
    // measurement as well as edits to the description.
    loudnessListener.addParameter (
        integratedLoudness, [this] (const auto&) { updateAll(); }, true, pollRateHz);
}

IntegratedLoudnessLayerColorController::~IntegratedLoudnessLayerColorController()
{
    // Stopped first, so the callback that captures this does not run while the controller is being
    // torn down.
    loudnessListener.stop();
}

void IntegratedLoudnessLayerColorController::create (PeerInterface& editor, TimeInvariantValueLayer& layer)
{
    vantor::ComponentOwnedObjectDeleteHelper<IntegratedLoudnessLayerColorController>::create (
        layer, std::make_unique<IntegratedLoudnessLayerColorController> (editor, layer), false);
}

void IntegratedLoudnessLayerColorController::update (const ViewList& views)
{
    // Re-read from the tree, because an update started by a loudness change would otherwise use
    // whatever the cache last held.
    colorDescription.forceUpdateOfCachedValue();
    const auto description = colorDescription.get();
    // An empty description has no zones: the line keeps its colour.
    if (description.getColours().empty() || description.getScale().getNumPoints() == 0)
        return;
    const auto colour = description.getColourForValue (integratedLoudness.get());
    // Views that are not TimeInvariantValueLayers are skipped by the cast.
    for (const auto& view : views)
        if (auto* layer = dynamic_cast<TimeInvariantValueLayer*> (view.get()))
            layer->setColour (TimeInvariantValueLayer::lineColourId, colour);
}
