#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Sets a button's text from the ticked state of the button's command whenever the command manager
// reports a change of its commands. Message thread only.
struct ButtonTextOnStateChangeSetter : public juce::ApplicationCommandManagerListener
{
    ButtonTextOnStateChangeSetter (juce::Button& buttonToUpdate, const juce::String& textWhenTicked,
                                   const juce::String& textWhenUnticked,
                                   juce::ApplicationCommandManager* manager);
    ~ButtonTextOnStateChangeSetter() override;

    void applicationCommandInvoked (const juce::ApplicationCommandTarget::InvocationInfo&) override {}
    void applicationCommandListChanged() override;

    juce::WeakReference<juce::Component> button;
    juce::String tickedText;
    juce::String untickedText;
    juce::ApplicationCommandManager* commandManager;

    JUCE_DECLARE_NON_COPYABLE (ButtonTextOnStateChangeSetter)
};
