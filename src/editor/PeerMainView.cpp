#include "editor/Peer.h"

#include "views/BarMeterCollection.h"

// The meter area: bars, status lights, profile selector, unit and time views, measure control.
void Peer::setupMainView() {}

// The numeric views in their slots, the meter slots and the colour themes of the meter scales.
void Peer::createNumericViewSlots() {}

void Peer::createLoudnessMeterSlots (BarMeterCollection&) {}

void Peer::createTruePeakMeterSlots (BarMeterCollection&) {}

void Peer::applyColorThemeToMeterScales() {}
