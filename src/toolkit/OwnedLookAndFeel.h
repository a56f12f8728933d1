#pragma once

#include "toolkit/ComponentOwnedObjectDeleteHelper.h"

namespace vantor
{

// Clears the component's own look-and-feel before the owned one goes, so that no component is left
// pointing at a deleted look while the component tree tears down.
class ComponentOwnedLookAndFeelDeleteHelper
    : public ComponentOwnedObjectDeleteHelper<juce::LookAndFeel>::Listener
{
public:
    void objectWillBeDeleted (juce::Component& component, juce::LookAndFeel* lookAndFeel) override;
};

// Gives the component a look-and-feel that it owns: the look is set on the component (a change is
// announced only when it differs from the current one) and deleted asynchronously after the
// component. Message thread only.
void setOwnedLookAndFeel (juce::Component& component, std::unique_ptr<juce::LookAndFeel> lookAndFeel);

} // namespace vantor
