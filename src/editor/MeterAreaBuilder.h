#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class BarMeterCollection;
class MeasureControlController;
class PeerInterface;
class TimeViewController;
namespace vantor::Layout
{
class Section;
}

// Fills the meter area of the window's section tree: the loudness bars in "LeftPanel", and in the
// right column the status lights, the profile selector, the unit and time switches, the measure
// control and the view selector. Message thread only.
namespace MeterArea
{
struct MainViewParts
{
    PeerInterface& editor;
    // The window itself: the profile-change registrations end with it.
    juce::Component& editorComponent;
    // The section tree's content root; the sections are found by path below it.
    vantor::Layout::Section& root;
    juce::ApplicationCommandManager& commands;
    MeasureControlController& measureControl;
    // A processor measuring files offline offers no lock to the host.
    bool offline = false;
    // Fills the loudness collection; the window's value slots when empty.
    std::function<void (BarMeterCollection&)> createLoudnessMeterSlots;
};

// Builds everything and answers the time view's controller, which the window keeps.
std::unique_ptr<TimeViewController> setupMainView (const MainViewParts& parts);
} // namespace MeterArea
