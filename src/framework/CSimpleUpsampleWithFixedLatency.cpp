/*
 * Raises the sample rate of each float channel by 4 or 6, using a polyphase split of a fixed
 * symmetric 96-tap prototype. init splits the prototype into one row of taps per output phase and
 * sizes a history per channel. process appends each block to that history, after the last taps - 1
 * samples of the previous block, and computes ratio outputs per input position as dot products of
 * the phase rows with a sliding window. It then moves the tail to the front for the next call.
 * Each call picks its kernels from the vector library's bound level and a process-wide switch for
 * 512-bit kernels; the vector kernels take whole groups of positions and the in-order loop
 * finishes the rest.
 */
#include "framework/CSimpleUpsampleWithFixedLatency.h"

#include <atomic>
#include <climits>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Left undefined on other targets, where #if reads it as 0 and only VectorLib's dot product and
// interpolateInOrder run.
#define KESTRA_UPSAMPLER_SIMD 1
#endif

namespace vantor
{

namespace
{
// Symmetric prototypes: entries 0 to 47 are stored, entry 95 - n equals entry n.
constexpr double prototypeHalf4[48] = {
    -0.000537212312850025, -0.00188722437950775, -0.00252097351116202, -0.00132550839659717,
    0.00162639589390085,   0.00470230633615289,  0.00552984049514819,  0.0026557314360756,
    -0.00304443782273265,  -0.00834795648181342, -0.00940871810408535, -0.00436399779562528,
    0.00485973218204932,   0.0130033068651128,   0.0143528785682267,   0.00653890768162194,
    -0.00716980437746557,  -0.0189287916594305,  -0.0206518114165073,  -0.00931440852106021,
    0.0101250279796691,    0.026534020538111,    0.0287700489935804,   0.0129098612238106,
    -0.0139768336037496,   -0.0365186398004841,  -0.0395187333919916,  -0.0177171941634317,
    0.0191853949935122,    0.0501961757176063,   0.0544626035564545,   0.0245148259917405,
    -0.0266939933979968,   -0.0703535790123837,  -0.0770500083997211,  -0.0350920190813231,
    0.0387755609228414,    0.10407415568971,     0.116596040494415,    0.0546352466702986,
    -0.0625870665128823,   -0.17598026526071,    -0.209642290777796,   -0.106839489159221,
    0.138093584809715,     0.468594253839777,    0.783052148833054,    0.974334972996265,
};

constexpr double prototypeHalf6[48] = {
    0.00292299430488599,  0.00470413406911518,   0.00491296519498195,  0.0037385809366161,
    0.0018455783584709,   0.000103942156504512,  -0.000763871620986446, -0.000488385377796696,
    0.000610465725126768, 0.00172345292958782,   0.0018724697768051,   0.000348850104538741,
    -0.00289041945050141, -0.0070338223312188,   -0.0105439438666213,  -0.0116108892243151,
    -0.00881762992210438, -0.0018072657957928,   0.00829481597453711,  0.0189065826491099,
    0.0265436366561325,   0.0278139641484088,    0.0205988725564284,   0.00505823322822465,
    -0.0159072346312703,  -0.036990696229878,    -0.0516526352083873,  -0.0539163525472661,
    -0.0403388630201013,  -0.0115834534946023,   0.0269516502134536,   0.0657989706901008,
    0.0934070146138351,   0.0990939505057747,    0.0762937897888064,   0.0252440492903235,
    -0.0456960505231392,  -0.120641501208083,    -0.178794552582648,   -0.198664367011141,
    -0.163028501197792,   -0.0635013023906862,   0.0964275628379718,   0.300736466816234,
    0.522933486887452,    0.73054501294722,      0.891152782444209,    0.978702504534071,
};

// Expands a stored half to all 96 values at compile time; for example, half[0] fills values[0] and
// values[95], and half[47] fills values[47] and values[48].
struct Prototype
{
    double values[96];

    explicit constexpr Prototype (const double (&half)[48]) : values()
    {
        for (int n = 0; n < 48; ++n)
        {
            values[n] = half[n];
            values[95 - n] = half[n];
        }
    }
};

// Constant-initialised, so getPrototype hands out pointers to static storage that stays valid for
// the program's life.
constexpr Prototype prototype4 (prototypeHalf4);
constexpr Prototype prototype6 (prototypeHalf6);

// Room in each history buffer beyond the block for the kept tail: 48 covers taps - 1 for both
// ratios (23 for ratio 4, 15 for ratio 6), and init's overflow bound uses the same value.
constexpr int historyExtra = 48;

// The rows a block is filtered with, by output phase: phase i uses row ratio - 1 - i.
struct PhaseRows
{
    // process sets only the first ratio entries; the rest stay null.
    const float* row[CSimpleUpsampleWithFixedLatency::maxRatio];
};

// output[k * ratio + i] = sum over t of row_i[t] * history[k + t], the taps added in order from the
// first. Every kernel below keeps that order in each lane, so all of them, and the portable back
// end's dot product, give the same bits, and the output does not depend on how the signal is cut
// into blocks.
void interpolateInOrder (const PhaseRows& rows, int ratio, int taps, const float* history, float* output,
                         int first, int end)
{
    // Indices are absolute, so a caller can resume at first after a vector kernel; with ratio 4
    // and taps 24, position k reads history[k..k+23] and writes output[4k..4k+3].
    for (int k = first; k < end; ++k)
        for (int i = 0; i < ratio; ++i)
        {
            const float* row = rows.row[i];
            float sum = 0.0f;
            for (int t = 0; t < taps; ++t)
                sum += row[t] * history[k + t];
            output[k * ratio + i] = sum;
        }
}

#if KESTRA_UPSAMPLER_SIMD
// Several input positions at once, one lane each: every history sample loaded is used for all
// phases, and no horizontal sums are needed. Returns the number of positions done.
template <int ratio>
__attribute__ ((target ("sse2"))) int interpolateSse (const PhaseRows& rows, int taps, const float* history,
                                                      float* output, int n)
{
    constexpr int lanes = 4;
    int k = 0;
    // Groups of four positions; k stops at the largest multiple of 4 not above n, and the caller
    // finishes the rest.
    for (; k + lanes <= n; k += lanes)
    {
        __m128 sums[ratio];
#pragma GCC unroll 6
        for (int i = 0; i < ratio; ++i)
            sums[i] = _mm_setzero_ps();
        for (int t = 0; t < taps; ++t)
        {
            // Lane j holds the sample that position k + j multiplies by tap t, so one load serves
            // every phase.
            const __m128 x = _mm_loadu_ps (history + k + t);
#pragma GCC unroll 6
            for (int i = 0; i < ratio; ++i)
                sums[i] = _mm_add_ps (sums[i], _mm_mul_ps (_mm_set1_ps (rows.row[i][t]), x));
        }
        float* out = output + k * ratio;
        if constexpr (ratio == 4)
        {
            // Transposes the four phase vectors so that register j holds the four outputs of
            // position k + j, which sit next to each other in output.
            _MM_TRANSPOSE4_PS (sums[0], sums[1], sums[2], sums[3]);
            for (int j = 0; j < lanes; ++j)
                _mm_storeu_ps (out + j * ratio, sums[j]);
        }
        else
        {
            // For ratio 6 the lanes are spilled and scattered: lane j of phase i goes to out[j * 6
            // + i].
            alignas (16) float lane[ratio][lanes];
#pragma GCC unroll 6
            for (int i = 0; i < ratio; ++i)
                _mm_store_ps (lane[i], sums[i]);
            for (int j = 0; j < lanes; ++j)
                for (int i = 0; i < ratio; ++i)
                    out[j * ratio + i] = lane[i][j];
        }
    }
    return k;
}

// Lanes j of the phases' sums become the outputs of position k + j.
template <int ratio>
inline __attribute__ ((always_inline, target ("avx"))) void storeAvx (const __m256 (&sums)[ratio], float* out)
{
    if constexpr (ratio == 4)
    {
        // Within each 128-bit half, a and c pair phases 0/1 and 2/3 lane by lane. The shuffles
        // then give p0 the four phases of positions 0 and 4, p1 those of 1 and 5, p2 those of 2
        // and 6, and p3 those of 3 and 7. The permutes store positions 0-1, 2-3, 4-5 and 6-7 in
        // order.
        const __m256 a = _mm256_unpacklo_ps (sums[0], sums[1]);
        const __m256 b = _mm256_unpackhi_ps (sums[0], sums[1]);
        const __m256 c = _mm256_unpacklo_ps (sums[2], sums[3]);
        const __m256 d = _mm256_unpackhi_ps (sums[2], sums[3]);
        const __m256 p0 = _mm256_shuffle_ps (a, c, 0x44);
        const __m256 p1 = _mm256_shuffle_ps (a, c, 0xEE);
        const __m256 p2 = _mm256_shuffle_ps (b, d, 0x44);
        const __m256 p3 = _mm256_shuffle_ps (b, d, 0xEE);
        _mm256_storeu_ps (out, _mm256_permute2f128_ps (p0, p1, 0x20));
        _mm256_storeu_ps (out + 8, _mm256_permute2f128_ps (p2, p3, 0x20));
        _mm256_storeu_ps (out + 16, _mm256_permute2f128_ps (p0, p1, 0x31));
        _mm256_storeu_ps (out + 24, _mm256_permute2f128_ps (p2, p3, 0x31));
    }
    else
    {
        // Same spill and scatter as the SSE kernel, eight positions wide.
        alignas (32) float lane[ratio][8];
#pragma GCC unroll 6
        for (int i = 0; i < ratio; ++i)
            _mm256_store_ps (lane[i], sums[i]);
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < ratio; ++i)
                out[j * ratio + i] = lane[i][j];
    }
}

template <int ratio>
__attribute__ ((target ("avx"))) int interpolateAvx (const PhaseRows& rows, int taps, const float* history,
                                                     float* output, int n)
{
    constexpr int lanes = 8;
    int k = 0;
    // Two groups of positions at a time give the adder two independent chains per phase.
    for (; k + 2 * lanes <= n; k += 2 * lanes)
    {
        __m256 first[ratio], second[ratio];
#pragma GCC unroll 6
        for (int i = 0; i < ratio; ++i)
            first[i] = second[i] = _mm256_setzero_ps();
        for (int t = 0; t < taps; ++t)
        {
            // x serves positions k to k+7 and y positions k+8 to k+15; the highest index read, k +
            // 15 + taps - 1, stays below n + kept.
            const __m256 x = _mm256_loadu_ps (history + k + t);
            const __m256 y = _mm256_loadu_ps (history + k + lanes + t);
#pragma GCC unroll 6
            for (int i = 0; i < ratio; ++i)
            {
                const __m256 coefficient = _mm256_broadcast_ss (rows.row[i] + t);
                first[i] = _mm256_add_ps (first[i], _mm256_mul_ps (coefficient, x));
                second[i] = _mm256_add_ps (second[i], _mm256_mul_ps (coefficient, y));
            }
        }
        storeAvx<ratio> (first, output + k * ratio);
        storeAvx<ratio> (second, output + (k + lanes) * ratio);
    }
    // After the paired loop at most one group of eight remains; fewer than eight are left to the
    // caller.
    for (; k + lanes <= n; k += lanes)
    {
        __m256 sums[ratio];
#pragma GCC unroll 6
        for (int i = 0; i < ratio; ++i)
            sums[i] = _mm256_setzero_ps();
        for (int t = 0; t < taps; ++t)
        {
            const __m256 x = _mm256_loadu_ps (history + k + t);
#pragma GCC unroll 6
            for (int i = 0; i < ratio; ++i)
                sums[i] = _mm256_add_ps (sums[i], _mm256_mul_ps (_mm256_broadcast_ss (rows.row[i] + t), x));
        }
        storeAvx<ratio> (sums, output + k * ratio);
    }
    return k;
}

// Lanes j of the phases' sums become the outputs of position k + j (sixteen positions).
template <int ratio>
inline __attribute__ ((always_inline, target ("avx512f"))) void storeAvx512 (const __m512 (&sums)[ratio],
                                                                               float* out)
{
    if constexpr (ratio == 4)
    {
        // Phases 0 and 1 interleaved, and 2 and 3; then pairs of pairs, four positions per register.
        alignas (64) static const std::int32_t pairsLow[16] = {0, 16, 1, 17, 2, 18, 3, 19,
                                                                4, 20, 5, 21, 6, 22, 7, 23};
        alignas (64) static const std::int32_t pairsHigh[16] = {8,  24, 9,  25, 10, 26, 11, 27,
                                                                 12, 28, 13, 29, 14, 30, 15, 31};
        alignas (64) static const std::int32_t quadsLow[16] = {0, 1, 16, 17, 2, 3, 18, 19,
                                                                4, 5, 20, 21, 6, 7, 22, 23};
        alignas (64) static const std::int32_t quadsHigh[16] = {8,  9,  24, 25, 10, 11, 26, 27,
                                                                 12, 13, 28, 29, 14, 15, 30, 31};
        // Indices below 16 pick from the first operand, 16 and above from the second. The pair
        // indices interleave phases 0/1 (and 2/3) lane by lane, so abLow holds positions 0-7 and
        // abHigh positions 8-15. The quad indices then join two pairs into four whole positions
        // per register.
        const __m512i pl = _mm512_load_si512 (pairsLow);
        const __m512i ph = _mm512_load_si512 (pairsHigh);
        const __m512i ql = _mm512_load_si512 (quadsLow);
        const __m512i qh = _mm512_load_si512 (quadsHigh);
        const __m512 abLow = _mm512_permutex2var_ps (sums[0], pl, sums[1]);
        const __m512 abHigh = _mm512_permutex2var_ps (sums[0], ph, sums[1]);
        const __m512 cdLow = _mm512_permutex2var_ps (sums[2], pl, sums[3]);
        const __m512 cdHigh = _mm512_permutex2var_ps (sums[2], ph, sums[3]);
        // The four stores hold positions 0-3, 4-7, 8-11 and 12-15, each as phases 0 to 3.
        _mm512_storeu_ps (out, _mm512_permutex2var_ps (abLow, ql, cdLow));
        _mm512_storeu_ps (out + 16, _mm512_permutex2var_ps (abLow, qh, cdLow));
        _mm512_storeu_ps (out + 32, _mm512_permutex2var_ps (abHigh, ql, cdHigh));
        _mm512_storeu_ps (out + 48, _mm512_permutex2var_ps (abHigh, qh, cdHigh));
    }
    else
    {
        alignas (64) float lane[ratio][16];
#pragma GCC unroll 6
        for (int i = 0; i < ratio; ++i)
            _mm512_store_ps (lane[i], sums[i]);
        for (int j = 0; j < 16; ++j)
            for (int i = 0; i < ratio; ++i)
                out[j * ratio + i] = lane[i][j];
    }
}

// As interpolateAvx, sixteen positions per register.
template <int ratio>
__attribute__ ((target ("avx512f"))) int interpolateAvx512 (const PhaseRows& rows, int taps,
                                                           const float* history, float* output, int n)
{
    constexpr int lanes = 16;
    int k = 0;
    // Pairs of sixteen positions first, then at most one group of sixteen; process hands the
    // remainder to the AVX kernel.
    for (; k + 2 * lanes <= n; k += 2 * lanes)
    {
        __m512 first[ratio], second[ratio];
#pragma GCC unroll 6
        for (int i = 0; i < ratio; ++i)
            first[i] = second[i] = _mm512_setzero_ps();
        for (int t = 0; t < taps; ++t)
        {
            const __m512 x = _mm512_loadu_ps (history + k + t);
            const __m512 y = _mm512_loadu_ps (history + k + lanes + t);
#pragma GCC unroll 6
            for (int i = 0; i < ratio; ++i)
            {
                const __m512 coefficient = _mm512_set1_ps (rows.row[i][t]);
                first[i] = _mm512_add_ps (first[i], _mm512_mul_ps (coefficient, x));
                second[i] = _mm512_add_ps (second[i], _mm512_mul_ps (coefficient, y));
            }
        }
        storeAvx512<ratio> (first, output + k * ratio);
        storeAvx512<ratio> (second, output + (k + lanes) * ratio);
    }
    for (; k + lanes <= n; k += lanes)
    {
        __m512 sums[ratio];
#pragma GCC unroll 6
        for (int i = 0; i < ratio; ++i)
            sums[i] = _mm512_setzero_ps();
        for (int t = 0; t < taps; ++t)
        {
            const __m512 x = _mm512_loadu_ps (history + k + t);
#pragma GCC unroll 6
            for (int i = 0; i < ratio; ++i)
                sums[i] = _mm512_add_ps (sums[i], _mm512_mul_ps (_mm512_set1_ps (rows.row[i][t]), x));
        }
        storeAvx512<ratio> (sums, output + k * ratio);
    }
    return k;
}

// __builtin_cpu_init fills the feature data that __builtin_cpu_supports reads, so the check is
// valid even if it runs before static constructors.
bool processorHasAvx512() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx512f");
}
#endif

// Whether the 512-bit kernels may run; they need the processor's support and a bound back end of at
// least AVX.
std::atomic<bool> avx512Allowed{true};
} // namespace

// The processor is probed once, on the first call, and the function-local static keeps the answer.
bool CSimpleUpsampleWithFixedLatency::hasWideKernels() noexcept
{
#if KESTRA_UPSAMPLER_SIMD
    static const bool supported = processorHasAvx512();
    return supported;
#else
    return false;
#endif
}

void CSimpleUpsampleWithFixedLatency::allowWideKernels (bool allowed) noexcept
{
    // Relaxed order is enough because the flag guards no other data; process reads it once per
    // call, so a change applies from the next call on.
    avx512Allowed.store (allowed, std::memory_order_relaxed);
}

CSimpleUpsampleWithFixedLatency::CSimpleUpsampleWithFixedLatency()
{
    // process reads the level bound here on every call to choose its kernels.
    VectorLib::setup (VectorLib::Level::best);
}

// The pointers refer to constant storage; callers must not free them.
const double* CSimpleUpsampleWithFixedLatency::getPrototype (int r)
{
    if (r == 4)
        return prototype4.values;
    if (r == 6)
        return prototype6.values;
    return nullptr;
}

int CSimpleUpsampleWithFixedLatency::init (int channelsToUse, int maxBlock, int newRatio)
{
    // Cleared first so that any failed init leaves the object unable to process, even if it held a
    // valid setup before.
    ready = false;
    // Every count derived from the block size (history length, output length) must stay an int.
    if (channelsToUse <= 0 || maxBlock <= 0 || maxBlock > (INT_MAX - historyExtra) / maxRatio)
        return -1;

    numChannels = channelsToUse;
    maxBlockSize = maxBlock;
    // Zero-filled, so the first block is filtered as if silence came before it; reallocating also
    // drops the history of any earlier setup.
    history.allocate (numChannels, maxBlockSize + historyExtra);
    // Sized for the largest ratio and tap count; for ratio 4, rows 4 and 5 stay zero and unused.
    phaseRows.allocate (maxRatio, maxTapsPerPhase);

    const double* h = getPrototype (newRatio);
    if (h == nullptr)
        return -1;

    ratio = newRatio;
    // The 96 taps split into ratio rows: 24 per row for ratio 4, 16 for ratio 6.
    taps = numPrototypeTaps / ratio;
    for (int k = 0; k < numPrototypeTaps; ++k)
        phaseRows[k % ratio][k / ratio] = static_cast<float> (h[k]);
    // Half the prototype: 4 * 24 / 2 = 6 * 16 / 2 = 48 output samples, which is 12 input samples
    // at ratio 4 and 8 at ratio 6.
    latencyInOutputSamples = ratio * taps / 2;
    latencyInInputSamples = latencyInOutputSamples / ratio;
    ready = true;
    return 0;
}

int CSimpleUpsampleWithFixedLatency::process (const float* const* input, int numInputSamples,
                                              float* const* output)
{
    if (!ready || numInputSamples < 0 || numInputSamples > maxBlockSize || input == nullptr || output == nullptr)
        return -1;

    // n may be 0: nothing is copied or computed, the tail stays in place, and 0 is returned.
    const int n = numInputSamples;
    // Each position reads taps samples, so taps - 1 samples of the previous block precede the new
    // ones; with ratio 4 the block sits at hist[23..] and position k reads hist[k..k+23].
    const int kept = taps - 1;
    const std::int32_t level = VectorLib::getLevel();
#if KESTRA_UPSAMPLER_SIMD
    // Read once per call, so every channel of a block uses the same kernels.
    const bool wide = hasWideKernels() && avx512Allowed.load (std::memory_order_relaxed);
#endif
    PhaseRows rows{};
    // With ratio 4, output 4k uses row 3 and output 4k + 3 uses row 0.
    for (int i = 0; i < ratio; ++i)
        rows.row[i] = phaseRows[ratio - 1 - i];
    for (int c = 0; c < numChannels; ++c)
    {
        float* hist = history[c];
        // n is at most maxBlockSize, so hist + kept + n stays inside the maxBlockSize + 48
        // elements allocated.
        if (n > 0)
            std::memcpy (hist + kept, input[c], sizeof (float) * static_cast<std::size_t> (n));

        // By the prototype's symmetry, row ratio - 1 - i is row i reversed, so every output is one
        // dot product over contiguous history samples.
        float* out = output[c];
        if (level == VectorLib::Level::portable)
        {
            for (int k = 0; k < n; ++k)
            {
                const float* window = hist + k;
                for (int i = 0; i < ratio; ++i)
                    VectorLib::dotProduct (rows.row[i], window, out + k * ratio + i, taps);
            }
        }
        else
        {
            // The SIMD back ends' dot products pay a call and a horizontal sum per output; filtering
            // several positions at once in the lanes of the bound back end is several times faster.
            int done = 0;
#if KESTRA_UPSAMPLER_SIMD
            if (level >= VectorLib::Level::avx)
            {
                // Needs both the processor's support and the switch; this kernel returns a
                // multiple of 16.
                if (wide)
                    done = ratio == 4 ? interpolateAvx512<4> (rows, taps, hist, out, n)
                                      : interpolateAvx512<6> (rows, taps, hist, out, n);
                // The positions left over, fewer than sixteen, eight at a time.
                done += ratio == 4 ? interpolateAvx<4> (rows, taps, hist + done, out + done * ratio, n - done)
                                   : interpolateAvx<6> (rows, taps, hist + done, out + done * ratio, n - done);
            }
            else if (level >= VectorLib::Level::sse2)
                done = ratio == 4 ? interpolateSse<4> (rows, taps, hist, out, n)
                                  : interpolateSse<6> (rows, taps, hist, out, n);
#endif
            // Finishes positions done to n - 1, and covers all of them when no vector kernel
            // applied.
            interpolateInOrder (rows, ratio, taps, hist, out, done, n);
        }

        // Moves hist[n..n+kept-1] to the front for the next call; memmove because the ranges
        // overlap when n < kept, for example n = 10 and kept = 23.
        std::memmove (hist, hist + n, sizeof (float) * static_cast<std::size_t> (kept));
    }
    // Cannot overflow: init bounds maxBlockSize so that maxBlockSize * 6 fits in an int.
    return n * ratio;
}

} // namespace vantor
