/*
 * Runs a separate Resampler for each channel of a float block, all prepared from the same
 * per-channel parameters. onPrepare builds the list, and index i serves channel i. Runtime
 * parameter changes go to every Resampler; a prefill block is first split into per-channel views.
 * Specifications and the prefill aux output come from the first Resampler, widened to the
 * resampler count. Release empties the list, so specifications are empty until the next prepare.
 */
#include "framework/MultiChannelResampler.h"

#include "framework/AlgorithmExceptions.h"
#include "framework/Validator.h"

namespace vantor
{
namespace Resample
{

// Each declaration is a function-local static built once on first use, so every caller compares
// against the same Parameter object and name.
const Parameter<int>& MultiChannelResampler::Parameters::numChannels()
{
    // numChannels is the only parameter here declared with a validator.
    static const Parameter<int> declaration ("numChannels", new IsGreaterThan<int> (0));
    return declaration;
}

const Parameter<int>& MultiChannelResampler::RuntimeParameters::fixedBlockSize()
{
    static const Parameter<int> declaration ("fixedBlockSize");
    return declaration;
}

const Parameter<int>& MultiChannelResampler::RuntimeParameters::desiredNonFixedBlockSize()
{
    static const Parameter<int> declaration ("desiredNonFixedBlockSize");
    return declaration;
}

const Parameter<float>& MultiChannelResampler::RuntimeParameters::fractionalInputBlockOffset()
{
    static const Parameter<float> declaration ("fractionalInputBlockOffset");
    return declaration;
}

const Parameter<ReferenceWrapper<const MultiChannel<Vector<float>>>>&
MultiChannelResampler::RuntimeParameters::prefillSamples()
{
    static const Parameter<ReferenceWrapper<const MultiChannel<Vector<float>>>> declaration ("prefillSamples");
    return declaration;
}

//==============================================================================
MultiChannelResampler::MultiChannelResampler (const std::string& instanceName)
    : Algorithm ("MultiChannelResampler", instanceName)
{
}

MultiChannelResampler::~MultiChannelResampler() = default;

void MultiChannelResampler::onPrepare (const ParameterMap& parameterMap)
{
    using P = Resampler::Parameters;
    // Only these five Resampler parameters are copied, so each Resampler is prepared from them
    // alone and numChannels never reaches it.
    ParameterMap perChannelParameters;
    perChannelParameters.set (P::inputSampleRate(), parameterMap.get (P::inputSampleRate(), this));
    perChannelParameters.set (P::outputSampleRate(), parameterMap.get (P::outputSampleRate(), this));
    perChannelParameters.set (P::useFixedInputBlockSize(), parameterMap.get (P::useFixedInputBlockSize(), this));
    perChannelParameters.set (P::maxFixedBlockSize(), parameterMap.get (P::maxFixedBlockSize(), this));
    perChannelParameters.set (P::interpolatorLength(), parameterMap.get (P::interpolatorLength(), this));
    // This count decides how many Resamplers exist; for example, 2 gives two Resamplers, for
    // channels 0 and 1.
    const int numChannels = parameterMap.get (Parameters::numChannels(), this);

    // Built aside, so a failing Resampler leaves the list as it was.
    std::vector<std::unique_ptr<Resampler>> created;
    created.reserve (static_cast<std::size_t> (numChannels));
    for (int i = 0; i < numChannels; ++i)
    {
        // Each Resampler gets an empty instance name and the same parameter map.
        created.push_back (std::make_unique<Resampler> (std::string()));
        created.back()->prepare (perChannelParameters, true);
    }
    // The previous list is replaced only once every new Resampler has prepared; the old Resamplers
    // are destroyed by this move.
    resamplers = std::move (created);
}

// Does not stop at a refusal: later Resamplers still receive the value. The results are combined
// with &=, so any single failure fails the whole result.
CheckResult MultiChannelResampler::forEachResampler (const std::string& name, const any& value)
{
    CheckResult result (true);
    for (auto& resampler : resamplers)
        result &= resampler->setParameter (name, value);
    return result;
}

CheckResultAndFlag MultiChannelResampler::checkParameterChange (const std::string& name, const any& value)
{
    // Both block-size parameters carry an int and are forwarded unchanged; a value of another
    // type, like any name not handled here, is left to AlgorithmBase.
    if (name == RuntimeParameters::fixedBlockSize().getName()
        || name == RuntimeParameters::desiredNonFixedBlockSize().getName())
    {
        if (any_cast<int> (&value) == nullptr)
            return AlgorithmBase::checkParameterChange (name, value);
        // The true flag goes with every forwarded change, whatever the combined result.
        return {forEachResampler (name, value), true};
    }

    if (name == RuntimeParameters::fractionalInputBlockOffset().getName())
    {
        if (any_cast<float> (&value) == nullptr)
            return AlgorithmBase::checkParameterChange (name, value);
        return {forEachResampler (name, value), true};
    }

    if (name == RuntimeParameters::prefillSamples().getName())
    {
        // A null pointer means the any holds another type; an unset wrapper refers to no block.
        const auto* block = any_cast<ReferenceWrapper<const MultiChannel<Vector<float>>>> (&value);
        if (block == nullptr || !block->isSet())
            return AlgorithmBase::checkParameterChange (name, value);

        // Every channel view is taken before any Resampler changes, so a block with too few channels
        // fails with the container's channel-index error and changes nothing.
        std::vector<Vector<float>::Section> channels;
        channels.reserve (resamplers.size());
        for (std::size_t i = 0; i < resamplers.size(); ++i)
            channels.push_back (block->get()[static_cast<std::int32_t> (i)]);

        CheckResult result (true);
        // Resampler i receives a reference to channel i only, wrapped as a reference to a single
        // Vector<float> rather than to the whole block.
        for (std::size_t i = 0; i < resamplers.size(); ++i)
        {
            const ReferenceWrapper<const Vector<float>> channel (channels[i]);
            result &= resamplers[i]->setParameter (name, any (channel));
        }
        return {result, true};
    }

    return AlgorithmBase::checkParameterChange (name, value);
}

CheckResultAndFlag MultiChannelResampler::checkAuxOutput (const std::string& name, const std::type_info* type) const
{
    // Only the prefill count with exactly the declared type is answered here; other names or types
    // go to Algorithm.
    const auto& declaration = Resampler::AuxOutputs::numberOfPrefillSamples();
    if (name == declaration.getName() && type != nullptr && *type == declaration.getType())
    {
        // An unprepared instance fails the check rather than promising a value.
        if (!isPrepared())
            return CheckResult (false, "was not prepared");
        return CheckResult (true);
    }
    return Algorithm::checkAuxOutput (name, type);
}

any MultiChannelResampler::getAuxOutputValue (const std::string& name)
{
    // Every Resampler was prepared from the same map, so the first one's value is reported; with
    // an empty list the request goes to Algorithm instead.
    if (name == Resampler::AuxOutputs::numberOfPrefillSamples().getName() && !resamplers.empty())
        return resamplers.front()->computeAuxOutput (name);
    return Algorithm::getAuxOutputValue (name);
}

void MultiChannelResampler::onReset()
{
    for (auto& resampler : resamplers)
        resampler->reset();
}

void MultiChannelResampler::onRelease()
{
    resamplers.clear();
}

Specification<MultiChannel<Vector<float>>>
MultiChannelResampler::perChannel (const Specification<Vector<float>>& samples) const
{
    // The channel count is fixed to the number of Resamplers, for example 2 after preparing two,
    // and each channel takes the given sample specification.
    return Specification<MultiChannel<Vector<float>>> (
        NumElementsSpecification (static_cast<int> (resamplers.size())), samples);
}

Specification<MultiChannel<Vector<float>>> MultiChannelResampler::getMaximumInputSpecification() const
{
    // An empty list yields a default Specification, as before prepare or after release.
    if (resamplers.empty())
        return {};
    return perChannel (resamplers.front()->getMaximumInputSpecification());
}

Specification<MultiChannel<Vector<float>>> MultiChannelResampler::getInputSpecification() const
{
    if (resamplers.empty())
        return {};
    return perChannel (resamplers.front()->getInputSpecification());
}

Specification<MultiChannel<Vector<float>>> MultiChannelResampler::getMaximumOutputSpecification() const
{
    if (resamplers.empty())
        return {};
    return perChannel (resamplers.front()->getMaximumOutputSpecification());
}

Specification<MultiChannel<Vector<float>>> MultiChannelResampler::getOutputSpecification() const
{
    if (resamplers.empty())
        return {};
    return perChannel (resamplers.front()->getOutputSpecification());
}

void MultiChannelResampler::process (const MultiChannel<Vector<float>>& input, MultiChannel<Vector<float>>& output)
{
    // Channels are handled in order; when one is refused, the channels before it have already been
    // processed and the ones after it are not.
    for (std::size_t i = 0; i < resamplers.size(); ++i)
    {
        Resampler& resampler = *resamplers[i];
        const auto channel = static_cast<std::int32_t> (i);
        const Vector<float>::Section in = input[channel];
        Vector<float>::Section out = output[channel];
        const auto check = resampler.canProcess (in, out);
        if (!check.success())
            throw AlgorithmExceptions::CannotProcess (&resampler, check.getMessage());
        resampler.process (in, out);
        resampler.setProcessed (true);
    }
}

} // namespace Resample
} // namespace vantor
