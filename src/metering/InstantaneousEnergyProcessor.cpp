/*
 * Sums the channel-weighted energy of one multichannel hop. A wrapper holding one
 * SingleChannelEnergyProcessor per channel turns each input channel into one energy in energies,
 * and process then adds weight × energy over the channels that have a position. prepareChild
 * builds and prepares that wrapper from the channel layout. onPrepare fills the weights from the
 * same layout and keeps a pointer to it. process reads that pointer until onRelease sets it to
 * null, so the layout must stay alive for the whole prepared state.
 */
#include "metering/InstantaneousEnergyProcessor.h"

#include "framework/Validator.h"
#include "metering/SingleChannelEnergyProcessor.h"

#include <cmath>
#include <vector>

namespace vantor::Metering
{

const Parameter<InstantaneousEnergyProcessor::LayoutReference>& InstantaneousEnergyProcessor::channelLayout()
{
    static const Parameter<LayoutReference> declaration (
        "channelLayout", new NumChannelsIsGreaterOrEqualThan<const SurroundChannelLayout> (1));
    return declaration;
}

InstantaneousEnergyProcessor::InstantaneousEnergyProcessor (std::string instanceName)
    : Algorithm ("InstantaneousEnergyProcessor", std::move (instanceName)), wrapper (std::string())
{
    addChild (&wrapper, AlgorithmBase::ChildOptions::none);
    addParameter (channelLayout());
}

InstantaneousEnergyProcessor::~InstantaneousEnergyProcessor() = default;

// The result only depends on the position. Example: azimuth −110° at elevation 0° is at the side
// and gets 10^0.15 ≈ 1.413. Azimuth 60° exactly still counts as the side, while elevation 30°
// exactly does not.
float InstantaneousEnergyProcessor::weightForPosition (
    const optional<SurroundChannelLayout::Position>& position)
{
    if (!position.has_value())
        return 0.0f;
    static const float sideWeight = std::pow (10.0f, 0.15f);
    const float azimuth = std::fabs (position->azimuth);
    const float elevation = std::fabs (position->elevation);
    // NaN fails every comparison and so gets weight 1.
    const bool atTheSide = azimuth >= 60.0f && azimuth <= 120.0f && elevation < 30.0f;
    return atTheSide ? sideWeight : 1.0f;
}

CheckResult InstantaneousEnergyProcessor::checkChild (const ParameterMap& parameterMap,
                                                      AlgorithmBase* child) const
{
    // The answer for the wrapper comes from a fresh processor's canPrepare on the same parameter
    // map.
    if (child == &wrapper)
    {
        // The wrapper gets its processors only at prepare, so a stand-in answers for them.
        const SingleChannelEnergyProcessor temporary;
        return temporary.canPrepare (parameterMap);
    }
    return Algorithm::checkChild (parameterMap, child);
}

void InstantaneousEnergyProcessor::prepareChild (const ParameterMap& parameterMap, AlgorithmBase* child)
{
    if (child != &wrapper)
    {
        Algorithm::prepareChild (parameterMap, child);
        return;
    }

    const SurroundChannelLayout& channels = parameterMap.get (channelLayout(), this).get();
    std::vector<Algorithm<Vector<float>, float>*> processors;
    processors.reserve (static_cast<size_t> (channels.getNumChannels()));
    // If creating a processor or handing them over throws, each processor made so far is deleted
    // here before the exception goes on.
    try
    {
        for (int i = 0; i < channels.getNumChannels(); ++i)
            processors.push_back (new SingleChannelEnergyProcessor());
        wrapper.setAlgorithms (processors, true);
    }
    catch (...)
    {
        for (auto* processor : processors)
            delete processor;
        throw;
    }

    // The wrapper is given the same layout, seen as a MultiChannelLayout, and is prepared with a
    // reset.
    ParameterMap wrapperParameters;
    wrapperParameters.set (decltype (wrapper)::channelLayout(),
                           ReferenceWrapper<const MultiChannelLayout> (channels));
    wrapper.prepare (wrapperParameters, true);
}

void InstantaneousEnergyProcessor::onPrepare (const ParameterMap& parameterMap)
{
    layout = &parameterMap.get (channelLayout(), this).get();
    energies.setLayout (*layout);
    energies.fill (0.0f);
    weights.setLayout (*layout);
    weights.fill (0.0f);
    // A channel without a position keeps weight 0 here, and process leaves it out of the sum as
    // well.
    for (int i = 0; i < layout->getNumChannels(); ++i)
        weights[i] = weightForPosition (layout->getChannelPosition (i));
}

void InstantaneousEnergyProcessor::onReset() {}

// After this, layout is null, so process must not run until the next prepare.
void InstantaneousEnergyProcessor::onRelease()
{
    energies.setLayout (MultiChannelLayout::getDefaultLayout());
    weights.setLayout (MultiChannelLayout::getDefaultLayout());
    layout = nullptr;
}

Specification<MultiChannel<Vector<float>>> InstantaneousEnergyProcessor::getMaximumInputSpecification() const
{
    // The channel layout comes from weights and the samples per channel from the wrapper, so both
    // follow the last prepare.
    return Specification<MultiChannel<Vector<float>>> (
        weights.getLayout(), wrapper.getMaximumInputSpecification().getSamplesPerChannel());
}

Specification<MultiChannel<Vector<float>>> InstantaneousEnergyProcessor::getInputSpecification() const
{
    return Specification<MultiChannel<Vector<float>>> (
        weights.getLayout(), wrapper.getInputSpecification().getSamplesPerChannel());
}

void InstantaneousEnergyProcessor::process (const MultiChannel<Vector<float>>& input, float& output)
{
    // The wrapper writes each channel's energy into energies before the weighted sum. Example: a
    // stereo hop at ±30° with energies 0.2 and 0.3 gives 0.5.
    wrapper.processChecked (input, energies);
    output = 0.0f;
    for (std::int32_t i = 0; i < energies.getNumChannels(); ++i)
        if (layout->getChannelPosition (i).has_value())
            output = weights[i] * energies[i] + output;
}

} // namespace vantor::Metering
