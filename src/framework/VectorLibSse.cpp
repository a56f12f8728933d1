// SSE2, SSE3 and SSE4.2 back ends. Each kernel carries its own target attribute so the library
// builds without global instruction-set flags and the module still runs on any x86 processor; a
// kernel is only reached after set-up found its level on the processor.

#include "framework/VectorLibBackEnds.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cmath>
#include <immintrin.h>
#include <new>

#define KESTRA_SSE2 __attribute__ ((target ("sse2")))
#define KESTRA_SSE3 __attribute__ ((target ("sse3")))
#define KESTRA_SSE42 __attribute__ ((target ("sse4.2")))
// The always_inline helpers carry the SSE2 target so they can be inlined into kernels targeting
// SSE2, SSE3 or SSE4.2, all of which include SSE2. GCC and Clang refuse to inline a
// target-specific function into a caller whose target lacks it.
#define KESTRA_SSE2_INLINE inline __attribute__ ((always_inline, target ("sse2")))

namespace vantor
{
namespace VectorLib
{
namespace backend
{
namespace
{
// Single-precision constants shared by the vector and scalar paths of wrapPhase, so both use the
// very same rounded values; minusOneOverTwoPi is the negated reciprocal of twoPi.
constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;
constexpr float minusOneOverTwoPi = -0.15915494f;

// A negative count throws the same exception as a failed allocation instead of becoming a huge
// unsigned size. The count is widened to 64 bits before the multiply, so a count near the int32
// limit still gives the right byte count. The memory is aligned to sseAlignment and is released
// through freeFloats in the tables.
float* allocFloats16 (std::int32_t n)
{
    if (n < 0)
        throw std::bad_alloc();
    return static_cast<float*> (allocate (static_cast<std::uint64_t> (n) * sizeof (float), sseAlignment));
}

// Element-wise kernels: whole vectors of four, then the same scalar formula as the portable back end,
// so every element comes out bit for bit as there.

struct AddOp
{
    // Each operation struct has a vector overload for the blocked loops and a scalar overload for
    // the tail; overload resolution on __m128 versus float picks the right one inside binary and
    // binaryScalar.
    KESTRA_SSE2_INLINE __m128 operator() (__m128 a, __m128 b) const { return _mm_add_ps (a, b); }
    float operator() (float a, float b) const { return a + b; }
};
struct SubOp
{
    KESTRA_SSE2_INLINE __m128 operator() (__m128 a, __m128 b) const { return _mm_sub_ps (a, b); }
    float operator() (float a, float b) const { return a - b; }
};
struct MulOp
{
    KESTRA_SSE2_INLINE __m128 operator() (__m128 a, __m128 b) const { return _mm_mul_ps (a, b); }
    float operator() (float a, float b) const { return a * b; }
};
struct DivOp
{
    KESTRA_SSE2_INLINE __m128 operator() (__m128 a, __m128 b) const { return _mm_div_ps (a, b); }
    float operator() (float a, float b) const { return a / b; }
};
struct MaxOp
{
    KESTRA_SSE2_INLINE __m128 operator() (__m128 a, __m128 b) const { return _mm_max_ps (a, b); }
    // Matches _mm_max_ps lane for lane: both return the second operand when the values compare
    // equal or either is NaN, so max(NaN, 1) gives 1 and max(1, NaN) gives NaN on both paths.
    float operator() (float a, float b) const { return a > b ? a : b; }
};

// Works in place on srcDst in three stages: blocks of eight as two independent vector operations,
// then one block of four, then a scalar tail. For n = 13 that is elements 0 to 7, then 8 to 11,
// then 12 alone. Unaligned loads and stores accept any pointer, and an n of zero or below touches
// nothing.
template <class Op> KESTRA_SSE2_INLINE void binary (float* srcDst, const float* src, std::int32_t n)
{
    const Op op;
    std::int32_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m128 a0 = _mm_loadu_ps (srcDst + i), a1 = _mm_loadu_ps (srcDst + i + 4);
        const __m128 b0 = _mm_loadu_ps (src + i), b1 = _mm_loadu_ps (src + i + 4);
        _mm_storeu_ps (srcDst + i, op (a0, b0));
        _mm_storeu_ps (srcDst + i + 4, op (a1, b1));
    }
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (srcDst + i, op (_mm_loadu_ps (srcDst + i), _mm_loadu_ps (src + i)));
    for (; i < n; ++i)
        srcDst[i] = op (srcDst[i], src[i]);
}

template <class Op> KESTRA_SSE2_INLINE void binaryScalar (float* srcDst, float value, std::int32_t n)
{
    const Op op;
    // The scalar operand is broadcast to all four lanes once, outside the loops.
    const __m128 v = _mm_set1_ps (value);
    std::int32_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        _mm_storeu_ps (srcDst + i, op (_mm_loadu_ps (srcDst + i), v));
        _mm_storeu_ps (srcDst + i + 4, op (_mm_loadu_ps (srcDst + i + 4), v));
    }
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (srcDst + i, op (_mm_loadu_ps (srcDst + i), v));
    for (; i < n; ++i)
        srcDst[i] = op (srcDst[i], value);
}

// Non-template wrappers give each instantiation a plain function address with the SSE2 target, as
// the operation tables need.
KESTRA_SSE2 void add (float* d, const float* s, std::int32_t n)
{
    binary<AddOp> (d, s, n);
}
KESTRA_SSE2 void sub (float* d, const float* s, std::int32_t n)
{
    binary<SubOp> (d, s, n);
}
KESTRA_SSE2 void mul (float* d, const float* s, std::int32_t n)
{
    binary<MulOp> (d, s, n);
}
KESTRA_SSE2 void div (float* d, const float* s, std::int32_t n)
{
    binary<DivOp> (d, s, n);
}
KESTRA_SSE2 void maxEvery (float* d, const float* s, std::int32_t n)
{
    binary<MaxOp> (d, s, n);
}
KESTRA_SSE2 void addScalar (float* d, float v, std::int32_t n)
{
    binaryScalar<AddOp> (d, v, n);
}
KESTRA_SSE2 void mulScalar (float* d, float v, std::int32_t n)
{
    binaryScalar<MulOp> (d, v, n);
}

KESTRA_SSE2 void setZero (float* dst, std::int32_t n)
{
    // All bits zero, so the vector part writes +0.0 exactly as the scalar tail does.
    const __m128 z = _mm_setzero_ps();
    std::int32_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        _mm_storeu_ps (dst + i, z);
        _mm_storeu_ps (dst + i + 4, z);
    }
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (dst + i, z);
    for (; i < n; ++i)
        dst[i] = 0.0f;
}

KESTRA_SSE2 void addProduct (float* srcDst, const float* a, const float* b, std::int32_t n)
{
    std::int32_t i = 0;
    // The product is rounded before the add, in two separate instructions, as in the scalar tail.
    for (; i + 4 <= n; i += 4)
    {
        const __m128 p = _mm_mul_ps (_mm_loadu_ps (a + i), _mm_loadu_ps (b + i));
        _mm_storeu_ps (srcDst + i, _mm_add_ps (_mm_loadu_ps (srcDst + i), p));
    }
    for (; i < n; ++i)
        srcDst[i] += a[i] * b[i];
}

KESTRA_SSE2 void abs (float* srcDst, std::int32_t n)
{
    // Only the sign bit is set in -0.0, so andnot clears that bit and nothing else: -2.5 becomes
    // 2.5 and -0.0 becomes +0.0, as with std::fabs.
    const __m128 signBit = _mm_set1_ps (-0.0f);
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (srcDst + i, _mm_andnot_ps (signBit, _mm_loadu_ps (srcDst + i)));
    for (; i < n; ++i)
        srcDst[i] = std::fabs (srcDst[i]);
}

KESTRA_SSE2 void sqrt (float* srcDst, std::int32_t n)
{
    std::int32_t i = 0;
    // _mm_sqrt_ps is correctly rounded, as IEEE square root is, so the vector part and the tail
    // agree; negative inputs give NaN on both.
    for (; i + 4 <= n; i += 4)
        _mm_storeu_ps (srcDst + i, _mm_sqrt_ps (_mm_loadu_ps (srcDst + i)));
    for (; i < n; ++i)
        srcDst[i] = std::sqrt (srcDst[i]);
}

// A bitwise blend: the comparison masks passed in have each lane all ones or all zeros, so every
// lane comes wholly from ifSet or wholly from ifClear.
KESTRA_SSE2_INLINE __m128 select (__m128 mask, __m128 ifSet, __m128 ifClear)
{
    return _mm_or_ps (_mm_and_ps (mask, ifSet), _mm_andnot_ps (mask, ifClear));
}

KESTRA_SSE2 void thresholdBelow (float* srcDst, float level, float value, std::int32_t n)
{
    const __m128 l = _mm_set1_ps (level), v = _mm_set1_ps (value);
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 x = _mm_loadu_ps (srcDst + i);
        // An ordered less-than is false for NaN, so NaN lanes keep their value, as with the scalar
        // < below.
        _mm_storeu_ps (srcDst + i, select (_mm_cmplt_ps (x, l), v, x));
    }
    for (; i < n; ++i)
        if (srcDst[i] < level)
            srcDst[i] = value;
}

KESTRA_SSE2 void thresholdAbove (float* srcDst, float level, float value, std::int32_t n)
{
    const __m128 l = _mm_set1_ps (level), v = _mm_set1_ps (value);
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 x = _mm_loadu_ps (srcDst + i);
        // A greater-than test in place of thresholdBelow's less-than: with a level and value of 0,
        // every positive element becomes 0.
        _mm_storeu_ps (srcDst + i, select (_mm_cmpgt_ps (x, l), v, x));
    }
    for (; i < n; ++i)
        if (srcDst[i] > level)
            srcDst[i] = value;
}

KESTRA_SSE42 void thresholdBelow42 (float* srcDst, float level, float value, std::int32_t n)
{
    const __m128 l = _mm_set1_ps (level), v = _mm_set1_ps (value);
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 x = _mm_loadu_ps (srcDst + i);
        // _mm_blendv_ps takes the lane from v where the mask's top bit is set. Because the compare
        // masks are all ones or all zeros, this picks the same lanes as select, in one instruction
        // that the sse4.2 target covers.
        _mm_storeu_ps (srcDst + i, _mm_blendv_ps (x, v, _mm_cmplt_ps (x, l)));
    }
    for (; i < n; ++i)
        if (srcDst[i] < level)
            srcDst[i] = value;
}

KESTRA_SSE42 void thresholdAbove42 (float* srcDst, float level, float value, std::int32_t n)
{
    const __m128 l = _mm_set1_ps (level), v = _mm_set1_ps (value);
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 x = _mm_loadu_ps (srcDst + i);
        _mm_storeu_ps (srcDst + i, _mm_blendv_ps (x, v, _mm_cmpgt_ps (x, l)));
    }
    for (; i < n; ++i)
        if (srcDst[i] > level)
            srcDst[i] = value;
}

// Reductions: four independent accumulators of four lanes hide the adder's latency; the horizontal
// sum at the end is the only part that differs between the levels.

KESTRA_SSE2_INLINE __m128 dotAccumulate (const float* a, const float* b, std::int32_t n, std::int32_t& done)
{
    // Four accumulators, each fed every fourth vector, so consecutive adds do not wait on each
    // other; the four-wide loop feeds only acc0.
    __m128 acc0 = _mm_setzero_ps(), acc1 = _mm_setzero_ps(), acc2 = _mm_setzero_ps(), acc3 = _mm_setzero_ps();
    std::int32_t i = 0;
    for (; i + 16 <= n; i += 16)
    {
        acc0 = _mm_add_ps (acc0, _mm_mul_ps (_mm_loadu_ps (a + i), _mm_loadu_ps (b + i)));
        acc1 = _mm_add_ps (acc1, _mm_mul_ps (_mm_loadu_ps (a + i + 4), _mm_loadu_ps (b + i + 4)));
        acc2 = _mm_add_ps (acc2, _mm_mul_ps (_mm_loadu_ps (a + i + 8), _mm_loadu_ps (b + i + 8)));
        acc3 = _mm_add_ps (acc3, _mm_mul_ps (_mm_loadu_ps (a + i + 12), _mm_loadu_ps (b + i + 12)));
    }
    for (; i + 4 <= n; i += 4)
        acc0 = _mm_add_ps (acc0, _mm_mul_ps (_mm_loadu_ps (a + i), _mm_loadu_ps (b + i)));
    // done tells the caller where the scalar tail starts: for n = 21, the 16-block covers 0 to 15,
    // one 4-block covers 16 to 19, and done is 20.
    done = i;
    // Sums are grouped by lane and accumulator, so the result can differ in its last bits from a
    // left-to-right scalar sum.
    return _mm_add_ps (_mm_add_ps (acc0, acc1), _mm_add_ps (acc2, acc3));
}

KESTRA_SSE2_INLINE __m128 sumAccumulate (const float* a, std::int32_t n, std::int32_t& done)
{
    __m128 acc0 = _mm_setzero_ps(), acc1 = _mm_setzero_ps(), acc2 = _mm_setzero_ps(), acc3 = _mm_setzero_ps();
    std::int32_t i = 0;
    for (; i + 16 <= n; i += 16)
    {
        acc0 = _mm_add_ps (acc0, _mm_loadu_ps (a + i));
        acc1 = _mm_add_ps (acc1, _mm_loadu_ps (a + i + 4));
        acc2 = _mm_add_ps (acc2, _mm_loadu_ps (a + i + 8));
        acc3 = _mm_add_ps (acc3, _mm_loadu_ps (a + i + 12));
    }
    for (; i + 4 <= n; i += 4)
        acc0 = _mm_add_ps (acc0, _mm_loadu_ps (a + i));
    done = i;
    return _mm_add_ps (_mm_add_ps (acc0, acc1), _mm_add_ps (acc2, acc3));
}

KESTRA_SSE2_INLINE float horizontalSumSse2 (__m128 v)
{
    // movehl brings lanes 2 and 3 down, so lane 0 of pair is v0 + v2 and lane 1 is v1 + v3. The
    // shuffle moves lane 1 to lane 0, and add_ss gives (v0 + v2) + (v1 + v3).
    const __m128 high = _mm_movehl_ps (v, v);
    const __m128 pair = _mm_add_ps (v, high);
    return _mm_cvtss_f32 (_mm_add_ss (pair, _mm_shuffle_ps (pair, pair, 1)));
}

inline __attribute__ ((always_inline, target ("sse3"))) float horizontalSumSse3 (__m128 v)
{
    // The first hadd puts v0 + v1 and v2 + v3 in lanes 0 and 1, and the second adds them. This
    // pairs lanes differently from horizontalSumSse2, so SSE2 and SSE3 results may differ in
    // rounding.
    const __m128 pair = _mm_hadd_ps (v, v);
    return _mm_cvtss_f32 (_mm_hadd_ps (pair, pair));
}

// Each expansion defines dotProduct, mean and rms for one level with its horizontal sum, and each
// finishes the elements from done on with scalar code. With n of zero or below, mean and rms write
// 0, and dotProduct also writes 0 because its accumulators stay zero and the tail never runs. For
// src = {3, 4}, rms sums 9 + 16 = 25, divides by 2 and returns sqrt(12.5), about 3.536.
#define KESTRA_DEFINE_REDUCTIONS(suffix, target, hsum)                                                       \
    target void dotProduct##suffix (const float* a, const float* b, float* result, std::int32_t n)           \
    {                                                                                                        \
        std::int32_t i = 0;                                                                                  \
        float sum = hsum (dotAccumulate (a, b, n, i));                                                       \
        for (; i < n; ++i)                                                                                   \
            sum += a[i] * b[i];                                                                              \
        *result = sum;                                                                                       \
    }                                                                                                        \
    target void mean##suffix (const float* src, float* result, std::int32_t n)                               \
    {                                                                                                        \
        if (n <= 0)                                                                                          \
        {                                                                                                    \
            *result = 0.0f;                                                                                  \
            return;                                                                                          \
        }                                                                                                    \
        std::int32_t i = 0;                                                                                  \
        float sum = hsum (sumAccumulate (src, n, i));                                                        \
        for (; i < n; ++i)                                                                                   \
            sum += src[i];                                                                                   \
        *result = sum / static_cast<float> (n);                                                              \
    }                                                                                                        \
    target void rms##suffix (const float* src, float* result, std::int32_t n)                                \
    {                                                                                                        \
        if (n <= 0)                                                                                          \
        {                                                                                                    \
            *result = 0.0f;                                                                                  \
            return;                                                                                          \
        }                                                                                                    \
        std::int32_t i = 0;                                                                                  \
        float sum = hsum (dotAccumulate (src, src, n, i));                                                   \
        for (; i < n; ++i)                                                                                   \
            sum += src[i] * src[i];                                                                          \
        *result = std::sqrt (sum / static_cast<float> (n));                                                  \
    }

// The SSE4.2 expansion reuses the SSE3 horizontal sum, which the sse4.2 target lets it inline, so
// its reductions give the same values as the SSE3 ones.
KESTRA_DEFINE_REDUCTIONS (Sse2, KESTRA_SSE2, horizontalSumSse2)
KESTRA_DEFINE_REDUCTIONS (Sse3, KESTRA_SSE3, horizontalSumSse3)
KESTRA_DEFINE_REDUCTIONS (Sse42, KESTRA_SSE42, horizontalSumSse3)

#undef KESTRA_DEFINE_REDUCTIONS

// wrapPhase: 2π·floor(y·(−1/2π)) + y + π with y = x + π, in the portable formula's order.

KESTRA_SSE2_INLINE __m128 floorSse2 (__m128 v)
{
    // Truncation is exact below 2^23; above it every float is already whole (and NaN stays NaN).
    const __m128 truncated = _mm_cvtepi32_ps (_mm_cvttps_epi32 (v));
    // Truncation rounds toward zero, so for a negative non-integer the truncated value lies above
    // v and one is taken off. -1.5 truncates to -1, which is greater, giving -2; 1.5 gives 1
    // unchanged.
    const __m128 down = _mm_sub_ps (truncated, _mm_and_ps (_mm_cmpgt_ps (truncated, v), _mm_set1_ps (1.0f)));
    // Lanes with |v| at or above 2^23 keep v. This also covers values past the int32 range, for
    // which the conversion returns the integer indefinite value rather than a truncation.
    const __m128 large = _mm_cmpge_ps (_mm_andnot_ps (_mm_set1_ps (-0.0f), v), _mm_set1_ps (8388608.0f));
    // An unordered compare of v with itself is true only in NaN lanes.
    const __m128 nan = _mm_cmpunord_ps (v, v);
    return select (_mm_or_ps (large, nan), v, down);
}

KESTRA_SSE2 void wrapPhaseSse2 (float* dst, const float* src, std::int32_t n)
{
    // For x = 4: y is 7.1416, y times the scale is -1.1366 with floor -2, and the result is
    // -12.5664 + 7.1416 + 3.1416 = -2.2832, which is 4 − 2π. For x = 0 the result is -2π + π + π =
    // 0.
    const __m128 vPi = _mm_set1_ps (pi), vTwoPi = _mm_set1_ps (twoPi),
                 vScale = _mm_set1_ps (minusOneOverTwoPi);
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 y = _mm_add_ps (_mm_loadu_ps (src + i), vPi);
        const __m128 f = floorSse2 (_mm_mul_ps (y, vScale));
        _mm_storeu_ps (dst + i, _mm_add_ps (_mm_add_ps (_mm_mul_ps (vTwoPi, f), y), vPi));
    }
    for (; i < n; ++i)
    {
        const float y = src[i] + pi;
        dst[i] = twoPi * std::floor (y * minusOneOverTwoPi) + y + pi;
    }
}

KESTRA_SSE42 void wrapPhaseSse42 (float* dst, const float* src, std::int32_t n)
{
    const __m128 vPi = _mm_set1_ps (pi), vTwoPi = _mm_set1_ps (twoPi),
                 vScale = _mm_set1_ps (minusOneOverTwoPi);
    std::int32_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128 y = _mm_add_ps (_mm_loadu_ps (src + i), vPi);
        // _mm_floor_ps rounds toward minus infinity directly, matching std::floor without the
        // emulation's range and NaN handling.
        const __m128 f = _mm_floor_ps (_mm_mul_ps (y, vScale));
        _mm_storeu_ps (dst + i, _mm_add_ps (_mm_add_ps (_mm_mul_ps (vTwoPi, f), y), vPi));
    }
    for (; i < n; ++i)
    {
        const float y = src[i] + pi;
        dst[i] = twoPi * std::floor (y * minusOneOverTwoPi) + y + pi;
    }
}
} // namespace

// Two bins per vector after bins 0 and 1: (ar·br − ai·bi, ar·bi + ai·br) added to the destination, the
// subtraction done as the addition of the negated product so each element matches the scalar formula.
KESTRA_SSE2 void complexAddProductSimd (float* srcDst, const float* a, const float* b, std::int32_t bins)
{
    // A bin count of zero or below touches nothing.
    if (bins <= 0)
        return;
    // Elements 0 and 1 are multiplied as two separate reals, each with its own counterpart, not as
    // one complex pair.
    srcDst[0] += a[0] * b[0];
    srcDst[1] += a[1] * b[1];
    std::int32_t k = 1;
    if (bins > 1)
    {
        const float ar = a[2], ai = a[3], br = b[2], bi = b[3];
        srcDst[2] += ar * br - ai * bi;
        srcDst[3] += ar * bi + ai * br;
        // Bin 1 is done in scalar code, so the vector loop starts at bin 2, element offset 4. For
        // bins = 5, that leaves bins 2 and 3 to one vector step and bin 4 to the tail.
        k = 2;
    }
    const __m128 negateReal = _mm_setr_ps (-0.0f, 0.0f, -0.0f, 0.0f);
    for (; k + 2 <= bins; k += 2)
    {
        const __m128 va = _mm_loadu_ps (a + 2 * k);
        const __m128 vb = _mm_loadu_ps (b + 2 * k);
        // With va = (ar0, ai0, ar1, ai1), aRe is (ar0, ar0, ar1, ar1) and aIm is (ai0, ai0, ai1,
        // ai1); bSwapped turns (br0, bi0, br1, bi1) into (bi0, br0, bi1, br1).
        const __m128 aRe = _mm_shuffle_ps (va, va, _MM_SHUFFLE (2, 2, 0, 0));
        const __m128 aIm = _mm_shuffle_ps (va, va, _MM_SHUFFLE (3, 3, 1, 1));
        const __m128 bSwapped = _mm_shuffle_ps (vb, vb, _MM_SHUFFLE (2, 3, 0, 1));
        const __m128 p1 = _mm_mul_ps (aRe, vb);
        // p1 holds (ar·br, ar·bi) for each bin and aIm·bSwapped holds (ai·bi, ai·br). XOR with
        // -0.0 flips only the sign of the real lanes, which is an exact negation.
        const __m128 p2 = _mm_xor_ps (_mm_mul_ps (aIm, bSwapped), negateReal);
        _mm_storeu_ps (srcDst + 2 * k, _mm_add_ps (_mm_loadu_ps (srcDst + 2 * k), _mm_add_ps (p1, p2)));
    }
    for (; k < bins; ++k)
    {
        const float ar = a[2 * k], ai = a[2 * k + 1], br = b[2 * k], bi = b[2 * k + 1];
        srcDst[2 * k] += ar * br - ai * bi;
        srcDst[2 * k + 1] += ar * bi + ai * br;
    }
}

// SSE2 and SSE3 bind the same operations apart from their reductions' horizontal sums and their FFT
// class; SSE4.2 adds its floor and blend instructions.

const OperationTable sse2Operations = {
    allocFloats16,
    freeFloats,
    setZero,
    portable::maxIndex,
    portable::minIndex,
    meanSse2,
    portable::stdDev,
    rmsSse2,
    maxEvery,
    add,
    addScalar,
    sub,
    mul,
    mulScalar,
    div,
    addProduct,
    abs,
    portable::exp,
    sqrt,
    portable::logWithFloor,
    dotProductSse2,
    thresholdBelow,
    thresholdAbove,
    splitToPacked,
    packedToSplit,
    complexAdd,
    portable::complexMul,
    portable::phase,
    complexAddProductSimd,
    portable::magnitude,
    conjugate,
    wrapPhaseSse2,
    portable::sinCos,
    realIndex,
    imagIndex,
    createFftSSE2,
    destroyFftSSE2,
};

// Aggregate initialisation is positional, so each entry must sit in the slot of its field in
// OperationTable, in the same order as in the other two tables.
const OperationTable sse3Operations = {
    allocFloats16,
    freeFloats,
    setZero,
    portable::maxIndex,
    portable::minIndex,
    meanSse3,
    portable::stdDev,
    rmsSse3,
    maxEvery,
    add,
    addScalar,
    sub,
    mul,
    mulScalar,
    div,
    addProduct,
    abs,
    portable::exp,
    sqrt,
    portable::logWithFloor,
    dotProductSse3,
    thresholdBelow,
    thresholdAbove,
    splitToPacked,
    packedToSplit,
    complexAdd,
    portable::complexMul,
    portable::phase,
    complexAddProductSimd,
    portable::magnitude,
    conjugate,
    wrapPhaseSse2,
    portable::sinCos,
    realIndex,
    imagIndex,
    createFftSSE3,
    destroyFftSSE3,
};

// Uses the SSE4.2 threshold and wrapPhase kernels; its reductions use the SSE3 horizontal sum, so
// they give the same values as sse3Operations.
const OperationTable sse42Operations = {
    allocFloats16,
    freeFloats,
    setZero,
    portable::maxIndex,
    portable::minIndex,
    meanSse42,
    portable::stdDev,
    rmsSse42,
    maxEvery,
    add,
    addScalar,
    sub,
    mul,
    mulScalar,
    div,
    addProduct,
    abs,
    portable::exp,
    sqrt,
    portable::logWithFloor,
    dotProductSse42,
    thresholdBelow42,
    thresholdAbove42,
    splitToPacked,
    packedToSplit,
    complexAdd,
    portable::complexMul,
    portable::phase,
    complexAddProductSimd,
    portable::magnitude,
    conjugate,
    wrapPhaseSse42,
    portable::sinCos,
    realIndex,
    imagIndex,
    createFftSSE4,
    destroyFftSSE4,
};

} // namespace backend
} // namespace VectorLib
} // namespace vantor

#endif
