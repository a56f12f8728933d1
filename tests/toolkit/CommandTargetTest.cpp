/*
 * Tests how CommandTarget registers and dispatches commands. The id list is kept ascending, the
 * first command of a duplicate id is kept and the later one destroyed, and a null command is
 * ignored. Unknown ids leave info untouched and fail to perform. GenericCommand resets the
 * disabled flag before its info function runs. InfoCommand reports its stored info with its
 * enabled predicate applied, and prefers performWithInfo over performAction.
 */
#include "toolkit/CommandTarget.h"
#include "toolkit/InfoCommand.h"

#include <gtest/gtest.h>

namespace
{
// Builds a GenericCommand subclass whose destructor sets *flag, so a test can see whether the
// target discarded it. The perform lambda counts calls through a reference, so the counter must
// outlive the command.
template <int id>
std::unique_ptr<vantor::CommandBase> makeCommand (const juce::String& name, int& performed,
                                                  bool* destroyed = nullptr)
{
    struct Tracked : GenericCommand<id>
    {
        using GenericCommand<id>::GenericCommand;
        ~Tracked() override
        {
            if (flag != nullptr)
                *flag = true;
        }
        bool* flag = nullptr;
    };
    auto command =
        std::make_unique<Tracked> ([name] (juce::ApplicationCommandInfo& info) { info.shortName = name; },
                                   [&performed] (const auto&)
                                   {
                                       ++performed;
                                       return true;
                                   });
    command->flag = destroyed;
    return command;
}

juce::ApplicationCommandTarget::InvocationInfo invocation (int id)
{
    return juce::ApplicationCommandTarget::InvocationInfo (id);
}
} // namespace

TEST (CommandTarget, ListsIdsAscendingAndKeepsTheFirstOfADuplicate)
{
    vantor::CommandTarget target;
    // The array starts with 7; an empty target appends nothing and keeps what is already there.
    juce::Array<juce::CommandID> ids{7};
    target.getAllCommands (ids);
    EXPECT_EQ (ids, juce::Array<juce::CommandID>{7});

    int performedFirst = 0, performedSecond = 0, performedOther = 0;
    bool secondDestroyed = false;
    target.addCommand (makeCommand<3005> ("five", performedOther));
    target.addCommand (makeCommand<3001> ("first", performedFirst));
    target.addCommand (makeCommand<3003> ("three", performedOther));
    // The later 3001 is destroyed at once, as secondDestroyed shows, and the nullptr is accepted
    // without effect.
    target.addCommand (makeCommand<3001> ("second", performedSecond, &secondDestroyed));
    target.addCommand (nullptr);
    EXPECT_TRUE (secondDestroyed);

    ids.clear();
    target.getAllCommands (ids);
    // Ascending order even though the commands were added as 3005, 3001, 3003.
    EXPECT_EQ (ids, (juce::Array<juce::CommandID>{3001, 3003, 3005}));

    juce::ApplicationCommandInfo info (3001);
    target.getCommandInfo (3001, info);
    EXPECT_EQ (info.shortName, "first");
    EXPECT_TRUE (target.perform (invocation (3001)));
    EXPECT_EQ (performedFirst, 1);
    EXPECT_EQ (performedSecond, 0);

    // For an unregistered id, the info keeps its values and perform returns false.
    juce::ApplicationCommandInfo untouched (4000);
    untouched.shortName = "keep";
    target.getCommandInfo (4000, untouched);
    EXPECT_EQ (untouched.shortName, "keep");
    EXPECT_FALSE (target.perform (invocation (4000)));
    EXPECT_EQ (target.getNextCommandTarget(), nullptr);
}

TEST (CommandTarget, GenericCommandStartsEnabledAndKeepsOtherFlags)
{
    struct Case
    {
        int flagsIn;
        bool disableInFunction;
        int flagsOut;
    };
    using Info = juce::ApplicationCommandInfo;
    // isDisabled is cleared before the info function runs and other flags are kept. Only a
    // setActive(false) in the function sets it again.
    const Case cases[] = {{Info::isDisabled | Info::isTicked, false, Info::isTicked},
                          {Info::isDisabled, false, 0},
                          {0, true, Info::isDisabled},
                          {Info::hiddenFromKeyEditor, false, Info::hiddenFromKeyEditor}};
    for (const auto& c : cases)
    {
        GenericCommand<1> command ([&c] (Info& info) { info.setActive (!c.disableInFunction); },
                                   [] (const auto&) { return false; });
        Info info (1);
        info.flags = c.flagsIn;
        command.getCommandInfo (info);
        EXPECT_EQ (info.flags, c.flagsOut) << c.flagsIn;
    }
}

TEST (InfoCommand, ThePredicateDecidesAndTheActionWithInfoComesFirst)
{
    juce::ApplicationCommandInfo stored (3010);
    stored.setInfo ("Reset", "Resets the measurement", "Measurement",
                    juce::ApplicationCommandInfo::isDisabled);
    stored.addDefaultKeypress ('r', juce::ModifierKeys::commandModifier);
    // The stored flags say disabled, but the isEnabled predicate decides the flag in both
    // directions.
    InfoCommand command (stored);
    bool enabled = true;
    command.isEnabled = [&enabled] { return enabled; };

    for (bool state : {true, false})
    {
        enabled = state;
        // The result starts with id 0 and gets the stored id 3010 from the command.
        juce::ApplicationCommandInfo result (0);
        command.getCommandInfo (result);
        EXPECT_EQ (result.commandID, 3010);
        EXPECT_EQ (result.shortName, "Reset");
        EXPECT_EQ (result.categoryName, "Measurement");
        EXPECT_EQ (result.defaultKeypresses.size(), 1);
        EXPECT_EQ ((result.flags & juce::ApplicationCommandInfo::isDisabled) != 0, !state);
    }
    EXPECT_EQ (command.getCommandId(), 3010);

    int plain = 0, withInfo = 0;
    command.performAction = [&plain] { return ++plain > 0; };
    EXPECT_TRUE (command.perform (invocation (3010)));
    // Once performWithInfo is set, perform calls it instead of performAction, so the plain count
    // stays at 1.
    command.performWithInfo = [&withInfo] (const auto& i) { return ++withInfo > 0 && i.commandID == 3010; };
    EXPECT_TRUE (command.perform (invocation (3010)));
    EXPECT_EQ (plain, 1);
    EXPECT_EQ (withInfo, 1);
}
