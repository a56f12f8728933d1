/*
 * Google Test checks for the single-channel Resampler and the MultiChannelResampler at a 48000 to
 * 16000 Hz conversion, a ratio of 3. The helpers build the parameter map, a 0.5-amplitude sine
 * block that continues from a given sample index, and the fixed size of a specification. Each test
 * prepares an instance and then reads its input and output specifications before each block. It
 * then feeds blocks of exactly that size and compares sizes, sample values and refusal messages
 * against numbers worked out from the ratio and the prefill margin.
 */
#include "framework/MultiChannelResampler.h"
#include "framework/Resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace vantor;
using vantor::Resample::MultiChannelResampler;
using vantor::Resample::Resampler;
using P = Resampler::Parameters;
using R = Resampler::RuntimeParameters;

namespace
{
constexpr double twoPi = 6.283185307179586;

// Sentinel for setUp's interpolatorLength argument: when passed, the key is left out of the map so
// the Resampler falls back to its default length.
constexpr int absent = -1000;

// Builds the map prepare and canPrepare read; with fixedInput true, maxFixed bounds the input
// block, otherwise it bounds the output block, as the two block tests below show.
ParameterMap setUp (float in, float out, bool fixedInput, int maxFixed, int interpolatorLength = 3)
{
    ParameterMap map;
    map.set (P::inputSampleRate(), in);
    map.set (P::outputSampleRate(), out);
    map.set (P::useFixedInputBlockSize(), fixedInput);
    map.set (P::maxFixedBlockSize(), maxFixed);
    if (interpolatorLength != absent)
        map.set (P::interpolatorLength(), interpolatorLength);
    return map;
}

// Sample i of the result holds the sine at absolute index i + startAt, so consecutive blocks, or a
// prefill taken at negative indices, join into one continuous signal.
Vector<float> sine (int length, int startAt = 0, double frequency = 440.0, double rate = 48000.0)
{
    Vector<float> v (length);
    for (int i = 0; i < length; ++i)
        v[i] = float (0.5 * std::sin (twoPi * frequency * (i + startAt) / rate));
    return v;
}

// Records a test failure when the specification is not fixed but still returns -1, so the calling
// test keeps running instead of crashing.
int fixedSizeOf (const Specification<Vector<float>>& s)
{
    EXPECT_TRUE (s.isFixed());
    return s.isFixed() ? s.getFixedNumElements() : -1;
}

// Opens the change check, whose messages setParameter passes on only for some refusals.
struct OpenResampler : Resampler
{
    using Resampler::checkParameterChange;
};
} // namespace

TEST (Resampler, FixedInputBlocks)
{
    Resampler resampler;
    // Fixed input of 512 samples with interpolatorLength 3; the asserted prefill margin of 13 fits
    // the same 3 * (L + 1) + 1 pattern as the 52 for L = 16 further down.
    resampler.prepare (setUp (48000.0f, 16000.0f, true, 512), true);
    EXPECT_EQ (fixedSizeOf (resampler.getMaximumInputSpecification()), 512);
    EXPECT_EQ (fixedSizeOf (resampler.getMaximumOutputSpecification()), 172);
    // Prefill margin, in input samples, held back before output starts; with 13 samples withheld,
    // the first block yields 167 outputs, (512 - 13) / 3 rounded up.
    EXPECT_EQ (resampler.getAuxOutput (Resampler::AuxOutputs::numberOfPrefillSamples()), 13);

    std::vector<int> counts;
    for (int block = 0; block < 12; ++block)
    {
        EXPECT_EQ (fixedSizeOf (resampler.getInputSpecification()), 512);
        // The output size must be read again before every block, because it varies as the
        // fractional position moves across block boundaries.
        const int n = fixedSizeOf (resampler.getOutputSpecification());
        Vector<float> output (n);
        resampler.processChecked (sine (512, block * 512), output);
        counts.push_back (n);
    }
    EXPECT_EQ (counts[0], 167);
    // After the first block, each 512-sample block gives 512 / 3 = 170.67 outputs on average, so
    // the count alternates between 170 and 171.
    for (std::size_t i = 1; i < counts.size(); ++i)
        EXPECT_TRUE (counts[i] == 170 || counts[i] == 171) << counts[i];
    EXPECT_TRUE (resampler.hasProcessed());
}

TEST (Resampler, FixedOutputBlocks)
{
    Resampler resampler;
    resampler.prepare (setUp (48000.0f, 16000.0f, false, 160), true);
    // With fixed output blocks of 160, the first block needs 160 * 3 + 13 = 493 input samples,
    // which is also the maximum.
    EXPECT_EQ (fixedSizeOf (resampler.getMaximumInputSpecification()), 493);
    EXPECT_EQ (fixedSizeOf (resampler.getMaximumOutputSpecification()), 160);

    int position = 0;
    for (int block = 0; block < 10; ++block)
    {
        const int need = fixedSizeOf (resampler.getInputSpecification());
        if (block == 0)
        {
            EXPECT_EQ (need, 493);
        }
        // Later blocks may ask for fewer than 493, since the margin is already buffered from the
        // first one.
        EXPECT_LE (need, 493);
        EXPECT_EQ (fixedSizeOf (resampler.getOutputSpecification()), 160);
        Vector<float> output (160);
        // position carries the absolute sample index so each block continues the same sine.
        resampler.processChecked (sine (need, position), output);
        position += need;
    }
    // Ten blocks of 160 at a third of the rate, plus the held-back margin.
    EXPECT_NEAR (position, 1600 * 3 + 13, 3);
}

TEST (Resampler, ConvertsWithUnitGain)
{
    Resampler resampler;
    resampler.prepare (setUp (48000.0f, 16000.0f, true, 480), true);
    std::vector<float> all;
    for (int block = 0; block < 10; ++block)
    {
        Vector<float> output (fixedSizeOf (resampler.getOutputSpecification()));
        resampler.processChecked (sine (480, block * 480, 1000.0), output);
        all.insert (all.end(), output.begin(), output.end());
    }
    // The first 50 outputs are skipped while the filter fills from silence. After that, output
    // sample k must match the 1000 Hz sine at input index 3k within 2e-3, which shows both unity
    // gain and no delay.
    for (std::size_t k = 50; k < all.size(); ++k)
        EXPECT_NEAR (all[k], 0.5 * std::sin (twoPi * 1000.0 * 3.0 * double (k) / 48000.0), 2e-3) << k;
}

TEST (Resampler, InterpolatorLengthAndRates)
{
    Resampler withoutLength;
    withoutLength.prepare (setUp (48000.0f, 16000.0f, true, 512, absent), true);
    // L = 16: H = 17, margin 3 * 17 + 1.
    EXPECT_EQ (withoutLength.getAuxOutput (Resampler::AuxOutputs::numberOfPrefillSamples()), 52);

    // 0 and 121 lie just outside the accepted range [1, 120]; canPrepare must report the violated
    // condition and prepare must throw without leaving the instance prepared.
    for (int bad : {0, 121})
    {
        Resampler resampler;
        const auto check = resampler.canPrepare (setUp (48000.0f, 16000.0f, true, 512, bad));
        EXPECT_FALSE (check.success()) << bad;
        EXPECT_NE (check.getMessage().find ("violated condition: in [1, 120]"), std::string::npos)
            << check.getMessage();
        EXPECT_THROW (resampler.prepare (setUp (48000.0f, 16000.0f, true, 512, bad), true),
                      AlgorithmExceptions::CannotPrepare);
        EXPECT_FALSE (resampler.isPrepared());
    }

    // Rates further apart than the history can hold, or block sizes beyond the buffer, are refused
    // before anything is built.
    struct Case
    {
        float in, out;
        bool fixedInput;
        int maxFixed;
        const char* message;
    };
    // Output rate 10 Hz is too far below 48000 Hz for the history to cover. A rate of 0 fails the
    // > 0 condition. A maxFixedBlockSize of 200000000 is refused in both directions, once bounding
    // the input at 8000 to 192000 Hz and once bounding the output at 192000 to 8000 Hz.
    for (const auto& c : std::vector<Case>{
             {48000.0f, 10.0f, true, 512, "too far apart"},
             {48000.0f, 0.0f, true, 512, "value: 0; violated condition: > 0"},
             {8000.0f, 192000.0f, true, 200000000, "maxFixedBlockSize leads to blocks larger"},
             {192000.0f, 8000.0f, false, 200000000, "maxFixedBlockSize leads to blocks larger"},
         })
    {
        Resampler resampler;
        const auto check = resampler.canPrepare (setUp (c.in, c.out, c.fixedInput, c.maxFixed));
        EXPECT_FALSE (check.success());
        EXPECT_NE (check.getMessage().find (c.message), std::string::npos) << check.getMessage();
    }

    Resampler unprepared;
    // Asking for an aux output before prepare is refused with a fixed message rather than an
    // exception.
    const auto aux = unprepared.canComputeAuxOutput ("numberOfPrefillSamples", &typeid (int));
    EXPECT_FALSE (aux.success());
    EXPECT_EQ (aux.getMessage(), "was not prepared");
}

TEST (Resampler, BlockSizeChanges)
{
    OpenResampler resampler;
    resampler.prepare (setUp (48000.0f, 16000.0f, true, 512), true);

    // 513 exceeds the maxFixedBlockSize of 512 from prepare, and the input size must stay at 512
    // after the refusal.
    const auto refused = resampler.setParameter ("fixedBlockSize", any (513));
    EXPECT_FALSE (refused.success());
    EXPECT_EQ (refused.getMessage(), "fixedBlockSize is greater than the specified maxFixedBlockSize");
    EXPECT_EQ (fixedSizeOf (resampler.getInputSpecification()), 512);

    EXPECT_FALSE (resampler.setParameter ("fixedBlockSize", any (-1)).success());
    EXPECT_EQ (fixedSizeOf (resampler.getInputSpecification()), 512);

    EXPECT_TRUE (resampler.setParameter ("fixedBlockSize", any (480)).success());
    EXPECT_EQ (fixedSizeOf (resampler.getInputSpecification()), 480);
    // A 480-sample input block yields 156 outputs on the first block: (480 - 13) / 3 = 155.67,
    // rounded up.
    EXPECT_EQ (fixedSizeOf (resampler.getOutputSpecification()), 156);

    // Desired output of 150 needs ceil(150 * 3 + 13) input samples on the first block.
    EXPECT_TRUE (resampler.setParameter ("desiredNonFixedBlockSize", any (150)).success());
    EXPECT_EQ (fixedSizeOf (resampler.getInputSpecification()), 463);
    EXPECT_EQ (fixedSizeOf (resampler.getOutputSpecification()), 150);

    struct Case
    {
        int desired;
        const char* message;
    };
    // 173 exceeds the maximum output of 172. 172 passes that test but needs 172 * 3 + 13 = 529
    // input samples, above the 512 maximum.
    for (const auto& c : std::vector<Case>{
             {173, "desiredNonFixedBlockSize is greater than the maximum output block size"},
             {172, "desiredNonFixedBlockSize leads to input block size greater than the maximum input block size"},
         })
    {
        // The open checkParameterChange carries the reason as a message with the flag set.
        // setParameter, called next, returns the refusal without any message.
        const auto answer = resampler.checkParameterChange ("desiredNonFixedBlockSize", any (c.desired));
        EXPECT_FALSE (answer.success());
        EXPECT_TRUE (answer.getFlag());
        EXPECT_EQ (answer.getMessage(), c.message);
        // Through setParameter the refusal carries no message.
        const auto viaSet = resampler.setParameter ("desiredNonFixedBlockSize", any (c.desired));
        EXPECT_FALSE (viaSet.success());
        EXPECT_FALSE (viaSet.hasMessages());
    }
    // After both refused requests, the input size is still the 463 set by the accepted desired
    // size of 150.
    EXPECT_EQ (fixedSizeOf (resampler.getInputSpecification()), 463);

    OpenResampler fixedOutput;
    fixedOutput.prepare (setUp (48000.0f, 16000.0f, false, 160), true);
    // With fixed output blocks the desired size is counted in input samples, so it is checked
    // against the 493-sample maximum input.
    EXPECT_EQ (fixedOutput.checkParameterChange ("desiredNonFixedBlockSize", any (494)).getMessage(),
               "desiredNonFixedBlockSize is greater than the maximum input block size");
    // 313 input samples give (313 - 13) / 3 = 100 output samples.
    EXPECT_TRUE (fixedOutput.setParameter ("desiredNonFixedBlockSize", any (313)).success());
    EXPECT_EQ (fixedSizeOf (fixedOutput.getOutputSpecification()), 100);

    // An unknown name is refused, and so is an any holding a float where fixedBlockSize expects an
    // int.
    EXPECT_FALSE (resampler.setParameter ("noSuchParameter", any (1)).success());
    EXPECT_FALSE (resampler.setParameter ("fixedBlockSize", any (1.0f)).success());
}

TEST (Resampler, PrefillAndOffsetOnlyRightAfterReset)
{
    OpenResampler resampler;
    resampler.prepare (setUp (48000.0f, 16000.0f, true, 512), true);
    EXPECT_TRUE (resampler.isJustReset());

    // Twelve samples, one short of the 13-sample margin, must be refused with the message naming
    // the aux output.
    const Vector<float> wrongLength = sine (12, -12);
    EXPECT_EQ (resampler.checkParameterChange ("prefillSamples", any (cref (wrongLength))).getMessage(),
               "Number of samples must be the same as returned by Resampler::AuxOutputs::numberOfPrefillSamples");
    // sine (13, -13) is the 13 samples just before index 0, so it continues smoothly into the
    // block that follows.
    const Vector<float> prefill = sine (13, -13);
    EXPECT_TRUE (resampler.setParameter ("prefillSamples", any (cref (prefill))).success());
    // A fractional offset of 1.5 is refused, and the refusal must leave the instance still just
    // reset.
    EXPECT_FALSE (resampler.setParameter ("fractionalInputBlockOffset", any (1.5f)).success());
    EXPECT_TRUE (resampler.isJustReset());

    Vector<float> output (167);
    // After one processed block the instance is no longer just reset, so both prefill and offset
    // are refused until reset() is called.
    resampler.processChecked (sine (512), output);
    EXPECT_FALSE (resampler.isJustReset());
    EXPECT_EQ (resampler.checkParameterChange ("prefillSamples", any (cref (prefill))).getMessage(),
               "prefillSamples can only be set when instance was just reset");
    EXPECT_EQ (resampler.checkParameterChange ("fractionalInputBlockOffset", any (0.5f)).getMessage(),
               "fractionalInputBlockOffset can only be set when instance was just reset");

    resampler.reset();
    EXPECT_TRUE (resampler.setParameter ("prefillSamples", any (cref (prefill))).success());
}

TEST (Resampler, OffsetAfterPrefillDiscardsThePrefill)
{
    const Vector<float> prefill = sine (13, -13);
    const Vector<float> input = sine (512);
    // Runs one fresh Resampler on the same 512-sample block, optionally setting prefill and then
    // an offset of 0, and returns its 167 outputs.
    const auto run = [&] (bool withPrefill, bool withOffset) {
        Resampler resampler;
        resampler.prepare (setUp (48000.0f, 16000.0f, true, 512), true);
        if (withPrefill)
        {
            EXPECT_TRUE (resampler.setParameter ("prefillSamples", any (cref (prefill))).success());
        }
        if (withOffset)
        {
            EXPECT_TRUE (resampler.setParameter ("fractionalInputBlockOffset", any (0.0f)).success());
        }
        Vector<float> output (167);
        resampler.processChecked (input, output);
        return std::vector<float> (output.begin(), output.end());
    };
    const auto plain = run (false, false);
    const auto prefilled = run (true, false);
    EXPECT_NE (plain, prefilled);
    // Setting the offset after the prefill must give exactly the output of a run with no prefill,
    // so the offset discards the prefilled samples.
    EXPECT_EQ (run (true, true), plain);
    // With the signal that preceded the block, the first output already follows the sine.
    EXPECT_NEAR (prefilled[0], 0.0f, 2e-3);
    // Without prefill, output 1 misses the true sine value at input index 3 by more than 1e-3,
    // because the history before the block is silence.
    EXPECT_GT (std::abs (plain[1] - float (0.5 * std::sin (twoPi * 440.0 * 3.0 / 48000.0))), 1e-3);
}

TEST (Resampler, BlocksThatDoNotFitAreRefused)
{
    Resampler resampler;
    resampler.prepare (setUp (48000.0f, 16000.0f, true, 512), true);
    Vector<float> output (167);
    try
    {
        // 500 samples do not match the fixed 512 input size, so processChecked throws. The
        // assertion after the catch requires that no processing happened.
        resampler.processChecked (sine (500), output);
        FAIL() << "expected CannotProcess";
    }
    catch (const AlgorithmExceptions::CannotProcess& e)
    {
        EXPECT_NE (std::string (e.what()).find ("invalid input"), std::string::npos) << e.what();
    }
    EXPECT_FALSE (resampler.hasProcessed());

    // Run without the check, a too short output is refused instead of overrun.
    Vector<float> tooShort (100);
    // process skips processChecked's checks, yet a 100-sample output for 512 inputs still throws
    // instead of writing past the end, and so does a 900-sample input with a 900-sample output.
    EXPECT_THROW (resampler.process (sine (512), tooShort), AlgorithmExceptions::CannotProcess);
    Vector<float> tooLong (900);
    EXPECT_THROW (resampler.process (sine (900), tooLong), AlgorithmExceptions::CannotProcess);

    Resampler unprepared;
    EXPECT_THROW (unprepared.processChecked (sine (512), output), AlgorithmExceptions::CannotProcess);
}

//==============================================================================
namespace
{
// The same mono parameters as setUp, plus the channel count the MultiChannelResampler needs.
ParameterMap multiSetUp (int numChannels, bool fixedInput = true, int maxFixed = 512)
{
    auto map = setUp (48000.0f, 16000.0f, fixedInput, maxFixed);
    map.set (MultiChannelResampler::Parameters::numChannels(), numChannels);
    return map;
}

// Channel c carries a sine of 300 * (c + 1) Hz, so swapped or mixed channels would show in the
// comparison.
MultiChannel<Vector<float>> block (int numChannels, int numSamples, int startAt)
{
    MultiChannel<Vector<float>> b (MultiChannelLayout::getGenericLayout (numChannels),
                                   NumElementsSpecification (numSamples));
    for (int c = 0; c < numChannels; ++c)
    {
        const auto s = sine (numSamples, startAt, 300.0 * (c + 1));
        std::copy (s.begin(), s.end(), b.getChannelData (c));
    }
    return b;
}
} // namespace

TEST (MultiChannelResampler, RunsOneResamplerPerChannel)
{
    MultiChannelResampler multi;
    multi.prepare (multiSetUp (2), true);
    EXPECT_EQ (multi.getNumResamplers(), 2);
    EXPECT_EQ (multi.getAuxOutput (Resampler::AuxOutputs::numberOfPrefillSamples()), 13);
    const auto inputSpecification = multi.getInputSpecification();
    EXPECT_EQ (inputSpecification.getNumChannels().getFixedNumElements(), 2);
    // A generic layout fixes only the channel count and has no named layout.
    EXPECT_FALSE (inputSpecification.getLayout().has_value());
    EXPECT_EQ (inputSpecification.getSamplesPerChannel().getFixedNumElements(), 512);
    EXPECT_EQ (multi.getMaximumOutputSpecification().getSamplesPerChannel().getFixedNumElements(), 172);

    // Independent single Resamplers give the reference; the multi-channel output must match them
    // bit for bit, block by block.
    std::vector<Resampler> singles (2);
    for (auto& single : singles)
        single.prepare (setUp (48000.0f, 16000.0f, true, 512), true);

    for (int b = 0; b < 4; ++b)
    {
        const int n = multi.getOutputSpecification().getSamplesPerChannel().getFixedNumElements();
        MultiChannel<Vector<float>> output (MultiChannelLayout::getGenericLayout (2), NumElementsSpecification (n));
        const auto input = block (2, 512, b * 512);
        multi.processChecked (input, output);
        for (int c = 0; c < 2; ++c)
        {
            Vector<float> expected (n);
            singles[std::size_t (c)].processChecked (sine (512, b * 512, 300.0 * (c + 1)), expected);
            for (int k = 0; k < n; ++k)
                ASSERT_EQ (output.getChannelData (c)[k], expected[k]) << "block " << b << " channel " << c;
        }
    }
}

TEST (MultiChannelResampler, PrepareReadsItsParametersDirectly)
{
    MultiChannelResampler missing;
    auto map = setUp (48000.0f, 16000.0f, true, 512);
    // Without numChannels, prepare throws MissingRequiredParameter; with numChannels 0 it throws
    // InvalidParameterValue.
    EXPECT_THROW (missing.prepare (map, true), AlgorithmExceptions::MissingRequiredParameter);
    EXPECT_FALSE (missing.isPrepared());

    map.set (MultiChannelResampler::Parameters::numChannels(), 0);
    EXPECT_THROW (missing.prepare (map, true), AlgorithmExceptions::InvalidParameterValue);

    MultiChannelResampler badLength;
    auto bad = multiSetUp (2);
    bad.set (P::interpolatorLength(), 121);
    // An invalid interpolatorLength must fail prepare before any per-channel Resampler is kept.
    EXPECT_THROW (badLength.prepare (bad, true), AlgorithmExceptions::InvalidParameterValue);
    EXPECT_EQ (badLength.getNumResamplers(), 0);

    MultiChannelResampler defaults;
    auto noLength = multiSetUp (1);
    // Removing interpolatorLength gives the same default margin of 52 as a single Resampler.
    noLength.erase ("interpolatorLength");
    defaults.prepare (noLength, true);
    EXPECT_EQ (defaults.getAuxOutput (Resampler::AuxOutputs::numberOfPrefillSamples()), 52);

    // After release, no Resamplers remain and the input channel count is no longer fixed.
    defaults.release();
    EXPECT_EQ (defaults.getNumResamplers(), 0);
    EXPECT_FALSE (defaults.getInputSpecification().getNumChannels().isFixed());
}

TEST (MultiChannelResampler, ChangesReachEveryResampler)
{
    MultiChannelResampler multi;
    multi.prepare (multiSetUp (3), true);

    // As with a single Resampler through setParameter, the refusal carries no messages.
    const auto refused = multi.setParameter ("fixedBlockSize", any (513));
    EXPECT_FALSE (refused.success());
    EXPECT_FALSE (refused.hasMessages());
    EXPECT_TRUE (multi.setParameter ("fixedBlockSize", any (480)).success());
    // Each of the three Resamplers must report the new block size of 480.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (multi.getResampler (i).getBlockSize(), 480);
    EXPECT_TRUE (multi.setParameter ("fractionalInputBlockOffset", any (0.25f)).success());

    const auto prefill = block (3, 13, -13);
    // Prefill is a 3-channel, 13-sample block; each channel goes to its own Resampler.
    EXPECT_TRUE (multi.setParameter ("prefillSamples", any (cref (prefill))).success());

    // Too few channels: the container's channel-index error, and no Resampler is touched.
    const auto narrow = block (2, 13, -13);
    const auto tooFew = multi.setParameter ("prefillSamples", any (cref (narrow)));
    EXPECT_FALSE (tooFew.success());

    // After a block, prefill is refused by every Resampler.
    MultiChannel<Vector<float>> output (MultiChannelLayout::getGenericLayout (3), NumElementsSpecification (156));
    // 156 is the first-block output for a 480-sample input, worked out in BlockSizeChanges.
    multi.processChecked (block (3, 480, 0), output);
    EXPECT_FALSE (multi.setParameter ("prefillSamples", any (cref (prefill))).success());
    EXPECT_FALSE (multi.setParameter ("somethingElse", any (1)).success());
}

TEST (MultiChannelResampler, ChannelThatDoesNotFitNamesItsResampler)
{
    MultiChannelResampler multi;
    multi.prepare (multiSetUp (2), true);
    // 100 output samples is too short for a 512-sample input block.
    MultiChannel<Vector<float>> wrong (MultiChannelLayout::getGenericLayout (2), NumElementsSpecification (100));
    try
    {
        multi.process (block (2, 512, 0), wrong);
        FAIL() << "expected CannotProcess";
    }
    catch (const AlgorithmExceptions::CannotProcess& e)
    {
        const std::string text = e.what();
        // The exception text must carry the single Resampler's tag, must not name the
        // MultiChannelResampler, and must report invalid output.
        EXPECT_NE (text.find ("Resampler]"), std::string::npos) << text;
        EXPECT_EQ (text.find ("MultiChannelResampler"), std::string::npos) << text;
        EXPECT_NE (text.find ("invalid output"), std::string::npos) << text;
    }
    // The first channel's Resampler must not have processed either, so the failed call changed no
    // channel's state.
    EXPECT_FALSE (multi.getResampler (0).hasProcessed());
}
