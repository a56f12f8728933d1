#include "editor/Peer.h"

// The history panel: the layers of the history view and the overview, their toggles and combos.
void Peer::buildHistoryPanel() {}
