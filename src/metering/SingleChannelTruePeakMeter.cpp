/*
 * Measures the true peak of one channel block. The block is upsampled by a child SimpleUpsampler
 * into a buffer allocated at prepare, and the largest absolute upsampled value is turned into
 * decibels. The child's parameters are not checked by the framework; prepareChild builds them from
 * this meter's sample rate and block size. onPrepare reads the ratio back from the child, so it
 * relies on the child having been prepared first. The peak search runs over four 4-lane groups, or
 * on x86 over 16-lane AVX-512 registers when the processor has them, with the same result.
 */
#include "metering/SingleChannelTruePeakMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace vantor::Metering
{

namespace
{
using Lanes = float __attribute__ ((vector_size (16)));

/** The smallest and largest value in one pass, in lanes that the compiler keeps in vector registers.
    Min and max do not depend on the order of comparison, so the result is that of a plain sequential
    pass: a NaN never replaces a value, but a leading NaN stays. */
inline __attribute__ ((always_inline)) float largestInLanes (const float* samples, std::int32_t n)
{
    constexpr std::int32_t width = 4;
    constexpr std::int32_t groups = 4;
    // Every lane is seeded with the first sample, not zero or an infinity. This makes the result a
    // real sample's magnitude and spreads a leading NaN into all lanes. It needs n ≥ 1, which
    // largestAbsoluteValue ensures.
    const float first = samples[0];
    Lanes lo[groups], hi[groups];
    for (int g = 0; g < groups; ++g)
        lo[g] = hi[g] = Lanes{first, first, first, first};

    std::int32_t i = 0;
    // Sixteen samples per step; with n = 37, two steps cover 32 samples and the tail loop takes
    // the last 5.
    for (; i + width * groups <= n; i += width * groups)
    {
#pragma GCC unroll 4
        for (int g = 0; g < groups; ++g)
        {
            Lanes s;
            // memcpy loads the lanes without requiring alignment or breaking aliasing rules.
            std::memcpy (&s, samples + i + g * width, sizeof (s));
            // A comparison with NaN is false, so a NaN sample keeps the lane's current value and a
            // NaN lane stays NaN.
            lo[g] = s < lo[g] ? s : lo[g];
            hi[g] = hi[g] < s ? s : hi[g];
        }
    }

    float smallest = first, largest = first;
    for (int g = 0; g < groups; ++g)
        for (int l = 0; l < width; ++l)
        {
            smallest = lo[g][l] < smallest ? lo[g][l] : smallest;
            largest = largest < hi[g][l] ? hi[g][l] : largest;
        }
    for (; i < n; ++i)
    {
        const float s = samples[i];
        smallest = s < smallest ? s : smallest;
        largest = largest < s ? s : largest;
    }
    // Returns the larger of the maximum and the negated minimum: samples −0.9 and 0.5 give 0.9.
    return largest < -smallest ? -smallest : largest;
}

#if defined(__x86_64__) || defined(__i386__)
#define KESTRA_TRUE_PEAK_WIDE 1
/** The same pass, sixteen samples per register. */
__attribute__ ((target ("avx512f"))) float largestInWideLanes (const float* samples, std::int32_t n)
{
    using Wide = float __attribute__ ((vector_size (64)));
    constexpr std::int32_t width = 16;
    constexpr std::int32_t groups = 4;
    const float first = samples[0];
    Wide lo[groups], hi[groups];
    for (int g = 0; g < groups; ++g)
        lo[g] = hi[g] = first - Wide{};

    std::int32_t i = 0;
    for (; i + width * groups <= n; i += width * groups)
    {
#pragma GCC unroll 4
        for (int g = 0; g < groups; ++g)
        {
            Wide s;
            std::memcpy (&s, samples + i + g * width, sizeof (s));
            lo[g] = s < lo[g] ? s : lo[g];
            hi[g] = hi[g] < s ? s : hi[g];
        }
    }

    // No NaN is ever taken in unless the first sample is one, and then every lane holds it.
    const Wide low01 = lo[1] < lo[0] ? lo[1] : lo[0], low23 = lo[3] < lo[2] ? lo[3] : lo[2];
    const Wide high01 = hi[0] < hi[1] ? hi[1] : hi[0], high23 = hi[2] < hi[3] ? hi[3] : hi[2];
    // The four groups are folded pairwise into one register before its sixteen lanes are scanned,
    // using the same NaN-passing comparisons.
    const Wide low = low23 < low01 ? low23 : low01, high = high01 < high23 ? high23 : high01;
    float smallest = first, largest = first;
    for (int l = 0; l < width; ++l)
    {
        smallest = low[l] < smallest ? low[l] : smallest;
        largest = largest < high[l] ? high[l] : largest;
    }
    for (; i < n; ++i)
    {
        const float s = samples[i];
        smallest = s < smallest ? s : smallest;
        largest = largest < s ? s : largest;
    }
    return largest < -smallest ? -smallest : largest;
}

bool processorHasAvx512() noexcept
{
    // Fills the processor data that __builtin_cpu_supports reads.
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f");
}
#endif
} // namespace

float SingleChannelTruePeakMeter::largestAbsoluteValue (const float* samples, std::int32_t n, bool allowWide) noexcept
{
    // Zero or negative counts return 0, so the passes can always read samples[0].
    if (n <= 0)
        return 0.0f;
#if KESTRA_TRUE_PEAK_WIDE
    // The processor is checked once, on the first call, and the answer is reused for every later
    // call.
    static const bool wide = processorHasAvx512();
    if (allowWide && wide)
        return largestInWideLanes (samples, n);
#else
    (void) allowWide;
#endif
    return largestInLanes (samples, n);
}

const Parameter<unsigned int>& SingleChannelTruePeakMeter::sampleRate()
{
    static const Parameter<unsigned int> declaration ("sampleRate", new IsGreaterThan<unsigned int> (1u));
    return declaration;
}

const Parameter<unsigned int>& SingleChannelTruePeakMeter::maxInputBlockSize()
{
    static const Parameter<unsigned int> declaration ("maxInputBlockSize",
                                                      new IsGreaterThan<unsigned int> (0u));
    return declaration;
}

int SingleChannelTruePeakMeter::ratioForSampleRate (unsigned int sampleRateInHz) noexcept
{
    // Compared as float: 32000 Hz gives 6, while 44100 and 48000 Hz give 4.
    return static_cast<float> (sampleRateInHz) < 44100.0f ? 6 : 4;
}

SingleChannelTruePeakMeter::SingleChannelTruePeakMeter (std::string instanceName)
    : Algorithm ("SingleChannelTruePeakMeter", std::move (instanceName)), upsampler ("")
{
    addParameter (sampleRate());
    addParameter (maxInputBlockSize());
    addChild (&upsampler, ChildOptions::none);
}

SingleChannelTruePeakMeter::~SingleChannelTruePeakMeter()
{
    upsampledBlock.clear();
}

CheckResult SingleChannelTruePeakMeter::checkChild (const ParameterMap& parameterMap,
                                                    AlgorithmBase* child) const
{
    // The upsampler's parameters are derived from ours in prepareChild.
    if (child == &upsampler)
        return CheckResult (true);
    return Algorithm::checkChild (parameterMap, child);
}

void SingleChannelTruePeakMeter::prepareChild (const ParameterMap& parameterMap, AlgorithmBase* child)
{
    if (child != &upsampler)
    {
        Algorithm::prepareChild (parameterMap, child);
        return;
    }

    ParameterMap upsamplerParameters;
    // Example: 48000 Hz and a maximum block of 1024 prepare the upsampler at ratio 4 with a
    // maximum block of 1024.
    upsamplerParameters.set (SimpleUpsampler::upsampleRatio(),
                             ratioForSampleRate (parameterMap.get (sampleRate(), this)));
    upsamplerParameters.set (SimpleUpsampler::maxInputBlockSize(),
                             parameterMap.get (maxInputBlockSize(), this));
    // Left prepared by an earlier prepare of ours that failed after it.
    upsampler.release();
    upsampler.prepare (upsamplerParameters, true);
}

void SingleChannelTruePeakMeter::onPrepare (const ParameterMap& parameterMap)
{
    // Multiplied in 64 bits so that a large block size times the ratio does not overflow; 1024 × 4
    // gives a buffer of 4096 samples.
    const std::int64_t n = static_cast<std::int64_t> (parameterMap.get (maxInputBlockSize(), this)) *
                           upsampler.getParameter (SimpleUpsampler::upsampleRatio());
    // Cleared before allocating, so a second prepare replaces the buffer of the first.
    upsampledBlock.clear();
    if (n > 0)
        upsampledBlock.allocate (static_cast<std::int32_t> (n));
}

void SingleChannelTruePeakMeter::onReset()
{
    // The framework has reset the upsampler; the upsampled block keeps its size.
}

void SingleChannelTruePeakMeter::onRelease()
{
    upsampledBlock.clear();
}

Specification<Vector<float>> SingleChannelTruePeakMeter::getMaximumInputSpecification() const
{
    // The meter accepts exactly the input sizes the upsampler accepts.
    return upsampler.getMaximumInputSpecification();
}

Specification<Vector<float>> SingleChannelTruePeakMeter::getInputSpecification() const
{
    return upsampler.getInputSpecification();
}

void SingleChannelTruePeakMeter::process (const Vector<float>& input, float& output)
{
    // Only a view: when the input is too long, the upsampler's check refuses it before anything is written.
    const std::int64_t wanted = static_cast<std::int64_t> (upsampler.getRatio()) * input.getSize();
    // Example: ratio 4 and 256 input samples give a section of 1024.
    const auto numUpsampled = static_cast<std::int32_t> (std::min<std::int64_t> (wanted, INT32_MAX));
    Vector<float>::Section upsampled (upsampledBlock.getData(), numUpsampled);
    upsampler.processChecked (input, upsampled);
    // Converts amplitude to decibels: 1.0 gives 0 dBTP, 0.5 about −6.02 and 2.0 about +6.02.
    output = 20.0f * std::log10 (largestAbsoluteValue (upsampled.getData(), numUpsampled));
}

std::uint32_t SingleChannelTruePeakMeter::getLatency() const
{
    return upsampler.getLatency();
}

} // namespace vantor::Metering
