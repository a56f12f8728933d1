#pragma once

#include "framework/Algorithm.h"
#include "framework/BiquadFilter.h"
#include "framework/FilterCoefficients.h"
#include "framework/MultiChannel.h"
#include "framework/Parameter.h"
#include "framework/Vector.h"

#include <cstdint>
#include <string>

namespace vantor::Metering
{

/** K-weighting of one channel: a high-frequency shelf followed by a high-pass, two biquads in series.
    At exactly 48000 Hz the published coefficients are used as they are; every other rate gets them
    from the analogue prototype, computed in double precision. */
class KFilter : public Algorithm<Vector<float>, Vector<float>>
{
public:
    /** Required, > 0. */
    static const Parameter<float>& sampleRate();
    /** Required, > 0: the longest block one call may filter. */
    static const Parameter<unsigned int>& maxInputBlockSize();

    static constexpr int shelfStage = 0;
    static constexpr int highPassStage = 1;

    explicit KFilter (std::string instanceName = {});
    KFilter (const KFilter&) = delete;
    KFilter& operator= (const KFilter&) = delete;
    ~KFilter() override;

    /** The coefficient set of a stage (0 shelf, 1 high-pass) at a sample rate; zeros for any other stage. */
    static Filter::Coefficients computeCoefficients (float sampleRate, int stage);

    /** Exactly maxInputBlockSize samples. */
    Specification<Vector<float>> getMaximumInputSpecification() const override;
    /** 1 to maxInputBlockSize samples. */
    Specification<Vector<float>> getInputSpecification() const override;
    Specification<Vector<float>> getMaximumOutputSpecification() const override;
    Specification<Vector<float>> getOutputSpecification() const override;

    /** Never throws; an unprepared filter answers "was not prepared". */
    CheckResult canProcess (const Vector<float>& input, const Vector<float>& output) const override;
    /** Input and output may be the same vector. */
    void process (const Vector<float>& input, Vector<float>& output) override;

    /** Filters channel i of input into channel i of output with filters[i], for numChannels channels,
        with the results, state and processed flags of processChecked on each filter in turn; two
        channels share a pass so that their recursions overlap. The caller makes sure that every
        filter accepts its channel (canProcess) and that no filter appears twice. */
    static void processChannels (KFilter* const* filters, std::int32_t numChannels,
                                 const MultiChannel<Vector<float>>& input,
                                 MultiChannel<Vector<float>>& output);

protected:
    CheckResult checkChild (const ParameterMap& parameterMap, AlgorithmBase* child) const override;
    void prepareChild (const ParameterMap& parameterMap, AlgorithmBase* child) override;
    void onPrepare (const ParameterMap& parameterMap) override;
    void onRelease() override;

private:
    BiquadFilter shelf;
    BiquadFilter highPass;
    Vector<float> intermediate;
    std::int32_t maxBlockSize = 0;
};

} // namespace vantor::Metering
