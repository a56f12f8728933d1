#pragma once

#include "toolkit/CommandTarget.h"

// A command that keeps its whole information and asks a predicate whether it is enabled. The
// predicate must be set, and so must one of the two actions.
class InfoCommand : public vantor::CommandBase
{
public:
    explicit InfoCommand (juce::ApplicationCommandInfo infoToUse) : info (std::move (infoToUse)) {}

    int getCommandId() const override { return info.commandID; }
    void getCommandInfo (juce::ApplicationCommandInfo& result) override;
    bool perform (const juce::ApplicationCommandTarget::InvocationInfo& invocation) override;

    juce::ApplicationCommandInfo info;
    std::function<bool (const juce::ApplicationCommandTarget::InvocationInfo&)> performWithInfo;
    std::function<bool()> performAction;
    std::function<bool()> isEnabled;
};
