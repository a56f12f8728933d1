#pragma once

#include "framework/Algorithm.h"
#include "framework/FilterCoefficients.h"
#include "framework/Parameter.h"
#include "framework/ReferenceWrapper.h"
#include "framework/Vector.h"

#include <cstdint>
#include <string>

namespace vantor
{

/** One second-order section (transposed direct form II) on one channel. Coefficients and the two state
    values are given at run time; the state is readable as the aux output "delayContent".

    A fixed table of tiny noise (at most 1e-20) is added to every input sample, so that on silence the
    recursion settles around 1e-20 instead of decaying into subnormal numbers. */
class BiquadFilter : public Algorithm<Vector<float>, Vector<float>>
{
public:
    static constexpr int order = 2;
    static constexpr int antiDenormalTableSize = 512;

    /** Runtime parameter: a set of order 2 with a0 != 0; the filter copies what it needs. */
    static const Parameter<ReferenceWrapper<const Filter::Coefficients>>& coefficients();
    /** Runtime parameter: the two state values s1, s2. */
    static const Parameter<ReferenceWrapper<const Vector<float>>>& delayContent();
    /** Aux output: a live view of the two state values. */
    static const Parameter<ReferenceWrapper<const Vector<float>>>& delayContentOutput();

    explicit BiquadFilter (std::string instanceName = {});
    BiquadFilter (const BiquadFilter&) = delete;
    BiquadFilter& operator= (const BiquadFilter&) = delete;
    ~BiquadFilter() override = default;

    CheckResult canProcess (const Vector<float>& input, const Vector<float>& output) const override;
    /** Input and output may be the same vector. */
    void process (const Vector<float>& input, Vector<float>& output) override;

    /** Runs first, then second, over a block in one pass; the same results, state and noise as two
        process calls in a row, without the block in between. Input and output must have the same
        length and may be the same vector. Both filters are marked as having processed. */
    static void processInSeries (BiquadFilter& first, BiquadFilter& second, const Vector<float>& input,
                                 Vector<float>& output);

    /** One channel for processInSeriesMulti: its two stages and its samples. A channel may filter in
        place; the buffers of different channels must not overlap. */
    struct SeriesChannel
    {
        BiquadFilter* first = nullptr;
        BiquadFilter* second = nullptr;
        const float* input = nullptr;
        float* output = nullptr;
    };

    /** processInSeries on each channel over numSamples samples, with every channel's results, state
        and noise bit for bit those of its own call; up to four channels share a pass so that their
        independent recursions overlap. No stage may serve two channels. */
    static void processInSeriesMulti (const SeriesChannel* channels, std::int32_t numChannels,
                                      std::int32_t numSamples);

protected:
    CheckResultAndFlag checkParameterChange (const std::string& name, const any& value) override;
    any getAuxOutputValue (const std::string& name) override;
    void onReset() override;

private:
    struct SeriesRun;
    template <int count> static void processLanes (const SeriesChannel* channels, std::int32_t numSamples);

    CheckResultAndFlag changeCoefficients (const any& value);
    CheckResultAndFlag changeDelayContent (const any& value);

    float antiDenormal[antiDenormalTableSize];
    float feedForward[3] = {1.0f, 0.0f, 0.0f};
    float feedBack[3] = {1.0f, 0.0f, 0.0f}; // stored negated after the first: the update only adds
    float state[2] = {0.0f, 0.0f};
    Vector<float> delayContentView;
};

} // namespace vantor
