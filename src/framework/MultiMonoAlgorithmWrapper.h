#pragma once

#include "framework/Algorithm.h"
#include "framework/AlgorithmExtensions.h"
#include "framework/MultiChannel.h"
#include "framework/MultiChannelLayout.h"
#include "framework/Parameter.h"
#include "framework/ReferenceWrapper.h"
#include "framework/Specification.h"
#include "framework/Vector.h"

#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>
#include <vector>

namespace vantor
{

/** Runs one single-channel algorithm per channel of a block: channel i goes to algorithm i, and
    result i is written to output element i.

    The owner creates the per-channel algorithms, hands them over with setAlgorithms and prepares the
    wrapper with a map holding "channelLayout" and whatever the per-channel algorithms need; the map
    reaches every per-channel algorithm unchanged. */
template <class In, class Out>
class MultiMonoAlgorithmWrapper : public Algorithm<MultiChannel<In>, MultiChannel<Out>>,
                                  public AlgorithmExtensions::IntroducesLatency
{
    static_assert (std::is_same_v<In, Vector<float>>, "the wrapper splits blocks of float samples");

public:
    using ChannelAlgorithm = Algorithm<In, Out>;
    using Base = Algorithm<MultiChannel<In>, MultiChannel<Out>>;
    using LayoutReference = ReferenceWrapper<const MultiChannelLayout>;

    /** Required, no validator: the layout whose channels the algorithms process. */
    static const Parameter<LayoutReference>& channelLayout()
    {
        static const Parameter<LayoutReference> declaration ("channelLayout");
        return declaration;
    }

    explicit MultiMonoAlgorithmWrapper (std::string instanceName = {})
        : Base ("MultiMonoAlgorithmWrapper", std::move (instanceName))
    {
        this->addParameter (channelLayout());
    }

    ~MultiMonoAlgorithmWrapper() override { dropAlgorithms(); }

    /** One algorithm per channel, in channel order; an instance may repeat only in adjacent entries
        (it then processes those channels in turn). With owns set the wrapper deletes them when it
        drops them. Throws AlgorithmExceptions::InvalidArgument for an empty list or a null entry,
        changing nothing. */
    void setAlgorithms (const std::vector<ChannelAlgorithm*>& newAlgorithms, bool owns)
    {
        if (newAlgorithms.empty())
            throw AlgorithmExceptions::InvalidArgument (this, "You must set at least one algorithm!");
        for (auto* algorithm : newAlgorithms)
            if (algorithm == nullptr)
                throw AlgorithmExceptions::InvalidArgument (this, "algorithm must not be null");

        dropAlgorithms();
        algorithms = newAlgorithms;
        ownsAlgorithms = owns;
        for (auto* algorithm : algorithms)
            if (distinctAlgorithms.empty() || distinctAlgorithms.back() != algorithm)
                distinctAlgorithms.push_back (algorithm);
        for (auto* algorithm : distinctAlgorithms)
            this->addChild (algorithm, AlgorithmBase::ChildOptions(), 0);
    }

    const std::vector<ChannelAlgorithm*>& getAlgorithms() const noexcept { return algorithms; }
    /** The layout read at prepare; the "empty" layout before. */
    const MultiChannelLayout& getLayout() const noexcept { return *layout; }

    Specification<MultiChannel<In>> getMaximumInputSpecification() const override
    {
        return blockSpecification ([] (const ChannelAlgorithm& a)
                                   { return a.getMaximumInputSpecification(); },
                                   "all algorithms must have compatible maximum input specifications");
    }

    Specification<MultiChannel<In>> getInputSpecification() const override
    {
        return blockSpecification ([] (const ChannelAlgorithm& a) { return a.getInputSpecification(); },
                                   "all algorithms must have compatible input specifications");
    }

    Specification<MultiChannel<Out>> getMaximumOutputSpecification() const override
    {
        if constexpr (std::is_same_v<Out, Vector<float>>)
            return blockSpecification ([] (const ChannelAlgorithm& a)
                                       { return a.getMaximumOutputSpecification(); },
                                       "all algorithms must have compatible output specifications");
        else
            return valueSpecification();
    }

    Specification<MultiChannel<Out>> getOutputSpecification() const override
    {
        if constexpr (std::is_same_v<Out, Vector<float>>)
            return blockSpecification ([] (const ChannelAlgorithm& a) { return a.getOutputSpecification(); },
                                       "all algorithms must have compatible output specifications");
        else
            return valueSpecification();
    }

    /** The block against its Specification objects ("invalid input buffer", "invalid output buffer"), then
        each channel against its algorithm. Never throws: exceptions of the checks become failed
        results. */
    CheckResult canProcess (const MultiChannel<In>& input, const MultiChannel<Out>& output) const override
    {
        try
        {
            CheckResult result (true);
            result.merge ("invalid input buffer", getInputSpecification().check (input));
            result.merge ("invalid output buffer", checkOutput (output));
            if (!result.success() || input.getNumChannels() < 1)
                return result;

            for (std::int32_t i = 0; i < input.getNumChannels(); ++i)
            {
                // Before prepare nothing ties the block to the list of algorithms or the output.
                if (i >= static_cast<std::int32_t> (algorithms.size()) || i >= output.getNumChannels())
                {
                    result.addError (AlgorithmExceptions::Error::composeText (
                        {}, AlgorithmExceptions::InvalidArgument::kind, "channel index out of bounds"));
                    break;
                }
                result &= algorithms[static_cast<size_t> (i)]->canProcess (input[i], output[i]);
            }
            return result;
        }
        catch (const std::exception& e)
        {
            return CheckResult (false, e.what());
        }
        catch (...)
        {
            return CheckResult (false, "unknown exception");
        }
    }

    /** Runs algorithm i on channel i with its own check; a refused channel throws
        AlgorithmExceptions::CannotProcess of that algorithm, leaving later channels untouched. */
    void process (const MultiChannel<In>& input, MultiChannel<Out>& output) override
    {
        for (std::int32_t i = 0; i < input.getNumChannels(); ++i)
        {
            ChannelAlgorithm& algorithm = algorithmForChannel (i);
            const auto inputChannel = input[i];
            if constexpr (std::is_same_v<Out, Vector<float>>)
            {
                auto outputChannel = output[i];
                algorithm.processChecked (inputChannel, outputChannel);
            }
            else
                algorithm.processChecked (inputChannel, output[i]);
        }
    }

    /** The common latency of the per-channel algorithms. */
    std::uint32_t getLatency() const override
    {
        requireAlgorithms();
        const auto latency = AlgorithmExtensions::getLatency (*algorithms.front());
        for (auto* algorithm : distinctAlgorithms)
            if (AlgorithmExtensions::getLatency (*algorithm) != latency)
                throw AlgorithmExceptions::InvalidState (this, "all algorithms must have the same latency");
        return latency;
    }

protected:
    CheckResult checkParameters (const ParameterMap& parameterMap) const override
    {
        if (algorithms.empty())
            return CheckResult (false, "no algorithm was set");

        auto result = parameterMap.template check<LayoutReference> (channelLayout(), this);
        if (!result.success())
            return result;

        const auto reference = parameterMap.get (channelLayout(), this);
        if (!reference.isSet())
            return CheckResult (false, "channelLayout refers to no layout");
        const auto numChannels = reference.get().getNumChannels();
        const auto expected = static_cast<std::int32_t> (algorithms.size());
        if (numChannels != expected)
            return CheckResult (false, "invalid number of channels: " + std::to_string (numChannels) +
                                           "; expected: " + std::to_string (expected));
        return CheckResult (true);
    }

    void onPrepare (const ParameterMap& parameterMap) override
    {
        layout = &parameterMap.get (channelLayout(), this).get();
    }

    /** The layout belongs to the caller and need not outlive the prepared state, so a released
        wrapper no longer refers to it. */
    void onRelease() override { layout = &MultiChannelLayout::getDefaultLayout(); }

private:
    void requireAlgorithms() const
    {
        if (algorithms.empty())
            throw AlgorithmExceptions::InvalidState (this, "no algorithms were set");
    }

    /** Throws AlgorithmExceptions::InvalidArgument "channel index out of bounds" for a channel
        without an algorithm (a block wider than the list). */
    ChannelAlgorithm& algorithmForChannel (std::int32_t channelIndex) const
    {
        if (channelIndex < 0 || channelIndex >= static_cast<std::int32_t> (algorithms.size()))
            throw AlgorithmExceptions::InvalidArgument (nullptr, "channel index out of bounds");
        return *algorithms[static_cast<size_t> (channelIndex)];
    }

    /** The layout's channels, with samples per channel combined from the per-channel algorithms. */
    template <class GetChannelSpecification>
    Specification<MultiChannel<Vector<float>>>
    blockSpecification (GetChannelSpecification getChannelSpecification, const char* incompatibleText) const
    {
        requireAlgorithms();
        Specification<MultiChannel<Vector<float>>> result (*layout, Specification<Vector<float>>());
        Specification<Vector<float>> samples = getChannelSpecification (*algorithms.front());
        if (algorithms.size() >= 2)
        {
            for (auto* algorithm : distinctAlgorithms)
            {
                const Specification<Vector<float>> other = getChannelSpecification (*algorithm);
                if (!samples.isCompatibleWith (other).success())
                    throw AlgorithmExceptions::InvalidState (this, incompatibleText);
                samples.merge (other);
            }
        }
        result.setSamplesPerChannel (samples);
        return result;
    }

    Specification<MultiChannel<Out>> valueSpecification() const
    {
        requireAlgorithms();
        return Specification<MultiChannel<Out>> (*layout);
    }

    /** Blocks of samples get the block check; per-channel values are checked by their layout. */
    CheckResult checkOutput (const MultiChannel<Out>& output) const
    {
        const auto specification = getOutputSpecification();
        if constexpr (std::is_same_v<Out, Vector<float>>)
            return specification.check (output);
        else
        {
            CheckResult result (true);
            const auto& channels = specification.getNumChannels();
            const auto& outputLayout = output.getLayout();
            if (channels.isFixed())
            {
                if (outputLayout.getNumChannels() != channels.getFixedNumElements())
                    result.addError (
                        "actual number of channels: " + std::to_string (outputLayout.getNumChannels()) +
                        "; specified number of channels: " + channels.toString());
            }
            else if (specification.getLayout().has_value() && specification.getLayout()->isSet())
            {
                const MultiChannelLayout& required = specification.getLayout()->get();
                if (!required.isGeneric() && required.getNumChannels() >= 1 && &outputLayout != &required)
                    result.addError ("actual channel layout: " + outputLayout.getName() +
                                     "; specified channel layout: " + required.getName());
            }
            return result;
        }
    }

    void dropAlgorithms()
    {
        for (auto* algorithm : distinctAlgorithms)
            this->removeChild (algorithm);
        if (ownsAlgorithms)
            for (auto* algorithm : distinctAlgorithms)
                delete algorithm;
        algorithms.clear();
        distinctAlgorithms.clear();
        ownsAlgorithms = false;
    }

    std::vector<ChannelAlgorithm*> algorithms;
    std::vector<ChannelAlgorithm*> distinctAlgorithms;
    bool ownsAlgorithms = false;
    const MultiChannelLayout* layout = &MultiChannelLayout::getDefaultLayout();
};

} // namespace vantor
