#include "editor/HistoryPanelBuilder.h"
#include "editor/Peer.h"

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
    HistoryPanelBuilder::build (parts);
}
