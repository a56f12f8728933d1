#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PluginLookAndFeel;

// Objects every open window of the process shares. Each window keeps its reference for its
// lifetime; the object goes with the last window that held it and is made again for the next.
// Message thread only; the holders are guarded all the same.

// One tooltip window (700 ms delay, no parent).
std::shared_ptr<juce::TooltipWindow> getSharedTooltipWindow();

// The window's look, installed as the desktop's default while held (every top-level component is
// told of the change) and uninstalled before it is deleted, so no typeface of it outlives the
// framework at unload.
std::shared_ptr<PluginLookAndFeel> getSharedPluginLookAndFeel();
