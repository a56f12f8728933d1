#pragma once

#include "framework/Algorithm.h"
#include "framework/AlgorithmExtensions.h"
#include "framework/Parameter.h"
#include "framework/Vector.h"
#include "metering/SimpleUpsampler.h"

#include <cstdint>
#include <string>

namespace vantor::Metering
{

/** The true peak of one block of one channel in dBTP: the largest absolute sample after upsampling
    by 4 (by 6 below 44100 Hz). The filter runs on from block to block, so consecutive blocks are one
    signal. A silent block gives minus infinity; there is no floor. */
class SingleChannelTruePeakMeter : public Algorithm<Vector<float>, float>,
                                   public AlgorithmExtensions::IntroducesLatency
{
public:
    /** Whole hertz. */
    static const Parameter<unsigned int>& sampleRate();
    static const Parameter<unsigned int>& maxInputBlockSize();

    explicit SingleChannelTruePeakMeter (std::string instanceName = {});
    ~SingleChannelTruePeakMeter() override;

    Specification<Vector<float>> getMaximumInputSpecification() const override;
    Specification<Vector<float>> getInputSpecification() const override;

    void process (const Vector<float>& input, float& output) override;

    /** 12 samples at 44100 Hz and above, 8 below; 0 before the first prepare. */
    std::uint32_t getLatency() const override;

    /** The ratio chosen for the sample rate: 6 below 44100 Hz, else 4. */
    static int ratioForSampleRate (unsigned int sampleRateInHz) noexcept;

    /** The largest absolute value of n samples (0 for none), as the sequential pass of process finds
        it; allowWide lets it use 512-bit vectors where the processor has them, with the same result. */
    static float largestAbsoluteValue (const float* samples, std::int32_t n, bool allowWide = true) noexcept;

protected:
    CheckResult checkChild (const ParameterMap& parameterMap, AlgorithmBase* child) const override;
    void prepareChild (const ParameterMap& parameterMap, AlgorithmBase* child) override;
    void onPrepare (const ParameterMap& parameterMap) override;
    void onReset() override;
    void onRelease() override;

private:
    SimpleUpsampler upsampler;
    Vector<float> upsampledBlock;
};

} // namespace vantor::Metering
