#include "metering/SpeechFeatureTrackers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

// SSE2 is part of every x86-64 processor; the vector kernels use GCC's vector types and target
// attributes. Elsewhere (or built with -DKESTRA_SPEECH_SSE=0) the same operations run one lane
// at a time.
#if !defined(KESTRA_SPEECH_SSE)
#if defined(__SSE2__) && defined(__GNUC__)
#define KESTRA_SPEECH_SSE 1
#else
#define KESTRA_SPEECH_SSE 0
#endif
#endif
#if KESTRA_SPEECH_SSE
#include <emmintrin.h>
#endif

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

namespace
{
// Twiddle factors of every butterfly span, made once by the same float recurrence the transform
// is defined with (they depend on the span only), and the swap pairs of the bit reversal.
struct FftTables
{
    // Span s (4 to 1024) keeps its s/2 factors from index s/2 on, so those of span 8 and up are
    // aligned for vector loads.
    alignas (16) float twiddleReal[1024];
    alignas (16) float twiddleImaginary[1024];
    // Size 2^b keeps its swap pairs from swapStart[b] to swapStart[b + 1].
    uint16_t swaps[2 * 1024][2];
    int swapStart[12];
    // Size n keeps at n + k the position of bin k in the transform's output before reordering.
    uint16_t reversed[2048];

    FftTables()
    {
        for (int span = 4; span <= 1024; span *= 2)
        {
            const int half = span / 2;
            const float stepReal = (float)std::cos (twoPi / span);
            const float stepImaginary = (float)-std::sin (twoPi / span);
            float re = 1.0f, im = 0.0f;
            for (int j = 0; j < half; ++j)
            {
                twiddleReal[half + j] = re;
                twiddleImaginary[half + j] = im;
                const float nextReal = re * stepReal - im * stepImaginary;
                im = re * stepImaginary + im * stepReal;
                re = nextReal;
            }
        }
        int count = 0;
        for (int bits = 0; bits <= 10; ++bits)
        {
            reversed[1 << bits] = 0;
            swapStart[bits] = count;
            const int n = 1 << bits;
            for (int i = 1, j = 0; i < n; ++i)
            {
                int bit = n >> 1;
                for (; (j & bit) != 0; bit >>= 1)
                    j ^= bit;
                j |= bit;
                reversed[n + i] = (uint16_t)j;
                if (i < j)
                {
                    swaps[count][0] = (uint16_t)i;
                    swaps[count][1] = (uint16_t)j;
                    ++count;
                }
            }
        }
        swapStart[11] = count;
    }
};

const FftTables& fftTables()
{
    static const FftTables tables;
    return tables;
}

int bitCount (uint64_t v)
{
    v = v - ((v >> 1) & 0x5555555555555555ull);
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return (int)((v * 0x0101010101010101ull) >> 56);
}

int log2Of (int n)
{
    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    return bits;
}

#if defined(__GNUC__)
#define KESTRA_SPEECH_INLINE inline __attribute__ ((always_inline))
#else
#define KESTRA_SPEECH_INLINE inline
#endif

// The kernels below are written once over a lane type V: float (one lane), or four or eight
// floats as a GCC vector, whose operators work lane by lane with the same rounding as float.
// (Values of the wide types pass by reference only, so no call boundary depends on their ABI.)
template <typename V> struct Complex
{
    V re, im;
};

template <typename V> KESTRA_SPEECH_INLINE void load (Complex<V>& c, const float* re, const float* im, int i)
{
    std::memcpy (&c.re, re + i, sizeof (V));
    std::memcpy (&c.im, im + i, sizeof (V));
}

template <typename V> KESTRA_SPEECH_INLINE void store (float* re, float* im, int i, const Complex<V>& c)
{
    std::memcpy (re + i, &c.re, sizeof (V));
    std::memcpy (im + i, &c.im, sizeof (V));
}

// One butterfly exactly as the transform defines it: u + v, and (u - v) times the twiddle.
template <typename V>
KESTRA_SPEECH_INLINE void butterfly (Complex<V>& u, Complex<V>& v, const Complex<V>& twiddle)
{
    const V dReal = u.re - v.re, dImaginary = u.im - v.im;
    u.re = u.re + v.re;
    u.im = u.im + v.im;
    v.re = dReal * twiddle.re - dImaginary * twiddle.im;
    v.im = dReal * twiddle.im + dImaginary * twiddle.re;
}

// A stage of the span on every group; the butterflies of a group are independent, so W of
// them run side by side (half a multiple of W).
template <typename V, int W>
KESTRA_SPEECH_INLINE void singleStage (float* re, float* im, int n, int span, const FftTables& t)
{
    const int half = span / 2;
    const float* twiddleReal = t.twiddleReal + half;
    const float* twiddleImaginary = t.twiddleImaginary + half;
    for (int g = 0; g < n; g += span)
        for (int j = 0; j < half; j += W)
        {
            Complex<V> u, v, twiddle;
            load (u, re, im, g + j);
            load (v, re, im, g + j + half);
            load (twiddle, twiddleReal, twiddleImaginary, j);
            butterfly (u, v, twiddle);
            store (re, im, g + j, u);
            store (re, im, g + j + half, v);
        }
}

// The stages of the span and of half of it together: in each group, the four elements a
// quarter span apart meet first in the outer stage's two butterflies and then in the inner
// stage's two, which need nothing else. Every butterfly is the one its stage computes.
template <typename V, int W>
KESTRA_SPEECH_INLINE void stagePair (float* re, float* im, int n, int span, const FftTables& t)
{
    const int half = span / 2, quarter = span / 4;
    const float* outerReal = t.twiddleReal + half;
    const float* outerImaginary = t.twiddleImaginary + half;
    const float* innerReal = t.twiddleReal + quarter;
    const float* innerImaginary = t.twiddleImaginary + quarter;
    for (int g = 0; g < n; g += span)
        for (int j = 0; j < quarter; j += W)
        {
            const int i0 = g + j, i1 = i0 + quarter, i2 = i0 + half, i3 = i2 + quarter;
            Complex<V> x0, x1, x2, x3, outer0, outer1, inner;
            load (x0, re, im, i0);
            load (x1, re, im, i1);
            load (x2, re, im, i2);
            load (x3, re, im, i3);
            load (outer0, outerReal, outerImaginary, j);
            load (outer1, outerReal, outerImaginary, j + quarter);
            load (inner, innerReal, innerImaginary, j);
            butterfly (x0, x2, outer0);
            butterfly (x1, x3, outer1);
            butterfly (x0, x1, inner);
            butterfly (x2, x3, inner);
            store (re, im, i0, x0);
            store (re, im, i1, x1);
            store (re, im, i2, x2);
            store (re, im, i3, x3);
        }
}

// Stages in pairs while a quarter span still fills W lanes; returns the span left.
template <typename V, int W>
KESTRA_SPEECH_INLINE int stagePairs (float* re, float* im, int n, int span, const FftTables& t)
{
    for (; span >= 16 && span / 4 >= W; span /= 4)
        stagePair<V, W> (re, im, n, span, t);
    return span;
}

// The last stage, span 2, without twiddles.
void spanTwo (float* real, float* imaginary, int from, int to)
{
    for (int g = from; g < to; g += 2)
    {
        const float uReal = real[g], uImaginary = imaginary[g];
        real[g] = uReal + real[g + 1];
        imaginary[g] = uImaginary + imaginary[g + 1];
        real[g + 1] = uReal - real[g + 1];
        imaginary[g + 1] = uImaginary - imaginary[g + 1];
    }
}

// The stage of span 4 and the last stage of span 2 touch only the four elements of one group, so
// they run together on each group, from the given group on.
void lastStagesFrom (float* real, float* imaginary, int from, int n, const FftTables& t)
{
    if (n == 2)
    {
        spanTwo (real, imaginary, 0, 2);
        return;
    }
    const Complex<float> first = {t.twiddleReal[2], t.twiddleImaginary[2]};
    const Complex<float> second = {t.twiddleReal[3], t.twiddleImaginary[3]};
    for (int g = from; g < n; g += 4)
    {
        Complex<float> x0, x1, x2, x3;
        load (x0, real, imaginary, g);
        load (x1, real, imaginary, g + 1);
        load (x2, real, imaginary, g + 2);
        load (x3, real, imaginary, g + 3);
        butterfly (x0, x2, first);
        butterfly (x1, x3, second);
        store (real, imaginary, g, x0);
        store (real, imaginary, g + 1, x1);
        store (real, imaginary, g + 2, x2);
        store (real, imaginary, g + 3, x3);
        spanTwo (real, imaginary, g, g + 4);
    }
}

void stagesPortable (float* re, float* im, int n, const FftTables& t)
{
    const int span = stagePairs<float, 1> (re, im, n, n, t);
    if (span == 8)
        singleStage<float, 1> (re, im, n, 8, t);
    lastStagesFrom (re, im, 0, n, t);
}

#if KESTRA_SPEECH_SSE
typedef float Float4 __attribute__ ((vector_size (16)));
typedef float Float8 __attribute__ ((vector_size (32)));

// Spans 4 and 2 on four groups at a time: transposed, lane i holds group i and each register
// one position of the group.
KESTRA_SPEECH_INLINE int lastStagesSse (float* real, float* imaginary, int n, const FftTables& t)
{
    const __m128 firstReal = _mm_set1_ps (t.twiddleReal[2]), firstImaginary = _mm_set1_ps (t.twiddleImaginary[2]);
    const __m128 secondReal = _mm_set1_ps (t.twiddleReal[3]), secondImaginary = _mm_set1_ps (t.twiddleImaginary[3]);
    int g = 0;
    for (; g + 16 <= n; g += 16)
    {
        __m128 r0 = _mm_loadu_ps (real + g), r1 = _mm_loadu_ps (real + g + 4);
        __m128 r2 = _mm_loadu_ps (real + g + 8), r3 = _mm_loadu_ps (real + g + 12);
        __m128 i0 = _mm_loadu_ps (imaginary + g), i1 = _mm_loadu_ps (imaginary + g + 4);
        __m128 i2 = _mm_loadu_ps (imaginary + g + 8), i3 = _mm_loadu_ps (imaginary + g + 12);
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        _MM_TRANSPOSE4_PS (i0, i1, i2, i3);

        // Span 4: (0, 2) with the first twiddle, (1, 3) with the second.
        const __m128 d0Real = _mm_sub_ps (r0, r2), d0Imaginary = _mm_sub_ps (i0, i2);
        const __m128 a0Real = _mm_add_ps (r0, r2), a0Imaginary = _mm_add_ps (i0, i2);
        const __m128 b2Real = _mm_sub_ps (_mm_mul_ps (d0Real, firstReal), _mm_mul_ps (d0Imaginary, firstImaginary));
        const __m128 b2Imaginary =
            _mm_add_ps (_mm_mul_ps (d0Real, firstImaginary), _mm_mul_ps (d0Imaginary, firstReal));
        const __m128 d1Real = _mm_sub_ps (r1, r3), d1Imaginary = _mm_sub_ps (i1, i3);
        const __m128 a1Real = _mm_add_ps (r1, r3), a1Imaginary = _mm_add_ps (i1, i3);
        const __m128 b3Real =
            _mm_sub_ps (_mm_mul_ps (d1Real, secondReal), _mm_mul_ps (d1Imaginary, secondImaginary));
        const __m128 b3Imaginary =
            _mm_add_ps (_mm_mul_ps (d1Real, secondImaginary), _mm_mul_ps (d1Imaginary, secondReal));

        // Span 2: (0, 1) and (2, 3).
        r0 = _mm_add_ps (a0Real, a1Real);
        r1 = _mm_sub_ps (a0Real, a1Real);
        r2 = _mm_add_ps (b2Real, b3Real);
        r3 = _mm_sub_ps (b2Real, b3Real);
        i0 = _mm_add_ps (a0Imaginary, a1Imaginary);
        i1 = _mm_sub_ps (a0Imaginary, a1Imaginary);
        i2 = _mm_add_ps (b2Imaginary, b3Imaginary);
        i3 = _mm_sub_ps (b2Imaginary, b3Imaginary);

        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        _MM_TRANSPOSE4_PS (i0, i1, i2, i3);
        _mm_storeu_ps (real + g, r0);
        _mm_storeu_ps (real + g + 4, r1);
        _mm_storeu_ps (real + g + 8, r2);
        _mm_storeu_ps (real + g + 12, r3);
        _mm_storeu_ps (imaginary + g, i0);
        _mm_storeu_ps (imaginary + g + 4, i1);
        _mm_storeu_ps (imaginary + g + 8, i2);
        _mm_storeu_ps (imaginary + g + 12, i3);
    }
    return g;
}

KESTRA_SPEECH_INLINE void narrowStages (float* re, float* im, int n, int span, const FftTables& t)
{
    span = stagePairs<Float4, 4> (re, im, n, span, t);
    if (span == 8)
        singleStage<Float4, 4> (re, im, n, 8, t);
    lastStagesFrom (re, im, lastStagesSse (re, im, n, t), n, t);
}

void stagesSse (float* re, float* im, int n, const FftTables& t)
{
    narrowStages (re, im, n, n, t);
}

__attribute__ ((target ("avx"))) void stagesAvx (float* re, float* im, int n, const FftTables& t)
{
    // Eight lanes while a quarter span fills them, then four.
    narrowStages (re, im, n, stagePairs<Float8, 8> (re, im, n, n, t), t);
}
#endif

enum FftLevel
{
    fftPortable = 0,
    fftSse = 1,
    fftAvx = 2,
};

int bestFftLevel()
{
#if KESTRA_SPEECH_SSE
    static const int level = __builtin_cpu_supports ("avx") ? fftAvx : fftSse;
    return level;
#else
    return fftPortable;
#endif
}

void runStages (float* real, float* imaginary, int n, int level, const FftTables& t)
{
    level = std::min (level, bestFftLevel());
#if KESTRA_SPEECH_SSE
    if (level == fftAvx)
        stagesAvx (real, imaginary, n, t);
    else if (level == fftSse)
        stagesSse (real, imaginary, n, t);
    else
#endif
        stagesPortable (real, imaginary, n, t);
}

int runFft (float* real, float* imaginary, int n, int level)
{
    if (n < 2 || n > 1024 || (n & (n - 1)) != 0)
        return -1;
    const FftTables& t = fftTables();
    runStages (real, imaginary, n, level, t);

    const int bits = log2Of (n);
    for (int s = t.swapStart[bits]; s < t.swapStart[bits + 1]; ++s)
    {
        const int i = t.swaps[s][0], j = t.swaps[s][1];
        std::swap (real[i], real[j]);
        std::swap (imaginary[i], imaginary[j]);
    }
    return 0;
}
// The transform of a supported size without the final reordering: bin k is left at position
// bitReversed (n)[k]. For callers that read the bins in their own order anyway.
const uint16_t* unorderedFft (float* real, float* imaginary, int n)
{
    const FftTables& t = fftTables();
    runStages (real, imaginary, n, bestFftLevel(), t);
    return t.reversed + n;
}
} // namespace

void speechPrepareTables()
{
    fftTables();
    bestFftLevel();
    hamming512();
    hamming1024();
}

int speechFft (float* real, float* imaginary, int n)
{
    return runFft (real, imaginary, n, bestFftLevel());
}

int speechFftAtLevel (float* real, float* imaginary, int n, int level)
{
    return runFft (real, imaginary, n, level);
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
#if KESTRA_SPEECH_SSE
    // Without zeros (or NaNs) in the sub-block every sample sets the state, so the crossings are
    // the changes between neighbouring signs, the first sample's measured against the state.
    uint64_t negative[4] = {}, nonZero[4] = {};
    const __m128 zero = _mm_setzero_ps();
    for (int w = 0; w < 4; ++w)
        for (int i = 0; i < 16; ++i)
        {
            const __m128 v = _mm_loadu_ps (x + w * 64 + i * 4);
            const uint64_t below = (uint64_t)_mm_movemask_ps (_mm_cmplt_ps (v, zero));
            const uint64_t above = (uint64_t)_mm_movemask_ps (_mm_cmpgt_ps (v, zero));
            negative[w] |= below << (i * 4);
            nonZero[w] |= (below | above) << (i * 4);
        }
    if ((nonZero[0] | nonZero[1] | nonZero[2] | nonZero[3]) == 0)
        return 0.0f; // all zeros: no crossing, the state stays
    if ((nonZero[0] & nonZero[1] & nonZero[2] & nonZero[3]) == ~(uint64_t)0)
    {
        uint64_t carry = (uint64_t)negativeState;
        int count = 0;
        for (int w = 0; w < 4; ++w)
        {
            count += bitCount (negative[w] ^ ((negative[w] << 1) | carry));
            carry = negative[w] >> 63;
        }
        negativeState = (int32_t)carry;
        return (float)count;
    }
#endif
    int32_t state = negativeState;
    int count = 0;
    for (int n = 0; n < speechSubBlockSize; ++n)
    {
        const int32_t next = (int32_t)(x[n] < 0.0f) | (state & (int32_t)!(x[n] > 0.0f));
        count += next ^ state;
        state = next;
    }
    negativeState = state;
    return (float)count;
}

void speechMeasureFrame (const float* frame, speechFrameMeasures& m)
{
#if KESTRA_SPEECH_SSE
    // Lane q works on sub-block q (transposed four samples at a time), so every sum still runs
    // over its own samples in order. A half-frame's sums continue in the second pass from where
    // its first sub-block's left off; its sum of samples over the first sub-block is that
    // sub-block's own sum.
    const __m128 signBit = _mm_set1_ps (-0.0f);
    __m128 sum = _mm_setzero_ps(), squares = _mm_setzero_ps(), magnitudes = _mm_setzero_ps();
    __m128 peak = _mm_set1_ps (1.0f);
    for (int n = 0; n < 256; n += 4)
    {
        __m128 c0 = _mm_loadu_ps (frame + n), c1 = _mm_loadu_ps (frame + 256 + n);
        __m128 c2 = _mm_loadu_ps (frame + 512 + n), c3 = _mm_loadu_ps (frame + 768 + n);
        _MM_TRANSPOSE4_PS (c0, c1, c2, c3);
        for (const __m128 c : {c0, c1, c2, c3})
        {
            const __m128 magnitude = _mm_andnot_ps (signBit, c);
            sum = _mm_add_ps (sum, c);
            squares = _mm_add_ps (squares, _mm_mul_ps (c, c));
            magnitudes = _mm_add_ps (magnitudes, magnitude);
            peak = _mm_max_ps (magnitude, peak); // a NaN sample keeps the peak, as std::max does
        }
    }
    const __m128 count = _mm_set1_ps (256.0f);
    const __m128 mean = _mm_div_ps (sum, count);
    _mm_storeu_ps (m.energy, _mm_div_ps (squares, count));

    // Lanes 1 and 3 carry the half-frames on; lanes 0 and 2 are spare.
    const __m128 halfStartMask = _mm_castsi128_ps (_mm_set_epi32 (-1, 0, -1, 0));
    __m128 halfSum = _mm_and_ps (halfStartMask, _mm_shuffle_ps (sum, sum, _MM_SHUFFLE (2, 2, 0, 0)));
    __m128 halfMagnitudes =
        _mm_and_ps (halfStartMask, _mm_shuffle_ps (magnitudes, magnitudes, _MM_SHUFFLE (2, 2, 0, 0)));
    __m128 deviations = _mm_setzero_ps();
    for (int n = 0; n < 256; n += 4)
    {
        __m128 c0 = _mm_loadu_ps (frame + n), c1 = _mm_loadu_ps (frame + 256 + n);
        __m128 c2 = _mm_loadu_ps (frame + 512 + n), c3 = _mm_loadu_ps (frame + 768 + n);
        _MM_TRANSPOSE4_PS (c0, c1, c2, c3);
        for (const __m128 c : {c0, c1, c2, c3})
        {
            const __m128 d = _mm_sub_ps (c, mean);
            deviations = _mm_add_ps (deviations, _mm_mul_ps (d, d));
            halfSum = _mm_add_ps (halfSum, c);
            halfMagnitudes = _mm_add_ps (halfMagnitudes, _mm_andnot_ps (signBit, c));
        }
    }
    _mm_storeu_ps (m.variance, _mm_div_ps (deviations, count));
    float lanes[4];
    _mm_storeu_ps (lanes, halfSum);
    m.halfSum[0] = lanes[1];
    m.halfSum[1] = lanes[3];
    _mm_storeu_ps (lanes, halfMagnitudes);
    m.halfMagnitudes[0] = lanes[1];
    m.halfMagnitudes[1] = lanes[3];
    _mm_storeu_ps (lanes, peak);
    m.halfPeak[0] = std::max (lanes[0], lanes[1]);
    m.halfPeak[1] = std::max (lanes[2], lanes[3]);
#else
    for (int q = 0; q < 4; ++q)
    {
        m.energy[q] = speechSubBlockEnergy (frame + q * speechSubBlockSize);
        m.variance[q] = speechSubBlockVariance (frame + q * speechSubBlockSize);
    }
    for (int h = 0; h < 2; ++h)
    {
        const float* x = frame + h * speechHalfFrameSize;
        float magnitudes = 0.0f, sum = 0.0f, peak = 1.0f;
        for (int n = 0; n < speechHalfFrameSize; ++n)
        {
            magnitudes += std::fabs (x[n]);
            sum += x[n];
            peak = std::max (peak, std::fabs (x[n]));
        }
        m.halfMagnitudes[h] = magnitudes;
        m.halfSum[h] = sum;
        m.halfPeak[h] = peak;
    }
#endif
}

// ---------------------------------------------------------------------------------------------

void spectralFluxTracker::init()
{
    std::memset (this, 0, sizeof (*this));
}

void spectralFluxTracker::update (const float* frame)
{
    float peak = 1.0f;
    for (int n = 0; n < 1024; ++n)
        peak = std::max (peak, std::fabs (frame[n]));
    update (frame, peak);
}

void spectralFluxTracker::update (const float* frame, float peak)
{
    const float* window = hamming1024();
    int n = 0;
#if KESTRA_SPEECH_SSE
    const __m128 peaks = _mm_set1_ps (peak);
    for (; n < 1024; n += 4)
    {
        _mm_storeu_ps (real + n, _mm_mul_ps (_mm_div_ps (_mm_loadu_ps (frame + n), peaks), _mm_loadu_ps (window + n)));
        _mm_storeu_ps (imaginary + n, _mm_setzero_ps());
    }
#endif
    for (; n < 1024; ++n)
    {
        real[n] = frame[n] / peak * window[n];
        imaginary[n] = 0.0f;
    }
    const uint16_t* binAt = unorderedFft (real, imaginary, 1024);

    // Bins 0 to 511 are the even positions of the unordered output: their magnitudes are taken
    // there, four at a time, and then read in bin order.
    float atPosition[512];
    int p = 0;
#if KESTRA_SPEECH_SSE
    // A float square root is the double one rounded to float (double carries more than twice
    // the bits), so the vector root gives the same magnitudes.
    const __m128 zero = _mm_setzero_ps();
    for (; p < 512; p += 4)
    {
        const __m128 re = _mm_shuffle_ps (_mm_loadu_ps (real + 2 * p), _mm_loadu_ps (real + 2 * p + 4),
                                          _MM_SHUFFLE (2, 0, 2, 0));
        const __m128 im = _mm_shuffle_ps (_mm_loadu_ps (imaginary + 2 * p), _mm_loadu_ps (imaginary + 2 * p + 4),
                                          _MM_SHUFFLE (2, 0, 2, 0));
        const __m128 power = _mm_add_ps (_mm_mul_ps (re, re), _mm_mul_ps (im, im));
        _mm_storeu_ps (atPosition + p, _mm_and_ps (_mm_cmpgt_ps (power, zero), _mm_sqrt_ps (power)));
    }
#endif
    for (; p < 512; ++p)
    {
        const float power = real[2 * p] * real[2 * p] + imaginary[2 * p] * imaginary[2 * p];
        atPosition[p] = power > 0.0f ? squareRoot (power) : 0.0f;
    }
    float magnitude[512];
    float energy = 0.0f;
    int k = 0;
    for (; k < 512; ++k)
    {
        magnitude[k] = atPosition[binAt[k] >> 1];
        energy += previousMagnitude[k] * previousMagnitude[k] + magnitude[k] * magnitude[k];
    }
    const float meanEnergy = energy / 1024.0f;
    const float norm = meanEnergy > 0.0f ? squareRoot (meanEnergy) : 1.0f;

    // The lowest and highest bins carry hum and the anti-alias roll-off, not speech.
    float sum = 0.0f;
    for (k = 0; k < 7; ++k)
    {
        const float scaled = 0.0f / norm;
        sum += scaled * scaled;
    }
    for (; k <= 499; ++k)
    {
        const float scaled = (magnitude[k] - previousMagnitude[k]) / norm;
        sum += scaled * scaled;
    }
    for (; k < 512; ++k)
    {
        const float scaled = 0.0f / norm;
        sum += scaled * scaled;
    }
    std::memcpy (previousMagnitude, magnitude, sizeof (previousMagnitude));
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
    float magnitudes = 0.0f, sum = 0.0f, peak = 1.0f;
    for (int n = 0; n < 512; ++n)
    {
        magnitudes += std::fabs (halfFrame[n]);
        sum += halfFrame[n];
        peak = std::max (peak, std::fabs (halfFrame[n]));
    }
    update (halfFrame, magnitudes, sum, peak);
}

void spectralSlopeTracker::update (const float* halfFrame, float magnitudes, float sum, float peak)
{
    if (magnitudes < 5120.0f)
    {
        slopes[position] = 0.0f;
        position = (position + 1) % 64;
        return;
    }

    const float mean = sum / 512.0f;
    peaks[peakPosition] = peak;
    peakPosition = (peakPosition + 1) % 16;
    float scale = 1.0f;
    for (float p : peaks)
        scale = std::max (scale, p);

    const float* window = hamming512();
    int n = 0;
#if KESTRA_SPEECH_SSE
    const __m128 means = _mm_set1_ps (mean), scales = _mm_set1_ps (scale);
    for (; n < 512; n += 4)
    {
        const __m128 centred = _mm_sub_ps (_mm_loadu_ps (halfFrame + n), means);
        _mm_storeu_ps (real + n, _mm_div_ps (_mm_mul_ps (centred, _mm_loadu_ps (window + n)), scales));
        _mm_storeu_ps (imaginary + n, _mm_setzero_ps());
    }
#endif
    for (; n < 512; ++n)
    {
        real[n] = (halfFrame[n] - mean) * window[n] / scale;
        imaginary[n] = 0.0f;
    }
    const uint16_t* binAt = unorderedFft (real, imaginary, 512);

    // The logarithms first, so that no sum has to live across the calls.
    float y[256];
    for (int k = 0; k < 256; ++k)
    {
        const int i = binAt[k];
        const float power = real[i] * real[i] + imaginary[i] * imaginary[i];
        y[k] = power > 0.0f ? (float)(10.0 * (double)std::log10 (power)) : -120.0f;
    }
    float sumY = 0.0f, sumKY = 0.0f, sumK = 0.0f;
    for (int k = 0; k < 256; ++k)
    {
        sumY += y[k];
        sumKY += (float)k * y[k];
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
    record (speechSubBlockEnergy (subBlock));
}

void energyDipTracker::record (float energy)
{
    energies[position] = energy;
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
    record (speechZeroCrossings (subBlock, negativeState));
}

void zeroCrossingSkewTracker::record (float crossings)
{
    counts[position] = crossings;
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
    record (speechZeroCrossings (subBlock, negativeState));
}

void zeroCrossingMedianTracker::record (float crossings)
{
    counts[position] = crossings;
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
    record (speechSubBlockVariance (subBlock));
}

void variancePeriodicityTracker::record (float variance)
{
    variances[position] = variance;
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
    record (speechSubBlockEnergy (subBlock));
}

void energyPeriodicityTracker::record (float energy)
{
    energies[position] = energy;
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
