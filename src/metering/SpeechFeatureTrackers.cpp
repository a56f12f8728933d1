#include "metering/SpeechFeatureTrackers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace vantor::Metering
{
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
        real[k] = real[k] * real[k] + imaginary[k] * imaginary[k];
        imaginary[k] = 0.0f;
    }
    speechFft (real, imaginary, n);
}

struct Stump
{
    int slot;
    float threshold;
    float polarity;
    float weight;
};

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
    if (n < 2 || n > 1024 || (n & (n - 1)) != 0)
        return -1;

    for (int span = n; span >= 4; span /= 2)
    {
        const int half = span / 2;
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
            const float nextReal = twiddleReal * stepReal - twiddleImaginary * stepImaginary;
            twiddleImaginary = twiddleReal * stepImaginary + twiddleImaginary * stepReal;
            twiddleReal = nextReal;
        }
    }

    for (int g = 0; g < n; g += 2)
    {
        const float uReal = real[g], uImaginary = imaginary[g];
        real[g] = uReal + real[g + 1];
        imaginary[g] = uImaginary + imaginary[g + 1];
        real[g + 1] = uReal - real[g + 1];
        imaginary[g + 1] = uImaginary - imaginary[g + 1];
    }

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

float speechSubBlockEnergy (const float* x)
{
    float sum = 0.0f;
    for (int n = 0; n < speechSubBlockSize; ++n)
        sum += x[n] * x[n];
    return sum / 256.0f;
}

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
    std::memset (this, 0, sizeof (*this));
}

void spectralFluxTracker::update (const float* frame)
{
    const float* window = hamming1024();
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
        energy += previousMagnitude[k] * previousMagnitude[k] + real[k] * real[k];
    }
    const float meanEnergy = energy / 1024.0f;
    const float norm = meanEnergy > 0.0f ? squareRoot (meanEnergy) : 1.0f;

    // The lowest and highest bins carry hum and the anti-alias roll-off, not speech.
    float sum = 0.0f;
    for (int k = 0; k < 512; ++k)
    {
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
    return mean > 0.0f ? naturalLog (mean) : 0.0f;
}

// ---------------------------------------------------------------------------------------------

void spectralSlopeTracker::init()
{
    std::memset (this, 0, sizeof (*this));
    std::fill (std::begin (peaks), std::end (peaks), 32768.0f);
}

void spectralSlopeTracker::update (const float* halfFrame)
{
    float magnitudes = 0.0f;
    for (int n = 0; n < 512; ++n)
        magnitudes += std::fabs (halfFrame[n]);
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
        const float y = power > 0.0f ? (float)(10.0 * (double)std::log10 (power)) : -120.0f;
        sumY += y;
        sumKY += (float)k * y;
        sumK += (float)k;
    }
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
    if (mean <= 0.0f)
        return 0.0f;

    float normalised = 0.0f;
    for (float v : variances)
        normalised += v / mean;
    const float normalisedMean = normalised / 128.0f;

    for (int k = 0; k < 128; ++k)
        real[k] = variances[(position + k) % 128] / mean - normalisedMean;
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
    const float mean = (ringSum + olderSum) / 256.0f;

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
        const float side = features[stump.slot] - stump.threshold < 0.0f ? -1.0f : 1.0f;
        total += side * stump.polarity * stump.weight;
    }
    return total;
}

int32_t stumpClassifier::decide (const float* features)
{
    scores[position] = score (features);
    position = (position + 1) % 4;
    const float total = scores[0] + scores[1] + scores[2] + scores[3];
    return total >= 0.0f ? 1 : 0;
}
} // namespace vantor::Metering
