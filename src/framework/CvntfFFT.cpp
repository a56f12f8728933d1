#include "framework/VectorLibBackEnds.h"

namespace vantor
{
namespace VectorLib
{
namespace backend
{
namespace
{
constexpr std::int32_t invalidArgument = 5000003;
}

std::int32_t createFftGen(CvntfFFT_If** fft, std::int32_t, std::int32_t, std::int32_t)
{
    *fft = nullptr;
    return invalidArgument;
}
std::int32_t destroyFftGen(CvntfFFT_If**) { return invalidArgument; }
std::int32_t createFftSSE2(CvntfFFT_If** fft, std::int32_t b, std::int32_t f, std::int32_t w) { return createFftGen(fft, b, f, w); }
std::int32_t destroyFftSSE2(CvntfFFT_If** fft) { return destroyFftGen(fft); }
std::int32_t createFftSSE3(CvntfFFT_If** fft, std::int32_t b, std::int32_t f, std::int32_t w) { return createFftGen(fft, b, f, w); }
std::int32_t destroyFftSSE3(CvntfFFT_If** fft) { return destroyFftGen(fft); }
std::int32_t createFftSSE4(CvntfFFT_If** fft, std::int32_t b, std::int32_t f, std::int32_t w) { return createFftGen(fft, b, f, w); }
std::int32_t destroyFftSSE4(CvntfFFT_If** fft) { return destroyFftGen(fft); }
std::int32_t createFftAVX(CvntfFFT_If** fft, std::int32_t b, std::int32_t f, std::int32_t w) { return createFftGen(fft, b, f, w); }
std::int32_t destroyFftAVX(CvntfFFT_If** fft) { return destroyFftGen(fft); }
} // namespace backend
} // namespace VectorLib
} // namespace vantor
