#pragma once

#include <cstddef>
#include <cstdint>

namespace vantor
{
class CvntfFFT_If;

// Float-vector arithmetic under all sample data. Every operation is bound once, at start-up, to the
// best back end the processor supports, so a call costs one indirect jump and no processor test.
namespace VectorLib
{
namespace Level
{
constexpr std::int32_t best = -1;
constexpr std::int32_t portable = 0;
constexpr std::int32_t sse2 = 3;
constexpr std::int32_t sse3 = 4;
constexpr std::int32_t sse42 = 5;
constexpr std::int32_t avx = 6;
} // namespace Level

// Aligned memory. Blocks are released only through VectorLib::free, never through the general heap.
// Both throw std::bad_alloc when nothing can be had.
void* allocate (std::uint64_t numBytes, std::size_t alignment);
void* reallocate (void* ptr, std::uint64_t numBytes, std::size_t alignment);
void free (void* ptr) noexcept;

// Alignment a block from allocate/reallocate was made with; 0 for a null pointer.
std::size_t getAlignmentOf (const void* ptr) noexcept;

// One entry per operation; n is an element count, bins a number of packed complex bins. Unless noted
// the first array is read and written in place, and a count of 0 or less does nothing.
struct OperationTable
{
    float* (*allocFloats) (std::int32_t n);
    void (*freeFloats) (float** ptr);
    void (*setZero) (float* dst, std::int32_t n);
    void (*maxIndex) (const float* src, float* max, std::int32_t* index, std::int32_t n);
    void (*minIndex) (const float* src, float* min, std::int32_t* index, std::int32_t n);
    void (*mean) (const float* src, float* result, std::int32_t n);
    void (*stdDev) (const float* src, float* result, std::int32_t n);
    void (*rms) (const float* src, float* result, std::int32_t n);
    void (*maxEvery) (float* srcDst, const float* src, std::int32_t n);
    void (*add) (float* srcDst, const float* src, std::int32_t n);
    void (*addScalar) (float* srcDst, float value, std::int32_t n);
    void (*sub) (float* srcDst, const float* src, std::int32_t n);
    void (*mul) (float* srcDst, const float* src, std::int32_t n);
    void (*mulScalar) (float* srcDst, float value, std::int32_t n);
    void (*div) (float* srcDst, const float* src, std::int32_t n);
    void (*addProduct) (float* srcDst, const float* a, const float* b, std::int32_t n);
    void (*abs) (float* srcDst, std::int32_t n);
    void (*exp) (float* srcDst, std::int32_t n);
    void (*sqrt) (float* srcDst, std::int32_t n);
    void (*logWithFloor) (float* srcDst, float level, float replacement, std::int32_t n);
    void (*dotProduct) (const float* a, const float* b, float* result, std::int32_t n);
    void (*thresholdBelow) (float* srcDst, float level, float value, std::int32_t n);
    void (*thresholdAbove) (float* srcDst, float level, float value, std::int32_t n);
    void (*splitToPacked) (float* dst, const float* re, const float* im, std::int32_t n);
    void (*packedToSplit) (float* re, float* im, const float* src, std::int32_t n);
    void (*complexAdd) (float* srcDst, const float* src, std::int32_t bins);
    void (*complexMul) (float* srcDst, const float* src, std::int32_t bins);
    void (*phase) (float* dst, const float* src, std::int32_t bins);
    void (*complexAddProduct) (float* srcDst, const float* a, const float* b, std::int32_t bins);
    void (*magnitude) (float* dst, const float* src, std::int32_t bins);
    void (*conjugate) (float* srcDst, std::int32_t n);
    void (*wrapPhase) (float* dst, const float* src, std::int32_t n);
    void (*sinCos) (float* sinDst, float* cosDst, const float* angles, std::int32_t n);
    std::int32_t (*realIndex) (std::int32_t bin);
    std::int32_t (*imagIndex) (std::int32_t bin);
    std::int32_t (*createFft) (CvntfFFT_If** fft, std::int32_t blockLength, std::int32_t zeroFillFactor,
                               std::int32_t windowType);
    std::int32_t (*destroyFft) (CvntfFFT_If** fft);
};

// The processor's feature flags as set-up reads them: CPUID leaf 1 (ECX, EDX), the extended control
// register XCR0 (0 when the operating system does not enable XSAVE) and a feature mask whose bit 0x100
// says the processor has AVX and 0x200 that the operating system enables it.
struct ProcessorFeatures
{
    std::uint32_t ecx = 0;
    std::uint32_t edx = 0;
    std::uint64_t xcr0 = 0;
    std::uint64_t featureMask = 0;

    static ProcessorFeatures detect() noexcept;
};

// The level set-up binds for a request (negative: the best) on a processor with these features.
std::int32_t selectLevel (const ProcessorFeatures& features, std::int32_t requested) noexcept;

struct SetupState
{
    bool initialised = false;
    std::int32_t level = -1;
};

// Binds the table once; afterwards only an explicit, lower level rebinds it, so the back end can be
// lowered but never raised. Not synchronised: it runs while static objects are initialised.
void setup (std::int32_t level) noexcept;

// The same state machine on a caller's own state and table (used to test it with any processor).
void setup (SetupState& state, OperationTable& table, std::int32_t level,
            const ProcessorFeatures& features) noexcept;

std::int32_t getLevel() noexcept;
bool isInitialised() noexcept;

// The operations of one back end, whether or not it is bound; only call those the processor supports.
const OperationTable& getOperations (std::int32_t level) noexcept;
bool isLevelSupported (std::int32_t level) noexcept;

namespace detail
{
extern OperationTable boundTable;

// Every translation unit asks for the best back end while static objects are initialised; only the
// first request binds, so the whole module sees one back end.
struct StartupBinding
{
    StartupBinding() noexcept { setup (Level::best); }
};
static const StartupBinding startupBinding;
} // namespace detail

inline float* allocFloats (std::int32_t n)
{
    return detail::boundTable.allocFloats (n);
}
inline void freeFloats (float** ptr)
{
    detail::boundTable.freeFloats (ptr);
}
inline void setZero (float* dst, std::int32_t n)
{
    detail::boundTable.setZero (dst, n);
}
inline void maxIndex (const float* src, float* max, std::int32_t* index, std::int32_t n)
{
    detail::boundTable.maxIndex (src, max, index, n);
}
inline void minIndex (const float* src, float* min, std::int32_t* index, std::int32_t n)
{
    detail::boundTable.minIndex (src, min, index, n);
}
inline void mean (const float* src, float* result, std::int32_t n)
{
    detail::boundTable.mean (src, result, n);
}
inline void stdDev (const float* src, float* result, std::int32_t n)
{
    detail::boundTable.stdDev (src, result, n);
}
inline void rms (const float* src, float* result, std::int32_t n)
{
    detail::boundTable.rms (src, result, n);
}
inline void maxEvery (float* srcDst, const float* src, std::int32_t n)
{
    detail::boundTable.maxEvery (srcDst, src, n);
}
inline void add (float* srcDst, const float* src, std::int32_t n)
{
    detail::boundTable.add (srcDst, src, n);
}
inline void addScalar (float* srcDst, float value, std::int32_t n)
{
    detail::boundTable.addScalar (srcDst, value, n);
}
inline void sub (float* srcDst, const float* src, std::int32_t n)
{
    detail::boundTable.sub (srcDst, src, n);
}
inline void mul (float* srcDst, const float* src, std::int32_t n)
{
    detail::boundTable.mul (srcDst, src, n);
}
inline void mulScalar (float* srcDst, float value, std::int32_t n)
{
    detail::boundTable.mulScalar (srcDst, value, n);
}
inline void div (float* srcDst, const float* src, std::int32_t n)
{
    detail::boundTable.div (srcDst, src, n);
}
inline void addProduct (float* srcDst, const float* a, const float* b, std::int32_t n)
{
    detail::boundTable.addProduct (srcDst, a, b, n);
}
inline void abs (float* srcDst, std::int32_t n)
{
    detail::boundTable.abs (srcDst, n);
}
inline void exp (float* srcDst, std::int32_t n)
{
    detail::boundTable.exp (srcDst, n);
}
inline void sqrt (float* srcDst, std::int32_t n)
{
    detail::boundTable.sqrt (srcDst, n);
}
inline void logWithFloor (float* srcDst, float level, float replacement, std::int32_t n)
{
    detail::boundTable.logWithFloor (srcDst, level, replacement, n);
}
inline void dotProduct (const float* a, const float* b, float* result, std::int32_t n)
{
    detail::boundTable.dotProduct (a, b, result, n);
}
inline void thresholdBelow (float* srcDst, float level, float value, std::int32_t n)
{
    detail::boundTable.thresholdBelow (srcDst, level, value, n);
}
inline void thresholdAbove (float* srcDst, float level, float value, std::int32_t n)
{
    detail::boundTable.thresholdAbove (srcDst, level, value, n);
}
inline void splitToPacked (float* dst, const float* re, const float* im, std::int32_t n)
{
    detail::boundTable.splitToPacked (dst, re, im, n);
}
inline void packedToSplit (float* re, float* im, const float* src, std::int32_t n)
{
    detail::boundTable.packedToSplit (re, im, src, n);
}
inline void complexAdd (float* srcDst, const float* src, std::int32_t bins)
{
    detail::boundTable.complexAdd (srcDst, src, bins);
}
inline void complexMul (float* srcDst, const float* src, std::int32_t bins)
{
    detail::boundTable.complexMul (srcDst, src, bins);
}
inline void phase (float* dst, const float* src, std::int32_t bins)
{
    detail::boundTable.phase (dst, src, bins);
}
inline void complexAddProduct (float* srcDst, const float* a, const float* b, std::int32_t bins)
{
    detail::boundTable.complexAddProduct (srcDst, a, b, bins);
}
inline void magnitude (float* dst, const float* src, std::int32_t bins)
{
    detail::boundTable.magnitude (dst, src, bins);
}
inline void conjugate (float* srcDst, std::int32_t n)
{
    detail::boundTable.conjugate (srcDst, n);
}
inline void wrapPhase (float* dst, const float* src, std::int32_t n)
{
    detail::boundTable.wrapPhase (dst, src, n);
}
inline void sinCos (float* sinDst, float* cosDst, const float* angles, std::int32_t n)
{
    detail::boundTable.sinCos (sinDst, cosDst, angles, n);
}
inline std::int32_t realIndex (std::int32_t bin)
{
    return detail::boundTable.realIndex (bin);
}
inline std::int32_t imagIndex (std::int32_t bin)
{
    return detail::boundTable.imagIndex (bin);
}
inline std::int32_t createFft (CvntfFFT_If** fft, std::int32_t blockLength, std::int32_t zeroFillFactor,
                               std::int32_t windowType)
{
    return detail::boundTable.createFft (fft, blockLength, zeroFillFactor, windowType);
}
inline std::int32_t destroyFft (CvntfFFT_If** fft)
{
    return detail::boundTable.destroyFft (fft);
}

} // namespace VectorLib
} // namespace vantor
