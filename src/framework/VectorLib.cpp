/*
 * Provides aligned heap blocks and a table of vector and packed-spectrum operations that is
 * rebound at run time. allocate hides a header below each payload so free, reallocate and
 * getAlignmentOf can recover the malloc base, size and alignment. setup detects processor
 * features, picks the highest level not above the request and copies that back end's table into
 * detail::boundTable, keeping the packed index entries from the backend namespace; globalState
 * records whether and at which level that shared table is bound.
 */
#include "framework/VectorLib.h"

#include "framework/VectorLibBackEnds.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define KESTRA_VECTORLIB_X86 1
#endif

namespace vantor
{
namespace VectorLib
{
namespace
{
// Placed just below every aligned block: what free needs to find the run-time block, and what
// reallocate needs to know how much to keep.
struct BlockHeader
{
    // Start of the malloc'd block, the only pointer std::free accepts.
    void* base;
    // Requested payload bytes, without header or padding; reallocate copies at most this many.
    std::uint64_t size;
    std::uint64_t alignment;
    std::uint64_t reserved;
};
// Keeps the header a multiple of the fundamental alignment, so a header directly below an aligned
// payload is itself aligned.
static_assert (sizeof (BlockHeader) % alignof (std::max_align_t) == 0, "header must keep payload aligned");

std::size_t normaliseAlignment (std::size_t alignment)
{
    // Doubles from the fundamental alignment until the request is reached, capped at 1 << 20; with
    // a fundamental alignment of 16, a request of 0 gives 16, 24 gives 32 and 64 gives 64.
    std::size_t a = alignof (std::max_align_t);
    while (a < alignment && a < (std::size_t{1} << 20))
        a <<= 1;
    return a;
}

BlockHeader* headerOf (const void* ptr)
{
    // The header sits immediately below the payload, so this is meaningful only for pointers
    // returned by allocate.
    return reinterpret_cast<BlockHeader*> (const_cast<char*> (static_cast<const char*> (ptr)) -
                                           sizeof (BlockHeader));
}

SetupState globalState;

constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;
constexpr float minusOneOverTwoPi = -0.15915494f;
} // namespace

namespace detail
{
// The dispatch table that complexAdd calls through; its entries are null until setup binds a back
// end.
OperationTable boundTable = {};
} // namespace detail

void* allocate (std::uint64_t numBytes, std::size_t alignment)
{
    const std::size_t align = normaliseAlignment (alignment);
    // Header plus one full alignment of slack fits any base address, since rounding up after the
    // header moves by at most align - 1 bytes.
    const std::uint64_t overhead = sizeof (BlockHeader) + align;
    // Rejects sizes whose total would wrap around size_t instead of allocating too little.
    if (numBytes > std::numeric_limits<std::size_t>::max() - overhead)
        throw std::bad_alloc();
    void* base = std::malloc (static_cast<std::size_t> (numBytes + overhead));
    if (base == nullptr)
        throw std::bad_alloc();
    const auto first = reinterpret_cast<std::uintptr_t> (base) + sizeof (BlockHeader);
    // Rounds up to a multiple of align, a power of two; with a 32-byte header, align 32 and a base
    // at 1008, first is 1040, the payload starts at 1056 and its header at 1024, inside the block.
    const auto aligned = (first + align - 1) & ~static_cast<std::uintptr_t> (align - 1);
    void* payload = reinterpret_cast<void*> (aligned);
    BlockHeader* header = headerOf (payload);
    header->base = base;
    header->size = numBytes;
    header->alignment = align;
    header->reserved = 0;
    return payload;
}

void* reallocate (void* ptr, std::uint64_t numBytes, std::size_t alignment)
{
    // Always moves to a fresh block and copies the smaller of the old and new sizes; if allocation
    // throws, the old block is left as it was.
    void* fresh = allocate (numBytes, alignment);
    if (ptr != nullptr)
    {
        const std::uint64_t oldSize = headerOf (ptr)->size;
        std::memcpy (fresh, ptr, static_cast<std::size_t> (oldSize < numBytes ? oldSize : numBytes));
        free (ptr);
    }
    return fresh;
}

void free (void* ptr) noexcept
{
    // Accepts null; any other pointer must come from allocate or reallocate, since the malloc base
    // is read from its header.
    if (ptr != nullptr)
        std::free (headerOf (ptr)->base);
}

std::size_t getAlignmentOf (const void* ptr) noexcept
{
    return ptr == nullptr ? 0 : static_cast<std::size_t> (headerOf (ptr)->alignment);
}

// ---------------------------------------------------------------------------------------------------
// Entries shared by all back ends

namespace backend
{
void freeFloats (float** ptr)
{
    if (*ptr != nullptr)
        VectorLib::free (*ptr);
    *ptr = nullptr;
}

// Packs the split spectrum of an n-point real transform into n floats: DC real at 0, Nyquist real
// at 1, then re/im pairs of bins 1 to n/2 - 1, with im read at k - 1. For n = 8: re0, re4, re1,
// im0, re2, im1, re3, im2. Below n = 2 nothing is written, and n of 2 or 3 writes only the two
// real values.
void splitToPacked (float* dst, const float* re, const float* im, std::int32_t n)
{
    if (n < 2)
        return;
    dst[0] = re[0];
    dst[1] = re[n / 2];
    if (n < 4)
        return;
    for (std::int32_t k = 1; k < n / 2; ++k)
    {
        dst[2 * k] = re[k];
        dst[2 * k + 1] = im[k - 1];
    }
}

void packedToSplit (float* re, float* im, const float* src, std::int32_t n)
{
    if (n < 2)
        return;
    re[0] = src[0];
    re[n / 2] = src[1];
    if (n < 4)
        return;
    for (std::int32_t k = 1; k < n / 2; ++k)
    {
        re[k] = src[2 * k];
        im[k - 1] = src[2 * k + 1];
    }
}

void complexAdd (float* srcDst, const float* src, std::int32_t bins)
{
    // A packed spectrum is plain floats, so adding 2 * bins of them element-wise is the complex
    // sum; the upper bound stops 2 * bins from overflowing.
    if (bins > 0 && bins <= std::numeric_limits<std::int32_t>::max() / 2)
        detail::boundTable.add (srcDst, src, 2 * bins);
}

void conjugate (float* srcDst, std::int32_t n)
{
    // Negates imaginary parts of bins 1 to n/2 - 1 only; index 1 holds the Nyquist real value and
    // keeps its sign.
    for (std::int32_t k = 1; k < n / 2; ++k)
        srcDst[2 * k + 1] = -srcDst[2 * k + 1];
}

std::int32_t realIndex (std::int32_t bin)
{
    // Packed layout: bin 3 has its real part at 6 and its imaginary part at 7; for bin 0, index 1
    // holds the Nyquist real value.
    return 2 * bin;
}
std::int32_t imagIndex (std::int32_t bin)
{
    return 2 * bin + 1;
}

// ---------------------------------------------------------------------------------------------------
// Portable back end: plain loops in index order, single precision; reductions accumulate in one float.

namespace portable
{
float* allocFloats (std::int32_t n)
{
    // Negative counts throw like a failed allocation; a count of zero still returns a valid block.
    if (n < 0)
        throw std::bad_alloc();
    return static_cast<float*> (
        allocate (static_cast<std::uint64_t> (n) * sizeof (float), portableAlignment));
}

void setZero (float* dst, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
        dst[i] = 0.0f;
}

void maxIndex (const float* src, float* max, std::int32_t* index, std::int32_t n)
{
    // Starting at -1e37, an empty input reports -1e37 at index 0; the strict comparison keeps the
    // first of equal maxima and skips NaN.
    float m = -1e37f;
    std::int32_t at = 0;
    for (std::int32_t i = 0; i < n; ++i)
    {
        if (src[i] > m)
        {
            m = src[i];
            at = i;
        }
    }
    *max = m;
    *index = at;
}

void minIndex (const float* src, float* min, std::int32_t* index, std::int32_t n)
{
    float m = 1e37f;
    std::int32_t at = 0;
    for (std::int32_t i = 0; i < n; ++i)
    {
        if (src[i] < m)
        {
            m = src[i];
            at = i;
        }
    }
    *min = m;
    *index = at;
}

void mean (const float* src, float* result, std::int32_t n)
{
    if (n <= 0)
    {
        *result = 0.0f;
        return;
    }
    float sum = 0.0f;
    for (std::int32_t i = 0; i < n; ++i)
        sum += src[i];
    *result = sum / static_cast<float> (n);
}

// Sample standard deviation with an n - 1 divisor, hence 0 for fewer than two values; {1, 3} has
// mean 2, squared deviations summing to 2, divided by 1, giving about 1.414.
void stdDev (const float* src, float* result, std::int32_t n)
{
    if (n < 2)
    {
        *result = 0.0f;
        return;
    }
    float m = 0.0f;
    mean (src, &m, n);
    float sum = 0.0f;
    for (std::int32_t i = 0; i < n; ++i)
    {
        const float d = src[i] - m;
        sum += d * d;
    }
    *result = std::sqrt (sum / static_cast<float> (n - 1));
}

// Root of the mean of squares; {3, 4} gives 25 / 2 = 12.5 and about 3.54.
void rms (const float* src, float* result, std::int32_t n)
{
    if (n <= 0)
    {
        *result = 0.0f;
        return;
    }
    float sum = 0.0f;
    for (std::int32_t i = 0; i < n; ++i)
        sum += src[i] * src[i];
    *result = std::sqrt (sum / static_cast<float> (n));
}

void maxEvery (float* srcDst, const float* src, std::int32_t n)
{
    // When either value is NaN the comparison is false and the src value is taken.
    for (std::int32_t i = 0; i < n; ++i)
        srcDst[i] = srcDst[i] > src[i] ? srcDst[i] : src[i];
}

void add (float* srcDst, const float* src, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
        srcDst[i] += src[i];
}

void addScalar (float* srcDst, float value, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
        srcDst[i] += value;
}

void sub (float* srcDst, const float* src, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
        srcDst[i] -= src[i];
}

void mul (float* srcDst, const float* src, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
        srcDst[i] *= src[i];
}

void mulScalar (float* srcDst, float value, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
        srcDst[i] *= value;
}

void div (float* srcDst, const float* src, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
        srcDst[i] /= src[i];
}

void addProduct (float* srcDst, const float* a, const float* b, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
        srcDst[i] += a[i] * b[i];
}

void abs (float* srcDst, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
        srcDst[i] = std::fabs (srcDst[i]);
}

void exp (float* srcDst, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
        srcDst[i] = std::exp (srcDst[i]);
}

void sqrt (float* srcDst, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
        srcDst[i] = std::sqrt (srcDst[i]);
}

void logWithFloor (float* srcDst, float level, float replacement, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
    {
        // Values below level are replaced before the log, so zeros give log(replacement) instead
        // of minus infinity; with level and replacement 1e-6, a 0 becomes about -13.8.
        const float x = srcDst[i] < level ? replacement : srcDst[i];
        srcDst[i] = std::log (x);
    }
}

void dotProduct (const float* a, const float* b, float* result, std::int32_t n)
{
    float sum = 0.0f;
    for (std::int32_t i = 0; i < n; ++i)
        sum += a[i] * b[i];
    *result = sum;
}

void thresholdBelow (float* srcDst, float level, float value, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
        if (srcDst[i] < level)
            srcDst[i] = value;
}

void thresholdAbove (float* srcDst, float level, float value, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
        if (srcDst[i] > level)
            srcDst[i] = value;
}

void complexMul (float* srcDst, const float* src, std::int32_t bins)
{
    if (bins <= 0)
        return;
    // Bin 0 holds two real values, DC and Nyquist, so they are multiplied separately; bins 1 to
    // bins - 1 get full complex products, and complexAddProduct accumulates the same way.
    srcDst[0] *= src[0];
    srcDst[1] *= src[1];
    for (std::int32_t k = 1; k < bins; ++k)
    {
        const float ar = srcDst[2 * k], ai = srcDst[2 * k + 1];
        const float br = src[2 * k], bi = src[2 * k + 1];
        srcDst[2 * k] = ar * br - ai * bi;
        srcDst[2 * k + 1] = ar * bi + ai * br;
    }
}

void phase (float* dst, const float* src, std::int32_t bins)
{
    if (bins <= 0)
        return;
    // Ascending order keeps the in-place form correct: bin k is read at 2k and 2k + 1, never below k.
    for (std::int32_t k = 1; k < bins; ++k)
        dst[k] = std::atan2 (src[2 * k + 1], src[2 * k]);
    dst[0] = pi;
}

void complexAddProduct (float* srcDst, const float* a, const float* b, std::int32_t bins)
{
    if (bins <= 0)
        return;
    srcDst[0] += a[0] * b[0];
    srcDst[1] += a[1] * b[1];
    for (std::int32_t k = 1; k < bins; ++k)
    {
        const float ar = a[2 * k], ai = a[2 * k + 1];
        const float br = b[2 * k], bi = b[2 * k + 1];
        srcDst[2 * k] += ar * br - ai * bi;
        srcDst[2 * k + 1] += ar * bi + ai * br;
    }
}

void magnitude (float* dst, const float* src, std::int32_t bins)
{
    if (bins <= 0)
        return;
    dst[0] = std::fabs (src[0]);
    for (std::int32_t k = 1; k < bins; ++k)
    {
        const float re = src[2 * k], im = src[2 * k + 1];
        dst[k] = std::sqrt (re * re + im * im);
    }
}

void wrapPhase (float* dst, const float* src, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
    {
        const float y = src[i] + pi;
        // Wraps into (-pi, pi]: x = 4 gives y of about 7.14, floor(-1.14) = -2 and a result of
        // about -2.28, which is 4 - 2pi; x = -pi maps to pi.
        dst[i] = twoPi * std::floor (y * minusOneOverTwoPi) + y + pi;
    }
}

void sinCos (float* sinDst, float* cosDst, const float* angles, std::int32_t n)
{
    for (std::int32_t i = 0; i < n; ++i)
    {
        const float angle = angles[i];
        sinDst[i] = std::sin (angle);
        cosDst[i] = std::cos (angle);
    }
}
} // namespace portable

// Positional aggregate initialisation, so the order must follow the member order of
// OperationTable.
const OperationTable portableOperations = {
    portable::allocFloats,
    freeFloats,
    portable::setZero,
    portable::maxIndex,
    portable::minIndex,
    portable::mean,
    portable::stdDev,
    portable::rms,
    portable::maxEvery,
    portable::add,
    portable::addScalar,
    portable::sub,
    portable::mul,
    portable::mulScalar,
    portable::div,
    portable::addProduct,
    portable::abs,
    portable::exp,
    portable::sqrt,
    portable::logWithFloor,
    portable::dotProduct,
    portable::thresholdBelow,
    portable::thresholdAbove,
    splitToPacked,
    packedToSplit,
    complexAdd,
    portable::complexMul,
    portable::phase,
    portable::complexAddProduct,
    portable::magnitude,
    conjugate,
    portable::wrapPhase,
    portable::sinCos,
    realIndex,
    imagIndex,
    createFftGen,
    destroyFftGen,
};
} // namespace backend

// ---------------------------------------------------------------------------------------------------
// Processor detection and binding

ProcessorFeatures ProcessorFeatures::detect() noexcept
{
    ProcessorFeatures features;
#if defined(KESTRA_VECTORLIB_X86)
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid (1, &eax, &ebx, &ecx, &edx) == 0)
        return features;
    // The raw leaf-1 registers are kept for selectLevel, which tests their bits directly.
    features.ecx = ecx;
    features.edx = edx;
    // XGETBV exists only when the operating system has enabled XSAVE (OSXSAVE, ECX bit 27).
    if ((ecx & (1u << 27)) != 0)
    {
        std::uint32_t lo = 0, hi = 0;
        __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
        features.xcr0 = (static_cast<std::uint64_t> (hi) << 32) | lo;
    }
    // featureMask bits are set only with ECX bit 28 present, the second also needing both XCR0
    // bits of 0x6.
    if ((ecx & (1u << 28)) != 0)
    {
        features.featureMask |= 0x100;
        if ((features.xcr0 & 0x6) == 0x6)
            features.featureMask |= 0x200;
    }
#endif
    return features;
}

std::int32_t selectLevel (const ProcessorFeatures& f, std::int32_t requested) noexcept
{
    // Requires the mask bit plus the raw ECX and XCR0 bits, so features carrying only the mask
    // never select AVX.
    const bool avxUsable = (f.featureMask & 0x300) != 0 && (f.ecx & (1u << 28)) != 0 &&
                           (f.ecx & (1u << 27)) != 0 && (f.xcr0 & 0x6) == 0x6;
    const bool sse42 = (f.ecx & (1u << 20)) != 0;
    const bool sse3 = (f.ecx & 1u) != 0;
    const bool sse2 = (f.edx & (1u << 26)) != 0;
    // A negative request means no cap; otherwise the highest available level not above it wins, so
    // a request for sse3 on an AVX processor returns sse3.
    const std::int32_t cap = requested < 0 ? Level::avx : requested;
    if (avxUsable && cap >= Level::avx)
        return Level::avx;
    if (sse42 && cap >= Level::sse42)
        return Level::sse42;
    if (sse3 && cap >= Level::sse3)
        return Level::sse3;
    if (sse2 && cap >= Level::sse2)
        return Level::sse2;
    return Level::portable;
}

const OperationTable& getOperations (std::int32_t level) noexcept
{
#if defined(KESTRA_VECTORLIB_X86)
    switch (level)
    {
    case Level::sse2:
        return backend::sse2Operations;
    case Level::sse3:
        return backend::sse3Operations;
    case Level::sse42:
        return backend::sse42Operations;
    case Level::avx:
        return backend::avxOperations;
    default:
        break;
    }
#else
    (void)level;
#endif
    return backend::portableOperations;
}

bool isLevelSupported (std::int32_t level) noexcept
{
    if (level == Level::portable)
        return true;
    if (level != Level::sse2 && level != Level::sse3 && level != Level::sse42 && level != Level::avx)
        return false;
#if defined(KESTRA_VECTORLIB_X86)
    // Supported only when selection capped at this level lands on exactly this level.
    return selectLevel (ProcessorFeatures::detect(), level) == level;
#else
    return false;
#endif
}

namespace
{
// Copies a whole back end but restores the index entries the table held before, so the backend
// realIndex and imagIndex set by setup survive whatever the chosen table contains.
void bindAllButIndices (OperationTable& table, const OperationTable& from)
{
    const auto realIndex = table.realIndex;
    const auto imagIndex = table.imagIndex;
    table = from;
    table.realIndex = realIndex;
    table.imagIndex = imagIndex;
}
} // namespace

void setup (SetupState& state, OperationTable& table, std::int32_t level,
            const ProcessorFeatures& features) noexcept
{
    // Once bound, a request at or above the bound level, or Level::best, changes nothing; only a
    // lower level rebinds.
    if (state.initialised && (state.level <= level || level == Level::best))
        return;
    table.realIndex = backend::realIndex;
    table.imagIndex = backend::imagIndex;
    state.initialised = true;
    // Binding portable first leaves a complete table even when no faster level is chosen.
    bindAllButIndices (table, backend::portableOperations);
    state.level = Level::portable;

    const std::int32_t chosen = selectLevel (features, level);
    if (chosen != Level::portable)
    {
        bindAllButIndices (table, getOperations (chosen));
        state.level = chosen;
    }
}

void setup (std::int32_t level) noexcept
{
    // The same check as the inner setup, repeated so processor detection is skipped when nothing
    // would change.
    if (globalState.initialised && (globalState.level <= level || level == Level::best))
        return;
    setup (globalState, detail::boundTable, level, ProcessorFeatures::detect());
}

std::int32_t getLevel() noexcept
{
    return globalState.level;
}
bool isInitialised() noexcept
{
    return globalState.initialised;
}

} // namespace VectorLib
} // namespace vantor
