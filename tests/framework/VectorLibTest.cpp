/*
 * Tests the vector library's back-end selection, its aligned memory helpers and the agreement of
 * each SIMD operation table with the portable one. setup takes a requested level and a set of
 * processor features, picks a level through selectLevel and binds an OperationTable of function
 * pointers equal to getOperations of that level; once bound, later requests can only lower it. The
 * parameterised suites run every operation on each level the processor supports. They compare
 * element-wise results bit for bit and reductions within a few ulp. The final test lowers the
 * module's own binding, so it must run after everything that reads the module's level.
 */
#include "framework/VectorLib.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <vector>

using namespace vantor;
namespace VL = vantor::VectorLib;

namespace
{
// Feature sets of imagined processors, built from the bits set-up reads.
VL::ProcessorFeatures makeFeatures (bool sse2, bool sse3, bool sse42, bool avx, bool osAvx)
{
    VL::ProcessorFeatures f;
    if (sse2)
        f.edx |= 1u << 26;
    if (sse3)
        f.ecx |= 1u;
    if (sse42)
        f.ecx |= 1u << 20;
    if (avx)
    {
        f.ecx |= (1u << 28) | (1u << 27);
        f.featureMask |= 0x100;
        // Each flag only adds bits. AVX additionally needs osAvx to set xcr0 and the second mask
        // bit, which models a processor with AVX but no system support for its state.
        if (osAvx)
        {
            f.xcr0 = 0x7;
            f.featureMask |= 0x200;
        }
    }
    return f;
}

const VL::ProcessorFeatures avxMachine = makeFeatures (true, true, true, true, true);
const VL::ProcessorFeatures avxWithoutOsSupport = makeFeatures (true, true, true, true, false);
const VL::ProcessorFeatures sse42Machine = makeFeatures (true, true, true, false, false);
const VL::ProcessorFeatures sse3Machine = makeFeatures (true, true, false, false, false);
const VL::ProcessorFeatures sse2Machine = makeFeatures (true, false, false, false, false);
const VL::ProcessorFeatures plainMachine = makeFeatures (false, false, false, false, false);

// requests are passed to setup in order, and levelsAfterEach[i] is the level expected after the
// i-th call, so both vectors must have the same length.
struct SetupCase
{
    const char* name;
    const VL::ProcessorFeatures* features;
    std::vector<std::int32_t> requests;
    std::vector<std::int32_t> levelsAfterEach;
};

class SetupStateMachine : public ::testing::TestWithParam<SetupCase>
{
};

TEST_P (SetupStateMachine, bindsOnceAndOnlyLowers)
{
    const SetupCase& c = GetParam();
    VL::SetupState state;
    VL::OperationTable table = {};
    EXPECT_FALSE (state.initialised);
    EXPECT_EQ (state.level, -1);
    // The table is compared after every call with getOperations of the level reached, so a change
    // of level that left stale function pointers would fail.
    for (std::size_t i = 0; i < c.requests.size(); ++i)
    {
        VL::setup (state, table, c.requests[i], *c.features);
        SCOPED_TRACE ("request " + std::to_string (i) + ": " + std::to_string (c.requests[i]));
        EXPECT_TRUE (state.initialised);
        EXPECT_EQ (state.level, c.levelsAfterEach[i]);
        const VL::OperationTable& expected = VL::getOperations (state.level);
        EXPECT_EQ (table.add, expected.add);
        EXPECT_EQ (table.dotProduct, expected.dotProduct);
        EXPECT_EQ (table.allocFloats, expected.allocFloats);
        EXPECT_EQ (table.createFft, expected.createFft);
        EXPECT_NE (table.realIndex, nullptr);
        EXPECT_NE (table.imagIndex, nullptr);
    }
}

// From these cases: -1 asks for the best level, and the levels are 6 for AVX, 5 for SSE4.2, 4 for
// SSE3, 3 for SSE2 and 0 for portable. A first request below 3 binds portable for good. After
// that, a lower request rebinds, while a higher request or -1 keeps the level. A request above the
// machine's best is capped, as 9 becomes 6 and 6 on an SSE3-only machine becomes 4.
INSTANTIATE_TEST_SUITE_P (
    Requests, SetupStateMachine,
    ::testing::Values (
        SetupCase{"bestTwiceBindsOnce", &avxMachine, {-1, -1}, {6, 6}},
        SetupCase{"lowerRebindsThenNeverRaises", &avxMachine, {-1, 3, 5, -1, 6}, {6, 3, 3, 3, 3}},
        SetupCase{"firstTwoIsPortable", &avxMachine, {2, 6, -1}, {0, 0, 0}},
        SetupCase{"firstOneIsPortable", &avxMachine, {1, -1}, {0, 0}},
        SetupCase{"firstZeroIsPortable", &avxMachine, {0, 3}, {0, 0}},
        SetupCase{"lowerToPortable", &avxMachine, {-1, 4, 2, 5}, {6, 4, 0, 0}},
        SetupCase{"capAboveAvx", &avxMachine, {9}, {6}},
        SetupCase{"osWithoutAvxState", &avxWithoutOsSupport, {-1, 6}, {5, 5}},
        SetupCase{"sse42Only", &sse42Machine, {-1, 4}, {5, 4}}, SetupCase{"sse3Only", &sse3Machine, {6}, {4}},
        SetupCase{"sse2Only", &sse2Machine, {-1, 3}, {3, 3}}, SetupCase{"noSimd", &plainMachine, {-1}, {0}}),
    [] (const ::testing::TestParamInfo<SetupCase>& info) { return std::string (info.param.name); });

// selectLevel needs both the processor bits and featureMask for AVX. Either one alone leaves the
// best level at SSE4.2.
TEST (VectorLibSetup, featureMaskAloneDoesNotEnableAvx)
{
    VL::ProcessorFeatures f = sse42Machine;
    f.featureMask = 0x300;
    f.xcr0 = 0x7;
    EXPECT_EQ (VL::selectLevel (f, -1), VL::Level::sse42);
    f = avxMachine;
    f.featureMask = 0;
    EXPECT_EQ (VL::selectLevel (f, -1), VL::Level::sse42);
}

TEST (VectorLibSetup, moduleIsBoundAtStartToTheBestLevel)
{
    EXPECT_TRUE (VL::isInitialised());
    // The module is already bound when this test runs, to the best level selectLevel finds for the
    // real processor.
    EXPECT_EQ (VL::getLevel(), VL::selectLevel (VL::ProcessorFeatures::detect(), -1));
    EXPECT_TRUE (VL::isLevelSupported (VL::getLevel()));
    // Complex element 3 sits at float 6 for its real part and 7 for its imaginary part, so the
    // parts are interleaved.
    EXPECT_EQ (VL::realIndex (3), 6);
    EXPECT_EQ (VL::imagIndex (3), 7);
}

const std::int32_t allLevels[] = {VL::Level::portable, VL::Level::sse2, VL::Level::sse3, VL::Level::sse42,
                                  VL::Level::avx};
const std::int32_t simdLevels[] = {VL::Level::sse2, VL::Level::sse3, VL::Level::sse42, VL::Level::avx};

// The alignment each level's allocFloats must give: 32 bytes for AVX, 16 for the SSE levels, and
// pointer size for portable.
std::size_t promisedAlignment (std::int32_t level)
{
    if (level == VL::Level::avx)
        return 32;
    if (level == VL::Level::portable)
        return sizeof (void*);
    return 16;
}

// Lengths include 0 and odd counts. Each block is zeroed over its full length, and freeFloats must
// set the caller's pointer to null. Freeing a null pointer leaves it null, and a negative count
// throws bad_alloc.
TEST (VectorLibMemory, allocFloatsAlignsToEachLevel)
{
    for (std::int32_t level : allLevels)
    {
        if (!VL::isLevelSupported (level))
            continue;
        const VL::OperationTable& ops = VL::getOperations (level);
        for (std::int32_t n : {0, 1, 3, 8, 17, 4800})
        {
            float* p = ops.allocFloats (n);
            ASSERT_NE (p, nullptr);
            EXPECT_EQ (reinterpret_cast<std::uintptr_t> (p) % promisedAlignment (level), 0u)
                << "level " << level;
            ops.setZero (p, n);
            for (std::int32_t i = 0; i < n; ++i)
                ASSERT_EQ (p[i], 0.0f);
            ops.freeFloats (&p);
            EXPECT_EQ (p, nullptr);
        }
        float* none = nullptr;
        ops.freeFloats (&none);
        EXPECT_EQ (none, nullptr);
        EXPECT_THROW (ops.allocFloats (-1), std::bad_alloc);
    }
}

// Growing from 100 to 1000 bytes and then shrinking to 10 must keep the surviving prefix and the
// requested alignment each time.
TEST (VectorLibMemory, reallocateKeepsContentsAndAlignment)
{
    for (std::size_t alignment : {std::size_t{8}, std::size_t{16}, std::size_t{32}, std::size_t{64}})
    {
        auto* p = static_cast<std::uint8_t*> (VL::allocate (100, alignment));
        for (int i = 0; i < 100; ++i)
            p[i] = static_cast<std::uint8_t> (i);
        p = static_cast<std::uint8_t*> (VL::reallocate (p, 1000, alignment));
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (p) % alignment, 0u);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ (p[i], i);
        p = static_cast<std::uint8_t*> (VL::reallocate (p, 10, alignment));
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (p) % alignment, 0u);
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ (p[i], i);
        VL::free (p);
    }
    // A null pointer makes reallocate behave as a fresh aligned allocation.
    void* fresh = VL::reallocate (nullptr, 16, 32);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (fresh) % 32, 0u);
    VL::free (fresh);
    VL::free (nullptr);
    // A size within 8 of the 64-bit maximum would wrap once 32 bytes of alignment padding were
    // added, and must throw bad_alloc.
    EXPECT_THROW (VL::allocate (std::numeric_limits<std::uint64_t>::max() - 8, 32), std::bad_alloc);
}

// --- Back ends agree with the portable one -------------------------------------------------------

std::vector<float> randomFloats (std::int32_t n, std::uint32_t seed, float lo = -1.0f, float hi = 1.0f)
{
    // A fixed seed makes every run see the same data. The extra element at index n serves as a
    // guard that no operation should touch.
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (lo, hi);
    std::vector<float> v (static_cast<std::size_t> (n) + 1);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

bool sameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    // memcmp compares raw bits, so a difference in the sign of a zero or in a NaN counts as a
    // mismatch.
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

// A few units in the last place of the magnitude of the summed terms: the back ends sum in another order.
::testing::AssertionResult closeSums (float actual, float expected, double magnitude)
{
    // ilogb gives the binary exponent of the magnitude, and 2^(e-23) is one float ulp at that
    // size. For example, a magnitude of 10 gives e = 3, an ulp of 2^-20 ≈ 9.5e-7 and a tolerance ≈
    // 3.8e-6. The 1e-30 floor keeps ilogb off zero when every term is 0.
    const double ulp = std::ldexp (1.0, std::ilogb (std::max (magnitude, 1e-30)) - 23);
    const double tolerance = 4.0 * ulp;
    if (std::fabs (double (actual) - double (expected)) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual << " vs " << expected << " (tolerance " << tolerance << ")";
}

// Mostly lengths just off multiples of 4 and 8, so any vector loop leaves a remainder and both the
// body and the tail are exercised. 0 covers the empty case.
const std::int32_t oddLengths[] = {0, 1, 3, 5, 7, 8, 9, 15, 17, 24, 31, 33, 63, 101, 1023, 4801};

class BackEndAgreement : public ::testing::TestWithParam<std::int32_t>
{
protected:
    void SetUp() override
    {
        // Levels the processor lacks are skipped rather than run, since their functions could not
        // execute.
        if (!VL::isLevelSupported (GetParam()))
            GTEST_SKIP() << "processor lacks level " << GetParam();
    }
    const VL::OperationTable& simd() const { return VL::getOperations (GetParam()); }
    const VL::OperationTable& portable() const { return VL::getOperations (VL::Level::portable); }
};

TEST_P (BackEndAgreement, elementWiseOperationsMatchExactly)
{
    using Binary = void (*) (float*, const float*, std::int32_t);
    struct BinaryCase
    {
        const char* name;
        Binary VL::OperationTable::*entry;
    };
    // Pointers to members let one loop drive each same-signature operation through both tables.
    const BinaryCase binaries[] = {{"add", &VL::OperationTable::add},
                                   {"sub", &VL::OperationTable::sub},
                                   {"mul", &VL::OperationTable::mul},
                                   {"div", &VL::OperationTable::div},
                                   {"maxEvery", &VL::OperationTable::maxEvery}};
    for (std::int32_t n : oddLengths)
    {
        const auto a = randomFloats (n, 1u + n);
        // Keeping b within [0.25, 4] keeps div away from zero and near-zero divisors.
        const auto b = randomFloats (n, 1000u + n, 0.25f, 4.0f);
        for (const auto& c : binaries)
        {
            auto expected = a, actual = a;
            (portable().*c.entry) (expected.data(), b.data(), n);
            (simd().*c.entry) (actual.data(), b.data(), n);
            EXPECT_TRUE (sameBits (expected, actual)) << c.name << " n=" << n;
        }
        {
            // One buffer is threaded through the whole chain, so sqrt runs on values abs has just
            // made non-negative, and an earlier mismatch carries into the later checks.
            auto expected = a, actual = a;
            portable().addScalar (expected.data(), 0.37f, n);
            simd().addScalar (actual.data(), 0.37f, n);
            EXPECT_TRUE (sameBits (expected, actual)) << "addScalar n=" << n;
            portable().mulScalar (expected.data(), -1.7f, n);
            simd().mulScalar (actual.data(), -1.7f, n);
            EXPECT_TRUE (sameBits (expected, actual)) << "mulScalar n=" << n;
            portable().addProduct (expected.data(), a.data(), b.data(), n);
            simd().addProduct (actual.data(), a.data(), b.data(), n);
            EXPECT_TRUE (sameBits (expected, actual)) << "addProduct n=" << n;
            portable().abs (expected.data(), n);
            simd().abs (actual.data(), n);
            EXPECT_TRUE (sameBits (expected, actual)) << "abs n=" << n;
            portable().sqrt (expected.data(), n);
            simd().sqrt (actual.data(), n);
            EXPECT_TRUE (sameBits (expected, actual)) << "sqrt n=" << n;
        }
        {
            auto expected = a, actual = a;
            // Both thresholds are applied in turn before one comparison, so only the combined
            // result is checked.
            portable().thresholdBelow (expected.data(), -0.5f, -9.0f, n);
            simd().thresholdBelow (actual.data(), -0.5f, -9.0f, n);
            portable().thresholdAbove (expected.data(), 0.5f, 9.0f, n);
            simd().thresholdAbove (actual.data(), 0.5f, 9.0f, n);
            EXPECT_TRUE (sameBits (expected, actual)) << "thresholds n=" << n;
        }
        {
            auto expected = a, actual = a;
            portable().setZero (expected.data(), n);
            simd().setZero (actual.data(), n);
            EXPECT_TRUE (sameBits (expected, actual)) << "setZero n=" << n;
            // The guard element at index n must still hold its random value, which would catch a
            // vector store past the end.
            EXPECT_EQ (actual[n], a[n]) << "setZero wrote past the end";
        }
        {
            // Angles within ±40 span several turns of the circle, so every wrap path is exercised.
            const auto angles = randomFloats (n, 7u + n, -40.0f, 40.0f);
            std::vector<float> expected (angles.size(), 0.0f), actual (angles.size(), 0.0f);
            portable().wrapPhase (expected.data(), angles.data(), n);
            simd().wrapPhase (actual.data(), angles.data(), n);
            EXPECT_TRUE (sameBits (expected, actual)) << "wrapPhase n=" << n;
        }
        // complexAddProduct counts complex bins, not floats, so n floats form n/2 bins and only
        // even n fit.
        if (n % 2 == 0)
        {
            const std::int32_t bins = n / 2;
            auto expected = a, actual = a;
            portable().complexAddProduct (expected.data(), a.data(), b.data(), bins);
            simd().complexAddProduct (actual.data(), a.data(), b.data(), bins);
            EXPECT_TRUE (sameBits (expected, actual)) << "complexAddProduct bins=" << bins;
        }
    }
}

TEST_P (BackEndAgreement, reductionsAgreeWithinAFewUlp)
{
    for (std::int32_t n : oddLengths)
    {
        const auto a = randomFloats (n, 11u + n);
        const auto b = randomFloats (n, 2000u + n);
        double dotMagnitude = 0.0, sumMagnitude = 0.0, squareMagnitude = 0.0;
        for (std::int32_t i = 0; i < n; ++i)
        {
            dotMagnitude += std::fabs (double (a[i]) * b[i]);
            sumMagnitude += std::fabs (a[i]);
            squareMagnitude += double (a[i]) * a[i];
        }
        // The outputs start at different values so that a back end leaving its output unwritten
        // cannot match. With n = 0 the SIMD dot product must still write 0.
        float expected = -1.0f, actual = -2.0f;
        portable().dotProduct (a.data(), b.data(), &expected, n);
        simd().dotProduct (a.data(), b.data(), &actual, n);
        EXPECT_TRUE (closeSums (actual, expected, dotMagnitude)) << "dotProduct n=" << n;
        if (n == 0)
        {
            EXPECT_EQ (actual, 0.0f);
        }
        // mean and rms divide by n, so the empty length is left out.
        if (n > 0)
        {
            portable().mean (a.data(), &expected, n);
            simd().mean (a.data(), &actual, n);
            EXPECT_TRUE (closeSums (actual, expected, sumMagnitude / n)) << "mean n=" << n;
            portable().rms (a.data(), &expected, n);
            simd().rms (a.data(), &actual, n);
            EXPECT_TRUE (closeSums (actual, expected, std::sqrt (squareMagnitude / n))) << "rms n=" << n;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Levels, BackEndAgreement, ::testing::ValuesIn (simdLevels),
                          [] (const ::testing::TestParamInfo<std::int32_t>& info)
                          {
                              // Readable suffixes for the generated test names; any level not
                              // listed is AVX.
                              switch (info.param)
                              {
                              case VL::Level::sse2:
                                  return std::string ("SSE2");
                              case VL::Level::sse3:
                                  return std::string ("SSE3");
                              case VL::Level::sse42:
                                  return std::string ("SSE42");
                              default:
                                  return std::string ("AVX");
                              }
                          });

// --- The operations' own edge cases, on every supported level -----------------------------------

class EveryLevel : public ::testing::TestWithParam<std::int32_t>
{
protected:
    void SetUp() override
    {
        if (!VL::isLevelSupported (GetParam()))
            GTEST_SKIP() << "processor lacks level " << GetParam();
    }
    const VL::OperationTable& ops() const { return VL::getOperations (GetParam()); }
};

TEST_P (EveryLevel, maxAndMinIndexReportTheFirstOccurrence)
{
    // 5 and -3 each appear twice, and the reported indices 1 and 2 are their first occurrences.
    const float values[] = {1.0f, 5.0f, -3.0f, 5.0f, -3.0f};
    float m = 0.0f;
    std::int32_t at = -1;
    ops().maxIndex (values, &m, &at, 5);
    EXPECT_EQ (m, 5.0f);
    EXPECT_EQ (at, 1);
    ops().minIndex (values, &m, &at, 5);
    EXPECT_EQ (m, -3.0f);
    EXPECT_EQ (at, 2);
}

TEST_P (EveryLevel, wrapPhaseMapsIntoTheHalfOpenCircle)
{
    const float pi = 3.1415927f;
    // -pi maps to pi and 1.5·pi maps to -0.5·pi, so results lie in (-pi, pi]. Values already
    // inside that interval, including pi itself, pass through unchanged.
    std::vector<float> in = {-pi, 1.5f * pi, 0.0f, 1.0f, -1.0f, 3.0f, -3.0f, pi, 0.5f};
    std::vector<float> out (in.size());
    ops().wrapPhase (out.data(), in.data(), static_cast<std::int32_t> (in.size()));
    EXPECT_FLOAT_EQ (out[0], pi);
    EXPECT_NEAR (out[1], -0.5f * pi, 1e-6f);
    for (std::size_t i = 2; i < in.size(); ++i)
        EXPECT_NEAR (out[i], in[i], 1e-6f) << i;
}

TEST_P (EveryLevel, packedSpectrumKeepsBinZeroReal)
{
    const float pi = 3.1415927f;
    // Bins: (DC 2, Nyquist -3), (0, +1), (0, -2), (3, 4)
    const float spectrum[] = {2.0f, -3.0f, 0.0f, 1.0f, 0.0f, -2.0f, 3.0f, 4.0f};
    float ph[4];
    ops().phase (ph, spectrum, 4);
    EXPECT_EQ (ph[0], pi);
    EXPECT_FLOAT_EQ (ph[1], pi / 2);
    EXPECT_FLOAT_EQ (ph[2], -pi / 2);
    float mag[4];
    ops().magnitude (mag, spectrum, 4);
    EXPECT_EQ (mag[0], 2.0f);
    EXPECT_EQ (mag[1], 1.0f);
    EXPECT_EQ (mag[2], 2.0f);
    EXPECT_EQ (mag[3], 5.0f);

    float product[8];
    std::memcpy (product, spectrum, sizeof (product));
    const float other[] = {5.0f, 7.0f, 1.0f, 1.0f, 2.0f, 0.0f, 0.0f, 1.0f};
    ops().complexMul (product, other, 4);
    // Bin 0 multiplies its two reals separately: 2·5 = 10 and -3·7 = -21. Bin 1 is (0+1i)(1+1i) =
    // -1+1i, bin 2 is (0-2i)(2+0i) = 0-4i, and bin 3 is (3+4i)(0+1i) = -4+3i.
    const float expectedProduct[] = {10.0f, -21.0f, -1.0f, 1.0f, 0.0f, -4.0f, -4.0f, 3.0f};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (product[i], expectedProduct[i]) << i;

    float acc[8] = {};
    // Accumulating into zeros must give exactly the product above.
    ops().complexAddProduct (acc, spectrum, other, 4);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (acc[i], expectedProduct[i]) << i;

    float conj[8];
    std::memcpy (conj, spectrum, sizeof (conj));
    // conjugate and packedToSplit take a float count, not a bin count. conj[1] stays -3, so the
    // Nyquist slot is untouched while the imaginary parts at 3 and 7 flip sign.
    ops().conjugate (conj, 8);
    EXPECT_EQ (conj[1], -3.0f);
    EXPECT_EQ (conj[3], -1.0f);
    EXPECT_EQ (conj[7], -4.0f);

    float re[5], im[3], packed[8];
    // re holds n/2+1 reals, DC through Nyquist, and im holds n/2-1 imaginaries, because bins 0 and
    // n/2 have none. Packing back must restore the original bytes.
    ops().packedToSplit (re, im, spectrum, 8);
    EXPECT_EQ (re[0], 2.0f);
    EXPECT_EQ (re[4], -3.0f);
    EXPECT_EQ (im[0], 1.0f);
    ops().splitToPacked (packed, re, im, 8);
    EXPECT_EQ (std::memcmp (packed, spectrum, sizeof (packed)), 0);
}

TEST_P (EveryLevel, statisticsOfAKnownSequence)
{
    // The mean is 40/8 = 5. The squared deviations sum to 32, and stdDev divides by n-1 = 7. The
    // squares sum to 232, which serves both rms and the dot product.
    const float values[] = {2.0f, 4.0f, 4.0f, 4.0f, 5.0f, 5.0f, 7.0f, 9.0f};
    float result = 0.0f;
    ops().mean (values, &result, 8);
    EXPECT_EQ (result, 5.0f);
    ops().stdDev (values, &result, 8);
    EXPECT_FLOAT_EQ (result, std::sqrt (32.0f / 7.0f));
    ops().rms (values, &result, 8);
    EXPECT_FLOAT_EQ (result, std::sqrt (232.0f / 8.0f));
    ops().dotProduct (values, values, &result, 8);
    EXPECT_EQ (result, 232.0f);

    float logs[] = {1.0f, 0.0f, -1.0f, 1e-12f};
    // With a floor of 1e-10, log 1 gives 0, while 0, -1 and 1e-12 all give log(1e-10) instead of
    // -inf or NaN.
    ops().logWithFloor (logs, 1e-10f, 1e-10f, 4);
    EXPECT_EQ (logs[0], 0.0f);
    EXPECT_FLOAT_EQ (logs[1], std::log (1e-10f));
    EXPECT_FLOAT_EQ (logs[2], std::log (1e-10f));
    EXPECT_FLOAT_EQ (logs[3], std::log (1e-10f));
}

INSTANTIATE_TEST_SUITE_P (Levels, EveryLevel, ::testing::ValuesIn (allLevels));

TEST (VectorLibPortable, emptyMaxIndexKeepsTheStartValues)
{
    const VL::OperationTable& ops = VL::getOperations (VL::Level::portable);
    float m = 0.0f, mn = 0.0f;
    std::int32_t at = 7, atMin = 7;
    // With n = 0, max and min keep the scan's starting values of -1e37 and 1e37 and report index
    // 0.
    ops.maxIndex (nullptr, &m, &at, 0);
    ops.minIndex (nullptr, &mn, &atMin, 0);
    EXPECT_EQ (m, -1e37f);
    EXPECT_EQ (at, 0);
    EXPECT_EQ (mn, 1e37f);
    EXPECT_EQ (atMin, 0);
}

// Runs last: it lowers the module's back end, which the tests above read through getOperations only.
TEST (VectorLibSetupZZ, lowerLevelRebindsTheModule)
{
    // Needs AVX so the module starts at the top level. -1 and a higher request both leave the
    // level alone, sse2 lowers it, and the module allocator then aligns to 16 bytes.
    if (!VL::isLevelSupported (VL::Level::avx))
        GTEST_SKIP() << "needs AVX";
    ASSERT_EQ (VL::getLevel(), VL::Level::avx);
    VL::setup (-1);
    EXPECT_EQ (VL::getLevel(), VL::Level::avx);
    VL::setup (VL::Level::sse2);
    EXPECT_EQ (VL::getLevel(), VL::Level::sse2);
    float* p = VL::allocFloats (5);
    EXPECT_EQ (reinterpret_cast<std::uintptr_t> (p) % 16, 0u);
    VL::freeFloats (&p);
    VL::setup (VL::Level::sse42);
    VL::setup (-1);
    EXPECT_EQ (VL::getLevel(), VL::Level::sse2);
}
} // namespace
