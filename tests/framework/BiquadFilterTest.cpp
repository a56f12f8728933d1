/*
 * Tests a biquad filter through its parameter interface and its processing calls. A coefficient
 * set is checked first and either takes effect or leaves the previous set acting. The two-value
 * delay content can be read through a live aux output and written back to continue a stream
 * exactly. A small noise table is added to each stage's input. Each filter is prepared, then given
 * coefficients, then run, and the series and multi-channel passes are held bit for bit to separate
 * single calls and to a plain scalar loop. ProbedBiquad exposes checkParameterChange so that the
 * refusal messages can be compared.
 */
#include "framework/BiquadFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace vantor;

namespace
{
using CoefficientsRef = ReferenceWrapper<const Filter::Coefficients>;
using VectorRef = ReferenceWrapper<const Vector<float>>;

// Exposes the change test, whose answer carries the messages that setParameter leaves out.
class ProbedBiquad : public BiquadFilter
{
public:
    using BiquadFilter::checkParameterChange;
};

void prepare (BiquadFilter& filter)
{
    // Prepares with an empty parameter map. The tests call this before setting any parameter or
    // processing any block.
    filter.prepare (ParameterMap(), true);
}

// Runs a unit impulse through the filter and returns its output. Only sample 0 is set, and the
// expected responses rely on the remaining input samples being zero.
std::vector<float> impulseResponse (BiquadFilter& filter, int length)
{
    Vector<float> impulse (length);
    impulse[0] = 1.0f;
    Vector<float> out (length);
    filter.processChecked (impulse, out);
    return std::vector<float> (out.begin(), out.end());
}

void expectResponse (const std::vector<float>& actual, const std::vector<float>& expected)
{
    // The tolerance of 1e-12 absorbs the noise of about 1e-20 that the filter adds to its input,
    // while a wrong coefficient would still show.
    ASSERT_EQ (actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR (actual[i], expected[i], 1e-12f) << "sample " << i;
}

TEST (BiquadFilter, coefficientSetsAreAcceptedOrRefusedWithTheirMessages)
{
    struct Case
    {
        const char* name;
        Filter::Coefficients set;
        std::string messages; // empty: accepted
        std::vector<float> response;
    };
    // a0Scales shows that every coefficient is divided by a0 = 2. That leaves b0 = 1 and feedback
    // −0.5, so y[n] = x[n] + 0.5·y[n−1] and the impulse gives 1, 0.5, 0.25, 0.125, 0.0625.
    // twoFeedForward shows that a shorter feed-forward set is accepted with the missing b2 acting
    // as zero, while four feed-forward values are refused. An empty feedback set collects two
    // messages joined by "; ".
    const Case cases[] = {
        {"fir", {{0.5f, 0.25f, 0.125f}, {1.0f}}, "", {0.5f, 0.25f, 0.125f, 0.0f, 0.0f}},
        {"twoFeedForward", {{1.0f, -1.0f}, {1.0f, 0.0f, 0.0f}}, "", {1.0f, -1.0f, 0.0f, 0.0f, 0.0f}},
        {"a0Scales", {{2.0f, 0.0f, 0.0f}, {2.0f, -1.0f, 0.0f}}, "", {1.0f, 0.5f, 0.25f, 0.125f, 0.0625f}},
        {"fourFeedForward",
         {{1.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
         "filter order of coefficients must match the biquad filter order",
         {}},
        {"emptyFeedBack",
         {{1.0f, 0.0f}, {}},
         "filter order of coefficients must match the biquad filter order; size of feedback coefficients "
         "must be "
         "greater than 0",
         {}},
        {"zeroA0", {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, "first feedback coefficient must not be 0", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ProbedBiquad filter;
        prepare (filter);
        // An earlier set with a non-zero b2 and feedback must leave no trace when a set is accepted.
        const Filter::Coefficients earlier ({0.0f, 0.0f, 3.0f}, {1.0f, 0.7f, 0.2f});
        ASSERT_TRUE (filter.setParameter ("coefficients", CoefficientsRef (earlier)).success());

        // The change test reports both the outcome and the messages. getFlag is true for every
        // case here, whether accepted or refused.
        const CheckResultAndFlag answer =
            filter.checkParameterChange ("coefficients", CoefficientsRef (c.set));
        EXPECT_TRUE (answer.getFlag());
        EXPECT_EQ (answer.success(), c.messages.empty());
        EXPECT_EQ (answer.getMessage(), c.messages);

        const CheckResult viaFramework = filter.setParameter ("coefficients", CoefficientsRef (c.set));
        EXPECT_EQ (viaFramework.success(), c.messages.empty());
        // Through setParameter the same outcome arrives without any messages, which is why the
        // messages are compared on the change test above.
        EXPECT_FALSE (viaFramework.hasMessages());

        // Reset zeroes the delay state, so the impulse starts from rest. For a refused set the
        // earlier one still acts: with b2 = 3 its impulse gives 0, 0, 3. Only three samples are
        // compared because its feedback acts from the fourth sample on.
        filter.reset();
        if (c.messages.empty())
            expectResponse (impulseResponse (filter, 5), c.response);
        else
            expectResponse (impulseResponse (filter, 3), {0.0f, 0.0f, 3.0f}); // the earlier set still acts
    }
}

TEST (BiquadFilter, changesOfTheWrongTypeOrNameAreRefusedWithoutThrowing)
{
    ProbedBiquad filter;
    prepare (filter);
    // A float given where a coefficient set belongs is refused with an "invalid type" message
    // rather than an exception. Empty reference wrappers for either parameter are refused the same
    // way just below.
    const CheckResultAndFlag wrongType = filter.checkParameterChange ("coefficients", any (1.0f));
    EXPECT_FALSE (wrongType.success());
    EXPECT_TRUE (wrongType.getFlag());
    EXPECT_NE (wrongType.getMessage().find ("invalid type"), std::string::npos);
    EXPECT_FALSE (filter.checkParameterChange ("coefficients", any (CoefficientsRef())).success());
    EXPECT_FALSE (filter.checkParameterChange ("delayContent", any (VectorRef())).success());
    // An unknown name is refused with the flag set and no message at all, unlike a value of the
    // wrong type.
    const CheckResultAndFlag unknown = filter.checkParameterChange ("gain", any (1.0f));
    EXPECT_FALSE (unknown.success());
    EXPECT_TRUE (unknown.getFlag());
    EXPECT_FALSE (unknown.getResult().hasMessages());
}

// A positive signal of 0.5 ± 0.3, with a sine at 0.05 radians per sample. The phase argument makes
// blocks and channels differ from one another.
std::vector<float> testSignal (int length, float phase)
{
    std::vector<float> signal (static_cast<std::size_t> (length));
    for (int i = 0; i < length; ++i)
        signal[static_cast<std::size_t> (i)] = 0.5f + 0.3f * std::sin (0.05f * i + phase);
    return signal;
}

TEST (BiquadFilter, delayContentRoundTripContinuesTheFilterExactly)
{
    const Filter::Coefficients set ({0.2f, 0.3f, 0.1f}, {1.0f, -0.6f, 0.25f});
    BiquadFilter first, second;
    for (BiquadFilter* f : {&first, &second})
    {
        prepare (*f);
        ASSERT_TRUE (f->setParameter ("coefficients", CoefficientsRef (set)).success());
    }
    std::vector<float> a = testSignal (700, 0.0f), b = testSignal (300, 1.0f);
    Vector<float> inA (a.data(), 700, false), inB (b.data(), 300, false);
    Vector<float> outA (700), outB1 (300), outB2 (300);

    // After 700 samples the first filter's two delay values are copied into a second filter that
    // has run nothing. Fed the same next 300 samples, both must give identical floats, which also
    // depends on the noise starting at the same point in each call.
    first.processChecked (inA, outA);
    const Vector<float>& state = first.getAuxOutput (BiquadFilter::delayContentOutput()).get();
    // The delay content holds one value per filter order, so a biquad has two.
    ASSERT_EQ (state.getSize(), 2);
    Vector<float> values (2); // the aux output is a live view: keep the values before the filter runs on
    values.copyFrom (state);

    EXPECT_TRUE (second.setParameter ("delayContent", VectorRef (values)).success());
    first.processChecked (inB, outB1);
    second.processChecked (inB, outB2);
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ (outB1[i], outB2[i]) << i;
}

TEST (BiquadFilter, delayContentIsALiveViewClearedByReset)
{
    ProbedBiquad filter;
    prepare (filter);
    Vector<float> block (4);
    // Runs one block of zeros in place first. Elsewhere the aux view is read only once
    // hasProcessed is true.
    filter.processChecked (block, block);

    Vector<float> given (2);
    given[0] = 0.25f;
    given[1] = -0.5f;
    EXPECT_TRUE (filter.setParameter ("delayContent", VectorRef (given)).success());
    // The view shows the values just written, with no processing in between.
    const Vector<float>& view = filter.getAuxOutput (BiquadFilter::delayContentOutput()).get();
    EXPECT_EQ (view[0], 0.25f);
    EXPECT_EQ (view[1], -0.5f);

    Vector<float> three (3);
    // A three-value content is refused by the change test, and the view keeps its earlier values.
    const CheckResultAndFlag refused = filter.checkParameterChange ("delayContent", VectorRef (three));
    EXPECT_EQ (refused.getMessage(), "size of delay content must match the filter order");
    EXPECT_TRUE (refused.getFlag());
    EXPECT_EQ (view[0], 0.25f);

    // Reset zeroes the very view fetched before it, so that reference still reads the current
    // state afterwards.
    filter.reset();
    EXPECT_EQ (view[0], 0.0f);
    EXPECT_EQ (view[1], 0.0f);
}

TEST (BiquadFilter, processingChecksLengthsAndEmptyBlocksChangeNothing)
{
    BiquadFilter filter;
    prepare (filter);
    Vector<float> in (8), shorter (7);
    // An output one sample shorter than the input is refused by canProcess, and processChecked
    // turns that refusal into a CannotProcess exception.
    const CheckResult refused = filter.canProcess (in, shorter);
    EXPECT_FALSE (refused.success());
    EXPECT_EQ (refused.getMessage(), "input and output must have the same length");
    EXPECT_THROW (filter.processChecked (in, shorter), AlgorithmExceptions::CannotProcess);

    Vector<float> given (2);
    given[0] = 1.0f;
    given[1] = 2.0f;
    // Known delay values make any change caused by the empty block visible.
    filter.setParameter ("delayContent", VectorRef (given));
    Vector<float> empty;
    // An empty block neither processes nor clears the state, so both values remain.
    filter.processChecked (empty, empty);
    const Vector<float>& view = filter.getAuxOutput (BiquadFilter::delayContentOutput()).get();
    EXPECT_EQ (view[0], 1.0f);
    EXPECT_EQ (view[1], 2.0f);
}

TEST (BiquadFilter, noiseTableIsFifteenBitScaledAndRestartsEveryCall)
{
    BiquadFilter filter;
    prepare (filter);
    const Filter::Coefficients passThrough ({1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    filter.setParameter ("coefficients", CoefficientsRef (passThrough));
    Vector<float> silence (1200), first (1200), second (1000);
    // Pass-through coefficients on silence return the added noise unchanged.
    filter.processChecked (silence, first);
    // The second call covers the first 1000 samples of silence on its own. Matching the first call
    // from its start shows that the noise table restarts at index 0 on each call.
    filter.processChecked (silence.getSection (0, 1000), second);

    double sumSquares = 0.0;
    for (int i = 0; i < 1200; ++i)
    {
        ASSERT_LE (std::fabs (first[i]), 1e-20f) << i;
        ASSERT_EQ (first[i], first[i % 512]) << i; // a block longer than the table reuses it from its start
        sumSquares += double (first[i]) * first[i];
    }
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (second[i], first[i]) << i;
    // Triangular on [-1e-20, 1e-20]: standard deviation 1e-20 / sqrt(6).
    const double deviation = std::sqrt (sumSquares / 1200.0);
    // 1e-20 / sqrt(6) is about 0.408e-20, so the bounds of 0.33e-20 and 0.49e-20 leave room on
    // both sides for the finite table.
    EXPECT_GT (deviation, 0.33e-20);
    EXPECT_LT (deviation, 0.49e-20);
}

TEST (BiquadFilter, fillingTheNoiseTableLeavesTheHostsRandomSequenceAlone)
{
    // Seeding, drawing once and reseeding lets the test check that constructing a filter takes no
    // values from std::rand. The next draw must still be the first value for seed 77.
    std::srand (77);
    const int expected = std::rand();
    std::srand (77);
    BiquadFilter filter;
    EXPECT_EQ (std::rand(), expected);
}

// Two stages of the 48 kHz K-weighting on silence: the output stays near 1e-20, never decays into
// subnormal numbers, and is far below the loudness floor of 1.1754944e-38, so silence measures -380 LUFS.
TEST (BiquadFilter, silenceSettlesAboveSubnormalsAndBelowTheLoudnessFloor)
{
    const Filter::Coefficients shelf ({1.53512485958697f, -2.69169618940638f, 1.19839281085285f},
                                      {1.0f, -1.69065929318241f, 0.73248077421585f});
    const Filter::Coefficients highPass ({1.0f, -2.0f, 1.0f}, {1.0f, -1.99004745483398f, 0.99007225036621f});
    BiquadFilter stage1, stage2;
    prepare (stage1);
    prepare (stage2);
    stage1.setParameter ("coefficients", CoefficientsRef (shelf));
    stage2.setParameter ("coefficients", CoefficientsRef (highPass));

    Vector<float> silence (4800), shelved (4800), out (4800);
    // The first block's mean square is kept for comparison with the last block's, which shows
    // whether the output settles or dies out.
    double firstBlock = 0.0, lastBlock = 0.0;
    for (int block = 0; block < 100; ++block) // 10 s
    {
        stage1.processChecked (silence, shelved);
        stage2.processChecked (shelved, out);
        double sumSquares = 0.0;
        for (float y : out)
        {
            ASSERT_NE (std::fpclassify (y), FP_SUBNORMAL);
            ASSERT_LT (std::fabs (y), 1e-18f);
            sumSquares += double (y) * y;
        }
        (block == 0 ? firstBlock : lastBlock) = sumSquares / 4800.0;
    }
    EXPECT_GT (lastBlock, 0.1 * firstBlock); // settles, does not decay
    EXPECT_LT (lastBlock, 1e-39);
    const float meanSquare = static_cast<float> (lastBlock);
    // The loudness is the mean square plus the floor, in decibels, minus 0.691. With the mean
    // square under 1e-39 the floor dominates: 10·log10(1.1754944e-38) − 0.691 ≈ −379.3 − 0.69 ≈
    // −380.0.
    const float loudness = 10.0f * std::log10 (meanSquare + 1.1754944e-38f) - 0.691f;
    EXPECT_NEAR (loudness, -380.0f, 0.5f);
}
} // namespace

TEST (BiquadFilter, twoFiltersInSeriesGiveTheBitsAndStatesOfTwoPasses)
{
    const Filter::Coefficients setA ({1.5f, -2.7f, 1.2f}, {1.0f, -1.69f, 0.73f});
    const Filter::Coefficients setB ({1.0f, -2.0f, 1.0f}, {1.0f, -1.99f, 0.99f});
    BiquadFilter first, second;
    prepare (first);
    prepare (second);
    ASSERT_TRUE (first.setParameter ("coefficients", CoefficientsRef (setA)).success());
    ASSERT_TRUE (second.setParameter ("coefficients", CoefficientsRef (setB)).success());

    // A filter that has not processed counts as starting from zero state. Otherwise the two values
    // are copied out of the live view, which later calls would overwrite.
    auto stateOf = [] (BiquadFilter& f)
    {
        if (!f.hasProcessed())
            return std::vector<float> {0.0f, 0.0f};
        const Vector<float>& view = f.getAuxOutput (BiquadFilter::delayContentOutput()).get();
        return std::vector<float> {view[0], view[1]};
    };
    // Writes saved delay values back, so the series call starts from the same state the separate
    // calls started from.
    auto restore = [] (BiquadFilter& f, const std::vector<float>& s)
    {
        Vector<float> values (2);
        values[0] = s[0];
        values[1] = s[1];
        ASSERT_TRUE (f.setParameter ("delayContent", VectorRef (values)).success());
    };

    // Blocks longer than the noise table, a short one and a silent one, each from a state left by the last.
    for (const int length : {700, 3, 1100})
    {
        std::vector<float> samples = testSignal (length, float (length) * 0.001f);
        // The three-sample block is made silent.
        if (length == 3)
            samples.assign (3, 0.0f);
        // The states before the block are kept, so that both runs can start from them and their
        // end states can be compared.
        const std::vector<float> startA = stateOf (first), startB = stateOf (second);

        Vector<float> in (samples.data(), length, false), middle (length), separate (length);
        first.processChecked (in, middle);
        second.processChecked (middle, separate);
        const std::vector<float> endA = stateOf (first), endB = stateOf (second);

        restore (first, startA);
        restore (second, startB);
        Vector<float> inPlace (length);
        inPlace.copyFrom (in);
        // The output is written over the input. The series call must handle in-place buffers,
        // match the two separate passes bit for bit, and leave each stage in the same state.
        BiquadFilter::processInSeries (first, second, inPlace, inPlace);
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (inPlace[i], separate[i]) << length << " sample " << i;
        EXPECT_EQ (stateOf (first), endA);
        EXPECT_EQ (stateOf (second), endB);
        // The series call marks both filters as processed.
        EXPECT_TRUE (first.hasProcessed());
        EXPECT_TRUE (second.hasProcessed());
    }
}

TEST (BiquadFilter, channelsSharingAPassGiveTheBitsAndStatesOfTheirOwnCalls)
{
    auto stateOf = [] (BiquadFilter& f)
    {
        if (!f.hasProcessed())
            return std::vector<float> {0.0f, 0.0f};
        const Vector<float>& view = f.getAuxOutput (BiquadFilter::delayContentOutput()).get();
        return std::vector<float> {view[0], view[1]};
    };

    for (const int numChannels : {1, 2, 3, 5, 6})
    {
        // Two stages per channel, each channel with its own coefficients so that swapped lanes would show.
        std::vector<std::unique_ptr<BiquadFilter>> stages;
        for (int c = 0; c < numChannels; ++c)
        {
            const float g = 1.0f + 0.05f * float (c);
            const Filter::Coefficients setA ({1.5f * g, -2.7f, 1.2f}, {1.0f, -1.69f, 0.73f - 0.01f * float (c)});
            const Filter::Coefficients setB ({1.0f, -2.0f, 1.0f}, {1.0f, -1.99f + 0.001f * float (c), 0.99f});
            for (const Filter::Coefficients* set : {&setA, &setB})
            {
                stages.push_back (std::make_unique<BiquadFilter>());
                prepare (*stages.back());
                ASSERT_TRUE (stages.back()->setParameter ("coefficients", CoefficientsRef (*set)).success());
            }
        }

        // Odd lengths, one past the noise table among them, each continuing from the state of the last.
        for (const int length : {1, 3, 517, 1101})
        {
            std::vector<std::vector<float>> starts, ends;
            for (auto& stage : stages)
                starts.push_back (stateOf (*stage));

            std::vector<Vector<float>> expected, actual;
            for (int c = 0; c < numChannels; ++c)
            {
                const std::vector<float> samples = testSignal (length, float (length + c) * 0.001f);
                expected.emplace_back (length);
                actual.emplace_back (length);
                for (int i = 0; i < length; ++i)
                    actual.back()[i] = samples[std::size_t (i)];
                // A view over the channel's samples. The const_cast is needed because the Vector
                // constructor takes a non-const pointer; the view is passed as const input.
                const Vector<float> in (const_cast<float*> (samples.data()), length, false);
                // Each channel's expected output comes from one single-channel series call on its
                // two stages.
                BiquadFilter::processInSeries (*stages[std::size_t (2 * c)], *stages[std::size_t (2 * c + 1)], in,
                                               expected.back());
            }
            // Each stage's end state is saved, its start state is restored and its processed flag
            // is cleared. The multi-channel pass then starts from the same point and must set the
            // flag again itself.
            for (std::size_t s = 0; s < stages.size(); ++s)
            {
                ends.push_back (stateOf (*stages[s]));
                Vector<float> values (2);
                values[0] = starts[s][0];
                values[1] = starts[s][1];
                ASSERT_TRUE (stages[s]->setParameter ("delayContent", VectorRef (values)).success());
                stages[s]->setProcessed (false);
            }

            // Each channel names its two stages plus an input and an output pointer. Here both
            // pointers point at the channel's own buffer, which holds the input samples before the
            // call.
            std::vector<BiquadFilter::SeriesChannel> channels;
            for (int c = 0; c < numChannels; ++c) // in place
                channels.push_back ({stages[std::size_t (2 * c)].get(), stages[std::size_t (2 * c + 1)].get(),
                                     actual[std::size_t (c)].getData(), actual[std::size_t (c)].getData()});
            // All channels are processed in one call of length samples each. Both the results and
            // the states must match the single calls bit for bit.
            BiquadFilter::processInSeriesMulti (channels.data(), numChannels, length);

            for (int c = 0; c < numChannels; ++c)
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ (actual[std::size_t (c)][i], expected[std::size_t (c)][i])
                        << numChannels << " channels, length " << length << ", channel " << c << ", sample " << i;
            for (std::size_t s = 0; s < stages.size(); ++s)
            {
                EXPECT_EQ (stateOf (*stages[s]), ends[s]) << numChannels << " channels, stage " << s;
                EXPECT_TRUE (stages[s]->hasProcessed());
            }
        }
    }
}

namespace
{
// The per-sample arithmetic the filters have always had (transposed direct form II, noise added to
// each stage's input), kept here as a plain scalar loop to hold the faster passes to its bits.
struct ReferenceStage
{
    float b0, b1, b2, a1, a2; // a1, a2 negated, as the filter keeps them
    std::vector<float> noise;
    float s1 = 0.0f, s2 = 0.0f;

    // Runs one sample in transposed direct form II, with the stage's noise added to the input. i
    // is the index within the call, so the noise index wraps at 512 and restarts with every call,
    // as it does in the filter.
    float step (float input, int i)
    {
        const float x = input + noise[std::size_t (i & 511)];
        const float y = b0 * x + s1;
        // The new s2 is held aside because the s1 update below still needs the old s2.
        const float nextS2 = a2 * y + b2 * x;
        // The grouping fixes the rounding order. Since results are compared exactly, a different
        // grouping could give different bits.
        s1 = (b1 * x + s2) + a1 * y;
        s2 = nextS2;
        return y;
    }
};

// A stage's noise table, read by passing silence through it, which leaves its state at zero.
std::vector<float> noiseOf (BiquadFilter& stage)
{
    const Filter::Coefficients passThrough ({1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    EXPECT_TRUE (stage.setParameter ("coefficients", CoefficientsRef (passThrough)).success());
    Vector<float> silence (512), noise (512);
    stage.processChecked (silence, noise);
    Vector<float> zeros (2);
    EXPECT_TRUE (stage.setParameter ("delayContent", VectorRef (zeros)).success());
    return std::vector<float> (noise.begin(), noise.end());
}
} // namespace

TEST (BiquadFilter, channelPassesGiveTheBitsOfThePlainScalarLoop)
{
    for (const int numChannels : {1, 2, 3, 4, 5, 8})
        for (const bool inPlace : {true, false})
        {
            std::vector<std::unique_ptr<BiquadFilter>> stages;
            std::vector<ReferenceStage> reference;
            // Even and odd stages carry the two kinds of set, each nudged per stage, so that
            // mixed-up lanes would show.
            for (int c = 0; c < 2 * numChannels; ++c)
            {
                const float g = 1.0f + 0.03f * float (c);
                const Filter::Coefficients set = c % 2 == 0
                                                     ? Filter::Coefficients ({1.53f * g, -2.69f, 1.198f},
                                                                             {1.0f, -1.69f, 0.7325f - 0.002f * float (c)})
                                                     : Filter::Coefficients ({1.0f, -2.0f, 1.0f},
                                                                             {1.0f, -1.99f + 0.0005f * float (c), 0.99f});
                stages.push_back (std::make_unique<BiquadFilter>());
                prepare (*stages.back());
                // The noise is read while the stage still has pass-through coefficients, before
                // its real set is given.
                std::vector<float> noise = noiseOf (*stages.back());
                ASSERT_TRUE (stages.back()->setParameter ("coefficients", CoefficientsRef (set)).success());
                // The reference keeps a1 and a2 negated to match the filter's form. a0 is 1 here,
                // so no scaling is needed.
                reference.push_back ({set.feedForward[0], set.feedForward[1], set.feedForward[2], -set.feedBack[1],
                                      -set.feedBack[2], std::move (noise)});
            }

            // Lengths around the group of four and the noise table, each continuing from the last state;
            // a silent block among them.
            for (const int length : {1, 3, 4, 5, 8, 511, 512, 513, 517, 1101, 4800})
            {
                std::vector<Vector<float>> in, out;
                std::vector<BiquadFilter::SeriesChannel> channels;
                for (int c = 0; c < numChannels; ++c)
                {
                    // The 511-sample block is silent.
                    const std::vector<float> samples = length == 511 ? std::vector<float> (511, 0.0f)
                                                                     : testSignal (length, float (length + 7 * c) * 0.001f);
                    in.emplace_back (length);
                    out.emplace_back (length);
                    for (int i = 0; i < length; ++i)
                        in.back()[i] = samples[std::size_t (i)];
                }
                for (int c = 0; c < numChannels; ++c)
                    channels.push_back ({stages[std::size_t (2 * c)].get(), stages[std::size_t (2 * c + 1)].get(),
                                         in[std::size_t (c)].getData(),
                                         inPlace ? in[std::size_t (c)].getData() : out[std::size_t (c)].getData()});

                // The expected values are computed before the pass because an in-place pass
                // overwrites the input buffers.
                std::vector<std::vector<float>> expected (static_cast<std::size_t> (numChannels));
                // Each sample goes through the channel's first reference stage and then its
                // second, with the same index used for the noise.
                for (int c = 0; c < numChannels; ++c)
                    for (int i = 0; i < length; ++i)
                        expected[std::size_t (c)].push_back (reference[std::size_t (2 * c + 1)].step (
                            reference[std::size_t (2 * c)].step (in[std::size_t (c)][i], i), i));

                BiquadFilter::processInSeriesMulti (channels.data(), numChannels, length);

                for (int c = 0; c < numChannels; ++c)
                {
                    const Vector<float>& result = inPlace ? in[std::size_t (c)] : out[std::size_t (c)];
                    for (int i = 0; i < length; ++i)
                        ASSERT_EQ (result[i], expected[std::size_t (c)][std::size_t (i)])
                            << numChannels << " channels, length " << length << ", channel " << c << ", sample " << i
                            << (inPlace ? ", in place" : "");
                }
                // End states must equal the reference s1 and s2 exactly, so that the next length
                // continues from identical state.
                for (std::size_t s = 0; s < stages.size(); ++s)
                {
                    const Vector<float>& state = stages[s]->getAuxOutput (BiquadFilter::delayContentOutput()).get();
                    EXPECT_EQ (state[0], reference[s].s1) << numChannels << " channels, stage " << s;
                    EXPECT_EQ (state[1], reference[s].s2) << numChannels << " channels, stage " << s;
                }
            }
        }
}
