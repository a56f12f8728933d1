/*
 * Tests a wrapper that runs one single-channel algorithm per channel of a multi-channel block.
 * setAlgorithms gives it the per-channel algorithms, which it may own. prepare checks the map's
 * channel layout against the algorithm count and passes the same map to every child.
 * processChecked and process then feed channel c to algorithm c. ChannelProbe sums its input
 * vector into a float and can log the sum, count its deletion, report a latency or refuse. Helpers
 * build a map with the layout and a sample rate, lists of new probes, and blocks whose channel c
 * holds c + 1.
 */
#include "framework/MultiMonoAlgorithmWrapper.h"
#include "framework/AlgorithmExceptions.h"
#include "framework/SurroundChannelLayout.h"

#include "ErrorText.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vantor;

namespace vantor
{
namespace Testing
{
/** Sums each channel it is given, logs the sums and reports a chosen latency. */
class ChannelProbe : public Algorithm<Vector<float>, float>, public AlgorithmExtensions::IntroducesLatency
{
public:
    // Returns one function-local static, so the constructor and mapFor refer to the same
    // declaration. The parameter is required and must be greater than 0, so a map without it makes
    // each probe fail canPrepare.
    static const Parameter<float>& sampleRate()
    {
        static const Parameter<float> declaration ("sampleRate", new IsGreaterThan<float> (0.0f));
        return declaration;
    }

    // Both pointers may be null, which turns off logging of sums or counting of deletions.
    ChannelProbe (std::vector<float>* sumLog = nullptr, int* deletions = nullptr)
        : Algorithm ("ChannelProbe", ""), log (sumLog), deleted (deletions)
    {
        addParameter (sampleRate());
    }
    // Counting here lets tests see whether the wrapper deleted probes it owned and left alone
    // those it did not.
    ~ChannelProbe() override
    {
        if (deleted != nullptr)
            ++*deleted;
    }

    // Both getters return public fields that tests set directly. The Specifications test changes a
    // field after prepare and sees the wrapper's answer change, so the wrapper asks its algorithms
    // again on each query.
    Specification<Vector<float>> getInputSpecification() const override { return inputSpecification; }
    Specification<Vector<float>> getMaximumInputSpecification() const override
    {
        return maximumSpecification;
    }
    std::uint32_t getLatency() const override { return latency; }

    // A refusal returns before the base checks with the bare text "refused". The CanProcess test
    // expects that text, joined with "; " when two channels refuse.
    CheckResult canProcess (const Vector<float>& input, const float& output) const override
    {
        if (refuse)
            return CheckResult (false, "refused");
        return Algorithm::canProcess (input, output);
    }

    // For a block of 4 samples that all hold c + 1, the output is 4 × (c + 1): channel 0 gives 4
    // and channel 5 gives 24.
    void process (const Vector<float>& input, float& output) override
    {
        output = 0.0f;
        for (float sample : input)
            output += sample;
        if (log != nullptr)
            log->push_back (output);
    }

    // These fields are public so a test can change a probe after handing it to the wrapper. The
    // default latency of 0 is what a fresh wrapper reports.
    Specification<Vector<float>> inputSpecification;
    Specification<Vector<float>> maximumSpecification;
    std::uint32_t latency = 0;
    bool refuse = false;

private:
    std::vector<float>* log;
    int* deleted;
};

/** Doubles its input into the output. */
class Doubler : public Algorithm<Vector<float>, Vector<float>>
{
public:
    // The input range is [1, 64] samples and the output range is [1, 32], so the wrapper's
    // combined output specification is [1, 32].
    Doubler() : Algorithm ("Doubler", "") {}
    Specification<Vector<float>> getInputSpecification() const override
    {
        return Specification<Vector<float>> (1, 64);
    }
    Specification<Vector<float>> getOutputSpecification() const override
    {
        return Specification<Vector<float>> (1, 32);
    }
    // The loop indexes the output by input position, so the output needs at least as many elements
    // as the input. The test passes 4 in and 4 out.
    void process (const Vector<float>& input, Vector<float>& output) override
    {
        for (int i = 0; i < input.getSize(); ++i)
            output[i] = 2.0f * input[i];
    }
};
} // namespace Testing
} // namespace vantor

namespace
{
using Testing::ChannelProbe;
using ProbeWrapper = MultiMonoAlgorithmWrapper<Vector<float>, float>;

// The layout goes in through cref, so the map refers to the caller's object and the layout must
// outlive any use of the map. The tests compare the prepared layout's address with it.
ParameterMap mapFor (const MultiChannelLayout& layout)
{
    ParameterMap map;
    map.set (ProbeWrapper::channelLayout(), cref (layout));
    map.set (ChannelProbe::sampleRate(), 48000.0f);
    return map;
}

// The probes are returned as raw pointers from new. Tests pass them to setAlgorithms with
// ownership, so the wrapper deletes them.
std::vector<ProbeWrapper::ChannelAlgorithm*> newProbes (int n, std::vector<float>* log = nullptr,
                                                        int* deletions = nullptr)
{
    std::vector<ProbeWrapper::ChannelAlgorithm*> probes;
    for (int i = 0; i < n; ++i)
        probes.push_back (new ChannelProbe (log, deletions));
    return probes;
}

/** A block of the layout whose channel c holds c + 1 in every sample. */
MultiChannel<Vector<float>> blockFor (const MultiChannelLayout& layout, int numSamples)
{
    // Every channel gets numSamples samples. For the 5.1 layout with 4 samples, channel 2 is {3,
    // 3, 3, 3}.
    MultiChannel<Vector<float>> block (layout, NumElementsSpecification (numSamples));
    for (int c = 0; c < block.getNumChannels(); ++c)
        block[c].fill (static_cast<float> (c + 1));
    return block;
}

// Exceptions thrown by the wrapper carry this prefix. canPrepare messages instead start with
// "[MultiMonoAlgorithmWrapper] " and the instance name.
const std::string wrapperName = "[MultiMonoAlgorithmWrapper<Vector<float>,float>] ";
} // namespace

// The 5.1 layout has six channels, so six probes each sum 4 samples of c + 1, giving {4, 8, 12,
// 16, 20, 24}.
TEST (MultiMonoAlgorithmWrapper, ProcessesEachChannelWithItsAlgorithm)
{
    std::vector<float> log;
    int deletions = 0;
    {
        ProbeWrapper wrapper;
        EXPECT_EQ (wrapper.getTypeName(), "MultiMonoAlgorithmWrapper");
        // Ownership is passed. The inner scope ends before the last check, so destroying the
        // wrapper must delete all six probes.
        wrapper.setAlgorithms (newProbes (6, &log, &deletions), true);
        const auto& layout = SurroundChannelLayout::get51Layout();
        wrapper.prepare (mapFor (layout), true);
        // The wrapper keeps the caller's layout object itself, not a copy.
        EXPECT_EQ (&wrapper.getLayout(), &layout);

        auto input = blockFor (layout, 4);
        MultiChannel<float> output (layout);
        wrapper.processChecked (input, output);
        EXPECT_EQ (output.getValues(), (std::vector<float>{4, 8, 12, 16, 20, 24}));
        EXPECT_EQ (log.size(), 6u);
        for (auto* probe : wrapper.getAlgorithms())
            EXPECT_TRUE (probe->hasProcessed());
        EXPECT_EQ (wrapper.getLatency(), 0u);
    }
    EXPECT_EQ (deletions, 6);
}

// An empty list is rejected. Until a set succeeds, specification and latency queries throw
// InvalidState, while canPrepare returns a message instead of throwing.
TEST (MultiMonoAlgorithmWrapper, SetAlgorithms)
{
    ProbeWrapper wrapper;
    EXPECT_EQ (errorText ([&] { wrapper.setAlgorithms ({}, true); }),
               wrapperName + "Invalid argument(s) given: You must set at least one algorithm!");
    EXPECT_EQ (errorText ([&] { wrapper.getInputSpecification(); }),
               wrapperName + "Instance is in an invalid state: no algorithms were set");
    EXPECT_EQ (errorText ([&] { wrapper.getOutputSpecification(); }),
               wrapperName + "Instance is in an invalid state: no algorithms were set");
    EXPECT_EQ (errorText ([&] { wrapper.getLatency(); }),
               wrapperName + "Instance is in an invalid state: no algorithms were set");
    EXPECT_EQ (wrapper.canPrepare (mapFor (MultiChannelLayout::getGenericLayout (1))).getMessage(),
               "[MultiMonoAlgorithmWrapper] " + wrapper.getInstanceName() + ": no algorithm was set");

    int firstDeletions = 0, secondDeletions = 0;
    const auto first = newProbes (2, nullptr, &firstDeletions);
    // The wrapper becomes the parent of each algorithm it is given.
    wrapper.setAlgorithms (first, true);
    EXPECT_EQ (wrapper.getNumChildren(), 2);
    EXPECT_EQ (first[0]->getParent(), &wrapper);

    // Replacing an owned set deletes the two earlier probes and removes them from the children.
    wrapper.setAlgorithms (newProbes (3, nullptr, &secondDeletions), true);
    EXPECT_EQ (firstDeletions, 2);
    EXPECT_EQ (wrapper.getNumChildren(), 3);
    for (auto* child : wrapper.getChildren())
        EXPECT_EQ (std::find (first.begin(), first.end(), child), first.end()) << "stale child";

    // Not owned: dropped but not deleted.
    ChannelProbe kept;
    // Switching to an unowned set still deletes the three owned probes before it.
    wrapper.setAlgorithms ({&kept}, false);
    EXPECT_EQ (secondDeletions, 3);
    // Replacing the unowned probe detaches it (its parent becomes null) without deleting it; it
    // lives on the stack.
    wrapper.setAlgorithms (newProbes (1), true);
    EXPECT_EQ (kept.getParent(), nullptr);
}

// Five probes need exactly five channels, so a 6-channel layout fails. prepare throws with "Cannot
// prepare instance:" in front of the canPrepare text and leaves the wrapper unprepared.
TEST (MultiMonoAlgorithmWrapper, PrepareChecksTheLayout)
{
    ProbeWrapper wrapper;
    wrapper.setAlgorithms (newProbes (5), true);

    const auto wrongCount = wrapper.canPrepare (mapFor (MultiChannelLayout::getGenericLayout (6)));
    EXPECT_EQ (wrongCount.getMessage(),
               wrapper.getDescription() + ": invalid number of channels: 6; expected: 5");
    EXPECT_EQ (errorText ([&] { wrapper.prepare (mapFor (MultiChannelLayout::getGenericLayout (6)), true); }),
               wrapperName + "Cannot prepare instance: " + wrongCount.getMessage());
    EXPECT_FALSE (wrapper.isPrepared());

    ParameterMap noLayout;
    noLayout.set (ChannelProbe::sampleRate(), 48000.0f);
    EXPECT_EQ (wrapper.canPrepare (noLayout).getMessage(),
               wrapper.getDescription() + ": Missing required parameter: channelLayout");

    // The map reaches every per-channel algorithm unchanged.
    auto map = mapFor (MultiChannelLayout::getGenericLayout (5));
    // Each of the five probes reports the missing sampleRate. The message checked first names the
    // instance of algorithm 4, the last one.
    map.erase ("sampleRate");
    const auto missingRate = wrapper.canPrepare (map);
    EXPECT_EQ (missingRate.getMessages().size(), 5u);
    EXPECT_EQ (missingRate.getMessages()[0], wrapper.getDescription() + ": [ChannelProbe] " +
                                                 wrapper.getAlgorithms()[4]->getInstanceName() +
                                                 ": Missing required parameter: sampleRate");
}

// Passing the same pointer twice yields one child. Ownership is off because the probe is on the
// stack.
TEST (MultiMonoAlgorithmWrapper, SameInstanceForAdjacentChannels)
{
    std::vector<float> log;
    ChannelProbe shared (&log);
    ProbeWrapper wrapper;
    wrapper.setAlgorithms ({&shared, &shared}, false);
    EXPECT_EQ (wrapper.getNumChildren(), 1);

    const auto& stereo = SurroundChannelLayout::getStereoLayout();
    wrapper.prepare (mapFor (stereo), true);
    auto input = blockFor (stereo, 3);
    MultiChannel<float> output (stereo);
    wrapper.processChecked (input, output);
    wrapper.processChecked (input, output);
    // Stereo with 3 samples: the probe sums channel 0 (1 × 3 = 3), then channel 1 (2 × 3 = 6), in
    // channel order on each of the two calls.
    EXPECT_EQ (log, (std::vector<float>{3, 6, 3, 6}));
}

TEST (MultiMonoAlgorithmWrapper, Specifications)
{
    // One algorithm: its own specification, whatever the others would say.
    ProbeWrapper single;
    // With a single algorithm, its own fixed 8 samples is the answer and the channel count is 1.
    auto* only = new ChannelProbe();
    only->inputSpecification = Specification<Vector<float>> (8);
    single.setAlgorithms ({only}, true);
    single.prepare (mapFor (MultiChannelLayout::getGenericLayout (1)), true);
    EXPECT_EQ (single.getInputSpecification().getSamplesPerChannel(), NumElementsSpecification (8));
    EXPECT_EQ (single.getInputSpecification().getNumChannels(), NumElementsSpecification (1));

    // Several: the intersection, or a clear error when they do not overlap.
    ProbeWrapper several;
    // Ranges [1, 64] and [16, 128] plus a default range intersect to [16, 64]. Only probes[2] sets
    // a maximum, so the combined maximum is 256.
    auto probes = newProbes (3);
    static_cast<ChannelProbe*> (probes[0])->inputSpecification = Specification<Vector<float>> (1, 64);
    static_cast<ChannelProbe*> (probes[1])->inputSpecification = Specification<Vector<float>> (16, 128);
    static_cast<ChannelProbe*> (probes[2])->maximumSpecification = Specification<Vector<float>> (256);
    several.setAlgorithms (probes, true);
    several.prepare (mapFor (SurroundChannelLayout::getLcrLayout()), true);
    const auto input = several.getInputSpecification();
    EXPECT_EQ (input.getSamplesPerChannel(), Specification<Vector<float>> (16, 64));
    EXPECT_EQ (&input.getChannelLayout(), &SurroundChannelLayout::getLcrLayout());
    EXPECT_EQ (several.getMaximumInputSpecification().getSamplesPerChannel(), NumElementsSpecification (256));

    // [100, 200] does not overlap [16, 64]. The error appears at query time, after prepare has
    // already succeeded.
    static_cast<ChannelProbe*> (probes[2])->inputSpecification = Specification<Vector<float>> (100, 200);
    EXPECT_EQ (
        errorText ([&] { several.getInputSpecification(); }),
        wrapperName +
            "Instance is in an invalid state: all algorithms must have compatible input specifications");
    // A maximum of 8 against 256 has no common range, so the maximum query throws as well.
    static_cast<ChannelProbe*> (probes[1])->maximumSpecification = Specification<Vector<float>> (8);
    EXPECT_EQ (errorText ([&] { several.getMaximumInputSpecification(); }),
               wrapperName + "Instance is in an invalid state: all algorithms must have compatible maximum "
                             "input specifications");

    // Block outputs are combined the same way.
    MultiMonoAlgorithmWrapper<Vector<float>, Vector<float>> doublers;
    // Both Doublers report output [1, 32], so the combined output is [1, 32] over 2 channels.
    doublers.setAlgorithms ({new Testing::Doubler(), new Testing::Doubler()}, true);
    doublers.prepare (mapFor (MultiChannelLayout::getGenericLayout (2)), true);
    EXPECT_EQ (doublers.getOutputSpecification().getSamplesPerChannel(), NumElementsSpecification (1, 32));
    EXPECT_EQ (doublers.getOutputSpecification().getNumChannels(), NumElementsSpecification (2));
    auto in = blockFor (MultiChannelLayout::getGenericLayout (2), 4);
    MultiChannel<Vector<float>> out (MultiChannelLayout::getGenericLayout (2), NumElementsSpecification (4));
    doublers.processChecked (in, out);
    // Channel 0 holds 1 and doubles to 2; channel 1 holds 2 and doubles to 4.
    EXPECT_EQ (out[0][3], 2.0f);
    EXPECT_EQ (out[1][0], 4.0f);
}

TEST (MultiMonoAlgorithmWrapper, Latency)
{
    ProbeWrapper wrapper;
    auto probes = newProbes (2);
    // Different latencies cannot be merged into one value, so getLatency throws until both are 24.
    static_cast<ChannelProbe*> (probes[0])->latency = 24;
    static_cast<ChannelProbe*> (probes[1])->latency = 48;
    wrapper.setAlgorithms (probes, true);
    EXPECT_EQ (errorText ([&] { wrapper.getLatency(); }),
               wrapperName + "Instance is in an invalid state: all algorithms must have the same latency");
    static_cast<ChannelProbe*> (probes[1])->latency = 24;
    EXPECT_EQ (wrapper.getLatency(), 24u);
    // The free function reaches the same value through the IntroducesLatency extension.
    EXPECT_EQ (AlgorithmExtensions::getLatency (wrapper), 24u);
}

TEST (MultiMonoAlgorithmWrapper, CanProcess)
{
    ProbeWrapper wrapper;
    auto probes = newProbes (6);
    for (auto* probe : probes)
        static_cast<ChannelProbe*> (probe)->inputSpecification = Specification<Vector<float>> (1, 8);
    wrapper.setAlgorithms (probes, true);
    const auto& layout51 = SurroundChannelLayout::get51Layout();
    wrapper.prepare (mapFor (layout51), true);
    MultiChannel<float> output (layout51);

    // Another layout object: refused before any channel is asked.
    auto stereoInput = blockFor (SurroundChannelLayout::getStereoLayout(), 4);
    // A different layout object is refused on the input side before any probe is asked.
    EXPECT_EQ (wrapper.canProcess (stereoInput, output).getMessage(),
               "invalid input buffer: actual channel layout: Stereo; specified channel layout: 5.1");

    MultiChannel<float> stereoOutput (SurroundChannelLayout::getStereoLayout());
    auto input = blockFor (layout51, 4);
    // A wrong output layout is refused under its own "output buffer" text.
    EXPECT_EQ (wrapper.canProcess (input, stereoOutput).getMessage(),
               "invalid output buffer: actual channel layout: Stereo; specified channel layout: 5.1");

    // Nine samples exceed [1, 8] on all six channels, giving six messages. The last one is
    // checked.
    auto tooLong = blockFor (layout51, 9);
    const auto tooLongResult = wrapper.canProcess (tooLong, output);
    EXPECT_EQ (tooLongResult.getMessages().size(), 6u);
    EXPECT_EQ (tooLongResult.getMessages()[5],
               "invalid input buffer: actual size: 9; specified size: [1, 8]");

    // Each channel is then asked by its own algorithm.
    static_cast<ChannelProbe*> (probes[1])->refuse = true;
    static_cast<ChannelProbe*> (probes[4])->refuse = true;
    EXPECT_EQ (wrapper.canProcess (input, output).getMessage(), "refused; refused");
    EXPECT_EQ (errorText ([&] { wrapper.processChecked (input, output); }),
               wrapperName + "Instance cannot process: refused; refused");

    // Run without the wrapper's own check, the first refusing channel stops the block.
    output.fill (-1.0f);
    EXPECT_EQ (errorText ([&] { wrapper.process (input, output); }),
               "[Testing::ChannelProbe] Instance cannot process: refused");
    EXPECT_EQ (output.getValues(), (std::vector<float>{4, -1, -1, -1, -1, -1}));
    static_cast<ChannelProbe*> (probes[1])->refuse = false;
    static_cast<ChannelProbe*> (probes[4])->refuse = false;

    EXPECT_TRUE (wrapper.canProcess (input, output).success());

    // A generic layout is a channel count: fewer channels fail under the input prefix only.
    ProbeWrapper generic;
    auto genericProbes = newProbes (3);
    static_cast<ChannelProbe*> (genericProbes[0])->refuse = true; // never asked
    generic.setAlgorithms (genericProbes, true);
    generic.prepare (mapFor (MultiChannelLayout::getGenericLayout (3)), true);
    MultiChannel<float> threeOut (MultiChannelLayout::getGenericLayout (3));
    auto twoChannels = blockFor (MultiChannelLayout::getGenericLayout (2), 4);
    EXPECT_EQ (generic.canProcess (twoChannels, threeOut).getMessage(),
               "invalid input buffer: actual number of channels: 2; specified number of channels: [3, 3]");
    // Four output channels against [3, 3] fail under the output prefix.
    MultiChannel<float> fourOut (MultiChannelLayout::getGenericLayout (4));
    EXPECT_EQ (
        generic.canProcess (blockFor (MultiChannelLayout::getGenericLayout (3), 4), fourOut).getMessage(),
        "invalid output buffer: actual number of channels: 4; specified number of channels: [3, 3]");
}

TEST (MultiMonoAlgorithmWrapper, ChecksNeverThrowAndNeverReachPastThePreparedState)
{
    // The single probe is never prepared. With no layout to check, the 3-channel block reaches the
    // per-channel step: the probe reports "was not prepared" and channels past the one algorithm
    // report an out-of-bounds index, all without throwing.
    ProbeWrapper wrapper;
    wrapper.setAlgorithms (newProbes (1), true);
    // Unprepared: no layout yet, so a wider block reaches the per-channel step.
    auto wide = blockFor (MultiChannelLayout::getGenericLayout (3), 4);
    MultiChannel<float> output (MultiChannelLayout::getGenericLayout (3));
    EXPECT_EQ (wrapper.canProcess (wide, output).getMessage(),
               "was not prepared; Invalid argument(s) given: channel "
               "index out of bounds");

    // After release the wrapper no longer refers to the caller's layout.
    {
        // prepare stores the address of this temporary. release must reset it to the default
        // layout before the temporary dies.
        const SurroundChannelLayout temporary (SurroundChannelLayout::getMonoLayout());
        wrapper.prepare (mapFor (temporary), true);
        EXPECT_EQ (&wrapper.getLayout(), &temporary);
        wrapper.release();
    }
    EXPECT_EQ (&wrapper.getLayout(), &MultiChannelLayout::getDefaultLayout());
    // After release, the input specification carries either no layout or one with no channels.
    EXPECT_FALSE (wrapper.getInputSpecification().getLayout().has_value() &&
                  wrapper.getInputSpecification().getLayout()->get().getNumChannels() > 0);
}
