#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class Peer;

// Makes the content of one of the window's panels afresh each time it is opened. The panels sit
// above the window, so whoever creates the window hands the makers in.
using PanelMaker = std::function<std::unique_ptr<juce::Component> (Peer&)>;

struct PanelMakers
{
    PanelMaker setup;  // content of "SETUP"
    PanelMaker report; // content of "EXPORT"
};
