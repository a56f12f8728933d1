/*
 * Implements the portable real FFT and the factories that create and destroy it for each back end.
 * createFftOf validates the sizes, places the object in vector-library memory and calls
 * initInstance, which allocates the window, tables and work buffer and then builds the window.
 * Twiddle tables are filled lazily on the first forward or inverse call, and a non-zero first
 * entry of bitReversalTable records that this has happened. doFft copies, zero-fills and windows
 * the block and runs forward, which is an N/2-point complex transform followed by a split step.
 * doInvFft reverses these steps on a copy and keeps the first B samples.
 */
#include "framework/CvntfFFT.h"

#include "framework/VectorLib.h"
#include "framework/VectorLibBackEnds.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <typeinfo>
#include <utility>

namespace vantor
{
namespace
{
constexpr float pi = 3.1415927f;
constexpr float twoPi = 6.2831855f;

bool isPowerOfTwo (std::int32_t x)
{
    // Clearing the lowest set bit leaves zero only for a power of two, e.g. 8 & 7 = 0 but 12 & 11
    // = 8.
    return x > 0 && (x & (x - 1)) == 0;
}
} // namespace

CvntfFFT_If::~CvntfFFT_If()
{
    VectorLib::freeFloats (&window);
}

void CvntfFFT_If::buildWindow (std::int32_t windowType)
{
    const std::int32_t n = blockLength;
    // When there is no window buffer yet (initInstance has not run) or the length is not positive,
    // nothing is written.
    if (window == nullptr || n <= 0)
        return;
    const float nPlusOne = static_cast<float> (n + 1);
    // Clamping to 1 keeps the hamming and blackman formulas from dividing by zero when n is 1.
    const float nMinusOne = static_cast<float> (n > 1 ? n - 1 : 1);
    switch (windowType)
    {
    // Sine and hann use (i + 1)/(n + 1), so neither end sample is zero; hamming and blackman use
    // i/(n − 1), so their angle runs from 0 at the first sample to a full period at the last.
    case sine:
        for (std::int32_t i = 0; i < n; ++i)
            window[i] = std::sin (pi * static_cast<float> (i + 1) / nPlusOne);
        break;
    case hann:
        for (std::int32_t i = 0; i < n; ++i)
            window[i] = 0.5f * (1.0f - std::cos (twoPi * static_cast<float> (i + 1) / nPlusOne));
        break;
    case hamming:
        for (std::int32_t i = 0; i < n; ++i)
            window[i] = 0.54f - 0.46f * std::cos (twoPi * static_cast<float> (i) / nMinusOne);
        break;
    case blackman:
        for (std::int32_t i = 0; i < n; ++i)
            window[i] = 0.42f - 0.5f * std::cos (twoPi * static_cast<float> (i) / nMinusOne) +
                        0.08f * std::cos (twoPi * static_cast<float> (2 * i) / nMinusOne);
        break;
    case triangle:
    case squaredTriangle:
    {
        // The loop fills the first half and mirrors it, and for odd n the middle sample is written
        // twice with the same value. Example: n = 4 gives a = 1.5 and the values 0, 2/3, 2/3, 0.
        // For n = 1, a is 0 and the single value is 1.
        const float a = static_cast<float> (n - 1) / 2.0f;
        for (std::int32_t i = 0; i < (n + 1) / 2; ++i)
        {
            float w = a > 0.0f ? 1.0f - (a - static_cast<float> (i)) / a : 1.0f;
            if (windowType == squaredTriangle)
                w *= w;
            window[i] = w;
            window[n - 1 - i] = w;
        }
        break;
    }
    case zero:
        VectorLib::setZero (window, n);
        break;
    // Unknown types fall back to a rectangle of ones, although the factory accepts only 0 to 7.
    case rectangle:
    default:
        for (std::int32_t i = 0; i < n; ++i)
            window[i] = 1.0f;
        break;
    }
}

// --- Portable transform --------------------------------------------------------------------------------

CvntfFFTGen::~CvntfFFTGen()
{
    VectorLib::free (bitReversalTable);
    VectorLib::free (cosSinTable);
    VectorLib::free (workBuffer);
}

void CvntfFFTGen::initInstance()
{
    const std::int32_t n = transformLength;
    window = VectorLib::allocFloats (blockLength);
    // This always gives at least two entries, enough for the two size values that mark the tables
    // as built.
    const auto tableEntries = static_cast<std::uint64_t> (std::sqrt (static_cast<double> (n / 2))) + 2;
    bitReversalTable =
        static_cast<std::int32_t*> (VectorLib::allocate (tableEntries * sizeof (std::int32_t), 8));
    // Zero marks the tables as not built. buildTables later stores N/4, which is non-zero because
    // the factory requires B to be a multiple of 4.
    bitReversalTable[0] = 0;
    // N/2 floats of complex twiddles plus N/2 + 2 floats of split twiddles need N + 2 in total;
    // 5N/4 + 1 covers that for every N of at least 4.
    cosSinTable = static_cast<float*> (
        VectorLib::allocate ((static_cast<std::uint64_t> (n) * 5 / 4 + 1) * sizeof (float), 8));
    workBuffer =
        static_cast<float*> (VectorLib::allocate (static_cast<std::uint64_t> (n) * sizeof (float), 8));
    // The window is built only after allocation because buildWindow returns early while window is
    // null.
    buildWindow (windowType);
}

// Table layout: N/4 twiddles e^(−2πik/(N/2)) of the complex transform as (cos, sin) pairs, then N/4 + 1
// twiddles e^(−2πik/N) of the split step. Computed in double, kept in single precision.
void CvntfFFTGen::buildTables() noexcept
{
    const std::int32_t n = transformLength;
    const std::int32_t quarter = n / 4;
    // The table stores sin with a positive sign, and complexTransform applies the direction's
    // sign. Example: N = 16 gives step = π/8; the complex part holds 4 pairs at angles 0, π/4, π/2
    // and 3π/4 (step doubled), and the split part holds 5 pairs from 0 to π/2 in steps of π/8.
    const double step = 2.0 * 3.14159265358979323846 / static_cast<double> (n);
    for (std::int32_t k = 0; k < quarter; ++k)
    {
        cosSinTable[2 * k] = static_cast<float> (std::cos (2.0 * step * k));
        cosSinTable[2 * k + 1] = static_cast<float> (std::sin (2.0 * step * k));
    }
    float* split = cosSinTable + n / 2;
    for (std::int32_t k = 0; k <= quarter; ++k)
    {
        split[2 * k] = static_cast<float> (std::cos (step * k));
        split[2 * k + 1] = static_cast<float> (std::sin (step * k));
    }
    bitReversalTable[1] = quarter;
    bitReversalTable[0] = quarter; // non-zero: the tables are built
}

// In-place radix-2 transform of the N/2 complex values held as (re, im) pairs.
void CvntfFFTGen::complexTransform (float* a, bool inverseDirection) noexcept
{
    const std::int32_t m = transformLength / 2;
    // Bit-reversal permutation: j counts in reversed bit order by clearing its leading set bits
    // and setting the next one, and swapping only when i < j swaps each pair once. Example with m
    // = 8: i = 1 pairs with j = 4, and i = 3 with j = 6.
    for (std::int32_t i = 1, j = 0; i < m; ++i)
    {
        std::int32_t bit = m >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j)
        {
            std::swap (a[2 * i], a[2 * j]);
            std::swap (a[2 * i + 1], a[2 * j + 1]);
        }
    }
    // The forward direction negates the table's sine; the inverse uses it as stored.
    const float sign = inverseDirection ? 1.0f : -1.0f;
    for (std::int32_t length = 2; length <= m; length <<= 1)
    {
        const std::int32_t half = length / 2;
        // A stage of length L needs angles 2πk/L, and the table steps by 2π/m, so every stride-th
        // entry is used.
        const std::int32_t stride = m / length;
        for (std::int32_t start = 0; start < m; start += length)
        {
            for (std::int32_t k = 0; k < half; ++k)
            {
                const float c = cosSinTable[2 * k * stride];
                const float s = sign * cosSinTable[2 * k * stride + 1];
                float* u = a + 2 * (start + k);
                float* v = a + 2 * (start + k + half);
                const float tr = v[0] * c - v[1] * s;
                const float ti = v[0] * s + v[1] * c;
                v[0] = u[0] - tr;
                v[1] = u[1] - ti;
                u[0] += tr;
                u[1] += ti;
            }
        }
    }
}

void CvntfFFTGen::forward (float* a) noexcept
{
    // Tables are built lazily on first use; entry 0 stays zero only until buildTables has run.
    if (bitReversalTable[0] == 0)
        buildTables();
    const std::int32_t m = transformLength / 2;
    complexTransform (a, false);

    // Split the transform of (even + i·odd) samples into the spectrum of the real signal.
    const float* split = cosSinTable + transformLength / 2;
    // Bin 0 of the complex result yields both real-valued end bins: DC is the sum of its two parts
    // and Nyquist their difference, packed into a[0] and a[1].
    const float z0r = a[0], z0i = a[1];
    a[0] = z0r + z0i; // DC
    a[1] = z0r - z0i; // Nyquist
    // Each k is paired with its mirror j = m − k, so one pass up to m/2 writes both bins; at k =
    // m/2 they coincide and only one is written.
    for (std::int32_t k = 1; k <= m / 2; ++k)
    {
        const std::int32_t j = m - k;
        const float ar = a[2 * k], ai = a[2 * k + 1], br = a[2 * j], bi = a[2 * j + 1];
        // er/ei is the even-sample spectrum and orr/oi the odd-sample spectrum, both recovered
        // from Z[k] and Z[m − k]. The odd part is rotated by the split twiddle, added for bin k,
        // and subtracted and conjugated for bin m − k.
        const float er = 0.5f * (ar + br), ei = 0.5f * (ai - bi);
        const float orr = 0.5f * (ai + bi), oi = -0.5f * (ar - br);
        const float c = split[2 * k], s = split[2 * k + 1];
        const float tr = c * orr + s * oi, ti = c * oi - s * orr;
        a[2 * k] = er + tr;
        a[2 * k + 1] = ei + ti;
        if (j != k)
        {
            a[2 * j] = er - tr;
            a[2 * j + 1] = ti - ei;
        }
    }
}

void CvntfFFTGen::inverse (float* a) noexcept
{
    if (bitReversalTable[0] == 0)
        buildTables();
    const std::int32_t m = transformLength / 2;
    const float* split = cosSinTable + transformLength / 2;
    // This undoes the DC/Nyquist packing: from a[0] = e + o and a[1] = e − o it puts e back into
    // a[0] and o into a[1].
    const float odd = 0.5f * (a[0] - a[1]);
    a[0] = a[0] - odd;
    a[1] = odd;
    for (std::int32_t k = 1; k <= m / 2; ++k)
    {
        const std::int32_t j = m - k;
        const float xr = a[2 * k], xi = a[2 * k + 1], yr = a[2 * j], yi = a[2 * j + 1];
        const float er = 0.5f * (xr + yr), ei = 0.5f * (xi - yi);
        const float tr = 0.5f * (xr - yr), ti = 0.5f * (xi + yi);
        const float c = split[2 * k], s = split[2 * k + 1];
        const float orr = tr * c - ti * s, oi = tr * s + ti * c;
        a[2 * k] = er - oi;
        a[2 * k + 1] = ei + orr;
        if (j != k)
        {
            a[2 * j] = er + oi;
            a[2 * j + 1] = orr - ei;
        }
    }
    complexTransform (a, true); // N/2 times the signal
}

void CvntfFFTGen::doFft (float* spectrum, const float* block)
{
    // In-place use is allowed: when spectrum and block are the same buffer the copy is skipped,
    // but that buffer must still hold N floats.
    if (spectrum != block)
        std::memcpy (spectrum, block, static_cast<std::size_t> (blockLength) * sizeof (float));
    // These are the N − B zero-fill samples; with a zero-fill factor of 1 the count is 0.
    VectorLib::setZero (spectrum + blockLength, transformLength - blockLength);
    // A rectangle window is all ones, so the multiplication is skipped.
    if (windowType != rectangle)
        VectorLib::mul (spectrum, window, blockLength);
    forward (spectrum);
}

void CvntfFFTGen::doInvFft (float* block, const float* spectrum)
{
    // Transforming a copy leaves the caller's spectrum unchanged; the work buffer holds all N
    // floats, of which only B are returned.
    std::memcpy (workBuffer, spectrum, static_cast<std::size_t> (transformLength) * sizeof (float));
    inverse (workBuffer);
    std::memcpy (block, workBuffer, static_cast<std::size_t> (blockLength) * sizeof (float));
    // inverse yields N/2 times the signal, so doubling gives the N-times scale documented for the
    // interface.
    VectorLib::mulScalar (block, 2.0f, blockLength);
}

// --- Factories of the back ends ---------------------------------------------------------------------

namespace VectorLib
{
namespace backend
{
namespace
{
template <class FftClass>
std::int32_t createFftOf (CvntfFFT_If** fft, std::int32_t blockLength, std::int32_t zeroFillFactor,
                          std::int32_t windowType)
{
    // A null output pointer is rejected before anything is written.
    if (fft == nullptr)
        return CvntfFFT_If::statusInvalidArgument;
    *fft = nullptr;
    // B must be a power of two and a multiple of 4, so at least 4, and the factor must be a power
    // of two. N = B × factor is then a power of two, as the radix-2 transform requires.
    if (zeroFillFactor <= 0 || blockLength <= 0 || blockLength % 4 != 0 || !isPowerOfTwo (zeroFillFactor) ||
        !isPowerOfTwo (blockLength))
        return CvntfFFT_If::statusInvalidArgument;
    // This guards N = B × factor against 32-bit overflow and limits the window type to the eight
    // enum values.
    if (blockLength > std::numeric_limits<std::int32_t>::max() / zeroFillFactor || windowType < 0 ||
        windowType > 7)
        return CvntfFFT_If::statusInvalidArgument;

    // The object lives in vector-library memory through placement new, so destroyFftOf must end it
    // with an explicit destructor call and free rather than delete.
    void* memory = allocate (sizeof (FftClass), 8);
    auto* object = new (memory) FftClass (blockLength, blockLength * zeroFillFactor, windowType);
    try
    {
        object->initInstance();
    }
    catch (const std::bad_alloc&)
    {
        // On an allocation failure the partly set-up object is destroyed and its memory released
        // before the exception propagates, so *fft stays null.
        object->~FftClass();
        free (memory);
        throw;
    }
    *fft = object;
    return CvntfFFT_If::statusOk;
}

template <class FftClass> std::int32_t destroyFftOf (CvntfFFT_If** fft)
{
    // The exact dynamic type must match, so an object goes back only to the back end whose class
    // made it; for example, an SSE2 object is refused by destroyFftSSE3 even though its class
    // derives from the SSE3 class.
    if (fft == nullptr || *fft == nullptr || typeid (**fft) != typeid (FftClass))
        return CvntfFFT_If::statusInvalidArgument;
    CvntfFFT_If* object = *fft;
    // The virtual destructor runs the derived destructor, which frees the tables before the base
    // destructor frees the window.
    object->~CvntfFFT_If();
    free (object);
    *fft = nullptr;
    return CvntfFFT_If::statusOk;
}
} // namespace

std::int32_t createFftGen (CvntfFFT_If** fft, std::int32_t b, std::int32_t f, std::int32_t w)
{
    return createFftOf<CvntfFFTGen> (fft, b, f, w);
}
std::int32_t destroyFftGen (CvntfFFT_If** fft)
{
    return destroyFftOf<CvntfFFTGen> (fft);
}
std::int32_t createFftSSE2 (CvntfFFT_If** fft, std::int32_t b, std::int32_t f, std::int32_t w)
{
    return createFftOf<CvntfFFTSSE2> (fft, b, f, w);
}
std::int32_t destroyFftSSE2 (CvntfFFT_If** fft)
{
    return destroyFftOf<CvntfFFTSSE2> (fft);
}
std::int32_t createFftSSE3 (CvntfFFT_If** fft, std::int32_t b, std::int32_t f, std::int32_t w)
{
    return createFftOf<CvntfFFTSSE3> (fft, b, f, w);
}
std::int32_t destroyFftSSE3 (CvntfFFT_If** fft)
{
    return destroyFftOf<CvntfFFTSSE3> (fft);
}
std::int32_t createFftSSE4 (CvntfFFT_If** fft, std::int32_t b, std::int32_t f, std::int32_t w)
{
    return createFftOf<CvntfFFTSSE4> (fft, b, f, w);
}
std::int32_t destroyFftSSE4 (CvntfFFT_If** fft)
{
    return destroyFftOf<CvntfFFTSSE4> (fft);
}
std::int32_t createFftAVX (CvntfFFT_If** fft, std::int32_t b, std::int32_t f, std::int32_t w)
{
    return createFftOf<CvntfFFTAVX> (fft, b, f, w);
}
std::int32_t destroyFftAVX (CvntfFFT_If** fft)
{
    return destroyFftOf<CvntfFFTAVX> (fft);
}
} // namespace backend
} // namespace VectorLib

} // namespace vantor
