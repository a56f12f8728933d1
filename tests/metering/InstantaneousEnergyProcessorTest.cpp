/*
 * Checks InstantaneousEnergyProcessor and SingleChannelEnergyProcessor. The instantaneous
 * processor weights each channel by its position in the layout and sums the weighted per-channel
 * sums of squares into one energy per block. The single-channel processor sums the squares of one
 * vector. Weights are set by prepare from the layout and cleared by release. Blocks of another
 * layout, or of zero length, are refused.
 */
#include "metering/InstantaneousEnergyProcessor.h"
#include "metering/SingleChannelEnergyProcessor.h"

#include "framework/AlgorithmExceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vantor;
using vantor::Metering::InstantaneousEnergyProcessor;
using vantor::Metering::SingleChannelEnergyProcessor;
using Block = MultiChannel<Vector<float>>;
using Position = SurroundChannelLayout::Position;

namespace
{
// 10^0.15 is about 1.4125, a power gain of 1.5 dB.
const float sideWeight = std::pow (10.0f, 0.15f);

ParameterMap parametersFor (const SurroundChannelLayout& layout)
{
    ParameterMap parameters;
    parameters.set (InstantaneousEnergyProcessor::channelLayout(), cref (layout));
    return parameters;
}

Block blockOf (const SurroundChannelLayout& layout, int numSamples, float value = 0.0f)
{
    Block block (layout, NumElementsSpecification (numSamples));
    block.fill (value);
    return block;
}

float energyOf (InstantaneousEnergyProcessor& processor, const Block& block)
{
    // Energy starts at -1 rather than 0, so a process that never writes it cannot pass as silence.
    float energy = -1.0f;
    processor.processChecked (block, energy);
    return energy;
}
} // namespace

TEST (InstantaneousEnergyProcessor, WeightsFollowThePosition)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        optional<Position> position;
        float expected;
    };
    // The test expects the side weight for azimuths of 60 to 120 degrees either way, with both
    // ends included, and an elevation under 30 degrees either way. A NaN azimuth or elevation
    // gives weight 1, and a channel with no position gives 0.
    const Case cases[] = {
        {Position{60.0f, 0.0f}, sideWeight},   {Position{-60.0f, 0.0f}, sideWeight},
        {Position{120.0f, 0.0f}, sideWeight},  {Position{-120.0f, 0.0f}, sideWeight},
        {Position{59.9f, 0.0f}, 1.0f},         {Position{120.1f, 0.0f}, 1.0f},
        {Position{90.0f, 30.0f}, 1.0f},        {Position{90.0f, 29.9f}, sideWeight},
        {Position{90.0f, -29.9f}, sideWeight}, {Position{nan, 0.0f}, 1.0f},
        {Position{90.0f, nan}, 1.0f},          {Position{0.0f, 0.0f}, 1.0f},
        {optional<Position>(), 0.0f},
    };
    for (const auto& c : cases)
    {
        const SurroundChannelLayout layout ("one", {{"Channel", "C"}}, {c.position});
        InstantaneousEnergyProcessor processor;
        processor.prepare (parametersFor (layout), true);
        EXPECT_EQ (processor.getChannelWeights()[0], c.expected)
            << (c.position ? c.position->azimuth : -999.0f) << " / "
            << (c.position ? c.position->elevation : -999.0f);
    }
    EXPECT_NEAR (sideWeight, 1.4125376f, 1e-6f);
}

TEST (InstantaneousEnergyProcessor, WeightedSumOfChannelEnergies)
{
    const auto& surround = SurroundChannelLayout::get51Layout();
    InstantaneousEnergyProcessor processor;
    processor.prepare (parametersFor (surround), true);
    // In the 5.1 layout, channels 0 to 2 weigh 1, channel 3 weighs 0, and channels 4 and 5 get the
    // side weight.
    const float expectedWeights[] = {1.0f, 1.0f, 1.0f, 0.0f, sideWeight, sideWeight};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (processor.getChannelWeights()[i], expectedWeights[i]);

    EXPECT_EQ (energyOf (processor, blockOf (surround, 480)), 0.0f);

    auto frontOnly = blockOf (surround, 480);
    for (auto& sample : frontOnly.getChannel (0))
        sample = 1.0f;
    // 480 samples of 1.0 in a channel of weight 1 give 480.
    EXPECT_EQ (energyOf (processor, frontOnly), 480.0f);

    // The low-frequency effects channel never counts, even at full scale.
    auto lfeOnly = blockOf (surround, 480);
    for (auto& sample : lfeOnly.getChannel (3))
        sample = 1.0f;
    EXPECT_EQ (energyOf (processor, lfeOnly), 0.0f);
    // The channel's own energy is still measured as 480, even though it adds nothing to the sum.
    EXPECT_EQ (processor.getChannelEnergies()[3], 480.0f);

    auto surroundOnly = blockOf (surround, 100);
    for (auto& sample : surroundOnly.getChannel (4))
        sample = 0.5f;
    // 100 samples of 0.5 give 100 × 0.25 = 25, times the side weight, which is about 35.3.
    EXPECT_FLOAT_EQ (energyOf (processor, surroundOnly), 25.0f * sideWeight);
}

TEST (InstantaneousEnergyProcessor, FrontChannelsGiveThePlainSum)
{
    const auto& lcr = SurroundChannelLayout::getLcrLayout();
    InstantaneousEnergyProcessor processor;
    processor.prepare (parametersFor (lcr), true);
    auto block = blockOf (lcr, 10);
    const float values[] = {1.0f, 2.0f, 3.0f};
    for (int c = 0; c < 3; ++c)
        for (auto& sample : block.getChannel (c))
            sample = values[c];
    // 10 samples each of 1, 2 and 3 give 10 × (1 + 4 + 9) = 140.
    EXPECT_EQ (energyOf (processor, block), 10.0f * (1.0f + 4.0f + 9.0f));
}

TEST (InstantaneousEnergyProcessor, RefusesMissingOrEmptyLayoutsAndUnfittingHops)
{
    InstantaneousEnergyProcessor processor;
    // Both a map without a layout and an empty layout are refused.
    EXPECT_FALSE (processor.canPrepare (ParameterMap()).success());
    EXPECT_FALSE (processor.canPrepare (parametersFor (SurroundChannelLayout::getEmptyLayout())).success());
    EXPECT_THROW (processor.prepare (ParameterMap(), true), AlgorithmExceptions::CannotPrepare);

    float energy = 0.0f;
    const auto& stereo = SurroundChannelLayout::getStereoLayout();
    const auto hop = blockOf (stereo, 4);
    EXPECT_FALSE (processor.canProcess (hop, energy).success()); // not prepared

    processor.prepare (parametersFor (stereo), true);
    EXPECT_TRUE (processor.canProcess (hop, energy).success());
    const auto mono = blockOf (SurroundChannelLayout::getMonoLayout(), 4);
    // A mono block sent to a processor prepared for stereo is refused as invalid input.
    const auto check = processor.canProcess (mono, energy);
    EXPECT_FALSE (check.success());
    EXPECT_NE (check.getMessage().find ("invalid input"), std::string::npos) << check.getMessage();
    EXPECT_THROW (processor.processChecked (mono, energy), AlgorithmExceptions::CannotProcess);
    // A zero-length block is refused even when its layout matches.
    EXPECT_FALSE (processor.canProcess (blockOf (stereo, 0), energy).success());

    processor.release();
    // After release, the weights hold no channels.
    EXPECT_EQ (processor.getChannelWeights().getNumChannels(), 0);
}

TEST (SingleChannelEnergyProcessor, SumOfSquares)
{
    SingleChannelEnergyProcessor processor;
    // This processor needs no parameters, so an empty map prepares it.
    processor.prepare (ParameterMap(), true);
    Vector<float> samples (5);
    const float values[] = {1.0f, -2.0f, 0.5f, 0.0f, 3.0f};
    for (int i = 0; i < 5; ++i)
        samples[i] = values[i];
    float energy = 0.0f;
    processor.processChecked (samples, energy);
    // 1 + 4 + 0.25 + 0 + 9 = 14.25; the sign of -2 drops out when it is squared.
    EXPECT_EQ (energy, 1.0f + 4.0f + 0.25f + 9.0f);
    // An empty vector is refused.
    EXPECT_FALSE (processor.canProcess (Vector<float>(), energy).success());
}
