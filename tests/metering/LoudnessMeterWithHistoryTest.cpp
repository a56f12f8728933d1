/*
 * Exercises LoudnessMeterWithHistory with K-weighting off and a mono layout, so each history entry
 * can be checked against the mean square of the samples that were fed. Helpers feed samples as a
 * function of their stream time, set the start time of the next input through the runtime
 * parameter, and collect the history into a map keyed by block index. The tests walk the grid of
 * hops: how the first start time anchors it, and how later start times either realign to the next
 * hop or keep the waiting samples. They also check that a jump back re-measures blocks without
 * counting them twice in the histogram, and how aux outputs and reset behave.
 */
#include "LoudnessMeterTestSupport.h"

#include "framework/AlgorithmExceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace vantor;
using namespace loudnesstest;
using Meter = LoudnessMeterWithHistory;
using Block = Meter::Block;

namespace
{
// K-weighting off and one channel, so a block's loudness follows directly from its samples.
MeterSettings plainSettings()
{
    // Hop size and sample rate stay at the MeterSettings defaults; the tests below count in hops
    // of 4800 samples, and with one hop per block each history entry covers exactly one hop.
    MeterSettings s;
    s.layout = &SurroundChannelLayout::getMonoLayout();
    s.numHopsPerBlock = 1;
    s.disableKFilter = true;
    return s;
}

// Feeds samples whose value is a function of their sample time, in blocks of blockSize.
template <class Value>
void feedTimed (Meter& meter, const MeterSettings& s, std::int64_t startTime, int numSamples, int blockSize,
                Value value)
{
    // One buffer of blockSize frames is reused and each pass fills only a section of n frames, so
    // the last pass is shorter: 1000 samples in blocks of 512 go as 512 and then 488.
    Block block (*s.layout, NumElementsSpecification (blockSize));
    for (int done = 0; done < numSamples; done += blockSize)
    {
        const int n = std::min (blockSize, numSamples - done);
        auto section = block.getSection (0, n);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < s.layout->getNumChannels(); ++c)
                section.getChannelData (c)[i] = value (startTime + done + i);
        meter.processChecked (section, NoInputOrOutput);
    }
}

void feedConstant (Meter& meter, const MeterSettings& s, std::int64_t startTime, int numSamples, float value,
                   int blockSize = 512)
{
    feedTimed (meter, s, startTime, numSamples, blockSize, [value] (std::int64_t) { return value; });
}

std::map<int, float> blocksOf (const Meter& meter)
{
    std::map<int, float> blocks;
    // A later entry with the same timeIndex overwrites an earlier one, so after a jump back the
    // map holds the latest measurement of each block.
    for (const auto& entry : meter.getLoudnessHistory().loudness)
        blocks[entry.timeIndex] = entry.value;
    return blocks;
}

float loudnessOfMeanSquare (double meanSquare)
{
    // Loudness of one unweighted mono block: 10·log10 of its mean square minus 0.691, so full
    // scale (mean square 1) gives −0.691 LUFS and amplitude 0.5 (mean square 0.25) about −6.71
    // LUFS.
    return float (10.0 * std::log10 (meanSquare) - 0.691);
}

CheckResult setStart (Meter& meter, std::int64_t time)
{
    // The time goes in as an int64 wrapped in any; the returned CheckResult tells whether the
    // meter accepted it.
    return meter.setParameter (Meter::startTimeOfNextInputInSamples().getName(), any (time));
}

std::string auxMessage (Meter& meter, const ParameterBase& declaration)
{
    // The declared type is passed along, so the message is the one for a request of the matching
    // type.
    return meter.canComputeAuxOutput (declaration.getName(), &declaration.getType()).getMessage();
}
} // namespace

TEST (LoudnessMeterWithHistory, DeclaresItsParametersAndAuxOutputsInOrder)
{
    Meter meter;
    EXPECT_EQ (meter.getTypeName(), "LoudnessMeterWithHistory");
    std::vector<std::string> runtime, prepare, aux;
    for (const auto& p : meter.getRuntimeParameters())
        runtime.push_back (p.getName());
    for (const auto& p : meter.getParameters())
        prepare.push_back (p.getName());
    for (const auto& p : meter.getAuxOutputs())
        aux.push_back (p.getName());
    // Each list is compared in full, so adding, removing or reordering a declaration fails here.
    EXPECT_EQ (runtime,
               (std::vector<std::string>{"sampleRate", "channelLayout", "hopSize", "numHopsPerBlock",
                                         "maxInputBlockSize", "absoluteGatingThresholdInLUFS",
                                         "relativeGatingThresholdInLU", "startTimeOfNextInputInSamples",
                                         "resetTimeStampRangeOfModifiedInstantaneousLoudness",
                                         "resetTimeStampRangeOfContinuousModifiedInstantaneousLoudness"}));
    EXPECT_EQ (prepare, std::vector<std::string>{"resultResolutionInDecimalPlaces"});
    EXPECT_EQ (aux, (std::vector<std::string>{"integratedLoudnessInLUFS", "gatingThresholdInLUFS",
                                              "loudnessRangeInLUFS", "latestInstantaneousLoudnessInLUFS",
                                              "maxInstantaneousLoudnessInLUFS", "loudnessHistogram",
                                              "timeStampRangeOfModifiedInstantaneousLoudnessInS",
                                              "timeStampRangeOfContinuousModifiedInstantaneousLoudnessInS"}));
}

TEST (LoudnessMeterWithHistory, RefusesIncompleteOrInvalidParametersBeforePreparingAnything)
{
    const auto s = plainSettings();
    struct Case
    {
        const char* removed;
        const char* message;
    };
    // Each case removes one required entry; the message must name it, and maxInputBlockSize must
    // be reported as a missing required parameter.
    for (const Case c : {Case{"maxInputBlockSize", "Missing required parameter: maxInputBlockSize"},
                         Case{"hopSize", "hopSize"}, Case{"sampleRate", "sampleRate"},
                         Case{"relativeGatingThresholdInLU", "relativeGatingThresholdInLU"}})
    {
        auto parameters = parametersFor (s);
        parameters.erase (c.removed);
        Meter meter;
        const auto check = meter.canPrepare (parameters);
        EXPECT_FALSE (check.success()) << c.removed;
        EXPECT_NE (check.getMessage().find (c.message), std::string::npos) << check.getMessage();
        // prepare throws CannotPrepare for the same map that canPrepare refused.
        EXPECT_THROW (meter.prepare (parameters, true), AlgorithmExceptions::CannotPrepare) << c.removed;
        // Nothing was left half prepared: the complete map still prepares.
        EXPECT_NO_THROW (meter.prepare (parametersFor (s), true)) << c.removed;
    }

    auto gates = parametersFor (s);
    // A relative gate of 80 LU added to the absolute gate from parametersFor lands above 0 LUFS,
    // which canPrepare refuses with this message.
    gates.set (Meter::relativeGatingThresholdInLU(), 80.0f);
    EXPECT_NE (Meter().canPrepare (gates).getMessage().find (
                   "absoluteGatingThresholdInLUFS + relativeGatingThresholdInLU must not exceed 0 LUFS"),
               std::string::npos);

    // Gates of minus infinity pass the checks but leave no histogram to build.
    auto endless = parametersFor (s);
    endless.set (Meter::absoluteGatingThresholdInLUFS(), -std::numeric_limits<float>::infinity());
    Meter meter;
    // prepare throws Error here, and the same meter still prepares with the complete defaults
    // afterwards.
    EXPECT_THROW (meter.prepare (endless, true), AlgorithmExceptions::Error);
    EXPECT_NO_THROW (meter.prepare (parametersFor (s), true));

    auto huge = parametersFor (s);
    // A maxInputBlockSize just under 2³¹ is refused by canPrepare alone.
    huge.set (Meter::maxInputBlockSize(), 0x7fffff00u);
    EXPECT_FALSE (Meter().canPrepare (huge).success());
}

TEST (LoudnessMeterWithHistory, OneSampleBlocksMakeOneHopPerHopSizeBlocks)
{
    auto s = plainSettings();
    // A hop of 8 samples and input blocks of at most 16 keep the counts small.
    s.hopSize = 8;
    s.maxInputBlockSize = 16;
    Meter meter;
    meter.prepare (parametersFor (s), true);
    for (int i = 1; i <= 40; ++i)
    {
        feedConstant (meter, s, i - 1, 1, 0.5f, 1);
        // The count is i / 8 rounded down: 7 samples give no entry, 8 give one, 40 give five.
        EXPECT_EQ (meter.getLoudnessHistory().loudness.size(), std::uint64_t (i / 8)) << i;
    }
    // A whole block with hopSize − 1 samples still waiting fits the ring.
    feedConstant (meter, s, 40, 7, 0.5f, 7);
    // After 47 samples 7 wait; a block of 16 makes 23, which completes two more hops and again
    // leaves 7 waiting, hence 7 entries.
    feedConstant (meter, s, 47, 16, 0.5f, 16);
    EXPECT_EQ (meter.getLoudnessHistory().loudness.size(), 7u);
}

TEST (LoudnessMeterWithHistory, TheFirstStartTimeAnchorsTheGrid)
{
    auto s = plainSettings();
    s.maxInputBlockSize = 512;
    Meter meter;
    meter.prepare (parametersFor (s), true);
    // The first start time sets where block 0 begins, so block k covers times 1000 + k·4800 to
    // 1000 + k·4800 + 4799.
    ASSERT_TRUE (setStart (meter, 1000).success());
    // Full scale exactly over samples 1000 … 5799, silence after.
    feedTimed (meter, s, 1000, 3 * 4800, 512, [] (std::int64_t t) { return t < 5800 ? 1.0f : 0.0f; });
    const auto blocks = blocksOf (meter);
    // 3·4800 samples from time 1000 complete exactly three hops, blocks 0, 1 and 2.
    ASSERT_EQ (blocks.size(), 3u);
    EXPECT_NEAR (blocks.at (0), -0.691f, 1e-4f);
    // A silent hop has a mean square of zero, read here as anything below −300.
    EXPECT_LT (blocks.at (1), -300.0f);
    // The converter maps block 0 back to the anchor time 1000.
    EXPECT_DOUBLE_EQ (meter.getLoudnessHistory().converter.toTimeInSamples (0), 1000.0);
}

TEST (LoudnessMeterWithHistory, LaterStartTimesRealignToTheNextHop)
{
    auto s = plainSettings();
    struct Case
    {
        std::int64_t jumpTo;
        int expectedFirstNewBlock;
    };
    // 100 samples into hop 7 resumes at hop 8; the start of hop 7 resumes there.
    for (const Case c : {Case{7 * 4800 + 100, 8}, Case{7 * 4800, 7}})
    {
        // In the first case the next hop boundary after 33700 is 38400 = 8·4800, so 4700 samples
        // are skipped; in the second the time is already on a boundary and nothing is skipped.
        Meter meter;
        meter.prepare (parametersFor (s), true);
        feedConstant (meter, s, 0, 2 * 4800 + 300, 0.5f); // 300 samples wait in the ring
        ASSERT_TRUE (setStart (meter, c.jumpTo).success());
        // A ramp in time: the block of hop k holds exactly the samples of times k × 4800 … + 4799.
        feedTimed (meter, s, c.jumpTo, 3 * 4800, 512,
                   [] (std::int64_t t) { return float (t % 4800) / 4800.0f; });
        const auto blocks = blocksOf (meter);
        ASSERT_EQ (blocks.count (2), 0u) << "the 300 waiting samples were dropped";
        ASSERT_TRUE (blocks.count (c.expectedFirstNewBlock));
        double meanSquare = 0.0;
        // Expected mean square of one ramp hop: the average of (i/4800)² over i = 0 to 4799,
        // summed term by term with each square already divided by 4800.
        for (int i = 0; i < 4800; ++i)
            meanSquare += double (i) / 4800.0 * double (i) / 4800.0 / 4800.0;
        EXPECT_NEAR (blocks.at (c.expectedFirstNewBlock), loudnessOfMeanSquare (meanSquare), 1e-3f);
        // The hop before the first new one has no entry: in the first case only 4700 of its
        // samples came before the boundary, in the second it was never fed.
        EXPECT_EQ (blocks.count (c.expectedFirstNewBlock - 1), 0u);
    }
}

TEST (LoudnessMeterWithHistory, TheExpectedStartChangesNothingNotEvenTheRing)
{
    auto s = plainSettings();
    Meter meter;
    meter.prepare (parametersFor (s), true);
    // 4900 samples fill hop 0 and leave 100 waiting for hop 1.
    feedConstant (meter, s, 0, 4800 + 100, 1.0f);
    // 4900 is exactly where the stream would continue, so the 100 waiting samples are kept.
    ASSERT_TRUE (setStart (meter, 4900).success());
    feedConstant (meter, s, 4900, 4700, 1.0f);
    const auto blocks = blocksOf (meter);
    // Hop 1 is made of the 100 kept samples plus 4700 new ones; had the 100 been dropped, it would
    // not be complete.
    ASSERT_EQ (blocks.size(), 2u);
    EXPECT_NEAR (blocks.at (1), -0.691f, 1e-4f);
}

TEST (LoudnessMeterWithHistory, ABlockShorterThanThePendingSkipIsDroppedWhole)
{
    auto s = plainSettings();
    Meter meter;
    meter.prepare (parametersFor (s), true);
    feedConstant (meter, s, 0, 4800, 0.0f);
    // Hop 3 starts at 14400, so from 13600 there are 800 samples to skip before the grid resumes.
    ASSERT_TRUE (setStart (meter, 2 * 4800 + 4000).success()); // 800 samples to skip
    // This 500-sample block lies wholly inside the skip and is dropped, leaving 300 to skip.
    feedConstant (meter, s, 13600, 500, 1.0f, 500);
    // 500 samples later is the contiguous continuation: nothing is realigned.
    ASSERT_TRUE (setStart (meter, 14100).success());
    // These 300 samples finish the skip, so their full-scale values never reach a block.
    feedConstant (meter, s, 14100, 300, 1.0f, 300);
    feedConstant (meter, s, 14400, 4800, 0.25f);
    const auto blocks = blocksOf (meter);
    ASSERT_EQ (blocks.size(), 2u);
    // Block 3 holds only the 0.25 samples, mean square 0.0625, about −12.73 LUFS; with silent
    // block 0 from the start there are two entries.
    EXPECT_NEAR (blocks.at (3), loudnessOfMeanSquare (0.0625), 1e-4f);
}

TEST (LoudnessMeterWithHistory, TryToBlockIndexNeverThrows)
{
    Meter meter;
    std::int32_t index = 77;
    // Before prepare there is no grid to convert with; the call reports false and leaves index
    // untouched.
    EXPECT_FALSE (meter.getLoudnessHistory().tryToBlockIndex (5000, index));
    EXPECT_EQ (index, 77);

    auto s = plainSettings();
    meter.prepare (parametersFor (s), true);
    ASSERT_TRUE (setStart (meter, 1000).success());
    const auto& history = meter.getLoudnessHistory();
    // With the anchor at 1000 and hops of 4800, 5799 is the last time of block 0, 5800 the first
    // of block 1, and 999 lies just before the anchor in block −1.
    for (const auto& [time, expected] :
         std::vector<std::pair<std::int64_t, int>>{{5799, 0}, {5800, 1}, {999, -1}})
    {
        ASSERT_TRUE (history.tryToBlockIndex (time, index));
        EXPECT_EQ (index, expected) << time;
    }
    index = 77;
    // A time whose block index does not fit returns false without throwing or writing index.
    EXPECT_FALSE (history.tryToBlockIndex (std::numeric_limits<std::int64_t>::max(), index));
    EXPECT_EQ (index, 77);
}

TEST (LoudnessMeterWithHistory, AStartTimeWithoutBlockIndexChangesNothing)
{
    auto s = plainSettings();
    Meter meter;
    meter.prepare (parametersFor (s), true);
    feedConstant (meter, s, 0, 4800 + 100, 1.0f);
    // 2⁵⁰ samples is refused because its block index would overflow; the meter state stays as it
    // was.
    const auto refused = setStart (meter, std::int64_t (1) << 50);
    EXPECT_FALSE (refused.success());
    EXPECT_NE (refused.getMessage().find ("timeInSamples causes block index overflow"), std::string::npos);
    // The stream goes on as if nothing had been asked: the contiguous time realigns nothing and the
    // waiting samples complete their hop.
    ASSERT_TRUE (setStart (meter, 4900).success());
    feedConstant (meter, s, 4900, 4700, 1.0f);
    const auto blocks = blocksOf (meter);
    ASSERT_EQ (blocks.size(), 2u);
    EXPECT_NEAR (blocks.at (1), -0.691f, 1e-4f);
}

TEST (LoudnessMeterWithHistory, TimeStampRangesAreTheChildsBlocksInSeconds)
{
    auto s = plainSettings();
    Meter meter;
    meter.prepare (parametersFor (s), true);
    // Nothing is measured yet, so no range is reported.
    EXPECT_FALSE (meter.getAuxOutput (Meter::timeStampRangeOfModifiedInstantaneousLoudnessInS()).has_value());
    feedConstant (meter, s, 0, 10 * 4800, 0.5f);
    const auto modified = meter.getAuxOutput (Meter::timeStampRangeOfModifiedInstantaneousLoudnessInS());
    ASSERT_TRUE (modified.has_value());
    EXPECT_DOUBLE_EQ (*modified->getStart(), 0.0);
    // The range runs from the start of block 0 to the start of block 9, read in seconds as 0.0 and
    // 0.9.
    EXPECT_DOUBLE_EQ (*modified->getEnd(), 0.9);

    // A jump back re-measures blocks 2 … 3: the continuous range follows, the modified range keeps all.
    ASSERT_TRUE (setStart (meter, 2 * 4800).success());
    // Two hops from 9600 re-measure blocks 2 and 3, which start at 0.2 s and 0.3 s.
    feedConstant (meter, s, 2 * 4800, 2 * 4800, 0.25f);
    const auto continuous =
        meter.getAuxOutput (Meter::timeStampRangeOfContinuousModifiedInstantaneousLoudnessInS());
    ASSERT_TRUE (continuous.has_value());
    EXPECT_DOUBLE_EQ (*continuous->getStart(), 0.2);
    EXPECT_DOUBLE_EQ (*continuous->getEnd(), 0.3);

    // Setting a reset parameter to true clears only the matching range.
    ASSERT_TRUE (
        meter.setParameter (Meter::resetTimeStampRangeOfModifiedInstantaneousLoudness().getName(), any (true))
            .success());
    EXPECT_FALSE (meter.getAuxOutput (Meter::timeStampRangeOfModifiedInstantaneousLoudnessInS()).has_value());
    ASSERT_TRUE (
        meter
            .setParameter (Meter::resetTimeStampRangeOfContinuousModifiedInstantaneousLoudness().getName(),
                           any (true))
            .success());
    EXPECT_FALSE (
        meter.getAuxOutput (Meter::timeStampRangeOfContinuousModifiedInstantaneousLoudnessInS()).has_value());
}

TEST (LoudnessMeterWithHistory, AJumpBackReplacesWhatWasMeasuredWithoutCountingItTwice)
{
    auto s = plainSettings();
    // With four hops per block, block k spans hops k to k+3, and 20 hops give 17 blocks, from hops
    // 0–3 to hops 16–19.
    s.numHopsPerBlock = 4;
    Meter meter;
    meter.prepare (parametersFor (s), true);
    feedConstant (meter, s, 0, 20 * 4800, 0.1f);
    // total() is called again after more input and is expected to see the histogram's current
    // counts.
    const auto& histogram = meter.getAuxOutput (Meter::loudnessHistogram()).get();
    auto total = [&histogram]
    {
        std::int64_t sum = 0;
        for (int i = 0; i < histogram.getNumberOfBins(); ++i)
            sum += histogram.getCount (i);
        return sum;
    };
    EXPECT_EQ (total(), 17);
    ASSERT_TRUE (setStart (meter, 5 * 4800).success());
    feedConstant (meter, s, 5 * 4800, 15 * 4800, 1.0f);
    // After the jump back to hop 5, blocks 2 to 16 are measured again; their old entries are
    // replaced in the histogram, so the count stays 17.
    EXPECT_EQ (total(), 17);
    EXPECT_NEAR (meter.getAuxOutput (Meter::maxInstantaneousLoudnessInLUFS()), -0.691f, 1e-4f);
    const auto blocks = blocksOf (meter);
    // Block 1 ends at hop 4, before the jump, so it keeps the 0.1 level: mean square 0.01, about
    // −20.69 LUFS.
    EXPECT_NEAR (blocks.at (1), loudnessOfMeanSquare (0.01), 1e-4f);
    // Block 2 spans hops 2 to 5: three old hops at 0.1 (mean square 0.01 each) and the new hop 5
    // at full scale, so (0.03 + 1)/4 ≈ 0.2575.
    EXPECT_NEAR (blocks.at (2), loudnessOfMeanSquare ((0.03 + 1.0) / 4.0), 1e-4f);
    EXPECT_NEAR (blocks.at (16), -0.691f, 1e-4f);
}

TEST (LoudnessMeterWithHistory, AuxOutputsAnswerWithTheChildsMessagesUntilTheyCanBeComputed)
{
    auto s = plainSettings();
    s.numHopsPerBlock = 4;
    Meter meter;
    meter.prepare (parametersFor (s), true);
    // Before any block exists, each aux output reports why it cannot be computed.
    EXPECT_NE (auxMessage (meter, Meter::integratedLoudnessInLUFS())
                   .find ("No loudness block above absolute threshold"),
               std::string::npos);
    EXPECT_NE (auxMessage (meter, Meter::latestInstantaneousLoudnessInLUFS())
                   .find ("Not enough data to compute a full loudness block before the latest input hop."),
               std::string::npos);
    // getAuxOutputOr returns the given fallback instead of throwing.
    EXPECT_EQ (meter.getAuxOutputOr (Meter::maxInstantaneousLoudnessInLUFS(), -120.0f), -120.0f);
    EXPECT_THROW (meter.getAuxOutput (Meter::loudnessRangeInLUFS()),
                  AlgorithmExceptions::CannotComputeAuxOutput);
    // Asking with another type is refused, not answered with a value that cannot be cast.
    EXPECT_FALSE (meter.canComputeAuxOutput ("integratedLoudnessInLUFS", &typeid (double)).success());

    // Four hops at 0.5 make exactly one block, mean square 0.25, about −6.71 LUFS.
    feedConstant (meter, s, 0, 4 * 4800, 0.5f);
    const float expected = loudnessOfMeanSquare (0.25);
    EXPECT_NEAR (meter.getAuxOutput (Meter::latestInstantaneousLoudnessInLUFS()), expected, 1e-4f);
    // With one block above the gates, integrated loudness equals that block and the gating
    // threshold is expected 10 LU lower, both within 0.05.
    EXPECT_NEAR (meter.getAuxOutput (Meter::integratedLoudnessInLUFS()), expected, 0.05f);
    EXPECT_NEAR (meter.getAuxOutput (Meter::gatingThresholdInLUFS()), expected - 10.0f, 0.05f);
    const auto range = meter.getAuxOutput (Meter::loudnessRangeInLUFS());
    EXPECT_TRUE (range.hasStart() && range.hasEnd());
}

TEST (LoudnessMeterWithHistory, ResetStartsANewMeasurementWithANewAnchor)
{
    auto s = plainSettings();
    Meter meter;
    meter.prepare (parametersFor (s), true);
    ASSERT_TRUE (setStart (meter, 123).success());
    // Three hops and 7 samples from time 123 leave three blocks measured and 7 samples waiting.
    feedConstant (meter, s, 123, 3 * 4800 + 7, 0.5f);
    ASSERT_TRUE (meter.canComputeAuxOutput ("integratedLoudnessInLUFS", nullptr).success());
    // reset clears the history, the aux answers and the grid anchor.
    meter.reset();
    EXPECT_TRUE (meter.getLoudnessHistory().loudness.empty());
    // Also an answer given before the reset is not given again.
    EXPECT_FALSE (meter.canComputeAuxOutput ("integratedLoudnessInLUFS", nullptr).success());
    EXPECT_EQ (meter.getAuxOutputOr (Meter::loudnessRangeInLUFS(), Range<float> (1.0f, 2.0f)),
               Range<float> (1.0f, 2.0f));
    EXPECT_FALSE (meter.canComputeAuxOutput ("maxInstantaneousLoudnessInLUFS", nullptr).success());
    // The first start time after reset anchors a new grid at 1000.
    ASSERT_TRUE (setStart (meter, 1000).success());
    feedConstant (meter, s, 1000, 4800, 0.5f);
    EXPECT_DOUBLE_EQ (meter.getLoudnessHistory().converter.getStartTimeInSamples(), 1000.0);
    EXPECT_EQ (blocksOf (meter).count (0), 1u);
}

// An aux output asked for by a name that is only equal to the declaration's, not the declaration's own
// string, is found and answered the same.
TEST (LoudnessMeterWithHistory, AuxOutputsByACopiedNameGiveTheSameValues)
{
    auto s = plainSettings();
    s.numHopsPerBlock = 4;
    Meter meter;
    meter.prepare (parametersFor (s), true);
    // Six hops at 0.25 with four hops per block give three blocks, enough for every aux output
    // asked for below.
    feedConstant (meter, s, 0, 6 * 4800, 0.25f);

    const ParameterBase* floats[] = {&Meter::integratedLoudnessInLUFS(), &Meter::gatingThresholdInLUFS(),
                                     &Meter::latestInstantaneousLoudnessInLUFS(),
                                     &Meter::maxInstantaneousLoudnessInLUFS()};
    for (const ParameterBase* declaration : floats)
    {
        const std::string copy = declaration->getName();
        // The copy must be a separate string object, so a lookup by the address of the
        // declaration's name would not find it.
        ASSERT_NE (&copy, &declaration->getName());
        ASSERT_TRUE (meter.canComputeAuxOutput (copy, &typeid (float)).success()) << copy;
        // Each float output refuses a request typed as double.
        EXPECT_FALSE (meter.canComputeAuxOutput (copy, &typeid (double)).success()) << copy;
        const any byCopy = meter.computeAuxOutput (copy);
        const any byDeclaration = meter.computeAuxOutput (declaration->getName());
        EXPECT_EQ (any_cast<float> (byCopy), any_cast<float> (byDeclaration)) << copy;
    }
    const std::string rangeName = Meter::loudnessRangeInLUFS().getName();
    EXPECT_EQ (any_cast<Range<float>> (meter.computeAuxOutput (rangeName)),
               meter.getAuxOutput (Meter::loudnessRangeInLUFS()));
    const std::string timesName = Meter::timeStampRangeOfModifiedInstantaneousLoudnessInS().getName();
    EXPECT_EQ (any_cast<Meter::TimeRange> (meter.computeAuxOutput (timesName)),
               meter.getAuxOutput (Meter::timeStampRangeOfModifiedInstantaneousLoudnessInS()));
    // An unknown name yields an empty any rather than an exception.
    EXPECT_FALSE (meter.computeAuxOutput (std::string ("noSuchOutput")).has_value());
}
