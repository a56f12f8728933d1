// Checks the speech engine bit for bit against its arithmetic as first written: the transform for
// every size, and every tracker value, feature, score and decision over a few seconds of varied
// programme material. The speed work on the engine must leave all of them unchanged.
#include "metering/SpeechEngine.h"
#include "metering/SpeechFeatureTrackers.h"

#include "common/SpeechTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// The speech engine's arithmetic as it was before the speed work, kept verbatim (only renamed into
// its own namespace) so the engine can be checked against it bit for bit.
namespace reference
{
using vantor::Metering::speechSubBlockSize;
using vantor::Metering::speechHalfFrameSize;
using vantor::Metering::speechFrameSize;

// Forward in-place transform of n complex values. Returns -1 unless n is a power of two from 2 to
// 1024, otherwise 0.
int speechFft (float* real, float* imaginary, int n);
float speechSubBlockEnergy (const float* x);
float speechSubBlockVariance (const float* x);
// negativeState carries the sign from one call to the next, so consecutive sub-blocks are counted
// as one continuous signal.
float speechZeroCrossings (const float* x, int32_t& negativeState);

// Spectral flux over the last 32 frames. Each update adds one full frame, and feature gives the
// log of the mean flux.
struct spectralFluxTracker
{
    // Ring of per-frame flux sums. position is the next slot to write.
    float flux[32];
    int32_t position;
    // Magnitudes of bins 0 to 511 from the previous frame, which the next frame is compared
    // against.
    float previousMagnitude[512];
    // Transform scratch, read only within one update.
    float real[1024];
    float imaginary[1024];

    void init();
    void update (const float* frame); // 1024 samples
    float feature() const;
};

// Updated twice per frame, once per half, so the 64 slopes span 32 frames.
struct spectralSlopeTracker
{
    float slopes[64];
    int32_t position;
    // Peaks of the last 16 non-quiet half-frames. Their maximum is the normalising scale.
    float peaks[16];
    int32_t peakPosition;
    float real[512];
    float imaginary[512];

    void init();
    void update (const float* halfFrame); // 512 samples
    float feature() const;
};

// 128 sub-block energies, four per frame, so they span 32 frames.
struct energyDipTracker
{
    float energies[128];
    int32_t position;

    void init();
    void update (const float* subBlock);
    float feature() const;
};

struct zeroCrossingSkewTracker
{
    float counts[128];
    int32_t position;
    // 1 while the last sign seen was strictly negative, 0 otherwise.
    int32_t negativeState;

    void init();
    void update (const float* subBlock);
    float feature() const;
};

struct zeroCrossingMedianTracker
{
    float counts[128];
    int32_t position;
    int32_t negativeState;
    // The copy that feature sorts, so that counts stays in ring order.
    float sorted[128];

    void init();
    void update (const float* subBlock);
    float feature(); // sorts into its scratch
};

struct variancePeriodicityTracker
{
    float variances[128];
    int32_t position;
    // The raw autocorrelations of the last two decisions, kept for smoothing.
    float previousCorrelation[128];
    float correlationBeforePrevious[128];
    float real[256];
    float imaginary[256];

    void init();
    void update (const float* subBlock);
    float feature(); // remembers this decision's autocorrelation for the next two
};

struct energyPeriodicityTracker
{
    float energies[128];
    int32_t position;
    float olderEnergies[128]; // the 128 sub-blocks before the ring, oldest first
    float real[512];
    float imaginary[512];

    void init();
    void update (const float* subBlock);
    float feature(); // moves the ring's oldest 32 entries into the older energies
};

// Boosted decision stumps over the seven features, plus a ring of the last four scores.
struct stumpClassifier
{
    float scores[4];
    int32_t position;

    void init();
    // Weighted vote of the 20 stumps on one set of features.
    static float score (const float* features);
    // Stores the score and votes over the last four: 1 speech, 0 no speech.
    int32_t decide (const float* features);
};


namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

// Hamming windows with a half-sample offset, so they are symmetric about the frame centre.
template <int N> struct HammingTable
{
    float w[N];
    HammingTable()
    {
        for (int n = 0; n < N; ++n)
            w[n] = (float)(0.54 - 0.46 * std::cos (twoPi * (n + 0.5) / N));
    }
};

// Each table is built once, on first use, and shared by every tracker.
const float* hamming1024()
{
    static const HammingTable<1024> table;
    return table.w;
}

const float* hamming512()
{
    static const HammingTable<512> table;
    return table.w;
}

// Both helpers compute in double and round to float, which is the arithmetic the engine has to
// match.
float naturalLog (float x)
{
    return (float)std::log ((double)x);
}
float squareRoot (float x)
{
    return (float)std::sqrt ((double)x);
}

// Second FFT of the power spectrum: leaves the (circular) autocorrelation in the real parts.
void autocorrelate (float* real, float* imaginary, int n)
{
    speechFft (real, imaginary, n);
    for (int k = 0; k < n; ++k)
    {
        // The second forward transform is unnormalised, so the result is n times the
        // autocorrelation. Callers divide by lag 0, which cancels that factor.
        real[k] = real[k] * real[k] + imaginary[k] * imaginary[k];
        imaginary[k] = 0.0f;
    }
    speechFft (real, imaginary, n);
}

// One stump compares features[slot] with threshold and adds plus or minus weight, with the sign
// set by polarity.
struct Stump
{
    int slot;
    float threshold;
    float polarity;
    float weight;
};

// The slots run from 0 to 6, the same indices ReferenceEngine fills in its features array.
const Stump stumps[20] = {
    {0, 5.694554f, 1.0f, 1.123807f},  {3, 1.44407f, 1.0f, 0.765697f},   {4, 0.844887f, -1.0f, 0.412701f},
    {0, 5.807882f, 1.0f, 0.42657f},   {6, 0.24544f, -1.0f, 0.458908f},  {5, 0.200922f, -1.0f, 0.32631f},
    {5, 0.196127f, -1.0f, 0.292287f}, {0, 5.82425f, 1.0f, 0.306604f},   {4, 0.862523f, -1.0f, 0.262362f},
    {1, -10.885657f, 1.0f, 0.14712f}, {2, 6.042284f, 1.0f, 0.084314f},  {0, 5.820881f, 1.0f, 0.077929f},
    {5, 0.194203f, -1.0f, 0.046505f}, {2, 5.974709f, 1.0f, 0.101153f},  {0, 5.818805f, 1.0f, 0.023984f},
    {5, 0.194148f, -1.0f, 0.014321f}, {4, 0.866923f, -1.0f, 0.045337f}, {5, 0.194921f, -1.0f, 0.022334f},
    {0, 5.820068f, 1.0f, 0.015777f},  {4, 0.868066f, -1.0f, 0.01912f},
};
} // namespace

int speechFft (float* real, float* imaginary, int n)
{
    // n & (n − 1) is zero only for powers of two, so 96 is refused (96 & 95 = 64) while 64 passes
    // (64 & 63 = 0).
    if (n < 2 || n > 1024 || (n & (n - 1)) != 0)
        return -1;

    // Decimation-in-frequency stages from span n down to 4. Each pairs a with b, half a span
    // later, keeps their sum at a and rotates their difference by the twiddle into b.
    for (int span = n; span >= 4; span /= 2)
    {
        const int half = span / 2;
        // The step is e^(−2πi/span), the forward sign.
        const float stepReal = (float)std::cos (twoPi / span);
        const float stepImaginary = (float)-std::sin (twoPi / span);
        float twiddleReal = 1.0f;
        float twiddleImaginary = 0.0f;
        for (int j = 0; j < half; ++j)
        {
            for (int g = 0; g < n; g += span)
            {
                const int a = g + j;
                const int b = a + half;
                const float uReal = real[a], uImaginary = imaginary[a];
                const float dReal = uReal - real[b], dImaginary = uImaginary - imaginary[b];
                real[a] = uReal + real[b];
                imaginary[a] = uImaginary + imaginary[b];
                real[b] = dReal * twiddleReal - dImaginary * twiddleImaginary;
                imaginary[b] = dReal * twiddleImaginary + dImaginary * twiddleReal;
            }
            // The twiddle advances by a complex multiply with the step instead of being
            // recomputed. Its accumulated rounding is therefore part of each output the engine has
            // to match.
            const float nextReal = twiddleReal * stepReal - twiddleImaginary * stepImaginary;
            twiddleImaginary = twiddleReal * stepImaginary + twiddleImaginary * stepReal;
            twiddleReal = nextReal;
        }
    }

    // The span-2 stage needs twiddle 1, so it only adds and subtracts neighbours. For n = 2 it is
    // the whole transform.
    for (int g = 0; g < n; g += 2)
    {
        const float uReal = real[g], uImaginary = imaginary[g];
        real[g] = uReal + real[g + 1];
        imaginary[g] = uImaginary + imaginary[g + 1];
        real[g + 1] = uReal - real[g + 1];
        imaginary[g + 1] = uImaginary - imaginary[g + 1];
    }

    // Bit-reversal reorder into natural frequency order. j counts in reversed bits: set high bits
    // are cleared and the next one set. Swapping only when i < j moves each pair once. Example for
    // n = 8: i = 1 gives j = 4, and i = 3 gives j = 6.
    for (int i = 1, j = 0; i < n; ++i)
    {
        int bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j)
        {
            std::swap (real[i], real[j]);
            std::swap (imaginary[i], imaginary[j]);
        }
    }
    return 0;
}

// Mean square of one sub-block, with the sum divided by 256.
float speechSubBlockEnergy (const float* x)
{
    float sum = 0.0f;
    for (int n = 0; n < speechSubBlockSize; ++n)
        sum += x[n] * x[n];
    return sum / 256.0f;
}

// Population variance in two passes: the mean first, then the mean squared deviation from it.
float speechSubBlockVariance (const float* x)
{
    float sum = 0.0f;
    for (int n = 0; n < speechSubBlockSize; ++n)
        sum += x[n];
    const float mean = sum / 256.0f;
    float squares = 0.0f;
    for (int n = 0; n < speechSubBlockSize; ++n)
    {
        const float d = x[n] - mean;
        squares += d * d;
    }
    return squares / 256.0f;
}

// Only strictly positive or strictly negative samples change the state, so +0, −0 and NaN leave it
// as it was. From state 0, the samples 1, 0, −1, 0, 2 count 2. A first negative sample in state 0
// already counts as a crossing.
float speechZeroCrossings (const float* x, int32_t& negativeState)
{
    int count = 0;
    for (int n = 0; n < speechSubBlockSize; ++n)
    {
        if (negativeState == 1 && x[n] > 0.0f)
        {
            negativeState = 0;
            ++count;
        }
        else if (negativeState == 0 && x[n] < 0.0f)
        {
            negativeState = 1;
            ++count;
        }
    }
    return (float)count;
}

// ---------------------------------------------------------------------------------------------

void spectralFluxTracker::init()
{
    // Zeroes every field, position included; the struct holds only arrays and integers.
    std::memset (this, 0, sizeof (*this));
}

void spectralFluxTracker::update (const float* frame)
{
    const float* window = hamming1024();
    // The peak starts at 1, so quiet frames are not scaled up and the division can never be by
    // zero.
    float peak = 1.0f;
    for (int n = 0; n < 1024; ++n)
        peak = std::max (peak, std::fabs (frame[n]));
    for (int n = 0; n < 1024; ++n)
    {
        real[n] = frame[n] / peak * window[n];
        imaginary[n] = 0.0f;
    }
    speechFft (real, imaginary, 1024);

    // The magnitudes replace the lower half of the real parts; the rest is not needed again.
    float energy = 0.0f;
    for (int k = 0; k < 512; ++k)
    {
        const float power = real[k] * real[k] + imaginary[k] * imaginary[k];
        real[k] = power > 0.0f ? squareRoot (power) : 0.0f;
        // Energy sums the squared magnitudes of both frames. Dividing by 1024 (2 × 512 bins) gives
        // their mean, and its root normalises the differences.
        energy += previousMagnitude[k] * previousMagnitude[k] + real[k] * real[k];
    }
    const float meanEnergy = energy / 1024.0f;
    // An all-zero pair of frames gives norm 1 and so zero flux.
    const float norm = meanEnergy > 0.0f ? squareRoot (meanEnergy) : 1.0f;

    // The lowest and highest bins carry hum and the anti-alias roll-off, not speech.
    float sum = 0.0f;
    for (int k = 0; k < 512; ++k)
    {
        // d is taken before previousMagnitude is overwritten. Bins outside 7..499 add nothing to
        // the flux but still update the history.
        const float d = (k >= 7 && k <= 499) ? real[k] - previousMagnitude[k] : 0.0f;
        previousMagnitude[k] = real[k];
        const float scaled = d / norm;
        sum += scaled * scaled;
    }
    flux[position] = sum;
    position = (position + 1) % 32;
}

float spectralFluxTracker::feature() const
{
    float sum = 0.0f;
    for (float f : flux)
        sum += f;
    const float mean = sum / 32.0f;
    // A zero mean, as after 32 silent frames, gives 0 instead of log(0).
    return mean > 0.0f ? naturalLog (mean) : 0.0f;
}

// ---------------------------------------------------------------------------------------------

void spectralSlopeTracker::init()
{
    std::memset (this, 0, sizeof (*this));
    // Because the peaks start at 32768, the scale stays at least 32768 until 16 non-quiet
    // half-frames have replaced them.
    std::fill (std::begin (peaks), std::end (peaks), 32768.0f);
}

void spectralSlopeTracker::update (const float* halfFrame)
{
    float magnitudes = 0.0f;
    for (int n = 0; n < 512; ++n)
        magnitudes += std::fabs (halfFrame[n]);
    // A quiet half-frame, with summed |x| below 5120 (a mean under 10 on the 32768 scale), records
    // slope 0. It leaves the peak ring and the mean untouched.
    if (magnitudes < 5120.0f)
    {
        slopes[position] = 0.0f;
        position = (position + 1) % 64;
        return;
    }

    float sum = 0.0f;
    for (int n = 0; n < 512; ++n)
        sum += halfFrame[n];
    const float mean = sum / 512.0f;

    float peak = 1.0f;
    for (int n = 0; n < 512; ++n)
        peak = std::max (peak, std::fabs (halfFrame[n]));
    peaks[peakPosition] = peak;
    peakPosition = (peakPosition + 1) % 16;
    // The scale is the largest recent peak and never falls below 1.
    float scale = 1.0f;
    for (float p : peaks)
        scale = std::max (scale, p);

    const float* window = hamming512();
    for (int n = 0; n < 512; ++n)
    {
        real[n] = (halfFrame[n] - mean) * window[n] / scale;
        imaginary[n] = 0.0f;
    }
    speechFft (real, imaginary, 512);

    float sumY = 0.0f, sumKY = 0.0f, sumK = 0.0f;
    for (int k = 0; k < 256; ++k)
    {
        const float power = real[k] * real[k] + imaginary[k] * imaginary[k];
        // Power is taken in dB, with −120 for an empty bin so that log10 never sees 0.
        const float y = power > 0.0f ? (float)(10.0 * (double)std::log10 (power)) : -120.0f;
        sumY += y;
        sumKY += (float)k * y;
        sumK += (float)k;
    }
    // This is the least-squares slope of dB against bin. The denominator is 256·Σk² − (Σk)² for k
    // = 0..255: 256 × 5559680 − 32640² = 357908480.
    slopes[position] = (256.0f * sumKY - sumY * sumK) / 357908480.0f;
    position = (position + 1) % 64;
}

float spectralSlopeTracker::feature() const
{
    float sum = 0.0f;
    for (float s : slopes)
        sum += s;
    const float mean = sum / 64.0f;
    float cubes = 0.0f;
    for (float s : slopes)
    {
        const float d = s - mean;
        cubes += d * d * d;
    }
    const float m3 = cubes / 64.0f;
    // The log of the absolute third central moment of the 64 slopes, or 0 when that moment is
    // exactly zero.
    return std::fabs (m3) > 0.0f ? naturalLog (std::fabs (m3)) : 0.0f;
}

// ---------------------------------------------------------------------------------------------

void energyDipTracker::init()
{
    std::memset (this, 0, sizeof (*this));
}

void energyDipTracker::update (const float* subBlock)
{
    energies[position] = speechSubBlockEnergy (subBlock);
    position = (position + 1) % 128;
}

float energyDipTracker::feature() const
{
    float sum = 0.0f;
    for (float e : energies)
        sum += e;
    const float mean = sum / 128.0f;
    int count = 0;
    for (int i = 1; i < 128; ++i)
        if (mean > 4.0f * energies[i] && 4.0f * energies[i - 1] > mean)
            ++count;
    return (float)count;
}

// ---------------------------------------------------------------------------------------------

void zeroCrossingSkewTracker::init()
{
    std::memset (this, 0, sizeof (*this));
}

void zeroCrossingSkewTracker::update (const float* subBlock)
{
    counts[position] = speechZeroCrossings (subBlock, negativeState);
    position = (position + 1) % 128;
}

float zeroCrossingSkewTracker::feature() const
{
    float sum = 0.0f;
    for (float z : counts)
        sum += z;
    const float mean = sum / 128.0f;
    float squares = 0.0f, cubes = 0.0f;
    for (float z : counts)
    {
        const float d = z - mean;
        squares += d * d;
        cubes += d * d * d;
    }
    const float m2 = squares / 128.0f;
    const float m3 = cubes / 128.0f;
    // Standardised skewness, m3 / m2^1.5. It is 0 when either moment is zero, as for constant
    // counts.
    if (std::fabs (m3) > 0.0f && m2 > 0.0f)
        return m3 / (squareRoot (m2) * m2);
    return 0.0f;
}

// ---------------------------------------------------------------------------------------------

void zeroCrossingMedianTracker::init()
{
    std::memset (this, 0, sizeof (*this));
}

void zeroCrossingMedianTracker::update (const float* subBlock)
{
    counts[position] = speechZeroCrossings (subBlock, negativeState);
    position = (position + 1) % 128;
}

float zeroCrossingMedianTracker::feature()
{
    std::copy (std::begin (counts), std::end (counts), std::begin (sorted));
    std::sort (std::begin (sorted), std::end (sorted));
    // The median of 128 values is the mean of the 64th and 65th sorted ones. It is divided by the
    // mean count, and the feature is 0 when that mean is 0.
    const float median = (sorted[63] + sorted[64]) * 0.5f;
    float sum = 0.0f;
    for (float z : counts)
        sum += z;
    const float mean = sum / 128.0f;
    return mean != 0.0f ? median / mean : 0.0f;
}

// ---------------------------------------------------------------------------------------------

void variancePeriodicityTracker::init()
{
    std::memset (this, 0, sizeof (*this));
}

void variancePeriodicityTracker::update (const float* subBlock)
{
    variances[position] = speechSubBlockVariance (subBlock);
    position = (position + 1) % 128;
}

float variancePeriodicityTracker::feature()
{
    float sum = 0.0f;
    for (float v : variances)
        sum += v;
    const float mean = sum / 128.0f;
    // A silent ring returns before the correlation history is touched, so the history skips that
    // decision.
    if (mean <= 0.0f)
        return 0.0f;

    float normalised = 0.0f;
    for (float v : variances)
        normalised += v / mean;
    const float normalisedMean = normalised / 128.0f;

    // Unrolls the ring oldest first, since position is the next slot to overwrite. Each value is
    // divided by the mean and then centred. normalisedMean is summed separately, so it can differ
    // from 1 by rounding.
    for (int k = 0; k < 128; ++k)
        real[k] = variances[(position + k) % 128] / mean - normalisedMean;
    // Zero padding to 256 makes the circular autocorrelation equal the linear one for lags up to
    // 127.
    std::fill (real + 128, real + 256, 0.0f);
    std::fill (std::begin (imaginary), std::end (imaginary), 0.0f);
    autocorrelate (real, imaginary, 256);

    // Smoothing over three decisions steadies the peak; the smoothed values go to the spare
    // imaginary parts, the history keeps the raw ones.
    float* smoothed = imaginary;
    for (int k = 0; k < 128; ++k)
    {
        smoothed[k] = real[k] + 0.5f * previousCorrelation[k] + 0.25f * correlationBeforePrevious[k];
        correlationBeforePrevious[k] = previousCorrelation[k];
        previousCorrelation[k] = real[k];
    }
    float peak = 0.0f;
    // The peak is searched from lag 10 upward. Starting it at 0 means all-negative correlations
    // give a feature of 0.
    for (int k = 10; k < 128; ++k)
        peak = std::max (peak, smoothed[k]);
    return smoothed[0] != 0.0f ? peak / smoothed[0] : 0.0f;
}

// ---------------------------------------------------------------------------------------------

void energyPeriodicityTracker::init()
{
    std::memset (this, 0, sizeof (*this));
}

void energyPeriodicityTracker::update (const float* subBlock)
{
    energies[position] = speechSubBlockEnergy (subBlock);
    position = (position + 1) % 128;
}

float energyPeriodicityTracker::feature()
{
    float ringSum = 0.0f, olderSum = 0.0f;
    for (float e : energies)
        ringSum += e;
    for (float e : olderEnergies)
        olderSum += e;
    // The mean covers all 256 sub-blocks: the 128 older ones and the 128 in the ring.
    const float mean = (ringSum + olderSum) / 256.0f;

    // Builds a series of 256 centred energies, older ones first, then the ring from oldest to
    // newest. It is padded with zeros to 512 for a linear autocorrelation.
    for (int k = 0; k < 128; ++k)
    {
        real[k] = olderEnergies[k] - mean;
        real[128 + k] = energies[(position + k) % 128] - mean;
    }
    std::fill (real + 256, real + 512, 0.0f);
    std::fill (std::begin (imaginary), std::end (imaginary), 0.0f);

    // The next eight frames overwrite the ring's 32 oldest entries: keep them.
    std::memmove (olderEnergies, olderEnergies + 32, 96 * sizeof (float));
    for (int k = 0; k < 32; ++k)
        olderEnergies[96 + k] = energies[(position + k) % 128];

    autocorrelate (real, imaginary, 512);
    float peak = 0.0f;
    // The peak over lags 30 to 255 is taken relative to lag 0. The feature is 0 when lag 0 is not
    // positive, as for a constant series.
    for (int k = 30; k < 256; ++k)
        peak = std::max (peak, real[k]);
    return real[0] > 0.0f ? peak / real[0] : 0.0f;
}

// ---------------------------------------------------------------------------------------------

void stumpClassifier::init()
{
    std::memset (this, 0, sizeof (*this));
}

float stumpClassifier::score (const float* features)
{
    float total = 0.0f;
    for (const Stump& stump : stumps)
    {
        // A feature below the threshold votes −1, otherwise +1. A NaN feature fails the comparison
        // and so votes +1.
        const float side = features[stump.slot] - stump.threshold < 0.0f ? -1.0f : 1.0f;
        total += side * stump.polarity * stump.weight;
    }
    return total;
}

int32_t stumpClassifier::decide (const float* features)
{
    scores[position] = score (features);
    position = (position + 1) % 4;
    // The ring starts at zero, so the first decision rests on one score and three zeros. A total
    // of exactly 0 counts as speech.
    const float total = scores[0] + scores[1] + scores[2] + scores[3];
    return total >= 0.0f ? 1 : 0;
}
} // namespace reference

using namespace vantor::Metering;

namespace
{
// memcpy reads the float's bits without breaking aliasing rules.
uint32_t bitsOf (float v)
{
    uint32_t b;
    std::memcpy (&b, &v, sizeof b);
    return b;
}

// Equal bits; any NaN matches any NaN (its payload is not part of a meter's result).
bool sameFloat (float a, float b)
{
    return bitsOf (a) == bitsOf (b) || (std::isnan (a) && std::isnan (b));
}

std::string hexBits (float v)
{
    char text[16];
    // "0x" plus eight hex digits and the terminator fit the 16-character buffer.
    std::snprintf (text, sizeof text, "0x%08x", (unsigned)bitsOf (v));
    return text;
}

// Reports only the first differing index, with both values and both bit patterns.
template <std::size_t N> ::testing::AssertionResult sameArray (const char* what, const float (&a)[N], const float (&b)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (!sameFloat (a[i], b[i]))
            return ::testing::AssertionFailure() << what << "[" << i << "]: " << a[i] << " (" << hexBits (a[i])
                                                 << ") vs reference " << b[i] << " (" << hexBits (b[i]) << ")";
    return ::testing::AssertionSuccess();
}

// Random floats over a wide range of magnitudes, with some exact and negative zeros.
struct Random
{
    uint64_t state;
    // The seed is scrambled by a multiply before the first step.
    explicit Random (uint64_t seed) : state (seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t next()
    {
        // A 64-bit linear congruential step whose upper 32 bits are returned.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return (uint32_t)(state >> 32);
    }
    float value (int kind)
    {
        // The top 24 random bits divided by 2^23, minus 1, give a uniform value in [−1, 1).
        const float unit = (float)(next() >> 8) / 8388608.0f - 1.0f;
        switch (kind)
        {
        case 0:
            return unit;
        case 1:
            // Kind 1 scales the unit value by a power of two from 2^−20 to 2^19.
            return std::ldexp (unit, (int)(next() % 40) - 20);
        default:
        {
            const uint32_t r = next() % 16;
            // Kind 2 gives +0 one time in 16 and −0 one time in 16; the rest span ±32768.
            return r == 0 ? 0.0f : r == 1 ? -0.0f : unit * 32768.0f;
        }
        }
    }
};

// The old engine's frame loop over the reference trackers.
struct ReferenceEngine
{
    reference::spectralSlopeTracker slope;
    reference::stumpClassifier classifier;
    reference::energyPeriodicityTracker energyPeriodicity;
    reference::energyDipTracker energyDip;
    reference::variancePeriodicityTracker variancePeriodicity;
    reference::spectralFluxTracker flux;
    reference::zeroCrossingMedianTracker zeroCrossingMedian;
    reference::zeroCrossingSkewTracker zeroCrossingSkew;
    float features[speechNumFeatures] = {};
    // Counting from −24, the 32nd frame reaches 8 and makes the first decision, and every 8th
    // frame after that makes another. decision stays −1 until the first one.
    int32_t frameCounter = -24;
    int32_t decision = -1;

    ReferenceEngine()
    {
        slope.init();
        classifier.init();
        energyPeriodicity.init();
        energyDip.init();
        variancePeriodicity.init();
        flux.init();
        zeroCrossingMedian.init();
        zeroCrossingSkew.init();
    }

    void runFrame (const float* samples)
    {
        float frame[1024];
        // Scales to the 16-bit range, then gates: a frame whose largest magnitude is under 1 on
        // that scale becomes all zeros. A NaN never raises largest, because std::max keeps its
        // first argument when the comparison fails.
        for (int i = 0; i < 1024; ++i)
            frame[i] = samples[i] * 32768.0f;
        float largest = 0.0f;
        for (int i = 0; i < 1024; ++i)
            largest = std::max (largest, std::fabs (frame[i]));
        if (largest < 1.0f)
            std::fill (frame, frame + 1024, 0.0f);

        // Both halves go to the slope tracker and all four 256-sample quarters to each sub-block
        // tracker, in the order the engine's results are checked against.
        slope.update (frame);
        slope.update (frame + 512);
        for (int q = 0; q < 4; ++q)
            energyPeriodicity.update (frame + q * 256);
        for (int q = 0; q < 4; ++q)
            energyDip.update (frame + q * 256);
        for (int q = 0; q < 4; ++q)
            variancePeriodicity.update (frame + q * 256);
        flux.update (frame);
        for (int q = 0; q < 4; ++q)
            zeroCrossingMedian.update (frame + q * 256);
        for (int q = 0; q < 4; ++q)
            zeroCrossingSkew.update (frame + q * 256);

        // Features are read only on decision frames. The trackers whose feature call changes state
        // (variance and energy periodicity, and the classifier's score ring) therefore advance
        // only then.
        if (++frameCounter == 8)
        {
            features[0] = flux.feature();
            features[1] = slope.feature();
            features[2] = energyDip.feature();
            features[3] = zeroCrossingSkew.feature();
            features[4] = zeroCrossingMedian.feature();
            features[5] = variancePeriodicity.feature();
            features[6] = energyPeriodicity.feature();
            decision = classifier.decide (features);
            frameCounter = 0;
        }
    }
};

// Releases the malloc'd engine memory.
struct FreeDeleter
{
    void operator() (void* p) const { std::free (p); }
};

struct Signal
{
    std::string name;
    std::vector<float> samples;
};

// Six seconds of each non-speech signal, plus generated cases around the gate, the trackers'
// thresholds and non-finite input, and speech when it can be generated.
std::vector<Signal> programmeMaterial()
{
    constexpr double rate = 16000.0;
    constexpr double pi = 3.14159265358979323846;
    std::vector<Signal> all;
    for (auto& s : speechsignals::nonSpeechSignals (rate, 6.0))
        all.push_back ({s.name, std::move (s.samples)});

    // Syllable-like bursts of a gliding harmonic voice with pauses of digital silence between
    // phrases and a faint hiss around the gate level.
    std::vector<float> voiced ((std::size_t)(rate * 7.0));
    Random r (3);
    for (std::size_t i = 0; i < voiced.size(); ++i)
    {
        const double t = (double)i / rate;
        const double f0 = 120.0 + 40.0 * std::sin (2.0 * pi * 0.7 * t);
        const double envelope = std::max (0.0, std::sin (2.0 * pi * 4.0 * t));
        double v = 0.0;
        for (int h = 1; h <= 12; ++h)
            v += std::sin (2.0 * pi * f0 * h * t) / h;
        // In each 2.5 s cycle, 2.0 to 2.3 s is digital silence and 2.3 to 2.5 s is hiss only.
        const bool pause = std::fmod (t, 2.5) > 2.0;
        // The hiss stays under 1.2/32768, so after the engine's scaling it is at most 1.2 and sits
        // around the gate at 1.
        const double hiss = (double)r.value (0) * 1.2 / 32768.0;
        voiced[i] = pause ? (std::fmod (t, 2.5) > 2.3 ? (float)hiss : 0.0f) : (float)(0.3 * envelope * v + hiss);
    }
    all.push_back ({"voiced bursts", std::move (voiced)});

    // Full-scale and over-full-scale noise with runs of exact and negative zeros and single
    // zeros between sign changes, so the zero-crossing state machine sees every case.
    std::vector<float> rough ((std::size_t)(rate * 5.0));
    Random q (5);
    for (std::size_t i = 0; i < rough.size(); ++i)
    {
        const uint32_t k = q.next() % 23;
        // Every fourth 3000-sample stretch is all zero. Elsewhere one sample in 23 is +0 and one
        // is −0, and a third of the rest are scaled to reach ±3.
        rough[i] = (i / 3000) % 4 == 1 ? 0.0f : k == 0 ? 0.0f : k == 1 ? -0.0f : q.value (0) * (k % 3 == 0 ? 3.0f : 0.5f);
    }
    all.push_back ({"rough noise with zeros", std::move (rough)});

    // Levels around the silence gate and the slope tracker's quiet threshold.
    std::vector<float> faint ((std::size_t)(rate * 5.0));
    for (std::size_t i = 0; i < faint.size(); ++i)
    {
        // The level rises from 10^−4.8 to 10^−3.3, a peak of about 0.52 to 16 after scaling by
        // 32768. It crosses the gate at 1 and brings mean |x| across the slope tracker's threshold
        // of 10. Every seventh sample is negated.
        const double level = std::pow (10.0, -4.8 + 1.5 * (double)i / (double)faint.size());
        faint[i] = (float)(level * std::sin (2.0 * pi * 440.0 * (double)i / rate) * (i % 7 == 0 ? -1.0 : 1.0));
    }
    all.push_back ({"faint sweep", std::move (faint)});

    // Infinities and NaNs in the input must come out the same way too.
    std::vector<float> broken = speechsignals::whiteNoise (rate, 4.0, 13);
    // One infinity and one NaN, in frames 19 and 40.
    broken[20000] = std::numeric_limits<float>::infinity();
    broken[41000] = std::numeric_limits<float>::quiet_NaN();
    all.push_back ({"noise with inf and NaN", std::move (broken)});

    try
    {
        std::vector<float> spoken = speechsignals::spokenSentences (rate);
        spoken.resize (std::min<std::size_t> (spoken.size(), (std::size_t)(rate * 12.0)));
        all.push_back ({"spoken sentences", std::move (spoken)});
    }
    catch (const std::runtime_error&)
    {
        // Without espeak-ng and sox the generated material still covers every path.
    }
    return all;
}
} // namespace

// Every real and imaginary output of each level must carry the same bits as the reference.
TEST (SpeechEngineBitExact, TransformMatchesReferenceForEverySizeAndLevel)
{
    // Level 3 is above any there is: the best the processor has, as speechFft uses.
    for (int level = 0; level <= 3; ++level)
        for (int n = 2; n <= 1024; ++n)
        {
            // Every n from 2 to 1024 is tried. Both transforms must refuse a non-power of two with
            // −1, so one kind is enough for those sizes.
            const bool supported = (n & (n - 1)) == 0;
            for (int kind = 0; kind < 4; ++kind)
            {
                // Seeds differ per size and kind. Kind 3 leaves the imaginary parts at zero, the
                // real-input case.
                Random r ((uint64_t)(n * 7 + kind));
                std::vector<float> re (n), im (n);
                for (int i = 0; i < n; ++i)
                {
                    re[i] = r.value (kind % 3);
                    im[i] = kind == 3 ? 0.0f : r.value ((kind + 1) % 3); // kind 3: real input
                }
                std::vector<float> refRe = re, refIm = im;
                const int result = level == 3 ? speechFft (re.data(), im.data(), n)
                                              : speechFftAtLevel (re.data(), im.data(), n, level);
                const int refResult = reference::speechFft (refRe.data(), refIm.data(), n);
                ASSERT_EQ (result, refResult) << "n " << n;
                ASSERT_EQ (result, supported ? 0 : -1) << "n " << n;
                for (int k = 0; k < n; ++k)
                {
                    ASSERT_EQ (bitsOf (re[k]), bitsOf (refRe[k]))
                        << "level " << level << " n " << n << " kind " << kind << " real " << k;
                    ASSERT_EQ (bitsOf (im[k]), bitsOf (refIm[k]))
                        << "level " << level << " n " << n << " kind " << kind << " imaginary " << k;
                }
                if (!supported)
                    break;
            }
        }
}

// Compares the engine's per-frame measures and its single-sub-block functions with the reference
// on each test frame.
TEST (SpeechEngineBitExact, FrameMeasuresMatchReference)
{
    // Random frames of every kind, then frames of zeros, alternating signs, a NaN and an infinity.
    std::vector<std::vector<float>> frames;
    // Three kinds × 20 random frames, then all +0, all −0, alternating −2 and 3, and that same
    // frame with a NaN and −infinity.
    Random r (17);
    for (int kind = 0; kind < 3; ++kind)
        for (int round = 0; round < 20; ++round)
        {
            std::vector<float> x (1024);
            for (float& v : x)
                v = r.value (kind);
            frames.push_back (x);
        }
    frames.push_back (std::vector<float> (1024, 0.0f));
    frames.push_back (std::vector<float> (1024, -0.0f));
    std::vector<float> alternating (1024);
    for (int i = 0; i < 1024; ++i)
        alternating[i] = i % 2 ? 3.0f : -2.0f;
    frames.push_back (alternating);
    alternating[300] = std::numeric_limits<float>::quiet_NaN();
    alternating[900] = -std::numeric_limits<float>::infinity();
    frames.push_back (alternating);

    for (std::size_t f = 0; f < frames.size(); ++f)
    {
        SCOPED_TRACE ("frame " + std::to_string (f));
        const float* x = frames[f].data();
        speechFrameMeasures m;
        speechMeasureFrame (x, m);
        for (int q = 0; q < 4; ++q)
        {
            EXPECT_TRUE (sameFloat (m.energy[q], reference::speechSubBlockEnergy (x + q * 256))) << q;
            EXPECT_TRUE (sameFloat (m.variance[q], reference::speechSubBlockVariance (x + q * 256))) << q;
            EXPECT_TRUE (sameFloat (speechSubBlockEnergy (x + q * 256), reference::speechSubBlockEnergy (x + q * 256)));
            EXPECT_TRUE (sameFloat (speechSubBlockVariance (x + q * 256), reference::speechSubBlockVariance (x + q * 256)));
            // Both starting states are tried, comparing the count and the state left behind.
            for (int32_t state = 0; state < 2; ++state)
            {
                int32_t a = state, b = state;
                EXPECT_EQ (bitsOf (speechZeroCrossings (x + q * 256, a)),
                           bitsOf (reference::speechZeroCrossings (x + q * 256, b)));
                EXPECT_EQ (a, b);
            }
        }
        // The half-frame sums as the old slope tracker's three loops made them.
        for (int h = 0; h < 2; ++h)
        {
            const float* half = x + h * 512;
            float magnitudes = 0.0f, sum = 0.0f, peak = 1.0f;
            for (int n = 0; n < 512; ++n)
                magnitudes += std::fabs (half[n]);
            for (int n = 0; n < 512; ++n)
                sum += half[n];
            for (int n = 0; n < 512; ++n)
                peak = std::max (peak, std::fabs (half[n]));
            EXPECT_TRUE (sameFloat (m.halfMagnitudes[h], magnitudes)) << h;
            EXPECT_TRUE (sameFloat (m.halfSum[h], sum)) << h;
            EXPECT_TRUE (sameFloat (m.halfPeak[h], peak)) << h;
        }
    }
}

TEST (SpeechEngineBitExact, VectorSquareRootIsTheDoubleRootRoundedToFloat)
{
    // The flux magnitudes take the float root of the power; the old code rounded the double root.
    for (uint64_t bits = 0; bits < 0x7F800000u; bits += 61)
    {
        float v;
        const uint32_t b = (uint32_t)bits;
        std::memcpy (&v, &b, sizeof v);
        ASSERT_EQ (bitsOf (std::sqrt (v)), bitsOf ((float)std::sqrt ((double)v))) << std::hex << b;
    }
}

// Runs each programme signal through the engine and ReferenceEngine side by side. After each frame
// it compares every tracker array, position, sign state, feature and score.
TEST (SpeechEngineBitExact, TrackersFeaturesAndDecisionsMatchReference)
{
    int speechDecisions = 0;
    for (const Signal& signal : programmeMaterial())
    {
        SCOPED_TRACE (signal.name);
        // Memory for 16 kHz and calls of at most 1024 samples. The engine state is read from the
        // start of that block.
        const std::size_t size = speechEngineQueryMemorySize (16000, 1024);
        std::unique_ptr<void, FreeDeleter> memory (std::malloc (size));
        ASSERT_EQ (speechEngineInit (memory.get(), size, 16000, 1024), speechEngineOk);
        const SpeechEngineState& s = *static_cast<const SpeechEngineState*> (memory.get());
        ReferenceEngine ref;
        int decisions = 0;
        // One frame per call, so the two sides are compared after every frame.
        for (std::size_t at = 0; at + 1024 <= signal.samples.size(); at += 1024)
        {
            const int32_t d = speechEngineProcess (memory.get(), signal.samples.data() + at, 1024);
            ref.runFrame (signal.samples.data() + at);
            // Before the first decision both sides answer −1.
            ASSERT_EQ (d, ref.decision) << "frame " << at / 1024;
            ASSERT_TRUE (sameArray ("flux", s.spectralFlux->flux, ref.flux.flux));
            ASSERT_TRUE (sameArray ("previous magnitude", s.spectralFlux->previousMagnitude, ref.flux.previousMagnitude));
            ASSERT_TRUE (sameArray ("slopes", s.spectralSlope->slopes, ref.slope.slopes));
            ASSERT_TRUE (sameArray ("peaks", s.spectralSlope->peaks, ref.slope.peaks));
            ASSERT_EQ (s.spectralSlope->peakPosition, ref.slope.peakPosition);
            ASSERT_TRUE (sameArray ("dip energies", s.energyDip->energies, ref.energyDip.energies));
            ASSERT_TRUE (sameArray ("periodicity energies", s.energyPeriodicity->energies, ref.energyPeriodicity.energies));
            ASSERT_TRUE (sameArray ("older energies", s.energyPeriodicity->olderEnergies, ref.energyPeriodicity.olderEnergies));
            ASSERT_TRUE (sameArray ("variances", s.variancePeriodicity->variances, ref.variancePeriodicity.variances));
            ASSERT_TRUE (sameArray ("previous correlation", s.variancePeriodicity->previousCorrelation,
                                    ref.variancePeriodicity.previousCorrelation));
            ASSERT_TRUE (sameArray ("skew counts", s.zeroCrossingSkew->counts, ref.zeroCrossingSkew.counts));
            ASSERT_TRUE (sameArray ("median counts", s.zeroCrossingMedian->counts, ref.zeroCrossingMedian.counts));
            ASSERT_EQ (s.zeroCrossingSkew->negativeState, ref.zeroCrossingSkew.negativeState);
            ASSERT_EQ (s.zeroCrossingMedian->negativeState, ref.zeroCrossingMedian.negativeState);
            ASSERT_TRUE (sameArray ("features", s.features, ref.features));
            ASSERT_TRUE (sameArray ("scores", s.classifier->scores, ref.classifier.scores));
            // A frameCounter of 0 after a call marks a decision frame.
            decisions += s.frameCounter == 0 ? 1 : 0;
            speechDecisions += s.frameCounter == 0 && d == speechEngineSpeech ? 1 : 0;
        }
        EXPECT_GT (decisions, 3);

        // Calls of odd lengths reach the same state: the input path scales and gates any count.
        const std::size_t oddSize = speechEngineQueryMemorySize (16000, 4099);
        std::unique_ptr<void, FreeDeleter> odd (std::malloc (oddSize));
        ASSERT_EQ (speechEngineInit (odd.get(), oddSize, 16000, 4099), speechEngineOk);
        // Only whole frames are fed, so the end state can be compared with the reference after the
        // same frames.
        const std::size_t frames = signal.samples.size() / 1024 * 1024;
        // The piece lengths split frames at many different boundaries, up to the 4099 maximum. The
        // last piece is cut to whatever remains.
        const uint32_t pieces[] = {1, 3, 4099, 1023, 7, 2050, 513, 4096, 5};
        for (std::size_t at = 0, p = 0; at < frames; ++p)
        {
            const uint32_t count = (uint32_t)std::min<std::size_t> (pieces[p % std::size (pieces)], frames - at);
            speechEngineProcess (odd.get(), signal.samples.data() + at, count);
            at += count;
        }
        const SpeechEngineState& o = *static_cast<const SpeechEngineState*> (odd.get());
        // latestDecision holds the most recent answer, which must equal the reference's final
        // decision.
        EXPECT_EQ (o.latestDecision, ref.decision);
        EXPECT_TRUE (sameArray ("features after odd calls", o.features, ref.features));
        EXPECT_TRUE (sameArray ("flux after odd calls", o.spectralFlux->flux, ref.flux.flux));
        EXPECT_TRUE (sameArray ("slopes after odd calls", o.spectralSlope->slopes, ref.slope.slopes));
        EXPECT_TRUE (sameArray ("variances after odd calls", o.variancePeriodicity->variances,
                                ref.variancePeriodicity.variances));
    }
    // The material reaches both answers, so both sides of every stump are exercised.
    EXPECT_GT (speechDecisions, 0);
}
