/*
 * Checks ChannelRemapper. Each output channel copies one input channel chosen by index, or is
 * silenced when its routing entry is -1. setUp puts the input and output layouts and the routing
 * into the ParameterMap that canPrepare and prepare read. numbered gives each channel values that
 * can be traced back to it. The remapper must be prepared before processing. Its messages carry
 * the class name and the instance name, and a failed prepare leaves it unprepared.
 */
#include "metering/ChannelRemapper.h"

#include "framework/SurroundChannelLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vantor;
using vantor::Metering::ChannelRemapper;
using P = ChannelRemapper::Parameters;

namespace
{
ParameterMap setUp (const MultiChannelLayout& input, const MultiChannelLayout& output, std::vector<int> routing)
{
    ParameterMap map;
    map.set (P::inputChannelLayout(), cref (input));
    map.set (P::outputChannelLayout(), cref (output));
    map.set (P::channelRouting(), std::move (routing));
    return map;
}

// Channel c holds 100 * (c + 1) + sample index.
MultiChannel<Vector<float>> numbered (const MultiChannelLayout& layout, int numSamples)
{
    MultiChannel<Vector<float>> block (layout, NumElementsSpecification (numSamples));
    for (int c = 0; c < layout.getNumChannels(); ++c)
        for (int i = 0; i < numSamples; ++i)
            block.getChannelData (c)[i] = float (100 * (c + 1) + i);
    return block;
}
} // namespace

TEST (ChannelRemapper, RoutingChecks)
{
    const auto& surround = SurroundChannelLayout::get51Layout();
    const auto& mono = MultiChannelLayout::getGenericLayout (1);
    const auto& stereo = MultiChannelLayout::getGenericLayout (2);
    const auto& four = MultiChannelLayout::getGenericLayout (4);
    const std::string invalid = "Output channel routings contain invalid input channel indices.";
    const std::string perChannel = "Channel routing must contain one entry per output channel.";

    struct Case
    {
        const MultiChannelLayout* input;
        const MultiChannelLayout* output;
        std::vector<int> routing;
        std::vector<std::string> messages;
    };
    // For a 5.1 input, indices 0 to 5 and -1 are accepted, while 6 and -2 are refused. A routing
    // must hold exactly one entry per output channel, so three entries, or none, for stereo fail
    // the length check.
    const std::vector<Case> cases = {
        {&surround, &stereo, {2, -1}, {}},
        {&surround, &mono, {5}, {}},
        {&surround, &mono, {-1}, {}},
        {&surround, &mono, {6}, {invalid}},
        {&surround, &mono, {-2}, {invalid}},
        {&stereo, &four, {0, 0, 1, 5}, {invalid}},
        {&mono, &four, {0, 3, 0, -7}, {invalid}},
        {&surround, &stereo, {0, 1, 99}, {perChannel}},
        {&surround, &stereo, {}, {perChannel}},
    };
    for (const auto& c : cases)
    {
        ChannelRemapper remapper ("remap");
        const auto result = remapper.canPrepare (setUp (*c.input, *c.output, c.routing));
        EXPECT_EQ (result.success(), c.messages.empty());
        std::vector<std::string> expected;
        for (const auto& m : c.messages)
            expected.push_back ("[ChannelRemapper] remap: " + m);
        EXPECT_EQ (result.getMessages(), expected) << result.getMessage();
    }

    ChannelRemapper remapper ("remap");
    try
    {
        // prepare with a refused routing throws CannotPrepare, and the remapper stays unprepared
        // afterwards.
        remapper.prepare (setUp (surround, mono, {6}), true);
        FAIL() << "expected CannotPrepare";
    }
    catch (const AlgorithmExceptions::CannotPrepare& e)
    {
        EXPECT_NE (std::string (e.what()).find ("[ChannelRemapper] remap: " + invalid), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE (remapper.isPrepared());

    ParameterMap incomplete;
    incomplete.set (P::inputChannelLayout(), cref<MultiChannelLayout> (surround));
    // A map that lacks the output layout names the missing parameter in its message.
    const auto missing = remapper.canPrepare (incomplete);
    EXPECT_FALSE (missing.success());
    EXPECT_NE (missing.getMessage().find ("Missing required parameter: outputChannelLayout"), std::string::npos)
        << missing.getMessage();

    // A reference to no layout is refused, not followed.
    ParameterMap unset = setUp (surround, stereo, {0, 1});
    unset.set (P::outputChannelLayout(), ReferenceWrapper<const MultiChannelLayout>());
    EXPECT_FALSE (remapper.canPrepare (unset).success());
}

TEST (ChannelRemapper, CopiesOrSilencesEachOutputChannel)
{
    const auto& surround = SurroundChannelLayout::get51Layout();
    const auto& stereo = SurroundChannelLayout::getStereoLayout();
    ChannelRemapper remapper ("remap");
    remapper.prepare (setUp (surround, stereo, {2, -1}), true);

    const auto input = numbered (surround, 64);
    auto output = numbered (stereo, 64);
    // With routing {2, -1}, output 0 receives input channel 2, holding 300 + i, and output 1 is
    // zeroed.
    remapper.processChecked (input, output);
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ (output.getChannelData (0)[i], float (300 + i));
        EXPECT_EQ (output.getChannelData (1)[i], 0.0f);
    }

    // One input channel may feed several outputs; views read and write from their start offsets.
    ChannelRemapper twice ("twice");
    twice.prepare (setUp (surround, stereo, {4, 4}), true);
    // The input view starts at sample 10 and the output view at sample 30, each 20 samples long.
    // Output sample 30 should therefore receive input channel 4's sample 10, which is 500 + 10 =
    // 510.
    const auto inputView = input.getSection (10, 20);
    auto target = numbered (stereo, 64);
    auto outputView = target.getSection (30, 20);
    twice.processChecked (inputView, outputView);
    for (int i = 0; i < 64; ++i)
    {
        const bool inView = i >= 30 && i < 50;
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (target.getChannelData (c)[i], inView ? float (500 + 10 + i - 30) : float (100 * (c + 1) + i))
                << "channel " << c << " sample " << i;
    }
}

TEST (ChannelRemapper, BlocksMustMatchLayoutsAndLength)
{
    const auto& surround = SurroundChannelLayout::get51Layout();
    const auto& stereo = SurroundChannelLayout::getStereoLayout();
    ChannelRemapper remapper ("remap");
    remapper.prepare (setUp (surround, stereo, {0, 1}), true);

    const auto input = numbered (surround, 512);
    auto shortOutput = numbered (stereo, 256);
    // A 512-sample input against a 256-sample output is refused with the length message.
    const auto result = remapper.canProcess (input, shortOutput);
    EXPECT_FALSE (result.success());
    EXPECT_EQ (result.getMessages(), (std::vector<std::string>{"Input and output must contain the same number of elements."}));
    EXPECT_THROW (remapper.processChecked (input, shortOutput), AlgorithmExceptions::CannotProcess);
    // Run without the check, the block is refused too rather than read past its end.
    EXPECT_THROW (remapper.process (input, shortOutput), AlgorithmExceptions::CannotProcess);

    // A copy of the layout is another layout.
    const SurroundChannelLayout copy = stereo;
    auto wrongLayout = numbered (copy, 512);
    // The refusal message names the output's actual layout.
    const auto layoutResult = remapper.canProcess (input, wrongLayout);
    EXPECT_FALSE (layoutResult.success());
    EXPECT_NE (layoutResult.getMessage().find ("invalid output: actual channel layout: "), std::string::npos)
        << layoutResult.getMessage();

    ChannelRemapper unprepared;
    auto output = numbered (stereo, 512);
    // An unprepared remapper built without a name reports exactly "was not prepared", with no
    // prefix.
    EXPECT_EQ (unprepared.canProcess (input, output).getMessage(), "was not prepared");
}
