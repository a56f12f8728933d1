/*
 * Exercises the time-aligned loudness meter through its public interface. Hops of a fixed size go
 * in through processChecked, each run of numHopsPerBlock consecutive hops yields one block in the
 * instantaneous loudness list and the histogram, and gated results are read back as aux outputs.
 * The helpers fill channel 0 with constants or sines and compute the expected block loudness by
 * hand, which matches the meter only while the K-filter is bypassed, as in the default Settings.
 * Setting timeIndexOfNextInput moves where the next hop lands, so tests can replace earlier hops
 * and check that the affected blocks, the histogram and the modified ranges follow. Prepare and
 * input checks are tested through the messages they return.
 */
#include "metering/TimeAlignedLoudnessMeter.h"

#include "framework/AlgorithmExceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace vantor;
using vantor::Metering::TimeAlignedLoudnessMeter;
using Meter = TimeAlignedLoudnessMeter;
using Block = Meter::Block;
using IndexRange = Range<int>;

namespace
{
// Defaults are a mono layout, 10-sample hops, four hops per block, gates of −70 LUFS and −10 LU,
// and a bypassed K-filter, so a block reads 10 log10(mean square) − 0.691.
struct Settings
{
    float sampleRate = 48000.0f;
    const SurroundChannelLayout* layout = &SurroundChannelLayout::getMonoLayout();
    unsigned int hopSize = 10;
    unsigned int numHops = 4;
    float absoluteGate = -70.0f;
    float relativeGate = -10.0f;
    bool bypassKFilter = true;
};

ParameterMap parametersFor (const Settings& s)
{
    ParameterMap map;
    map.set (Meter::sampleRate(), s.sampleRate);
    map.set (Meter::channelLayout(), cref (*s.layout));
    map.set (Meter::hopSize(), s.hopSize);
    map.set (Meter::numHopsPerBlock(), s.numHops);
    map.set (Meter::absoluteGatingThresholdInLUFS(), s.absoluteGate);
    map.set (Meter::relativeGatingThresholdInLU(), s.relativeGate);
    map.set (Meter::disableKFilter(), s.bypassKFilter);
    return map;
}

// A hop whose every sample in channel 0 is the value (an energy of hopSize × value²).
void feedConstant (Meter& meter, const Settings& s, float value)
{
    Block hop (*s.layout, NumElementsSpecification (int (s.hopSize)));
    for (auto& sample : hop.getChannel (0))
        sample = value;
    meter.processChecked (hop, NoInputOrOutput);
}

// A sine of the amplitude in channel 0, continuing from sample offset on.
void feedSine (Meter& meter, const Settings& s, double frequency, double amplitude, long long& offset)
{
    Block hop (*s.layout, NumElementsSpecification (int (s.hopSize)));
    // offset is taken by reference and advanced for each sample, so successive calls continue one
    // sine without a phase jump.
    for (auto& sample : hop.getChannel (0))
        sample = float (amplitude * std::sin (2.0 * M_PI * frequency * double (offset++) / s.sampleRate));
    meter.processChecked (hop, NoInputOrOutput);
}

float blockLoudnessOf (const std::vector<float>& hopValues)
{
    double meanSquare = 0.0;
    for (float v : hopValues)
        meanSquare += double (v) * v / double (hopValues.size());
    return float (10.0 * std::log10 (meanSquare) - 0.691);
}

std::map<int, float> blocksOf (const Meter& meter)
{
    std::map<int, float> blocks;
    // Keyed by time index, so the blocks come out in index order and can be looked up by index.
    for (const auto& entry : meter.getInstantaneousLoudnessList())
        blocks[entry.timeIndex] = entry.value;
    return blocks;
}

const LoudnessHistogram& histogramOf (Meter& meter)
{
    return meter.getAuxOutput (Meter::loudnessHistogram()).get();
}

// Every block counted exactly once, nothing else.
void expectHistogramMatchesBlocks (Meter& meter)
{
    const auto& histogram = histogramOf (meter);
    // Bins each listed block with the histogram's own getBinIndex and then compares the counts bin
    // by bin, so a stale count left by a replaced block shows up as a mismatch.
    std::vector<int> expected (size_t (histogram.getNumberOfBins()), 0);
    for (const auto& entry : meter.getInstantaneousLoudnessList())
        ++expected[size_t (histogram.getBinIndex (entry.value))];
    for (int i = 0; i < histogram.getNumberOfBins(); ++i)
        ASSERT_EQ (histogram.getCount (i), expected[size_t (i)]) << "bin " << i;
}

std::string auxMessage (Meter& meter, const ParameterBase& declaration)
{
    // Gives the reason canComputeAuxOutput returns, so tests can check why a result is unavailable
    // without catching an exception.
    return meter.canComputeAuxOutput (declaration.getName(), &declaration.getType()).getMessage();
}

IndexRange range (int a, int b)
{
    return IndexRange (a, b);
}
} // namespace

TEST (TimeAlignedLoudnessMeter, WarmUpGivesTheFirstBlockWithTheFourthHop)
{
    const Settings s;
    Meter meter;
    meter.prepare (parametersFor (s), true);
    const std::string noLatest =
        "Not enough data to compute a full loudness block before the latest input hop.";
    EXPECT_NE (auxMessage (meter, Meter::latestInstantaneousLoudnessInLUFS()).find (noLatest),
               std::string::npos);
    EXPECT_NE (auxMessage (meter, Meter::maxInstantaneousLoudnessInLUFS())
                   .find ("Not enough data to compute a full loudness block."),
               std::string::npos);
    // After each of the first three hops the latest value is still unavailable: getAuxOutput
    // throws and getAuxOutputOr returns its fallback.
    for (int hop = 0; hop < 3; ++hop)
    {
        feedConstant (meter, s, 0.1f);
        EXPECT_NE (auxMessage (meter, Meter::latestInstantaneousLoudnessInLUFS()).find (noLatest),
                   std::string::npos);
        EXPECT_THROW (meter.getAuxOutput (Meter::latestInstantaneousLoudnessInLUFS()),
                      AlgorithmExceptions::CannotComputeAuxOutput);
        EXPECT_EQ (meter.getAuxOutputOr (Meter::latestInstantaneousLoudnessInLUFS(), 1.0f), 1.0f);
    }
    // The fourth hop completes block 0, made of hops 0 to 3, which is also the maximum so far.
    feedConstant (meter, s, 0.1f);
    const float expected = blockLoudnessOf ({0.1f, 0.1f, 0.1f, 0.1f});
    EXPECT_NEAR (meter.getAuxOutput (Meter::latestInstantaneousLoudnessInLUFS()), expected, 1e-4f);
    EXPECT_NEAR (meter.getAuxOutput (Meter::maxInstantaneousLoudnessInLUFS()), expected, 1e-4f);
    EXPECT_EQ (blocksOf (meter).size(), 1u);
    EXPECT_EQ (blocksOf (meter).begin()->first, 0);
}

TEST (TimeAlignedLoudnessMeter, FullScaleSineAndConstantReadTheirReferenceLoudness)
{
    Settings s;
    // 4800-sample hops are 100 ms at 48 kHz, so a block spans 400 ms and 30 hops give 3 s of a 997
    // Hz full-scale sine, which BS.1770 gives as −3.01 LUFS with the K-filter on.
    s.hopSize = 4800;
    s.bypassKFilter = false;
    Meter meter;
    meter.prepare (parametersFor (s), true);
    long long offset = 0;
    for (int hop = 0; hop < 30; ++hop)
        feedSine (meter, s, 997.0, 1.0, offset);
    EXPECT_NEAR (meter.getAuxOutput (Meter::latestInstantaneousLoudnessInLUFS()), -3.01f, 0.005f);
    EXPECT_NEAR (meter.getAuxOutput (Meter::integratedLoudnessInLUFS()), -3.0f, 0.051f);

    // With the filter bypassed, a constant 1.0 has a mean square of 1, so the block reads exactly
    // −0.691.
    s.bypassKFilter = true;
    Meter bypassed;
    bypassed.prepare (parametersFor (s), true);
    for (int hop = 0; hop < 4; ++hop)
        feedConstant (bypassed, s, 1.0f);
    EXPECT_FLOAT_EQ (bypassed.getAuxOutput (Meter::latestInstantaneousLoudnessInLUFS()), -0.691f);
}

TEST (TimeAlignedLoudnessMeter, SilenceStaysBelowEveryGate)
{
    const Settings s;
    Meter meter;
    const std::string noBins = "No loudness blocks in histogram";
    // Before prepare there are no blocks at all, which gives a different message from the silent
    // case below.
    EXPECT_NE (auxMessage (meter, Meter::integratedLoudnessInLUFS()).find (noBins), std::string::npos);
    meter.prepare (parametersFor (s), true);
    for (int hop = 0; hop < 8; ++hop)
        feedConstant (meter, s, 0.0f);
    // Silent blocks read a finite value near −380 LUFS rather than minus infinity.
    EXPECT_NEAR (meter.getAuxOutput (Meter::latestInstantaneousLoudnessInLUFS()), -380.0f, 0.1f);
    const std::string noneAbove = "No loudness block above absolute threshold";
    for (const ParameterBase* result : std::initializer_list<const ParameterBase*>{
             &Meter::integratedLoudnessInLUFS(), &Meter::gatingThesholdInLUFS(),
             &Meter::loudnessRangeInLUFS()})
        EXPECT_NE (auxMessage (meter, *result).find (noneAbove), std::string::npos) << result->getName();
    EXPECT_THROW (meter.getAuxOutput (Meter::integratedLoudnessInLUFS()),
                  AlgorithmExceptions::CannotComputeAuxOutput);
    // release empties the histogram, so the message goes back to the unprepared one.
    meter.release();
    EXPECT_NE (auxMessage (meter, Meter::integratedLoudnessInLUFS()).find (noBins), std::string::npos);
}

TEST (TimeAlignedLoudnessMeter, GatedResultsFollowTheHistogram)
{
    Settings s;
    // One hop per block makes each hop its own block, so block levels are exactly the ones chosen.
    s.numHops = 1;
    Meter meter;
    meter.prepare (parametersFor (s), true);
    // Equal numbers of blocks at about -20 and -30 LUFS, and some far below the relative gate.
    const float loud = float (std::pow (10.0, (-20.0 + 0.691) / 20.0));
    const float soft = float (std::pow (10.0, (-30.0 + 0.691) / 20.0));
    const float quiet = float (std::pow (10.0, (-60.0 + 0.691) / 20.0));
    for (int i = 0; i < 20; ++i)
    {
        feedConstant (meter, s, loud);
        feedConstant (meter, s, soft);
        feedConstant (meter, s, quiet);
    }
    // The −60 blocks pass the −70 absolute gate. The mean energy of all blocks is (0.01 + 0.001 +
    // 0.000001) / 3 ≈ 0.003667, which is −24.36 LUFS, and 10 LU below that sets the gate near
    // −34.4. That gate drops the −60 blocks and leaves (0.01 + 0.001) / 2, about −22.6 LUFS.
    const float integrated = meter.getAuxOutput (Meter::integratedLoudnessInLUFS());
    EXPECT_NEAR (integrated, 10.0 * std::log10 ((0.01 + 0.001) / 2.0), 0.05);
    EXPECT_NEAR (meter.getAuxOutput (Meter::gatingThesholdInLUFS()), -34.4f, 0.06f);
    // With only two levels left, the range's ends fall on the −30 and −20 blocks themselves.
    const auto lra = meter.getAuxOutput (Meter::loudnessRangeInLUFS());
    EXPECT_NEAR (*lra.getStart(), -30.0f, 0.06f);
    EXPECT_NEAR (*lra.getEnd(), -20.0f, 0.06f);
}

TEST (TimeAlignedLoudnessMeter, JumpBackRecomputesTheBlocksOfTheReplacedHop)
{
    const Settings s;
    Meter meter;
    meter.prepare (parametersFor (s), true);
    std::vector<float> hopValues;
    // Hop h holds 0.01 × (h + 1), so 13 hops give blocks 0 to 9, with block b covering hops b to b
    // + 3.
    for (int hop = 0; hop <= 12; ++hop)
    {
        hopValues.push_back (0.01f * float (hop + 1));
        feedConstant (meter, s, hopValues.back());
    }
    ASSERT_EQ (blocksOf (meter).size(), 10u);
    const float maximumBefore = meter.getAuxOutput (Meter::maxInstantaneousLoudnessInLUFS());

    // Moving back to index 5 makes the next hop replace hop 5, and blocks 2 to 5 each contain it
    // and must be recomputed.
    ASSERT_TRUE (meter.setParameter ("timeIndexOfNextInput", 5).success());
    hopValues[5] = 0.5f;
    feedConstant (meter, s, hopValues[5]);

    const auto blocks = blocksOf (meter);
    ASSERT_EQ (blocks.size(), 10u);
    for (int b = 0; b <= 9; ++b)
        EXPECT_NEAR (blocks.at (b), blockLoudnessOf ({hopValues.begin() + b, hopValues.begin() + b + 4}),
                     1e-4f)
            << "block " << b;
    // The replaced blocks are swapped in the histogram rather than added, so the total stays at
    // 10.
    EXPECT_EQ (histogramOf (meter).getTotalCount(), 10);
    expectHistogramMatchesBlocks (meter);
    // The latest value is the block that ends at the hop just written, block 2 from hops 2 to 5,
    // not the last block in the list.
    EXPECT_NEAR (meter.getAuxOutput (Meter::latestInstantaneousLoudnessInLUFS()), blocks.at (2), 1e-6f);
    EXPECT_GT (meter.getAuxOutput (Meter::maxInstantaneousLoudnessInLUFS()), maximumBefore);
    // The continuous range covers just the recomputed blocks 2 to 5, while the other range still
    // holds every block from 0 to 9 because none has been acknowledged yet.
    EXPECT_EQ (meter.getAuxOutput (Meter::timeIndexRangeOfContiniousModifiedInstantaneousLoudness()),
               optional<IndexRange> (range (2, 5)));
    EXPECT_EQ (meter.getAuxOutput (Meter::timeIndexRangeOfModifiedInstantaneousLoudness()),
               optional<IndexRange> (range (0, 9)));

    // A jump to a stretch without stored hops: no latest value until four hops follow one another.
    const float maximum = meter.getAuxOutput (Meter::maxInstantaneousLoudnessInLUFS());
    // Index 100 lies far past the stored hops, so the next three hops complete no block and the
    // maximum keeps its value.
    ASSERT_TRUE (meter.setParameter ("timeIndexOfNextInput", 100).success());
    for (int hop = 0; hop < 3; ++hop)
    {
        feedConstant (meter, s, 0.9f);
        EXPECT_FALSE (
            meter.canComputeAuxOutput ("latestInstantaneousLoudnessInLUFS", &typeid (float)).success());
        EXPECT_EQ (meter.getAuxOutput (Meter::maxInstantaneousLoudnessInLUFS()), maximum);
    }
    // The fourth hop completes block 100 from hops 100 to 103, and four equal hops read the same
    // as a single hop of 0.9.
    feedConstant (meter, s, 0.9f);
    EXPECT_EQ (blocksOf (meter).rbegin()->first, 100);
    EXPECT_NEAR (meter.getAuxOutput (Meter::latestInstantaneousLoudnessInLUFS()), blockLoudnessOf ({0.9f}),
                 1e-4f);
}

TEST (TimeAlignedLoudnessMeter, SettingTheCurrentIndexKeepsTheFilterMemory)
{
    Settings s;
    s.hopSize = 480;
    s.bypassKFilter = false;
    Meter touched, untouched;
    touched.prepare (parametersFor (s), true);
    untouched.prepare (parametersFor (s), true);
    long long offsetA = 0, offsetB = 0;
    for (int hop = 0; hop < 10; ++hop)
    {
        feedSine (touched, s, 50.0, 0.5, offsetA);
        feedSine (untouched, s, 50.0, 0.5, offsetB);
        // After hop 5 the next index is 6 anyway, so setting it moves nothing. Equal latest values
        // on both meters, with the K-filter on and a 50 Hz sine, show the filter memory survived
        // the call.
        if (hop == 5)
        {
            ASSERT_TRUE (touched.setParameter ("timeIndexOfNextInput", 6).success());
        }
    }
    EXPECT_EQ (touched.getAuxOutput (Meter::latestInstantaneousLoudnessInLUFS()),
               untouched.getAuxOutput (Meter::latestInstantaneousLoudnessInLUFS()));
    EXPECT_FALSE (touched.setParameter ("timeIndexOfNextInput", 1.5f).success()); // not an int
    EXPECT_FALSE (touched.setParameter ("hopSize", 20u).success());               // fixed after prepare
}

TEST (TimeAlignedLoudnessMeter, ModifiedRangesAreAcknowledgedByTheOwnerAndSurviveReset)
{
    const Settings s;
    Meter meter;
    meter.prepare (parametersFor (s), true);
    // Six hops give blocks 0 to 2, all of them counted as modified since nothing has been
    // acknowledged.
    for (int hop = 0; hop < 6; ++hop)
        feedConstant (meter, s, 0.1f);
    const auto modified = [&]
    { return meter.getAuxOutput (Meter::timeIndexRangeOfModifiedInstantaneousLoudness()); };
    EXPECT_EQ (modified(), optional<IndexRange> (range (0, 2)));

    // Writing false leaves the range as it is; only true clears it.
    ASSERT_TRUE (meter.setParameter ("resetTimeIndexRangeOfModifiedInstantaneousLoudness", false).success());
    EXPECT_EQ (modified(), optional<IndexRange> (range (0, 2)));
    ASSERT_TRUE (meter.setParameter ("resetTimeIndexRangeOfModifiedInstantaneousLoudness", true).success());
    EXPECT_FALSE (modified().has_value());
    // The next hop adds block 3 alone, so the range restarts there.
    feedConstant (meter, s, 0.1f);
    EXPECT_EQ (modified(), optional<IndexRange> (range (3, 3)));
    ASSERT_TRUE (
        meter.setParameter ("resetTimeIndexRangeOfContinuousModifiedInstantaneousLoudness", true).success());
    EXPECT_FALSE (
        meter.getAuxOutput (Meter::timeIndexRangeOfContiniousModifiedInstantaneousLoudness()).has_value());

    // reset discards blocks, histogram and results but keeps the modified range, which still shows
    // block 3.
    meter.reset();
    EXPECT_EQ (modified(), optional<IndexRange> (range (3, 3)));
    EXPECT_FALSE (meter.canComputeAuxOutput ("latestInstantaneousLoudnessInLUFS", &typeid (float)).success());
    EXPECT_FALSE (meter.canComputeAuxOutput ("maxInstantaneousLoudnessInLUFS", &typeid (float)).success());
    EXPECT_FALSE (meter.canComputeAuxOutput ("integratedLoudnessInLUFS", &typeid (float)).success());
    EXPECT_TRUE (meter.getInstantaneousLoudnessList().empty());
    EXPECT_EQ (histogramOf (meter).getTotalCount(), 0);
}

TEST (TimeAlignedLoudnessMeter, PrepareParameterChecks)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::string sumMessage =
        "absoluteGatingThresholdInLUFS + relativeGatingThresholdInLU must not exceed 0 LUFS";
    // Each case edits the default map. Accepted cases use an empty message part, which find always
    // locates.
    struct Case
    {
        std::string name;
        std::function<void (ParameterMap&)> change;
        bool accepted;
        std::string messagePart;
    };
    // Gate sums are checked against 0: −70 + 70 and 0 + 0 both fail, while a relative gate of 0
    // passes next to the −70 absolute gate.
    const std::vector<Case> cases = {
        {"engine momentary settings", [] (ParameterMap&) {}, true, ""},
        {"sum above 0", [] (ParameterMap& m) { m.set (Meter::relativeGatingThresholdInLU(), 70.0f); }, false,
         sumMessage},
        {"sum of exactly 0",
         [] (ParameterMap& m)
         {
             m.set (Meter::absoluteGatingThresholdInLUFS(), 0.0f);
             m.set (Meter::relativeGatingThresholdInLU(), 0.0f);
         },
         false, sumMessage},
        {"absolute gate above 0",
         [] (ParameterMap& m) { m.set (Meter::absoluteGatingThresholdInLUFS(), 10.0f); }, false,
         "absoluteGatingThresholdInLUFS"},
        {"positive relative gate",
         [] (ParameterMap& m) { m.set (Meter::relativeGatingThresholdInLU(), 1.0f); }, false,
         "relativeGatingThresholdInLU"},
        {"NaN relative gate", [nan] (ParameterMap& m) { m.set (Meter::relativeGatingThresholdInLU(), nan); },
         false, "relativeGatingThresholdInLU"},
        {"relative gate of 0", [] (ParameterMap& m) { m.set (Meter::relativeGatingThresholdInLU(), 0.0f); },
         true, ""},
        {"both gates at minus infinity",
         [inf] (ParameterMap& m)
         {
             m.set (Meter::absoluteGatingThresholdInLUFS(), -inf);
             m.set (Meter::relativeGatingThresholdInLU(), -inf);
         },
         true, ""},
        {"missing hops per block", [] (ParameterMap& m) { m.erase ("numHopsPerBlock"); }, false,
         "numHopsPerBlock"},
        {"missing sample rate", [] (ParameterMap& m) { m.erase ("sampleRate"); }, false, "sampleRate"},
        {"missing layout", [] (ParameterMap& m) { m.erase ("channelLayout"); }, false, "channelLayout"},
        {"hop size 0", [] (ParameterMap& m) { m.set (Meter::hopSize(), 0u); }, false, "hopSize"},
        {"sample rate 0", [] (ParameterMap& m) { m.set (Meter::sampleRate(), 0.0f); }, false, "sampleRate"},
        {"empty layout",
         [] (ParameterMap& m)
         { m.set (Meter::channelLayout(), cref (SurroundChannelLayout::getEmptyLayout())); },
         false, "channelLayout"},
        {"block longer than 32 bits",
         [] (ParameterMap& m)
         {
             // 100000 × 100000 = 10^10 samples, more than the 4294967296 that 32 bits can count.
             m.set (Meter::hopSize(), 100000u);
             m.set (Meter::numHopsPerBlock(), 100000u);
         },
         false, "hopSize * numHopsPerBlock"},
        {"resolution of 0", [] (ParameterMap& m) { m.set (Meter::resultResolutionInDecimalPlaces(), 0u); },
         false, "violated condition: > 0"},
        {"grid too fine", [] (ParameterMap& m) { m.set (Meter::resultResolutionInDecimalPlaces(), 9u); },
         false, "resultResolutionInDecimalPlaces"},
    };
    for (const auto& c : cases)
    {
        Settings s;
        // Every case starts from 4800-sample hops, so the unchanged map passes.
        s.hopSize = 4800;
        auto map = parametersFor (s);
        c.change (map);
        Meter meter;
        const auto check = meter.canPrepare (map);
        EXPECT_EQ (check.success(), c.accepted) << c.name << ": " << check.getMessage();
        EXPECT_NE (check.getMessage().find (c.messagePart), std::string::npos)
            << c.name << ": " << check.getMessage();
        if (!c.accepted)
        {
            // prepare must throw for each refused map, and preparing the default map afterwards
            // must still succeed.
            EXPECT_THROW (meter.prepare (map, true), AlgorithmExceptions::CannotPrepare) << c.name;
            // A refused prepare leaves nothing half prepared.
            meter.prepare (parametersFor (s), true);
            EXPECT_TRUE (meter.isPrepared()) << c.name;
        }
    }
}

TEST (TimeAlignedLoudnessMeter, GatesOfMinusInfinityPassTheCheckButCannotBePrepared)
{
    Settings s;
    s.absoluteGate = -std::numeric_limits<float>::infinity();
    s.relativeGate = -std::numeric_limits<float>::infinity();
    Meter meter;
    // canPrepare accepts gates of minus infinity, yet prepare throws, and the meter stays
    // unprepared until a valid map is given.
    EXPECT_TRUE (meter.canPrepare (parametersFor (s)).success());
    EXPECT_THROW (meter.prepare (parametersFor (s), true), AlgorithmExceptions::CannotPrepare);
    EXPECT_FALSE (meter.isPrepared());
    meter.prepare (parametersFor (Settings()), true);
    EXPECT_TRUE (meter.isPrepared());
}

TEST (TimeAlignedLoudnessMeter, HistogramGridFollowsGatesAndResolution)
{
    struct Case
    {
        float absoluteGate, relativeGate;
        unsigned int decimalPlaces;
        int bins;
        float start;
    };
    // The first two cases differ only in the relative gate, which moves the start from −81 to −91
    // and adds 200 bins. The third differs from the first only by one more decimal place, and its
    // bin count grows about tenfold.
    const Case cases[] = {{-70.0f, -10.0f, 1, 1610, -81.0f},
                          {-70.0f, -20.0f, 1, 1810, -91.0f},
                          {-70.0f, -10.0f, 2, 16200, -82.0f}};
    for (const auto& c : cases)
    {
        Settings s;
        s.absoluteGate = c.absoluteGate;
        s.relativeGate = c.relativeGate;
        auto map = parametersFor (s);
        map.set (Meter::resultResolutionInDecimalPlaces(), c.decimalPlaces);
        Meter meter;
        meter.prepare (map, true);
        EXPECT_EQ (histogramOf (meter).getNumberOfBins(), c.bins);
        EXPECT_EQ (histogramOf (meter).getStart(), c.start);
    }
}

TEST (TimeAlignedLoudnessMeter, RefusesHopsThatDoNotFit)
{
    Settings s;
    s.layout = &SurroundChannelLayout::getStereoLayout();
    Meter meter;
    Block hop (*s.layout, NumElementsSpecification (int (s.hopSize)));
    // Before prepare even a hop of the right shape is refused.
    EXPECT_FALSE (meter.canProcess (hop, NoInputOrOutput).success());
    meter.prepare (parametersFor (s), true);
    EXPECT_TRUE (meter.canProcess (hop, NoInputOrOutput).success());

    // One sample too few and one channel too few both fail the check with an invalid-input message
    // and make processChecked throw, so nothing is stored.
    const Block shortHop (*s.layout, NumElementsSpecification (int (s.hopSize) - 1));
    const Block monoHop (SurroundChannelLayout::getMonoLayout(), NumElementsSpecification (int (s.hopSize)));
    for (const Block* wrong : {&shortHop, &monoHop})
    {
        const auto check = meter.canProcess (*wrong, NoInputOrOutput);
        EXPECT_FALSE (check.success());
        EXPECT_NE (check.getMessage().find ("invalid input"), std::string::npos) << check.getMessage();
        EXPECT_THROW (meter.processChecked (*wrong, NoInputOrOutput), AlgorithmExceptions::CannotProcess);
    }
    EXPECT_EQ (meter.getInstantaneousLoudnessList().size(), 0u);
}

TEST (TimeAlignedLoudnessMeter, AbsoluteGateCheckFollowsBlocksEnteringAndLeaving)
{
    const Settings s;
    Meter meter;
    meter.prepare (parametersFor (s), true);
    const std::string noneAbove = "No loudness block above absolute threshold";
    // Counts histogram entries from the absolute gate's bin upward and checks that the integrated
    // result's message agrees: the no-block refusal appears exactly when none are counted.
    auto expectAbove = [&] (bool above, const char* step)
    {
        const auto& histogram = histogramOf (meter);
        int counted = 0;
        for (int i = histogram.getBinIndex (s.absoluteGate); i < histogram.getNumberOfBins(); ++i)
            counted += histogram.getCount (i);
        EXPECT_EQ (counted > 0, above) << step;
        const std::string message = auxMessage (meter, Meter::integratedLoudnessInLUFS());
        EXPECT_EQ (message.find (noneAbove) == std::string::npos, above) << step << ": " << message;
    };

    // Only hop 2 is loud, so the one block, hops 0 to 3, has a mean square of 0.01 / 4 = 0.0025
    // and reads 10 log10(0.0025) − 0.691 ≈ −26.7 LUFS, above −70.
    for (const float value : {0.0f, 0.0f, 0.1f, 0.0f})
        feedConstant (meter, s, value);
    expectAbove (true, "one loud block");

    // Hop 2 made silent again: the only loud block is recomputed and leaves the histogram.
    ASSERT_TRUE (meter.setParameter ("timeIndexOfNextInput", 2).success());
    feedConstant (meter, s, 0.0f);
    expectAbove (false, "loud block replaced");

    ASSERT_TRUE (meter.setParameter ("timeIndexOfNextInput", 2).success());
    feedConstant (meter, s, 0.1f);
    expectAbove (true, "loud block back");

    // reset empties the histogram, so nothing is above the gate until four loud hops build a new
    // block.
    meter.reset();
    expectAbove (false, "after reset");
    for (int hop = 0; hop < 4; ++hop)
        feedConstant (meter, s, 0.1f);
    expectAbove (true, "loud after reset");
}
