#include "toolkit/OwnedLookAndFeel.h"

namespace vantor
{

void ComponentOwnedLookAndFeelDeleteHelper::objectWillBeDeleted (juce::Component& component,
                                                                 juce::LookAndFeel*)
{
    // Whatever look the component has set on itself goes, not only the owned one. The framework
    // announces the change only when a living look was set.
    component.setLookAndFeel (nullptr);
}

void setOwnedLookAndFeel (juce::Component& component, std::unique_ptr<juce::LookAndFeel> lookAndFeel)
{
    // The framework sets and announces the look only when it differs from the component's own.
    component.setLookAndFeel (lookAndFeel.get());

    ComponentOwnedObjectDeleteHelper<juce::LookAndFeel>::create (
        component, std::move (lookAndFeel), true, std::make_unique<ComponentOwnedLookAndFeelDeleteHelper>());
}

} // namespace vantor
