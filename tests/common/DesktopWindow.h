#pragma once

// A window for display tests. Header-only: the compiled test support stays JUCE-free.
#include <juce_gui_basics/juce_gui_basics.h>

namespace testgui
{
// A plain component on the desktop that holds one child, so that the child shows and the mouse can
// be over it; it leaves the desktop when it goes.
struct DesktopWindow
{
    DesktopWindow (juce::Rectangle<int> windowBounds, juce::Component& child,
                   juce::Rectangle<int> childBounds)
    {
        window.setBounds (windowBounds);
        window.addToDesktop (0);
        window.setVisible (true);
        child.setBounds (childBounds);
        window.addAndMakeVisible (child);
    }
    ~DesktopWindow() { window.removeFromDesktop(); }
    juce::Component window;
};
} // namespace testgui
