/*
 * Answers the framework's command queries from the registry, which is ordered by identifier.
 * Listing, information and perform each look a command up by its ID. An unknown ID fills no
 * information and performs nothing.
 */
#include "toolkit/CommandTarget.h"

namespace vantor
{

void CommandTarget::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& entry : registry)
        commands.add (entry.first);
}

void CommandTarget::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    if (auto it = registry.find (commandID); it != registry.end())
        it->second->getCommandInfo (result);
}

bool CommandTarget::perform (const InvocationInfo& invocation)
{
    if (auto it = registry.find (invocation.commandID); it != registry.end())
        return it->second->perform (invocation);
    return false;
}

void CommandTarget::addCommand (std::unique_ptr<CommandBase> command)
{
    if (command == nullptr)
        return;
    const auto id = command->getCommandId();
    // try_emplace leaves an existing entry as it is, so a second command with the same ID is
    // destroyed when the parameter goes out of scope.
    registry.try_emplace (id, std::move (command));
}

} // namespace vantor
