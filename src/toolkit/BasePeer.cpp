/*
 * Finds the component hosting a plug-in window's interface, first among the component's ancestors,
 * then among the desktop's windows, where a nested candidate also needs the mouse over it.
 */
#include "toolkit/BasePeer.h"

namespace vantor
{
namespace
{
bool isBasePeer (juce::Component* c)
{
    return dynamic_cast<BasePeer*> (c) != nullptr;
}

// Depth first, a child before its own children.
juce::Component* findBasePeerBelow (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (isBasePeer (child))
            return child;
        if (auto* found = findBasePeerBelow (*child))
            return found;
    }
    return nullptr;
}
} // namespace

// Uses the mouse position at the moment of the call.
juce::Component* findHostingBasePeer (juce::Component* component)
{
    return findHostingBasePeer (component, juce::Desktop::getMousePosition());
}

juce::Component* findHostingBasePeer (juce::Component* component, juce::Point<int> mousePosition)
{
    if (component != nullptr)
        for (auto* parent = component->getParentComponent(); parent != nullptr;
             parent = parent->getParentComponent())
            if (isBasePeer (parent))
                return parent;

    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* window = desktop.getComponent (i);
        if (window == nullptr)
            continue;

        // A BasePeer content component wins without the mouse test.
        if (auto* resizable = dynamic_cast<juce::ResizableWindow*> (window))
            if (isBasePeer (resizable->getContentComponent()))
                return resizable->getContentComponent();

        // Only the first BasePeer in the window is tested; if the mouse is elsewhere, the search
        // moves to the next window.
        auto* candidate = findBasePeerBelow (*window);
        if (candidate == nullptr)
            continue;

        // Left and top edges count, right and bottom do not, as the rectangle's own test has it.
        if (candidate->localAreaToGlobal (candidate->getLocalBounds()).contains (mousePosition))
            return candidate;
    }
    return nullptr;
}

} // namespace vantor
