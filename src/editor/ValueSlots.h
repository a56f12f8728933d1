#pragma once

#include "views/BarMeterCollection.h"
#include "views/ComponentViewConfigurator.h"
#include "views/ComponentViewInSectionPlacementManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

class PeerInterface;

// The window's value slots: the four numeric views whose quantity the user picks from a menu, the
// loudness bars (integrated with its range band, short-term, momentary) and one true-peak bar per
// channel. Everything reaches the engine, the "UI" tree and the controllers through the editor's
// interface; the views' listeners go with the views. Message thread only.
namespace ValueSlots
{
struct NumericSlot
{
    const char* name;
    int defaultType;
};

// "LargeView_1", "LargeView_2", "SmallView_1", "SmallView_2" with their default quantities.
const std::vector<NumericSlot>& getNumericSlots();

// 2 (large) when the slot's name says so, else 1 (small).
int getViewKind (const juce::String& slotName);

// Registers one view factory per offered configuration and slot (small slots offer only
// configurations with a single value), chooses the default where the state has no choice yet and
// places the chosen views.
void createNumericViewSlots (PeerInterface& editor,
                             const std::vector<ComponentViewConfigurator::Configuration>& configurations,
                             ComponentViewInSectionPlacementManager& placement);

// Slots "IL" (integrated needle and loudness-range band), "S" and "M", on the loudness scale.
void createLoudnessMeterSlots (PeerInterface& editor, BarMeterCollection& collection);

// Slots "CH0" ... one per active channel, on the true-peak scale.
void createTruePeakMeterSlots (PeerInterface& editor, BarMeterCollection& collection);

// The bar margins of a true-peak channel slot: 10 outside, 13 between neighbours.
juce::BorderSize<int> getTruePeakSlotMargins (int channel, int numChannels);

// How often the short-term number is read: at least 30 times a second, or once per block.
unsigned getShortTermPollRate (int blocksPerSecond);

// The name of the integrated slot: the dialogue loudness's while the dialogue state holds.
juce::String getIntegratedSlotLabel (PeerInterface& editor);

// True while the dialogue values are the ones judged for the active profile and the measured ratio.
bool isDialogueState (PeerInterface& editor);
} // namespace ValueSlots
