/*
 * Declares the per-channel resampler. numChannels is read once at prepare to size the list of
 * Resamplers, while the runtime parameters are accepted after prepare and forwarded to every
 * Resampler. Specifications describe whole multi-channel blocks, and the accessors let callers
 * inspect the Resampler serving a given channel.
 */
#pragma once

#include "framework/Algorithm.h"
#include "framework/MultiChannel.h"
#include "framework/Parameter.h"
#include "framework/ReferenceWrapper.h"
#include "framework/Resampler.h"

#include <memory>
#include <string>
#include <vector>

namespace vantor
{
namespace Resample
{

// Converts a multi-channel block by running one Resampler per channel. The Resamplers are its own, not
// children in the algorithm tree: it prepares, resets and releases them itself.
class MultiChannelResampler : public Algorithm<MultiChannel<Vector<float>>, MultiChannel<Vector<float>>>
{
public:
    // Read at prepare, from the same map that supplies the Resampler's own prepare parameters.
    struct Parameters
    {
        static const Parameter<int>& numChannels();
    };

    // These are exactly the names checkParameterChange forwards; a value whose type differs from
    // the declared one is not forwarded.
    struct RuntimeParameters
    {
        static const Parameter<int>& fixedBlockSize();
        static const Parameter<int>& desiredNonFixedBlockSize();
        static const Parameter<float>& fractionalInputBlockOffset();
        static const Parameter<ReferenceWrapper<const MultiChannel<Vector<float>>>>& prefillSamples();
    };

    explicit MultiChannelResampler (const std::string& instanceName = std::string());
    ~MultiChannelResampler() override;

    Specification<MultiChannel<Vector<float>>> getMaximumInputSpecification() const override;
    Specification<MultiChannel<Vector<float>>> getInputSpecification() const override;
    Specification<MultiChannel<Vector<float>>> getMaximumOutputSpecification() const override;
    Specification<MultiChannel<Vector<float>>> getOutputSpecification() const override;

    void process (const MultiChannel<Vector<float>>& input, MultiChannel<Vector<float>>& output) override;

    // This is 0 before prepare and after release.
    int getNumResamplers() const noexcept { return static_cast<int> (resamplers.size()); }
    // vector::at throws std::out_of_range for an index outside the list, which includes every
    // index while the list is empty.
    const Resampler& getResampler (int index) const { return *resamplers.at (static_cast<std::size_t> (index)); }

protected:
    void onPrepare (const ParameterMap& parameterMap) override;
    CheckResultAndFlag checkParameterChange (const std::string& name, const any& value) override;
    CheckResultAndFlag checkAuxOutput (const std::string& name, const std::type_info* type) const override;
    any getAuxOutputValue (const std::string& name) override;
    void onReset() override;
    void onRelease() override;

private:
    Specification<MultiChannel<Vector<float>>> perChannel (const Specification<Vector<float>>& samples) const;
    CheckResult forEachResampler (const std::string& name, const any& value);

    // Entry i resamples channel i; the entries are owned here and replaced as a whole at each
    // prepare.
    std::vector<std::unique_ptr<Resampler>> resamplers;
};

} // namespace Resample
} // namespace vantor
