#pragma once

#include "framework/Algorithm.h"
#include "framework/MultiChannel.h"
#include "framework/MultiChannelLayout.h"
#include "framework/Parameter.h"
#include "framework/ReferenceWrapper.h"

#include <string>
#include <vector>

namespace vantor
{
namespace Metering
{

// Builds a block of one channel layout from a block of another: every output channel is a copy of one
// chosen input channel (its index in the routing list) or silence (-1).
class ChannelRemapper : public Algorithm<MultiChannel<Vector<float>>, MultiChannel<Vector<float>>>
{
public:
    struct Parameters
    {
        static const Parameter<ReferenceWrapper<const MultiChannelLayout>>& inputChannelLayout();
        static const Parameter<ReferenceWrapper<const MultiChannelLayout>>& outputChannelLayout();
        static const Parameter<std::vector<int>>& channelRouting();
    };

    explicit ChannelRemapper (const std::string& instanceName = std::string());

    Specification<MultiChannel<Vector<float>>> getMaximumInputSpecification() const override;
    Specification<MultiChannel<Vector<float>>> getInputSpecification() const override;
    Specification<MultiChannel<Vector<float>>> getMaximumOutputSpecification() const override;
    Specification<MultiChannel<Vector<float>>> getOutputSpecification() const override;

    CheckResult canProcess (const MultiChannel<Vector<float>>& input,
                            const MultiChannel<Vector<float>>& output) const override;
    void process (const MultiChannel<Vector<float>>& input, MultiChannel<Vector<float>>& output) override;

protected:
    CheckResult checkParameters (const ParameterMap& parameterMap) const override;
    void onPrepare (const ParameterMap& parameterMap) override;

private:
    const MultiChannelLayout* inputLayout = nullptr;
    const MultiChannelLayout* outputLayout = nullptr;
    std::vector<int> routing;
};

} // namespace Metering
} // namespace vantor
