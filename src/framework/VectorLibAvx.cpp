// AVX back end: eight lanes, 32-byte aligned buffers. Each kernel carries its own target attribute so
// the library builds without global instruction-set flags; a kernel is only reached after set-up found
// AVX usable on the processor and enabled by the operating system.

#include "framework/VectorLibBackEnds.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cmath>
#include <immintrin.h>
#include <new>

// The compiler accepts 256-bit intrinsics only inside a function whose target includes avx, so
// every kernel that uses them needs this.
#define KESTRA_AVX __attribute__ ((target ("avx")))
// A target-specific function can be inlined only into a caller with a compatible target, so
// helpers share the avx target and are forced inline into the KESTRA_AVX kernels.
#define KESTRA_AVX_INLINE inline __attribute__ ((always_inline, target ("avx")))

namespace vantor
{
namespace VectorLib
{
namespace backend
{
namespace
{
// Single-precision π, 2π and -1/(2π), shared by wrapPhase's vector body and scalar tail so both
// give the same result.
constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;
constexpr float minusOneOverTwoPi = -0.15915494f;

// Lane masks for the last 0 to 7 elements: a window of eight starting at (8 - count).
alignas (32) const std::int32_t tailMasks[16] = {-1, -1, -1, -1, -1, -1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0};

// The first count lanes come out all ones. For example, count 3 reads tailMasks[5..12], which is
// three -1s and five 0s. count must be 0..8 or the load leaves the array; callers pass 1 to 7.
KESTRA_AVX_INLINE __m256i tailMask (std::int32_t count)
{
    return _mm256_loadu_si256 (reinterpret_cast<const __m256i*> (tailMasks + 8 - count));
}

// A negative count is reported as an allocation failure. The count is widened to 64 bits before
// multiplying, so the byte size cannot overflow.
float* allocFloats32 (std::int32_t n)
{
    if (n < 0)
        throw std::bad_alloc();
    return static_cast<float*> (allocate (static_cast<std::uint64_t> (n) * sizeof (float), avxAlignment));
}

// Element-wise kernels: whole vectors of eight, then the portable back end's scalar formula, so every
// element comes out bit for bit as there.

struct AddOp
{
    // Each op has a vector form for the loops and a scalar form for the tail, so one type drives
    // both.
    KESTRA_AVX_INLINE __m256 operator() (__m256 a, __m256 b) const { return _mm256_add_ps (a, b); }
    float operator() (float a, float b) const { return a + b; }
};
struct SubOp
{
    KESTRA_AVX_INLINE __m256 operator() (__m256 a, __m256 b) const { return _mm256_sub_ps (a, b); }
    float operator() (float a, float b) const { return a - b; }
};
struct MulOp
{
    KESTRA_AVX_INLINE __m256 operator() (__m256 a, __m256 b) const { return _mm256_mul_ps (a, b); }
    float operator() (float a, float b) const { return a * b; }
};
struct DivOp
{
    KESTRA_AVX_INLINE __m256 operator() (__m256 a, __m256 b) const { return _mm256_div_ps (a, b); }
    float operator() (float a, float b) const { return a / b; }
};
struct MaxOp
{
    // Equal to _mm256_max_ps, which returns the second operand when either is NaN or both are
    // zeros, exactly as a > b ? a : b does.
    KESTRA_AVX_INLINE __m256 operator() (__m256 a, __m256 b) const { return _mm256_max_ps (a, b); }
    float operator() (float a, float b) const { return a > b ? a : b; }
};

// Two vectors per step, then one, then single elements. For n = 27: one 16-step (i = 16), one
// 8-step (i = 24), then three scalar steps. A count of 0 or less skips every loop.
template <class Op> KESTRA_AVX_INLINE void binary (float* srcDst, const float* src, std::int32_t n)
{
    const Op op;
    std::int32_t i = 0;
    for (; i + 16 <= n; i += 16)
    {
        const __m256 a0 = _mm256_loadu_ps (srcDst + i), a1 = _mm256_loadu_ps (srcDst + i + 8);
        const __m256 b0 = _mm256_loadu_ps (src + i), b1 = _mm256_loadu_ps (src + i + 8);
        _mm256_storeu_ps (srcDst + i, op (a0, b0));
        _mm256_storeu_ps (srcDst + i + 8, op (a1, b1));
    }
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps (srcDst + i, op (_mm256_loadu_ps (srcDst + i), _mm256_loadu_ps (src + i)));
    for (; i < n; ++i)
        srcDst[i] = op (srcDst[i], src[i]);
}

template <class Op> KESTRA_AVX_INLINE void binaryScalar (float* srcDst, float value, std::int32_t n)
{
    const Op op;
    const __m256 v = _mm256_set1_ps (value);
    std::int32_t i = 0;
    for (; i + 16 <= n; i += 16)
    {
        _mm256_storeu_ps (srcDst + i, op (_mm256_loadu_ps (srcDst + i), v));
        _mm256_storeu_ps (srcDst + i + 8, op (_mm256_loadu_ps (srcDst + i + 8), v));
    }
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps (srcDst + i, op (_mm256_loadu_ps (srcDst + i), v));
    for (; i < n; ++i)
        srcDst[i] = op (srcDst[i], value);
}

KESTRA_AVX void add (float* d, const float* s, std::int32_t n)
{
    binary<AddOp> (d, s, n);
}
KESTRA_AVX void sub (float* d, const float* s, std::int32_t n)
{
    binary<SubOp> (d, s, n);
}
KESTRA_AVX void mul (float* d, const float* s, std::int32_t n)
{
    binary<MulOp> (d, s, n);
}
KESTRA_AVX void div (float* d, const float* s, std::int32_t n)
{
    binary<DivOp> (d, s, n);
}
KESTRA_AVX void maxEvery (float* d, const float* s, std::int32_t n)
{
    binary<MaxOp> (d, s, n);
}
KESTRA_AVX void addScalar (float* d, float v, std::int32_t n)
{
    binaryScalar<AddOp> (d, v, n);
}
KESTRA_AVX void mulScalar (float* d, float v, std::int32_t n)
{
    binaryScalar<MulOp> (d, v, n);
}

// The last 1 to 7 elements go out in one masked store that writes nothing past the end. For n =
// 13: lanes 0-7, then five lanes from element 8.
KESTRA_AVX void setZero (float* dst, std::int32_t n)
{
    const __m256 z = _mm256_setzero_ps();
    std::int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps (dst + i, z);
    if (i < n)
        _mm256_maskstore_ps (dst + i, tailMask (n - i), z);
}

// Multiply and add are separate, so each element is rounded twice, like the scalar tail.
KESTRA_AVX void addProduct (float* srcDst, const float* a, const float* b, std::int32_t n)
{
    std::int32_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 p = _mm256_mul_ps (_mm256_loadu_ps (a + i), _mm256_loadu_ps (b + i));
        _mm256_storeu_ps (srcDst + i, _mm256_add_ps (_mm256_loadu_ps (srcDst + i), p));
    }
    for (; i < n; ++i)
        srcDst[i] += a[i] * b[i];
}

KESTRA_AVX void abs (float* srcDst, std::int32_t n)
{
    // andnot with -0.0f clears only the sign bit, so -2.5 becomes 2.5 and a NaN stays NaN, as with
    // fabs.
    const __m256 signBit = _mm256_set1_ps (-0.0f);
    std::int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps (srcDst + i, _mm256_andnot_ps (signBit, _mm256_loadu_ps (srcDst + i)));
    for (; i < n; ++i)
        srcDst[i] = std::fabs (srcDst[i]);
}

KESTRA_AVX void sqrt (float* srcDst, std::int32_t n)
{
    std::int32_t i = 0;
    for (; i + 8 <= n; i += 8)
        _mm256_storeu_ps (srcDst + i, _mm256_sqrt_ps (_mm256_loadu_ps (srcDst + i)));
    for (; i < n; ++i)
        srcDst[i] = std::sqrt (srcDst[i]);
}

// The ordered compare is false for NaN, so NaN elements are kept, matching the scalar <.
// thresholdAbove behaves the same way.
KESTRA_AVX void thresholdBelow (float* srcDst, float level, float value, std::int32_t n)
{
    const __m256 l = _mm256_set1_ps (level), v = _mm256_set1_ps (value);
    std::int32_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 x = _mm256_loadu_ps (srcDst + i);
        _mm256_storeu_ps (srcDst + i, _mm256_blendv_ps (x, v, _mm256_cmp_ps (x, l, _CMP_LT_OQ)));
    }
    for (; i < n; ++i)
        if (srcDst[i] < level)
            srcDst[i] = value;
}

KESTRA_AVX void thresholdAbove (float* srcDst, float level, float value, std::int32_t n)
{
    const __m256 l = _mm256_set1_ps (level), v = _mm256_set1_ps (value);
    std::int32_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 x = _mm256_loadu_ps (srcDst + i);
        _mm256_storeu_ps (srcDst + i, _mm256_blendv_ps (x, v, _mm256_cmp_ps (x, l, _CMP_GT_OQ)));
    }
    for (; i < n; ++i)
        if (srcDst[i] > level)
            srcDst[i] = value;
}

// Adds the upper half onto the lower, then the high pair onto the low pair, then lane 1 onto lane
// 0. This order differs from a left-to-right loop, so the last bits can differ.
KESTRA_AVX_INLINE float horizontalSum (__m256 v)
{
    const __m128 quad = _mm_add_ps (_mm256_castps256_ps128 (v), _mm256_extractf128_ps (v, 1));
    const __m128 pair = _mm_add_ps (quad, _mm_movehl_ps (quad, quad));
    return _mm_cvtss_f32 (_mm_add_ss (pair, _mm_shuffle_ps (pair, pair, 1)));
}

// Four independent accumulators of eight lanes hide the adder's latency; the last 1 to 7 elements are
// read with a masked load, which never touches memory past the end.
KESTRA_AVX_INLINE float dot (const float* a, const float* b, std::int32_t n)
{
    __m256 acc0 = _mm256_setzero_ps(), acc1 = _mm256_setzero_ps();
    __m256 acc2 = _mm256_setzero_ps(), acc3 = _mm256_setzero_ps();
    std::int32_t i = 0;
    for (; i + 32 <= n; i += 32)
    {
        acc0 = _mm256_add_ps (acc0, _mm256_mul_ps (_mm256_loadu_ps (a + i), _mm256_loadu_ps (b + i)));
        acc1 = _mm256_add_ps (acc1, _mm256_mul_ps (_mm256_loadu_ps (a + i + 8), _mm256_loadu_ps (b + i + 8)));
        acc2 =
            _mm256_add_ps (acc2, _mm256_mul_ps (_mm256_loadu_ps (a + i + 16), _mm256_loadu_ps (b + i + 16)));
        acc3 =
            _mm256_add_ps (acc3, _mm256_mul_ps (_mm256_loadu_ps (a + i + 24), _mm256_loadu_ps (b + i + 24)));
    }
    // Leftovers go into the accumulators in turn. For n = 45: the loop takes 0-31, this step is
    // skipped (48 > 45), acc2 takes 32-39 and acc3 a masked load of 40-44. Masked-off lanes load
    // as zero.
    if (i + 16 <= n)
    {
        acc0 = _mm256_add_ps (acc0, _mm256_mul_ps (_mm256_loadu_ps (a + i), _mm256_loadu_ps (b + i)));
        acc1 = _mm256_add_ps (acc1, _mm256_mul_ps (_mm256_loadu_ps (a + i + 8), _mm256_loadu_ps (b + i + 8)));
        i += 16;
    }
    if (i + 8 <= n)
    {
        acc2 = _mm256_add_ps (acc2, _mm256_mul_ps (_mm256_loadu_ps (a + i), _mm256_loadu_ps (b + i)));
        i += 8;
    }
    if (i < n)
    {
        const __m256i mask = tailMask (n - i);
        acc3 = _mm256_add_ps (
            acc3, _mm256_mul_ps (_mm256_maskload_ps (a + i, mask), _mm256_maskload_ps (b + i, mask)));
    }
    return horizontalSum (_mm256_add_ps (_mm256_add_ps (acc0, acc1), _mm256_add_ps (acc2, acc3)));
}

KESTRA_AVX_INLINE float sum (const float* a, std::int32_t n)
{
    __m256 acc0 = _mm256_setzero_ps(), acc1 = _mm256_setzero_ps();
    std::int32_t i = 0;
    for (; i + 16 <= n; i += 16)
    {
        acc0 = _mm256_add_ps (acc0, _mm256_loadu_ps (a + i));
        acc1 = _mm256_add_ps (acc1, _mm256_loadu_ps (a + i + 8));
    }
    if (i + 8 <= n)
    {
        acc0 = _mm256_add_ps (acc0, _mm256_loadu_ps (a + i));
        i += 8;
    }
    if (i < n)
        acc1 = _mm256_add_ps (acc1, _mm256_maskload_ps (a + i, tailMask (n - i)));
    return horizontalSum (_mm256_add_ps (acc0, acc1));
}

// For a count of 0 or less this writes 0 without reading either array.
KESTRA_AVX void dotProduct (const float* a, const float* b, float* result, std::int32_t n)
{
    *result = n > 0 ? dot (a, b, n) : 0.0f;
}

// For 1, 2, 3, 4 the sum is 10, giving 2.5. The count becomes a float, so counts above 2^24 are
// rounded first.
KESTRA_AVX void mean (const float* src, float* result, std::int32_t n)
{
    *result = n > 0 ? sum (src, n) / static_cast<float> (n) : 0.0f;
}

// dot of the array with itself gives the sum of squares. For 3, 4: 25 / 2 = 12.5, and √12.5 ≈
// 3.536.
KESTRA_AVX void rms (const float* src, float* result, std::int32_t n)
{
    *result = n > 0 ? std::sqrt (dot (src, src, n) / static_cast<float> (n)) : 0.0f;
}

// Computes x + 2π(1 + floor(-(x + π) / 2π)), landing in about (-π, π]. For example, 4 gives ≈
// -2.283 and -π gives π. Body and tail use the same operation order.
KESTRA_AVX void wrapPhase (float* dst, const float* src, std::int32_t n)
{
    const __m256 vPi = _mm256_set1_ps (pi), vTwoPi = _mm256_set1_ps (twoPi);
    const __m256 vScale = _mm256_set1_ps (minusOneOverTwoPi);
    std::int32_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 y = _mm256_add_ps (_mm256_loadu_ps (src + i), vPi);
        const __m256 f = _mm256_floor_ps (_mm256_mul_ps (y, vScale));
        _mm256_storeu_ps (dst + i, _mm256_add_ps (_mm256_add_ps (_mm256_mul_ps (vTwoPi, f), y), vPi));
    }
    for (; i < n; ++i)
    {
        const float y = src[i] + pi;
        dst[i] = twoPi * std::floor (y * minusOneOverTwoPi) + y + pi;
    }
}
} // namespace

// Initialised by position, so entries must follow OperationTable's member order exactly.
// Operations with no AVX kernel here use the portable or shared versions.
const OperationTable avxOperations = {
    allocFloats32,
    freeFloats,
    setZero,
    portable::maxIndex,
    portable::minIndex,
    mean,
    portable::stdDev,
    rms,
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
    dotProduct,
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
    wrapPhase,
    portable::sinCos,
    realIndex,
    imagIndex,
    createFftAVX,
    destroyFftAVX,
};

} // namespace backend
} // namespace VectorLib
} // namespace vantor

#endif
