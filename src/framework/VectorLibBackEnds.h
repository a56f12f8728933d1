/*
 * Gathers what the back-end sources need to fill their operation tables. It declares kernels with
 * a single implementation, a SIMD packed multiply-accumulate, the portable kernels a SIMD table
 * can borrow for operations it does not vectorise, one FFT create/destroy pair per back end, the
 * five tables and their buffer alignments. A back end's source such as the AVX one defines its own
 * kernels and lists them by position in its table, mixed with these shared ones.
 */
#pragma once

// Internal to the vector library: the kernels and tables its back ends share.

#include "framework/VectorLib.h"

namespace vantor
{
namespace VectorLib
{
namespace backend
{
// One implementation for all back ends.
void freeFloats (float** ptr);
// The split/packed converters, complexAdd, conjugate and the bin index helpers appear unchanged in
// every table, so changing one changes all levels at once.
void splitToPacked (float* dst, const float* re, const float* im, std::int32_t n);
void packedToSplit (float* re, float* im, const float* src, std::int32_t n);
void complexAdd (float* srcDst, const float* src, std::int32_t bins);
void conjugate (float* srcDst, std::int32_t n);
std::int32_t realIndex (std::int32_t bin);
std::int32_t imagIndex (std::int32_t bin);

// Vectorised packed multiply-accumulate shared by the SIMD back ends.
void complexAddProductSimd (float* srcDst, const float* a, const float* b, std::int32_t bins);

namespace portable
{
// The reference kernels. SIMD tails reproduce these scalar formulas for bit-identical results, so
// changing a formula here also means changing the matching tails in every SIMD back end.
float* allocFloats (std::int32_t n);
void setZero (float* dst, std::int32_t n);
void maxIndex (const float* src, float* max, std::int32_t* index, std::int32_t n);
void minIndex (const float* src, float* min, std::int32_t* index, std::int32_t n);
void mean (const float* src, float* result, std::int32_t n);
void stdDev (const float* src, float* result, std::int32_t n);
void rms (const float* src, float* result, std::int32_t n);
void maxEvery (float* srcDst, const float* src, std::int32_t n);
void add (float* srcDst, const float* src, std::int32_t n);
void addScalar (float* srcDst, float value, std::int32_t n);
void sub (float* srcDst, const float* src, std::int32_t n);
void mul (float* srcDst, const float* src, std::int32_t n);
void mulScalar (float* srcDst, float value, std::int32_t n);
void div (float* srcDst, const float* src, std::int32_t n);
void addProduct (float* srcDst, const float* a, const float* b, std::int32_t n);
void abs (float* srcDst, std::int32_t n);
void exp (float* srcDst, std::int32_t n);
void sqrt (float* srcDst, std::int32_t n);
void logWithFloor (float* srcDst, float level, float replacement, std::int32_t n);
void dotProduct (const float* a, const float* b, float* result, std::int32_t n);
void thresholdBelow (float* srcDst, float level, float value, std::int32_t n);
void thresholdAbove (float* srcDst, float level, float value, std::int32_t n);
void complexMul (float* srcDst, const float* src, std::int32_t bins);
void phase (float* dst, const float* src, std::int32_t bins);
void complexAddProduct (float* srcDst, const float* a, const float* b, std::int32_t bins);
void magnitude (float* dst, const float* src, std::int32_t bins);
void wrapPhase (float* dst, const float* src, std::int32_t n);
void sinCos (float* sinDst, float* cosDst, const float* angles, std::int32_t n);
} // namespace portable

// FFT factories, one pair per back end.
std::int32_t createFftGen (CvntfFFT_If** fft, std::int32_t blockLength, std::int32_t zeroFillFactor,
                           std::int32_t windowType);
std::int32_t destroyFftGen (CvntfFFT_If** fft);
// Each table stores the create and destroy of one back end, e.g. createFftAVX with destroyFftAVX
// in avxOperations.
std::int32_t createFftSSE2 (CvntfFFT_If** fft, std::int32_t blockLength, std::int32_t zeroFillFactor,
                            std::int32_t windowType);
std::int32_t destroyFftSSE2 (CvntfFFT_If** fft);
std::int32_t createFftSSE3 (CvntfFFT_If** fft, std::int32_t blockLength, std::int32_t zeroFillFactor,
                            std::int32_t windowType);
std::int32_t destroyFftSSE3 (CvntfFFT_If** fft);
std::int32_t createFftSSE4 (CvntfFFT_If** fft, std::int32_t blockLength, std::int32_t zeroFillFactor,
                            std::int32_t windowType);
std::int32_t destroyFftSSE4 (CvntfFFT_If** fft);
std::int32_t createFftAVX (CvntfFFT_If** fft, std::int32_t blockLength, std::int32_t zeroFillFactor,
                           std::int32_t windowType);
std::int32_t destroyFftAVX (CvntfFFT_If** fft);

// Tables are constant-initialised, so set-up may copy them while other static objects are built.
extern const OperationTable portableOperations;
extern const OperationTable sse2Operations;
extern const OperationTable sse3Operations;
extern const OperationTable sse42Operations;
extern const OperationTable avxOperations;

// Pointer size, one 128-bit register and one 256-bit register. The AVX allocator uses
// avxAlignment, but its kernels load unaligned, so the value affects speed and not correctness.
constexpr std::size_t portableAlignment = sizeof (void*);
constexpr std::size_t sseAlignment = 16;
constexpr std::size_t avxAlignment = 32;

} // namespace backend
} // namespace VectorLib
} // namespace vantor
