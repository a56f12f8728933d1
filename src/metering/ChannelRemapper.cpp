/*
 * Copies each output channel from one routed input channel, or fills it with zeros, as a
 * processing algorithm configured through three parameters. checkParameters validates the layouts
 * and the routing, and onPrepare keeps the layouts and the routing. The specification methods then
 * report blocks shaped by those layouts, and report empty specifications before prepare. process
 * checks the block shape again itself and throws when it does not match.
 */
#include "metering/ChannelRemapper.h"

#include "framework/AlgorithmExceptions.h"

#include <cstring>

namespace vantor
{
namespace Metering
{

const Parameter<ReferenceWrapper<const MultiChannelLayout>>& ChannelRemapper::Parameters::inputChannelLayout()
{
    // Function-local statics: each declaration is built once, on first use, and every call returns
    // the same object.
    static const Parameter<ReferenceWrapper<const MultiChannelLayout>> declaration ("inputChannelLayout");
    return declaration;
}

const Parameter<ReferenceWrapper<const MultiChannelLayout>>& ChannelRemapper::Parameters::outputChannelLayout()
{
    static const Parameter<ReferenceWrapper<const MultiChannelLayout>> declaration ("outputChannelLayout");
    return declaration;
}

const Parameter<std::vector<int>>& ChannelRemapper::Parameters::channelRouting()
{
    static const Parameter<std::vector<int>> declaration ("channelRouting");
    return declaration;
}

ChannelRemapper::ChannelRemapper (const std::string& instanceName) : Algorithm ("ChannelRemapper", instanceName)
{
    addParameter (Parameters::inputChannelLayout());
    addParameter (Parameters::outputChannelLayout());
    addParameter (Parameters::channelRouting());
}

CheckResult ChannelRemapper::checkParameters (const ParameterMap& parameterMap) const
{
    // The base checks run first; any failure there is returned before the layouts are read.
    CheckResult result = Algorithm::checkParameters (parameterMap);
    if (!result.success())
        return result;

    const auto input = parameterMap.get (Parameters::inputChannelLayout(), this);
    const auto output = parameterMap.get (Parameters::outputChannelLayout(), this);
    const auto channelRouting = parameterMap.get (Parameters::channelRouting(), this);

    // A reference to no layout has no channels to route from or to.
    if (!input.isSet() || !output.isSet())
    {
        result.addError ("Channel layouts must refer to a layout.");
        return result;
    }
    // Example: an output layout of 3 channels needs exactly 3 entries, such as {1, 0, -1} from a
    // stereo input: output 0 takes input 1, output 1 takes input 0, and output 2 is silent.
    if (static_cast<int> (channelRouting.size()) != output.get().getNumChannels())
    {
        result.addError ("Channel routing must contain one entry per output channel.");
        return result;
    }
    const int numInputChannels = input.get().getNumChannels();
    for (const int entry : channelRouting)
    {
        // Valid entries run from -1 (silence) to one less than the input channel count; the first
        // bad entry ends the loop, so the error is added once.
        if (entry < -1 || entry >= numInputChannels)
        {
            result.addError ("Output channel routings contain invalid input channel indices.");
            break;
        }
    }
    return result;
}

void ChannelRemapper::onPrepare (const ParameterMap& parameterMap)
{
    // Only the addresses of the referenced layouts are kept, not copies, so those layouts must
    // stay alive while the remapper uses them.
    inputLayout = &parameterMap.get (Parameters::inputChannelLayout(), this).get();
    outputLayout = &parameterMap.get (Parameters::outputChannelLayout(), this).get();
    routing = parameterMap.get (Parameters::channelRouting(), this);
}

Specification<MultiChannel<Vector<float>>> ChannelRemapper::getMaximumInputSpecification() const
{
    // The maximum is the same as the current specification, because the block shape is fixed by
    // the layout.
    return getInputSpecification();
}

Specification<MultiChannel<Vector<float>>> ChannelRemapper::getInputSpecification() const
{
    if (inputLayout == nullptr)
        return {};
    return Specification<MultiChannel<Vector<float>>> (*inputLayout, Specification<Vector<float>>());
}

Specification<MultiChannel<Vector<float>>> ChannelRemapper::getMaximumOutputSpecification() const
{
    return getOutputSpecification();
}

Specification<MultiChannel<Vector<float>>> ChannelRemapper::getOutputSpecification() const
{
    if (outputLayout == nullptr)
        return {};
    return Specification<MultiChannel<Vector<float>>> (*outputLayout, Specification<Vector<float>>());
}

CheckResult ChannelRemapper::canProcess (const MultiChannel<Vector<float>>& input,
                                         const MultiChannel<Vector<float>>& output) const
{
    CheckResult result = Algorithm::canProcess (input, output);
    // The sample-count rule applies only once the remapper is prepared; before that only the base
    // class decides.
    if (isPrepared() && output.getNumSamples() != input.getNumSamples())
        result.addError ("Input and output must contain the same number of elements.");
    return result;
}

void ChannelRemapper::process (const MultiChannel<Vector<float>>& input, MultiChannel<Vector<float>>& output)
{
    // Called without the check, a block of another shape must not be read or written past its end.
    const int numOutputChannels = static_cast<int> (routing.size());
    if (outputLayout == nullptr || output.getNumChannels() < numOutputChannels
        || output.getNumSamples() != input.getNumSamples())
        throw AlgorithmExceptions::CannotProcess (this, canProcess (input, output).getMessage());

    // A negative sample count is treated as zero, so nothing is copied.
    const auto numSamples = static_cast<std::size_t> (output.getNumSamples() > 0 ? output.getNumSamples() : 0);
    for (int i = 0; i < numOutputChannels; ++i)
    {
        Vector<float>::Section destination = output[i];
        const int source = routing[static_cast<std::size_t> (i)];
        if (source < 0)
        {
            // A routing of -1 makes the whole output channel silent.
            destination.fill (0.0f);
        }
        else
        {
            const Vector<float>::Section from = input[source];
            if (numSamples > 0)
                std::memcpy (destination.getData(), from.getData(), numSamples * sizeof (float));
        }
    }
}

} // namespace Metering
} // namespace vantor
