#include "editor/Peer.h"

#include "editor/MeterArea.h"
#include "editor/MeterAreaBuilder.h"
#include "editor/ValueSlots.h"
#include "views/BarMeterCollection.h"

// The meter area: bars, status lights, profile selector, unit and time views, measure control.
void Peer::setupMainView()
{
    const MeterArea::MainViewParts parts{*this,
                                         *this,
                                         getContentRoot(),
                                         commandManager,
                                         measureControlController,
                                         isOfflineProcessor(),
                                         [this] (BarMeterCollection& collection)
                                         { createLoudnessMeterSlots (collection); }};
    timeViewController = MeterArea::setupMainView (parts);
}

// The numeric views in their slots, the meter slots and the colour themes of the meter scales.
void Peer::createNumericViewSlots()
{
    ValueSlots::createNumericViewSlots (*this, viewConfigurations, placementManager);
}

void Peer::createLoudnessMeterSlots (BarMeterCollection& collection)
{
    ValueSlots::createLoudnessMeterSlots (*this, collection);
}

void Peer::createTruePeakMeterSlots (BarMeterCollection& collection)
{
    ValueSlots::createTruePeakMeterSlots (*this, collection);
}

void Peer::applyColorThemeToMeterScales()
{
    MeterArea::applyColorThemeToMeterScales (colorThemeManager, stateValues.barMeterLoudnessColorDescription,
                                             stateValues.barMeterTruePeakColorDescription);
}
