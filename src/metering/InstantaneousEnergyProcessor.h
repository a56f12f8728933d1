#pragma once

#include "framework/Algorithm.h"
#include "framework/MultiChannel.h"
#include "framework/MultiMonoAlgorithmWrapper.h"
#include "framework/Parameter.h"
#include "framework/ReferenceWrapper.h"
#include "framework/SurroundChannelLayout.h"
#include "framework/Vector.h"

#include <string>

namespace vantor::Metering
{

/** The channel-weighted energy of one multichannel hop: the sum over the channels of weight × energy.

    Weights come from the channel positions: 10^0.15 for channels at the sides (60° to 120° azimuth
    either way, below 30° elevation), 1 elsewhere; channels without a position (low-frequency effects)
    are left out. */
class InstantaneousEnergyProcessor : public Algorithm<MultiChannel<Vector<float>>, float>
{
public:
    using LayoutReference = ReferenceWrapper<const SurroundChannelLayout>;

    /** Required; at least one channel. The layout must outlive the prepared state. */
    static const Parameter<LayoutReference>& channelLayout();

    explicit InstantaneousEnergyProcessor (std::string instanceName = {});
    ~InstantaneousEnergyProcessor() override;

    Specification<MultiChannel<Vector<float>>> getMaximumInputSpecification() const override;
    Specification<MultiChannel<Vector<float>>> getInputSpecification() const override;

    void process (const MultiChannel<Vector<float>>& input, float& output) override;

    /** Per channel, fixed from prepare to release. */
    const MultiChannel<float>& getChannelWeights() const noexcept { return weights; }
    /** The per-channel energies of the last hop. */
    const MultiChannel<float>& getChannelEnergies() const noexcept { return energies; }

    /** The weight of a channel at this position (absent: not weighted at all). */
    static float weightForPosition (const optional<SurroundChannelLayout::Position>& position);

protected:
    CheckResult checkChild (const ParameterMap& parameterMap, AlgorithmBase* child) const override;
    void prepareChild (const ParameterMap& parameterMap, AlgorithmBase* child) override;
    void onPrepare (const ParameterMap& parameterMap) override;
    void onReset() override;
    void onRelease() override;

private:
    MultiMonoAlgorithmWrapper<Vector<float>, float> wrapper;
    const SurroundChannelLayout* layout = nullptr;
    MultiChannel<float> energies;
    MultiChannel<float> weights;
};

} // namespace vantor::Metering
