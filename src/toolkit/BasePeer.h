#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantor
{

// Marks the component that hosts a plug-in window's whole user interface.
class BasePeer
{
public:
    virtual ~BasePeer() = default;
};

// The hosting component of a component: the first ancestor that is a BasePeer (the component itself
// is not asked). Without a component, or when no ancestor is one, the desktop's windows are searched
// in desktop order: a window whose content component is a BasePeer answers at once, otherwise the
// first BasePeer among its descendants counts only when the mouse lies over it. Null when none.
// Message thread only.
juce::Component* findHostingBasePeer (juce::Component* component);
// The same with a given mouse position in screen coordinates.
juce::Component* findHostingBasePeer (juce::Component* component, juce::Point<int> mousePosition);

} // namespace vantor
