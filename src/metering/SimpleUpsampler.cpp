/*
 * Wraps a fixed-latency polyphase upsampler core as a one-channel algorithm. checkParameters
 * admits only ratios 4 and 6, and onPrepare initialises the core for one channel with the block
 * size and ratio, throwing when the core refuses. The specifications are derived from the
 * parameters, while canProcess and process use the core's own ratio, which agrees with the
 * parameter once prepared. process writes through the core with no checks of its own, so sizes are
 * checked only by canProcess.
 */
#include "metering/SimpleUpsampler.h"

#include "framework/AlgorithmExceptions.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>

namespace vantor::Metering
{

const Parameter<int>& SimpleUpsampler::upsampleRatio()
{
    // One declaration is shared by every instance and built on the first call. Its constraint
    // alone would admit 2, 3 or 5, which checkParameters then refuses.
    static const Parameter<int> declaration ("upsampleRatio", new IsGreaterThan<int> (1));
    return declaration;
}

const Parameter<unsigned int>& SimpleUpsampler::maxInputBlockSize()
{
    static const Parameter<unsigned int> declaration ("maxInputBlockSize",
                                                      new IsGreaterThan<unsigned int> (0u));
    return declaration;
}

SimpleUpsampler::SimpleUpsampler (std::string instanceName)
    : Algorithm ("SimpleUpsampler", std::move (instanceName))
{
    addParameter (upsampleRatio());
    addParameter (maxInputBlockSize());
}

SimpleUpsampler::~SimpleUpsampler() = default;

CheckResult SimpleUpsampler::checkParameters (const ParameterMap& parameterMap) const
{
    const int ratio = parameterMap.get (upsampleRatio(), this);
    if (ratio != 4 && ratio != 6)
        return CheckResult (false, "Only upsample ratios of 4 and 6 are allowed.");
    return CheckResult (true);
}

void SimpleUpsampler::onPrepare (const ParameterMap& parameterMap)
{
    const unsigned int maxBlock = parameterMap.get (maxInputBlockSize(), this);
    // Maps 4 to 4 and any other value to 6.
    const int ratio = parameterMap.get (upsampleRatio(), this) == 4 ? 4 : 6;
    // Sizes above INT_MAX are passed as -1 rather than converted, since they would not fit an int.
    const int maxBlockAsInt = maxBlock > static_cast<unsigned int> (std::numeric_limits<int>::max())
                                  ? -1
                                  : static_cast<int> (maxBlock);
    // A block size whose upsampled length does not fit the core's counts would leave a core that
    // refuses every block while the algorithm claims to be prepared.
    if (upsampler.init (1, maxBlockAsInt, ratio) != 0)
        throw AlgorithmExceptions::CannotPrepare (this, "maxInputBlockSize is too big: " +
                                                            std::to_string (maxBlock));
}

std::int32_t SimpleUpsampler::getMaxInputBlockSize() const
{
    const unsigned int maxBlock = getParameter (maxInputBlockSize());
    // Clamped to the int32 range: a parameter of 3000000000 gives 2147483647.
    return static_cast<std::int32_t> (std::min<unsigned int> (
        maxBlock, static_cast<unsigned int> (std::numeric_limits<std::int32_t>::max())));
}

Specification<Vector<float>> SimpleUpsampler::getMaximumInputSpecification() const
{
    return Specification<Vector<float>> (NumElementsSpecification (getMaxInputBlockSize()));
}

Specification<Vector<float>> SimpleUpsampler::getInputSpecification() const
{
    // Any block from 1 sample to the maximum; std::max keeps the upper bound at least 1.
    return Specification<Vector<float>> (
        NumElementsSpecification (optional<int> (1), optional<int> (std::max (1, getMaxInputBlockSize()))));
}

Specification<Vector<float>> SimpleUpsampler::getMaximumOutputSpecification() const
{
    const int ratio = getParameter (upsampleRatio());
    return Specification<Vector<float>> (NumElementsSpecification (ratio * getMaxInputBlockSize()));
}

Specification<Vector<float>> SimpleUpsampler::getOutputSpecification() const
{
    const int ratio = getParameter (upsampleRatio());
    // Example: ratio 4 and maxInputBlockSize 512 give outputs of 4 to 2048 samples.
    return Specification<Vector<float>> (NumElementsSpecification (
        optional<int> (ratio), optional<int> (std::max (ratio, ratio * getMaxInputBlockSize()))));
}

CheckResult SimpleUpsampler::canProcess (const Vector<float>& input, const Vector<float>& output) const
{
    try
    {
        if (!isPrepared())
            return CheckResult (false, "was not prepared");

        CheckResult result (true);
        const std::int32_t numInput = input.getSize();
        // Integer division lets up to ratio − 1 extra output samples pass. At ratio 4 and 10 input
        // samples, outputs of 40 to 43 pass and 44 fails.
        if (output.getSize() / upsampler.getRatio() != numInput)
            result.addError ("output size must be upsampleFactor * input size.");
        if (static_cast<unsigned int> (numInput) > getParameter (maxInputBlockSize()))
            result.addError ("input length must not be greater than maxInputBlockSize");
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

void SimpleUpsampler::process (const Vector<float>& input, Vector<float>& output)
{
    const float* in = input.getData();
    float* out = output.getData();
    // The core takes an array of channel pointers; with one channel, the address of the single
    // pointer serves as that array.
    upsampler.process (&in, input.getSize(), &out);
}

std::uint32_t SimpleUpsampler::getLatency() const
{
    return static_cast<std::uint32_t> (upsampler.getLatencyInInputSamples());
}

} // namespace vantor::Metering
