/*
 * Checks the FFT back ends reached through VectorLib. It covers the create/destroy calls, which
 * fill or clear a handle and return a status, and the forward and inverse transforms and windows
 * of the objects they return. A handle must be destroyed through the operation table of the same
 * level that made it. Forward output is compared against a direct double-precision DFT of the
 * windowed, zero-padded block, read from a packed real layout. The Fft helper owns one handle for
 * the length of a test.
 */
#include "framework/CvntfFFT.h"
#include "framework/VectorLib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

using namespace vantor;
namespace VL = vantor::VectorLib;

namespace
{
constexpr std::int32_t ok = 0;
// Status returned for every call these tests expect to be rejected; ok marks success.
constexpr std::int32_t invalid = 5000003;

// Scoped owner of one transform; status stays -1 until createFft assigns it, and the destructor
// destroys only a handle that was actually made.
struct Fft
{
    Fft (std::int32_t blockLength, std::int32_t zeroFill, std::int32_t windowType)
    {
        status = VL::createFft (&fft, blockLength, zeroFill, windowType);
    }
    ~Fft()
    {
        if (fft != nullptr)
            VL::destroyFft (&fft);
    }
    CvntfFFT_If* fft = nullptr;
    std::int32_t status = -1;
};

TEST (CvntfFFT, createChecksItsArguments)
{
    struct Case
    {
        std::int32_t blockLength, zeroFill, windowType, status;
    };
    // The cases accept block lengths 4, 8 and 1024 with zero fill 1, 2 or 4 and window types 0, 2
    // and 3. They reject block lengths 2, 12, 0 and -4, zero fill 3, 0 and -2, and window types 8
    // and -1. They also reject 1 << 30 with zero fill 4, whose transform length of 2^32 does not
    // fit in 32 bits.
    const Case cases[] = {
        {4, 1, 0, ok},
        {8, 2, 3, ok},
        {1024, 4, 2, ok},
        {2, 1, 0, invalid},
        {12, 1, 0, invalid},
        {8, 3, 0, invalid},
        {8, 0, 0, invalid},
        {8, -2, 0, invalid},
        {0, 1, 0, invalid},
        {-4, 1, 0, invalid},
        {8, 1, 8, invalid},
        {8, 1, -1, invalid},
        {1 << 30, 4, 0, invalid},
    };
    for (const auto& c : cases)
    {
        CvntfFFT_If* fft = reinterpret_cast<CvntfFFT_If*> (&fft); // must be cleared on failure
        const std::int32_t status = VL::createFft (&fft, c.blockLength, c.zeroFill, c.windowType);
        EXPECT_EQ (status, c.status) << c.blockLength << " x " << c.zeroFill << " window " << c.windowType;
        if (status == ok)
        {
            ASSERT_NE (fft, nullptr);
            EXPECT_EQ (fft->getBlockLength(), c.blockLength);
            // Transform length is block length times zero fill; for example, 8 x 2 gives 16.
            EXPECT_EQ (fft->getTransformLength(), c.blockLength * c.zeroFill);
            EXPECT_EQ (VL::destroyFft (&fft), ok);
        }
        // This holds on both paths: destroy clears the handle after a success, and a failed create
        // clears the pointer it was handed.
        EXPECT_EQ (fft, nullptr);
    }
    EXPECT_EQ (VL::createFft (nullptr, 8, 1, 0), invalid);
}

TEST (CvntfFFT, destroyOnlyWhatTheBackEndMade)
{
    CvntfFFT_If* fft = nullptr;
    ASSERT_EQ (VL::createFft (&fft, 8, 1, 0), ok);
    EXPECT_EQ (VL::destroyFft (&fft), ok);
    EXPECT_EQ (fft, nullptr);
    // Destroying an already cleared handle is rejected rather than ignored.
    EXPECT_EQ (VL::destroyFft (&fft), invalid);

    // Each level makes its own class; another level refuses to destroy it.
    const struct
    {
        std::int32_t level;
        const std::type_info& type;
    } levels[] = {{VL::Level::portable, typeid (CvntfFFTGen)},
                  {VL::Level::sse2, typeid (CvntfFFTSSE2)},
                  {VL::Level::sse3, typeid (CvntfFFTSSE3)},
                  {VL::Level::sse42, typeid (CvntfFFTSSE4)},
                  {VL::Level::avx, typeid (CvntfFFTAVX)}};
    for (const auto& l : levels)
    {
        const VL::OperationTable& ops = VL::getOperations (l.level);
        ASSERT_EQ (ops.createFft (&fft, 16, 2, 2), ok);
        EXPECT_EQ (typeid (*fft), l.type);
        for (const auto& other : levels)
        {
            if (other.level != l.level)
            {
                // A foreign level refuses the handle and leaves it set, so the owning level can
                // still destroy it below.
                EXPECT_EQ (VL::getOperations (other.level).destroyFft (&fft), invalid);
            }
        }
        EXPECT_NE (fft, nullptr);
        EXPECT_EQ (ops.destroyFft (&fft), ok);
        EXPECT_EQ (fft, nullptr);
    }
}

TEST (CvntfFFT, constantBlockHasOnlyDc)
{
    for (std::int32_t n : {4, 8, 16, 64, 1024})
    {
        Fft f (n, 1, CvntfFFT_If::rectangle);
        ASSERT_EQ (f.status, ok);
        std::vector<float> block (static_cast<std::size_t> (n), 1.0f),
            spectrum (static_cast<std::size_t> (n), -1.0f);
        f.fft->doFft (spectrum.data(), block.data());
        // With a rectangle window, a constant block of ones sums to n in bin 0 and leaves every
        // other packed value near zero.
        EXPECT_FLOAT_EQ (spectrum[0], static_cast<float> (n));
        for (std::int32_t i = 1; i < n; ++i)
            ASSERT_NEAR (spectrum[static_cast<std::size_t> (i)], 0.0f, 1e-5f * n) << "n=" << n << " i=" << i;
    }
}

TEST (CvntfFFT, matchesTheDefinitionOnRandomBlocks)
{
    std::mt19937 rng (5);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    const struct
    {
        std::int32_t blockLength, zeroFill, windowType;
    } cases[] = {{4, 1, 0},  {8, 1, 0},   {8, 2, 2},    {16, 1, 4},
                 {32, 4, 1}, {256, 1, 3}, {1024, 2, 5}, {4096, 1, 0}};
    for (const auto& c : cases)
    {
        Fft f (c.blockLength, c.zeroFill, c.windowType);
        ASSERT_EQ (f.status, ok);
        const std::int32_t n = c.blockLength * c.zeroFill;
        std::vector<float> block (static_cast<std::size_t> (c.blockLength));
        for (auto& x : block)
            x = dist (rng);
        std::vector<float> spectrum (static_cast<std::size_t> (n));
        f.fft->doFft (spectrum.data(), block.data());

        // The reference input is the block multiplied by its window and zero-padded to the
        // transform length.
        std::vector<double> input (static_cast<std::size_t> (n), 0.0);
        for (std::int32_t j = 0; j < c.blockLength; ++j)
            input[static_cast<std::size_t> (j)] =
                double (block[static_cast<std::size_t> (j)]) * f.fft->getWindow()[j];
        // The error bound grows like n log2 n; for n = 1024 it is 2e-6 x 1024 x 10, about 0.02.
        const double tolerance = 2e-6 * n * std::log2 (double (n));
        for (std::int32_t k = 0; k <= n / 2; ++k)
        {
            std::complex<double> expected = 0.0;
            for (std::int32_t j = 0; j < n; ++j)
                expected +=
                    input[static_cast<std::size_t> (j)] * std::polar (1.0, -2.0 * M_PI * double (j) * k / n);
            double re = 0.0, im = 0.0;
            // In the packed layout, bin 0 and the Nyquist bin are real-only and share slots 0 and
            // 1. Every other bin k sits at 2k (real) and 2k + 1 (imaginary); for n = 8, bin 3 is
            // read from slots 6 and 7.
            if (k == 0)
                re = spectrum[0];
            else if (k == n / 2)
                re = spectrum[1];
            else
            {
                re = spectrum[static_cast<std::size_t> (2 * k)];
                im = spectrum[static_cast<std::size_t> (2 * k + 1)];
            }
            ASSERT_NEAR (re, expected.real(), tolerance) << "n=" << n << " bin " << k;
            ASSERT_NEAR (im, expected.imag(), tolerance) << "n=" << n << " bin " << k;
        }
    }
}

TEST (CvntfFFT, inverseGivesTransformLengthTimesTheInput)
{
    for (std::int32_t zeroFill : {1, 2, 4})
    {
        Fft f (8, zeroFill, CvntfFFT_If::rectangle);
        ASSERT_EQ (f.status, ok);
        const std::vector<float> block = {0.5f, -1.0f, 0.25f, 2.0f, 0.0f, -0.75f, 1.5f, 0.125f};
        std::vector<float> spectrum (static_cast<std::size_t> (8 * zeroFill));
        std::vector<float> back (8, 0.0f);
        f.fft->doFft (spectrum.data(), block.data());
        f.fft->doInvFft (back.data(), spectrum.data());
        // The inverse is not scaled, so a round trip gives the input times the transform length,
        // e.g. 16 times for zero fill 2; only the first 8 samples are compared.
        for (std::size_t i = 0; i < 8; ++i)
            EXPECT_NEAR (back[i], 8.0f * zeroFill * block[i], 1e-5f)
                << "zero fill " << zeroFill << " i " << i;
    }
}

TEST (CvntfFFT, windows)
{
    // For length 4, the expected values follow the usual formulas over n = 0..3 with denominator
    // 3. For example, Hamming is 0.54 - 0.46 cos(2π/3) = 0.77, Blackman is 0.42 + 0.25 - 0.04 =
    // 0.63 and triangle is 1 - |2/3 - 1| = 2/3. Sine uses sin(π(i+1)/5) instead.
    const struct
    {
        std::int32_t type;
        std::vector<float> expected;
    } cases[] = {
        {CvntfFFT_If::rectangle, {1, 1, 1, 1}},
        {CvntfFFT_If::triangle, {0.0f, 2.0f / 3.0f, 2.0f / 3.0f, 0.0f}},
        {CvntfFFT_If::squaredTriangle, {0.0f, 4.0f / 9.0f, 4.0f / 9.0f, 0.0f}},
        {CvntfFFT_If::zero, {0, 0, 0, 0}},
        {CvntfFFT_If::sine,
         {std::sin (0.2f * 3.1415927f), std::sin (0.4f * 3.1415927f), std::sin (0.6f * 3.1415927f),
          std::sin (0.8f * 3.1415927f)}},
        {CvntfFFT_If::hamming, {0.08f, 0.77f, 0.77f, 0.08f}},
        {CvntfFFT_If::blackman, {0.0f, 0.63f, 0.63f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        Fft f (4, 1, c.type);
        ASSERT_EQ (f.status, ok);
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR (f.fft->getWindow()[i], c.expected[i], 1e-6f) << "window " << c.type << " i " << i;
    }

    // Sine and Hann stop one step short of 0 at both ends and are symmetric.
    Fft hann (64, 1, CvntfFFT_If::hann);
    const float* w = hann.fft->getWindow();
    EXPECT_GT (w[0], 0.0f);
    EXPECT_NEAR (w[0], w[63], 1e-6f);
    // The first Hann value uses denominator 65 for 64 points, so indices are shifted by one over
    // length + 1.
    EXPECT_NEAR (w[0], 0.5f * (1.0f - std::cos (6.2831855f / 65.0f)), 1e-7f);

    // A zero window gives a zero spectrum.
    Fft silent (8, 2, CvntfFFT_If::zero);
    // Zero fill 2 makes the spectrum 16 values long, and every one of them must come out exactly
    // 0.
    std::vector<float> block (8, 1.0f), spectrum (16, 1.0f);
    silent.fft->doFft (spectrum.data(), block.data());
    for (float x : spectrum)
        EXPECT_EQ (x, 0.0f);
}
} // namespace
