#pragma once

#include "framework/Algorithm.h"
#include "framework/AlgorithmExtensions.h"
#include "framework/MultiChannel.h"
#include "framework/MultiChannelLayout.h"
#include "framework/MultiMonoAlgorithmWrapper.h"
#include "framework/Parameter.h"
#include "framework/ReferenceWrapper.h"
#include "framework/Vector.h"

#include <cstdint>
#include <string>

namespace vantor::Metering
{

/** The true peak of every channel of a block, in dBTP: one single-channel true-peak meter per
    channel of the layout. Every channel is measured alike, the low-frequency channel included. */
class TruePeakMeter : public Algorithm<MultiChannel<Vector<float>>, MultiChannel<float>>,
                      public AlgorithmExtensions::IntroducesLatency
{
public:
    using LayoutReference = ReferenceWrapper<const MultiChannelLayout>;

    static const Parameter<float>& sampleRate();
    static const Parameter<unsigned int>& maxInputBlockSize();
    /** The caller keeps the layout alive while the meter is prepared. */
    static const Parameter<LayoutReference>& channelLayout();

    explicit TruePeakMeter (std::string instanceName = {});
    ~TruePeakMeter() override;

    Specification<MultiChannel<Vector<float>>> getMaximumInputSpecification() const override;
    Specification<MultiChannel<Vector<float>>> getInputSpecification() const override;
    /** One value per channel: a fixed count for a generic layout, else the layout itself. */
    Specification<MultiChannel<float>> getOutputSpecification() const override;

    void process (const MultiChannel<Vector<float>>& input, MultiChannel<float>& output) override;

    /** The latency all channels share: 12 samples at 44100 Hz and above, 8 below. Throws
        AlgorithmExceptions::InvalidState before the first prepare. */
    std::uint32_t getLatency() const override;

    /** The whole-hertz rate the channels are prepared with: the float rate truncated. */
    static unsigned int toWholeHertz (float sampleRateInHz) noexcept;

protected:
    CheckResult checkChild (const ParameterMap& parameterMap, AlgorithmBase* child) const override;
    void prepareChild (const ParameterMap& parameterMap, AlgorithmBase* child) override;

private:
    const MultiChannelLayout& getLayoutParameter() const;
    std::int32_t getMaxInputBlockSize() const;

    MultiMonoAlgorithmWrapper<Vector<float>, float> wrapper;
};

} // namespace vantor::Metering
