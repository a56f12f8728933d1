#pragma once

#include "framework/Algorithm.h"
#include "framework/CResampleBase.h"
#include "framework/Parameter.h"
#include "framework/ReferenceWrapper.h"
#include "framework/Vector.h"

#include <string>

namespace vantor
{
namespace Resample
{

// Sample-rate conversion of one channel over a float resampler core. Either the input blocks have a
// settable fixed size and the output size follows, or the output blocks do and the input size follows.
// The first block after a reset holds back "numberOfPrefillSamples" input samples.
class Resampler : public Algorithm<Vector<float>, Vector<float>>
{
public:
    struct Parameters
    {
        static const Parameter<float>& inputSampleRate();
        static const Parameter<float>& outputSampleRate();
        static const Parameter<bool>& useFixedInputBlockSize();
        static const Parameter<int>& maxFixedBlockSize();
        static const OptionalParameter<int>& interpolatorLength();
    };

    struct RuntimeParameters
    {
        static const Parameter<int>& fixedBlockSize();
        static const Parameter<int>& desiredNonFixedBlockSize();
        static const Parameter<float>& fractionalInputBlockOffset();
        static const Parameter<ReferenceWrapper<const Vector<float>>>& prefillSamples();
    };

    struct AuxOutputs
    {
        static const Parameter<int>& numberOfPrefillSamples();
    };

    explicit Resampler (const std::string& instanceName = std::string());
    ~Resampler() override;

    Specification<Vector<float>> getMaximumInputSpecification() const override;
    Specification<Vector<float>> getInputSpecification() const override;
    Specification<Vector<float>> getMaximumOutputSpecification() const override;
    Specification<Vector<float>> getOutputSpecification() const override;

    // The output must have the length the output specification gave for this input.
    void process (const Vector<float>& input, Vector<float>& output) override;

    bool isJustReset() const noexcept { return justReset; }
    int getBlockSize() const noexcept { return blockSize; }
    int getMaxInputBlockSize() const noexcept { return maxInputBlockSize; }
    int getMaxOutputBlockSize() const noexcept { return maxOutputBlockSize; }

    // The largest input and output blocks for a set-up; false when the rates or the block size lie
    // beyond what a core can hold.
    struct BlockLimits
    {
        int maxInput = 0;
        int maxOutput = 0;
    };
    static bool computeBlockLimits (float inputRate, float outputRate, bool fixedInput, int maxFixedBlockSize,
                                    int interpolatorLength, BlockLimits& limits);

protected:
    CheckResult checkParameters (const ParameterMap& parameterMap) const override;
    void onPrepare (const ParameterMap& parameterMap) override;
    CheckResultAndFlag checkParameterChange (const std::string& name, const any& value) override;
    CheckResultAndFlag checkAuxOutput (const std::string& name, const std::type_info* type) const override;
    any getAuxOutputValue (const std::string& name) override;
    void onReset() override;
    void onRelease() override;

private:
    bool justReset = false;
    float inputRate = 0.0f;
    float outputRate = 0.0f;
    bool fixedInput = true;
    int maxInputBlockSize = 0;
    int maxOutputBlockSize = 0;
    ResampleCorePtr core;
    int blockSize = 0;
};

} // namespace Resample
} // namespace vantor
