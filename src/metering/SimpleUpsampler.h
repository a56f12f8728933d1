#pragma once

#include "framework/Algorithm.h"
#include "framework/AlgorithmExtensions.h"
#include "framework/CSimpleUpsampleWithFixedLatency.h"
#include "framework/Parameter.h"
#include "framework/Vector.h"

#include <cstdint>
#include <string>

namespace vantor::Metering
{

/** One channel raised by 4 or 6 with the fixed-latency polyphase upsampler. The caller chooses the
    ratio; the upsampler knows nothing of sample rates. */
class SimpleUpsampler : public Algorithm<Vector<float>, Vector<float>>,
                        public AlgorithmExtensions::IntroducesLatency
{
public:
    /** 4 or 6. */
    static const Parameter<int>& upsampleRatio();
    /** Input samples per call at most. */
    static const Parameter<unsigned int>& maxInputBlockSize();

    explicit SimpleUpsampler (std::string instanceName = {});
    ~SimpleUpsampler() override;

    Specification<Vector<float>> getMaximumInputSpecification() const override;
    Specification<Vector<float>> getInputSpecification() const override;
    Specification<Vector<float>> getMaximumOutputSpecification() const override;
    Specification<Vector<float>> getOutputSpecification() const override;

    /** The output must hold ratio × N samples (up to ratio − 1 more are tolerated and left as they
        are) and N must not exceed maxInputBlockSize. Never throws. */
    CheckResult canProcess (const Vector<float>& input, const Vector<float>& output) const override;

    /** Writes ratio × N samples from the output's start; the filter history runs on from block to
        block. */
    void process (const Vector<float>& input, Vector<float>& output) override;

    /** 12 input samples at ratio 4, 8 at ratio 6 (48 output samples either way); 0 before prepare. */
    std::uint32_t getLatency() const override;

    /** The ratio the core was initialised with (1 before the first prepare). */
    int getRatio() const noexcept { return upsampler.getRatio(); }

protected:
    CheckResult checkParameters (const ParameterMap& parameterMap) const override;
    void onPrepare (const ParameterMap& parameterMap) override;

private:
    std::int32_t getMaxInputBlockSize() const;

    CSimpleUpsampleWithFixedLatency upsampler;
};

} // namespace vantor::Metering
