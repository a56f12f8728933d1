/*
 * Fills one HistoryPanelBuilder::Parts with this window's views, controllers and callbacks and
 * hands it to the builder. The callbacks send what the builder creates back to this window's
 * controllers. Layer buttons and the highlighted view go to the layer visibility controller. The
 * time-scale box goes to the view-port controller and the time-base box to the time-line generator
 * controller. The integrated-loudness layer gets a colour controller bound to this window.
 */
#include "editor/HistoryPanelBuilder.h"
#include "editor/Peer.h"
#include "history/IntegratedLoudnessLayerColorController.h"

// The history panel: the layers of the history view and the overview, their toggles and combos.
// Run again for every new channel layout; each run starts from scratch.
void Peer::buildHistoryPanel()
{
    HistoryPanelBuilder::Parts parts;
    parts.processor = &getPluginProcessor();
    parts.uiTree = uiTree;
    parts.historyView = &historyView;
    parts.overviewView = &overviewView;
    parts.contentRoot = &getContentRoot();
    parts.commandManager = &commandManager;
    parts.scaleController = &loudnessViewScaleController;
    parts.truePeakController = &truePeakViewController;
    parts.refresher = &historyRefresher;
    parts.historyMouseActivity = &historyMouseActivity;
    parts.setHighlightedView = [this] (LayeredTimeLineView& view)
    { layerVisibilityController.setView (&view); };
    parts.registerLayerButton = [this] (juce::Button& button, const juce::String& layerName)
    { layerVisibilityController.addButton (&button, layerName); };
    parts.removeAllLayerButtons = [this] { layerVisibilityController.removeAllButtons(); };
    parts.takeTimeScaleComboBox = [this] (juce::ComboBox& box)
    { viewPortController.setTimeScaleComboBox (&box); };
    parts.takeTimeBaseComboBox = [this] (juce::ComboBox& box)
    {
        timeLineGeneratorController.setComboBox (&box);
        // updateComboBox runs right after the box is handed over, so the new box shows the
        // controller's current state at once.
        timeLineGeneratorController.updateComboBox();
    };
    parts.colourIntegratedLine = [this] (TimeInvariantValueLayer& layer)
    { IntegratedLoudnessLayerColorController::create (*this, layer); };
    HistoryPanelBuilder::build (parts);
}
