/*
 * Keeps a button's text in step with the ticked flag of its command. The constructor registers
 * with the command manager, and every list-changed notification re-reads the command info and
 * picks the ticked or unticked text. The destructor unregisters.
 */
#include "toolkit/ButtonTextOnStateChangeSetter.h"

ButtonTextOnStateChangeSetter::ButtonTextOnStateChangeSetter (juce::Button& buttonToUpdate,
                                                              const juce::String& textWhenTicked,
                                                              const juce::String& textWhenUnticked,
                                                              juce::ApplicationCommandManager* manager)
    : button (&buttonToUpdate), tickedText (textWhenTicked), untickedText (textWhenUnticked),
      commandManager (manager)
{
    // The framework's listener list adds a listener only once.
    if (commandManager != nullptr)
        commandManager->addListener (this);
}

ButtonTextOnStateChangeSetter::~ButtonTextOnStateChangeSetter()
{
    if (commandManager != nullptr)
        commandManager->removeListener (this);
}

void ButtonTextOnStateChangeSetter::applicationCommandListChanged()
{
    // The button is held by a weak reference; if it is gone, or no manager was given, the
    // notification does nothing.
    auto* b = dynamic_cast<juce::Button*> (button.get());
    if (b == nullptr || commandManager == nullptr)
        return;

    juce::ApplicationCommandInfo info (b->getCommandID());
    // The text changes only when a target for the command is found; otherwise the button keeps its
    // current text.
    if (commandManager->getTargetForCommand (b->getCommandID(), info) != nullptr)
        b->setButtonText ((info.flags & juce::ApplicationCommandInfo::isTicked) != 0 ? tickedText
                                                                                     : untickedText);
}
