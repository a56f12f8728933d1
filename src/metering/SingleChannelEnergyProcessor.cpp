/*
 * Computes the energy of one channel block as the dot product of the samples with themselves. Any
 * block of at least one sample is accepted, and the maximum specification is the same open range.
 */
#include "metering/SingleChannelEnergyProcessor.h"

#include "framework/VectorLib.h"

namespace vantor::Metering
{

SingleChannelEnergyProcessor::SingleChannelEnergyProcessor (std::string instanceName)
    : Algorithm ("SingleChannelEnergyProcessor", std::move (instanceName))
{
}

Specification<Vector<float>> SingleChannelEnergyProcessor::getMaximumInputSpecification() const
{
    return getInputSpecification();
}

Specification<Vector<float>> SingleChannelEnergyProcessor::getInputSpecification() const
{
    return Specification<Vector<float>> (NumElementsSpecification (optional<int> (1), optional<int>()));
}

void SingleChannelEnergyProcessor::process (const Vector<float>& input, float& output)
{
    // Example: samples 1, −2, 3 give 14.
    VectorLib::dotProduct (input.getData(), input.getData(), &output, input.getSize());
}

} // namespace vantor::Metering
