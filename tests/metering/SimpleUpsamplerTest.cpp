/*
 * Tests SimpleUpsampler, which turns each input sample into upsampleRatio output samples whose
 * impulse response must equal the prototype from CSimpleUpsampleWithFixedLatency. A helper pushes
 * a whole signal through one prepared instance in blocks of cycling sizes and writes each block's
 * output at position × ratio, so results from different block splits can be compared exactly. The
 * tests cover which ratios and block sizes prepare, the length checks of canProcess, the latency,
 * the impulse response, and that neither block splits nor reset change the output.
 */
#include "metering/SimpleUpsampler.h"

#include "framework/AlgorithmExceptions.h"
#include "framework/CSimpleUpsampleWithFixedLatency.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace vantor;
using vantor::Metering::SimpleUpsampler;

namespace
{
ParameterMap parameters (int ratio, unsigned int maxBlock)
{
    ParameterMap map;
    map.set (SimpleUpsampler::upsampleRatio(), ratio);
    map.set (SimpleUpsampler::maxInputBlockSize(), maxBlock);
    return map;
}

/** The whole signal through the upsampler, cut into blocks of the given sizes (cycled). */
std::vector<float> upsample (SimpleUpsampler& upsampler, const std::vector<float>& input,
                             const std::vector<int>& blockSizes)
{
    const int ratio = upsampler.getRatio();
    // Filled with −99 so that output the upsampler never writes stands out against real values.
    std::vector<float> output (input.size() * std::size_t (ratio), -99.0f);
    std::size_t position = 0, next = 0;
    while (position < input.size())
    {
        // Block sizes are taken in turn and cut short at the end of the signal: {7, 3} over 12
        // samples gives 7, 3, 2.
        const auto n = std::min<std::size_t> (std::size_t (blockSizes[next++ % blockSizes.size()]),
                                              input.size() - position);
        const Vector<float> in (const_cast<float*> (input.data() + position), std::int32_t (n), false);
        // An input block of n samples maps to an output block of n × ratio samples starting at
        // position × ratio.
        Vector<float> out (output.data() + position * std::size_t (ratio), std::int32_t (n) * ratio, false);
        upsampler.processChecked (in, out);
        position += n;
    }
    return output;
}

std::vector<float> noise (std::size_t length)
{
    // The fixed seed makes every call return the same signal.
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> x (length);
    for (auto& v : x)
        v = dist (rng);
    return x;
}

std::string prepareFailure (int ratio)
{
    SimpleUpsampler upsampler;
    try
    {
        upsampler.prepare (parameters (ratio, 64), true);
    }
    catch (const AlgorithmExceptions::CannotPrepare& e)
    {
        return e.what();
    }
    // An empty string means prepare succeeded.
    return {};
}
} // namespace

TEST (SimpleUpsampler, AcceptsOnlyRatiosFourAndSix)
{
    EXPECT_NE (prepareFailure (5).find ("Only upsample ratios of 4 and 6 are allowed."), std::string::npos);
    // Ratio 1 is refused with a different message, from the greater-than-one condition.
    EXPECT_NE (prepareFailure (1).find ("violated condition: > 1"), std::string::npos);
    EXPECT_EQ (prepareFailure (4), "");
    EXPECT_EQ (prepareFailure (6), "");
}

TEST (SimpleUpsampler, BlockSizeIsCheckedWhenPreparing)
{
    SimpleUpsampler zero;
    // A block size of 0 passes canPrepare, but prepare itself rejects it as an invalid value.
    EXPECT_TRUE (zero.canPrepare (parameters (4, 0)).success());
    EXPECT_THROW (zero.prepare (parameters (4, 0), true), AlgorithmExceptions::InvalidParameterValue);

    ParameterMap missing;
    missing.set (SimpleUpsampler::upsampleRatio(), 4);
    SimpleUpsampler noBlockSize;
    EXPECT_THROW (noBlockSize.prepare (missing, true), AlgorithmExceptions::MissingRequiredParameter);

    // A block size whose upsampled length overflows the core is refused instead of leaving a
    // prepared upsampler that writes nothing.
    SimpleUpsampler huge;
    // At ratio 6, 2³⁰ input samples would need 6·2³⁰ output samples, beyond a 32-bit int.
    EXPECT_THROW (huge.prepare (parameters (6, 1u << 30), true), AlgorithmExceptions::CannotPrepare);
    EXPECT_FALSE (huge.isPrepared());
}

TEST (SimpleUpsampler, CanProcessChecksBothLengths)
{
    SimpleUpsampler upsampler;
    upsampler.prepare (parameters (4, 512), true);
    const std::string outputText = "output size must be upsampleFactor * input size.";
    const std::string inputText = "input length must not be greater than maxInputBlockSize";
    struct Case
    {
        int input, output;
        std::vector<std::string> messages;
    };
    // Each case lists exactly the messages expected, in order; 513 against 2048 fails both checks
    // and reports the output size first.
    const Case cases[] = {
        {512, 2048, {}},
        {513, 2052, {inputText}},
        {10, 43, {}},
        {10, 44, {outputText}},
        {513, 2048, {outputText, inputText}},
    };
    for (const auto& c : cases)
    {
        const Vector<float> in (c.input), out (c.output);
        const auto result = upsampler.canProcess (in, out);
        EXPECT_EQ (result.success(), c.messages.empty()) << c.input << " " << c.output;
        EXPECT_EQ (result.getMessages(), c.messages) << c.input << " " << c.output;
    }
}

TEST (SimpleUpsampler, CanProcessReportsAnUnpreparedInstance)
{
    SimpleUpsampler upsampler;
    const Vector<float> in (4), out (16);
    CheckResult result;
    // An unprepared instance answers with a failed result rather than throwing.
    EXPECT_NO_THROW (result = upsampler.canProcess (in, out));
    EXPECT_FALSE (result.success());
    EXPECT_EQ (result.getMessage(), "was not prepared");

    upsampler.prepare (parameters (4, 8), true);
    // After release, canProcess refuses again, as it did before prepare.
    upsampler.release();
    EXPECT_FALSE (upsampler.canProcess (in, out).success());
}

TEST (SimpleUpsampler, LatencyIsFortyEightOutputSamples)
{
    SimpleUpsampler upsampler;
    EXPECT_EQ (upsampler.getLatency(), 0u);
    upsampler.prepare (parameters (4, 16), true);
    // 48 output samples of delay are 12 input samples at ratio 4 and 8 at ratio 6.
    EXPECT_EQ (upsampler.getLatency(), 12u);
    upsampler.release();
    upsampler.prepare (parameters (6, 16), true);
    EXPECT_EQ (upsampler.getLatency(), 8u);
}

class SimpleUpsamplerRatio : public ::testing::TestWithParam<int>
{
};

TEST_P (SimpleUpsamplerRatio, ImpulseResponseIsThePrototypeWhateverTheBlocks)
{
    const int ratio = GetParam();
    // The prototype holds the coefficients the impulse response must reproduce; 96 of them are
    // compared here.
    const double* prototype = CSimpleUpsampleWithFixedLatency::getPrototype (ratio);
    std::vector<float> impulse (64, 0.0f);
    impulse[0] = 1.0f;
    for (const auto& blocks : std::vector<std::vector<int>>{{64}, {1}, {7, 3, 29}, {24, 40}})
    {
        SimpleUpsampler upsampler;
        upsampler.prepare (parameters (ratio, 64), true);
        const auto out = upsample (upsampler, impulse, blocks);
        for (int n = 0; n < 96; ++n)
            ASSERT_EQ (out[std::size_t (n)], static_cast<float> (prototype[n])) << "sample " << n;
        for (std::size_t n = 96; n < out.size(); ++n)
            ASSERT_EQ (out[n], 0.0f);
        const auto largest = std::max_element (out.begin(), out.end()) - out.begin();
        // The largest output sample lies at index 47 or 48, next to the 48-sample latency.
        EXPECT_TRUE (largest == 47 || largest == 48);
    }
}

TEST_P (SimpleUpsamplerRatio, BlockSplitAndResetDoNotChangeTheOutput)
{
    const int ratio = GetParam();
    const auto input = noise (3000);
    SimpleUpsampler upsampler;
    upsampler.prepare (parameters (ratio, 512), true);
    // The first 512 samples are run once, then again after reset; reset must bring back the
    // starting state.
    const auto whole = upsample (upsampler, std::vector<float> (input.begin(), input.begin() + 512), {512});

    upsampler.reset();
    const auto again = upsample (upsampler, std::vector<float> (input.begin(), input.begin() + 512), {512});
    EXPECT_EQ (whole, again);

    upsampler.reset();
    // The reference is the whole 3000 samples in blocks of 512; each split below must match it
    // exactly.
    const auto reference = upsample (upsampler, input, {512});
    for (const auto& blocks : std::vector<std::vector<int>>{{1}, {13, 500, 2}, {256, 255}})
    {
        upsampler.reset();
        EXPECT_EQ (upsample (upsampler, input, blocks), reference);
    }
}

INSTANTIATE_TEST_SUITE_P (Ratios, SimpleUpsamplerRatio, ::testing::Values (4, 6));
