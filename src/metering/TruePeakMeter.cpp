/*
 * Measures the true peak of each channel by giving a MultiMonoAlgorithmWrapper one
 * SingleChannelTruePeakMeter per channel of the layout. The parameter declarations are
 * function-local statics, built once on first call and shared by every instance. checkChild works
 * out the per-channel parameters and tests them on a throwaway probe. prepareChild builds the
 * channel meters again and prepares the wrapper with the same values. Processing and latency go
 * straight to the wrapper, and the layout and maxInputBlockSize set the input specifications.
 */
#include "metering/TruePeakMeter.h"

#include "metering/SingleChannelTruePeakMeter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace vantor::Metering
{

const Parameter<float>& TruePeakMeter::sampleRate()
{
    static const Parameter<float> declaration ("sampleRate", new IsGreaterThan<float> (0.0f));
    return declaration;
}

const Parameter<unsigned int>& TruePeakMeter::maxInputBlockSize()
{
    static const Parameter<unsigned int> declaration ("maxInputBlockSize",
                                                      new IsGreaterThan<unsigned int> (0u));
    return declaration;
}

const Parameter<TruePeakMeter::LayoutReference>& TruePeakMeter::channelLayout()
{
    static const Parameter<LayoutReference> declaration ("channelLayout");
    return declaration;
}

// Truncates toward zero, so 44100.7 becomes 44100. The negated comparison also sends NaN to 0,
// like any value at or below zero. Values at or above 2^32 saturate to the largest unsigned int,
// because casting an out-of-range float is undefined behaviour.
unsigned int TruePeakMeter::toWholeHertz (float sampleRateInHz) noexcept
{
    if (!(sampleRateInHz > 0.0f))
        return 0u;
    if (sampleRateInHz >= 4294967296.0f)
        return std::numeric_limits<unsigned int>::max();
    return static_cast<unsigned int> (sampleRateInHz);
}

TruePeakMeter::TruePeakMeter (std::string instanceName)
    : Algorithm ("TruePeakMeter", std::move (instanceName)), wrapper ("")
{
    addParameter (sampleRate());
    addParameter (maxInputBlockSize());
    addParameter (channelLayout());
    addChild (&wrapper, ChildOptions::none);
}

TruePeakMeter::~TruePeakMeter() = default;

CheckResult TruePeakMeter::checkChild (const ParameterMap& parameterMap, AlgorithmBase* child) const
{
    if (child != &wrapper)
        return Algorithm::checkChild (parameterMap, child);

    // Our own declarations have reported what is missing or invalid already.
    if (!parameterMap.check<float> (sampleRate(), this).success() ||
        !parameterMap.check<unsigned int> (maxInputBlockSize(), this).success())
        return CheckResult (false);

    // The per-channel meter takes the rate in whole hertz, so the check converts it exactly as
    // prepareChild does. The probe then gives the result that preparing the wrapper's meters would
    // give, without touching the wrapper.
    ParameterMap channelParameters;
    channelParameters.set (SingleChannelTruePeakMeter::sampleRate(),
                           toWholeHertz (parameterMap.get (sampleRate(), this)));
    channelParameters.set (SingleChannelTruePeakMeter::maxInputBlockSize(),
                           parameterMap.get (maxInputBlockSize(), this));
    const SingleChannelTruePeakMeter probe ("");
    return probe.canPrepare (channelParameters);
}

void TruePeakMeter::prepareChild (const ParameterMap& parameterMap, AlgorithmBase* child)
{
    if (child != &wrapper)
    {
        Algorithm::prepareChild (parameterMap, child);
        return;
    }

    const LayoutReference layout = parameterMap.get (channelLayout(), this);
    // An unset layout yields zero channels here rather than throwing.
    const int numChannels = layout.isSet() ? layout.get().getNumChannels() : 0;

    // Left prepared by an earlier prepare of ours that failed after it.
    wrapper.release();

    // The unique_ptrs keep the meters until setAlgorithms has returned, so a throw before then
    // still frees them. Afterwards they are released without deletion, leaving the objects to the
    // wrapper.
    std::vector<std::unique_ptr<SingleChannelTruePeakMeter>> meters;
    for (int c = 0; c < numChannels; ++c)
        meters.push_back (std::make_unique<SingleChannelTruePeakMeter> (""));
    std::vector<MultiMonoAlgorithmWrapper<Vector<float>, float>::ChannelAlgorithm*> algorithms;
    for (auto& meter : meters)
        algorithms.push_back (meter.get());
    wrapper.setAlgorithms (algorithms, true);
    for (auto& meter : meters)
        meter.release();

    ParameterMap wrapperParameters;
    // These must match the values checkChild passed to its probe. The layout is added so the
    // wrapper knows how many channels to expect.
    wrapperParameters.set (SingleChannelTruePeakMeter::sampleRate(),
                           toWholeHertz (parameterMap.get (sampleRate(), this)));
    wrapperParameters.set (SingleChannelTruePeakMeter::maxInputBlockSize(),
                           parameterMap.get (maxInputBlockSize(), this));
    wrapperParameters.set (MultiMonoAlgorithmWrapper<Vector<float>, float>::channelLayout(), layout);
    wrapper.prepare (wrapperParameters, true);
}

const MultiChannelLayout& TruePeakMeter::getLayoutParameter() const
{
    // Throws InvalidState when no layout is set, so the specification getters fail loudly instead
    // of reading an empty reference.
    const LayoutReference layout = getParameter (channelLayout());
    if (!layout.isSet())
        throw AlgorithmExceptions::InvalidState (this, "channelLayout refers to no layout");
    return layout.get();
}

std::int32_t TruePeakMeter::getMaxInputBlockSize() const
{
    const unsigned int maxBlock = getParameter (maxInputBlockSize());
    // Clamps to the int32 maximum so the cast can never turn negative; for example, 3000000000
    // becomes 2147483647.
    return static_cast<std::int32_t> (std::min<unsigned int> (
        maxBlock, static_cast<unsigned int> (std::numeric_limits<std::int32_t>::max())));
}

Specification<MultiChannel<Vector<float>>> TruePeakMeter::getMaximumInputSpecification() const
{
    return Specification<MultiChannel<Vector<float>>> (
        getLayoutParameter(),
        Specification<Vector<float>> (NumElementsSpecification (getMaxInputBlockSize())));
}

Specification<MultiChannel<Vector<float>>> TruePeakMeter::getInputSpecification() const
{
    // Accepts any block length from 1 up to the maximum. std::max keeps the upper bound at least
    // 1, so the range never ends below its start.
    return Specification<MultiChannel<Vector<float>>> (
        getLayoutParameter(), Specification<Vector<float>> (NumElementsSpecification (
                                  optional<int> (1), optional<int> (std::max (1, getMaxInputBlockSize())))));
}

Specification<MultiChannel<float>> TruePeakMeter::getOutputSpecification() const
{
    return Specification<MultiChannel<float>> (getLayoutParameter());
}

void TruePeakMeter::process (const MultiChannel<Vector<float>>& input, MultiChannel<float>& output)
{
    wrapper.processChecked (input, output);
}

std::uint32_t TruePeakMeter::getLatency() const
{
    return wrapper.getLatency();
}

} // namespace vantor::Metering
