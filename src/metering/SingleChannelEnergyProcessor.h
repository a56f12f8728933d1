#pragma once

#include "framework/Algorithm.h"
#include "framework/Vector.h"

#include <string>

namespace vantor::Metering
{

/** The energy of one channel: the sum of the squares of its samples (not their mean). */
class SingleChannelEnergyProcessor : public Algorithm<Vector<float>, float>
{
public:
    explicit SingleChannelEnergyProcessor (std::string instanceName = {});

    /** At least one sample, no upper bound. */
    Specification<Vector<float>> getMaximumInputSpecification() const override;
    Specification<Vector<float>> getInputSpecification() const override;

    void process (const Vector<float>& input, float& output) override;
};

} // namespace vantor::Metering
