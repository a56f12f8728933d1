/*
 * Copies the stored command information with an active flag asked from the isEnabled predicate,
 * and performs by calling performWithInfo when set, otherwise performAction.
 */
#include "toolkit/InfoCommand.h"

void InfoCommand::getCommandInfo (juce::ApplicationCommandInfo& result)
{
    result.commandID = info.commandID;
    result.shortName = info.shortName;
    result.description = info.description;
    result.categoryName = info.categoryName;
    result.defaultKeypresses = info.defaultKeypresses;
    result.flags = info.flags;
    // Calling an empty std::function throws std::bad_function_call, so isEnabled must be set
    // before the command is queried.
    result.setActive (isEnabled());
}

bool InfoCommand::perform (const juce::ApplicationCommandTarget::InvocationInfo& invocation)
{
    if (performWithInfo)
        return performWithInfo (invocation);
    return performAction();
}
