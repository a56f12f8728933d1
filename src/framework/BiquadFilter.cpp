#include "framework/BiquadFilter.h"

#include <atomic>
#include <cstdint>

namespace vantor
{
namespace
{
// The noise table is drawn from 15-bit random numbers (0 to 32767). The C library's rand has another
// range on some platforms, and drawing from it would disturb the host's own sequence, so the filters
// share a small generator of their own: the classic linear congruential one, shifted to 15 bits.
std::atomic<std::uint32_t> randomState{1};

std::int32_t nextRandom15() noexcept
{
    std::uint32_t current = randomState.load (std::memory_order_relaxed);
    std::uint32_t next = 0;
    do
        next = current * 214013u + 2531011u;
    while (!randomState.compare_exchange_weak (current, next, std::memory_order_relaxed));
    return static_cast<std::int32_t> ((next >> 16) & 0x7fffu);
}

const char* const orderMessage = "filter order of coefficients must match the biquad filter order";
const char* const feedbackSizeMessage = "size of feedback coefficients must be greater than 0";
const char* const firstFeedbackMessage = "first feedback coefficient must not be 0";
const char* const delayContentSizeMessage = "size of delay content must match the filter order";
} // namespace

const Parameter<ReferenceWrapper<const Filter::Coefficients>>& BiquadFilter::coefficients()
{
    static const Parameter<ReferenceWrapper<const Filter::Coefficients>> declaration ("coefficients");
    return declaration;
}

const Parameter<ReferenceWrapper<const Vector<float>>>& BiquadFilter::delayContent()
{
    static const Parameter<ReferenceWrapper<const Vector<float>>> declaration ("delayContent");
    return declaration;
}

const Parameter<ReferenceWrapper<const Vector<float>>>& BiquadFilter::delayContentOutput()
{
    static const Parameter<ReferenceWrapper<const Vector<float>>> declaration ("delayContent");
    return declaration;
}

BiquadFilter::BiquadFilter (std::string instanceName)
    : Algorithm ("BiquadFilter", std::move (instanceName)), delayContentView (state, order, false)
{
    const float scale = 1e-20f;
    for (float& entry : antiDenormal)
    {
        const std::int32_t r1 = nextRandom15();
        const std::int32_t r2 = nextRandom15();
        entry = static_cast<float> (r1 - 32767 + r2) / 32767.0f * scale;
    }
    addRuntimeParameter (coefficients());
    addRuntimeParameter (delayContent());
    addAuxOutput (delayContentOutput());
}

CheckResult BiquadFilter::canProcess (const Vector<float>& input, const Vector<float>& output) const
{
    if (output.getSize() != input.getSize())
        return CheckResult (false, "input and output must have the same length");
    return CheckResult (true);
}

void BiquadFilter::process (const Vector<float>& input, Vector<float>& output)
{
    const std::int32_t n = input.getSize() < output.getSize() ? input.getSize() : output.getSize();
    const float* in = input.getData();
    float* out = output.getData();
    const float b0 = feedForward[0], b1 = feedForward[1], b2 = feedForward[2];
    const float a1 = feedBack[1], a2 = feedBack[2];
    float s1 = state[0], s2 = state[1];
    for (std::int32_t i = 0; i < n; ++i)
    {
        const float x = in[i] + antiDenormal[i & (antiDenormalTableSize - 1)];
        const float y = b0 * x + s1;
        out[i] = y;
        const float nextS2 = a2 * y + b2 * x;
        s1 = (b1 * x + s2) + a1 * y;
        s2 = nextS2;
    }
    state[0] = s1;
    state[1] = s2;
}

void BiquadFilter::processInSeries (BiquadFilter& first, BiquadFilter& second, const Vector<float>& input,
                                    Vector<float>& output)
{
    // The recursion of each stage is bound by latency, so running both in one loop lets the second
    // stage fill the first one's stalls. The arithmetic per sample is exactly that of process.
    const std::int32_t n = input.getSize() < output.getSize() ? input.getSize() : output.getSize();
    const float* in = input.getData();
    float* out = output.getData();
    const float* noiseA = first.antiDenormal;
    const float* noiseB = second.antiDenormal;
    const float b0A = first.feedForward[0], b1A = first.feedForward[1], b2A = first.feedForward[2];
    const float a1A = first.feedBack[1], a2A = first.feedBack[2];
    const float b0B = second.feedForward[0], b1B = second.feedForward[1], b2B = second.feedForward[2];
    const float a1B = second.feedBack[1], a2B = second.feedBack[2];
    float s1A = first.state[0], s2A = first.state[1];
    float s1B = second.state[0], s2B = second.state[1];
    for (std::int32_t i = 0; i < n; ++i)
    {
        const std::int32_t k = i & (antiDenormalTableSize - 1);
        const float xA = in[i] + noiseA[k];
        const float yA = b0A * xA + s1A;
        const float nextS2A = a2A * yA + b2A * xA;
        s1A = (b1A * xA + s2A) + a1A * yA;
        s2A = nextS2A;

        const float xB = yA + noiseB[k];
        const float yB = b0B * xB + s1B;
        out[i] = yB;
        const float nextS2B = a2B * yB + b2B * xB;
        s1B = (b1B * xB + s2B) + a1B * yB;
        s2B = nextS2B;
    }
    first.state[0] = s1A;
    first.state[1] = s2A;
    second.state[0] = s1B;
    second.state[1] = s2B;
    first.setProcessed (true);
    second.setProcessed (true);
}

CheckResultAndFlag BiquadFilter::checkParameterChange (const std::string& name, const any& value)
{
    if (name == coefficients().getName())
        return changeCoefficients (value);
    if (name == delayContent().getName())
        return changeDelayContent (value);
    return CheckResultAndFlag (true);
}

CheckResultAndFlag BiquadFilter::changeCoefficients (const any& value)
{
    const auto* reference = any_cast<ReferenceWrapper<const Filter::Coefficients>> (&value);
    if (reference == nullptr || !reference->isSet())
        return CheckResultAndFlag (reference == nullptr ? coefficients().check (value)
                                                        : CheckResult (false, "coefficients are not set"));
    const Filter::Coefficients& set = reference->get();

    CheckResult result (true);
    if (set.getOrder() != order)
        result.addError (orderMessage);
    if (set.feedBack.getSize() <= 0)
        result.addError (feedbackSizeMessage);
    else if (set.feedBack[0] == 0.0f)
        result.addError (firstFeedbackMessage);
    if (!result.hasMessages())
    {
        const float a0 = set.feedBack[0];
        float ff[3] = {0.0f, 0.0f, 0.0f};
        float fb[3] = {1.0f, 0.0f, 0.0f};
        for (std::int32_t i = 0; i < set.feedForward.getSize() && i < 3; ++i)
            ff[i] = set.feedForward[i] / a0;
        for (std::int32_t i = 1; i < set.feedBack.getSize() && i < 3; ++i)
            fb[i] = -(set.feedBack[i] / a0);
        for (int i = 0; i < 3; ++i)
        {
            feedForward[i] = ff[i];
            feedBack[i] = fb[i];
        }
    }
    return CheckResultAndFlag (result);
}

CheckResultAndFlag BiquadFilter::changeDelayContent (const any& value)
{
    const auto* reference = any_cast<ReferenceWrapper<const Vector<float>>> (&value);
    if (reference == nullptr || !reference->isSet())
        return CheckResultAndFlag (reference == nullptr ? delayContent().check (value)
                                                        : CheckResult (false, "delay content is not set"));
    const Vector<float>& content = reference->get();
    if (content.getSize() != order)
        return CheckResultAndFlag (CheckResult (false, delayContentSizeMessage));
    state[0] = content[0];
    state[1] = content[1];
    return CheckResultAndFlag (CheckResult (true));
}

any BiquadFilter::getAuxOutputValue (const std::string& name)
{
    if (name == delayContentOutput().getName())
        return any (ReferenceWrapper<const Vector<float>> (delayContentView));
    return any();
}

void BiquadFilter::onReset()
{
    state[0] = 0.0f;
    state[1] = 0.0f;
}

} // namespace vantor
