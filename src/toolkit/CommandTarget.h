#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>
#include <memory>

namespace vantor
{

// One command of a command target: it knows its identifier, fills its own information and performs
// itself.
class CommandBase
{
public:
    virtual ~CommandBase() = default;
    virtual int getCommandId() const = 0;
    virtual void getCommandInfo (juce::ApplicationCommandInfo& info) = 0;
    virtual bool perform (const juce::ApplicationCommandTarget::InvocationInfo& invocation) = 0;
};

template <int id> class Command : public CommandBase
{
public:
    int getCommandId() const override { return id; }
};

// The framework's command target over a registry of commands, ordered by identifier. The target
// owns its commands and passes nothing on to another target. Message thread only.
class CommandTarget : public juce::ApplicationCommandTarget
{
public:
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& invocation) override;

    // Registers the command under its identifier; the first command of an identifier stays and a
    // later one is dropped.
    void addCommand (std::unique_ptr<CommandBase> command);

private:
    std::map<int, std::unique_ptr<CommandBase>> registry;
};

} // namespace vantor

// A command made of two functions: one that fills its information and one that performs it. Both
// must be set. The information starts enabled: isDisabled is cleared before the function runs.
template <int id> class GenericCommand : public vantor::Command<id>
{
public:
    using InfoFunction = std::function<void (juce::ApplicationCommandInfo&)>;
    using PerformFunction = std::function<bool (const juce::ApplicationCommandTarget::InvocationInfo&)>;

    GenericCommand (InfoFunction infoFunctionToUse, PerformFunction performFunctionToUse)
        : infoFunction (std::move (infoFunctionToUse)), performFunction (std::move (performFunctionToUse))
    {
    }

    void getCommandInfo (juce::ApplicationCommandInfo& info) override
    {
        info.flags &= ~juce::ApplicationCommandInfo::isDisabled;
        infoFunction (info);
    }

    bool perform (const juce::ApplicationCommandTarget::InvocationInfo& invocation) override
    {
        return performFunction (invocation);
    }

private:
    InfoFunction infoFunction;
    PerformFunction performFunction;
};
