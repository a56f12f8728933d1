/*
 * Tests the two-stage filter that weights audio before loudness is measured: its coefficient sets,
 * its frequency response at several sample rates, its block and parameter checks, and how its
 * state carries from block to block. computeCoefficients is called statically with a sample rate
 * and a stage index, where 0 gives the shelf and 1 gives the high-pass. The filter object must be
 * prepared with a sample rate and a maximum block size before processChecked accepts blocks.
 * responseDb rates the coefficient sets without running audio, and sine supplies tones whose phase
 * continues across blocks.
 */
#include "metering/KFilter.h"

#include "framework/AlgorithmExceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

using namespace vantor;
using vantor::Metering::KFilter;

namespace
{
// Builds the two parameters that prepare and canPrepare require; RefusesMissingOrInvalidParameters
// shows that leaving either one out makes preparation fail.
ParameterMap parameters (float sampleRate, unsigned int maxBlockSize)
{
    ParameterMap map;
    map.set (KFilter::sampleRate(), sampleRate);
    map.set (KFilter::maxInputBlockSize(), maxBlockSize);
    return map;
}

// |H| in dB of both stages at a frequency.
double responseDb (float sampleRate, double frequency)
{
    // The normalised angle at the frequency, for example 2π·997/48000 ≈ 0.1305 rad; z1 is e^(-jw),
    // standing for z⁻¹ on the unit circle.
    const double w = 2.0 * M_PI * frequency / sampleRate;
    const std::complex<double> z1 = std::polar (1.0, -w);
    std::complex<double> h = 1.0;
    // The two stages run in series, so their complex responses multiply and their gains in dB add.
    for (int stage = 0; stage < 2; ++stage)
    {
        const auto set = KFilter::computeCoefficients (sampleRate, stage);
        const auto& b = set.feedForward;
        const auto& a = set.feedBack;
        h *= (double (b[0]) + double (b[1]) * z1 + double (b[2]) * z1 * z1) /
             (double (a[0]) + double (a[1]) * z1 + double (a[2]) * z1 * z1);
    }
    return 20.0 * std::log10 (std::abs (h));
}

// firstSample shifts the time origin, so consecutive calls with firstSample = block·n join into
// one unbroken sine.
Vector<float> sine (int numSamples, float sampleRate, float frequency, int firstSample = 0)
{
    Vector<float> samples (numSamples);
    for (int i = 0; i < numSamples; ++i)
        samples[i] = static_cast<float> (std::sin (2.0 * M_PI * frequency * (firstSample + i) / sampleRate));
    return samples;
}
} // namespace

TEST (KFilter, PublishedCoefficientsAtExactly48kHz)
{
    const auto shelf = KFilter::computeCoefficients (48000.0f, 0);
    const auto highPass = KFilter::computeCoefficients (48000.0f, 1);
    const float expected[4][3] = {
        {1.53512485958697f, -2.69169618940638f, 1.19839281085285f},
        {1.0f, -1.69065929318241f, 0.73248077421585f},
        {1.0f, -2.0f, 1.0f},
        {1.0f, -1.99004745483398f, 0.99007225036621f},
    };
    // Pointers line each coefficient vector up with a row of the expected table so one loop can
    // compare all twelve values exactly.
    const Vector<float>* actual[4] = {&shelf.feedForward, &shelf.feedBack, &highPass.feedForward,
                                      &highPass.feedBack};
    for (int row = 0; row < 4; ++row)
    {
        ASSERT_EQ (actual[row]->getSize(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ ((*actual[row])[i], expected[row][i]) << "row " << row << ", value " << i;
    }
    // The table, not the analogue prototype, which rounds one unit lower here (1.19839275).
    const double K = std::tan (5284.0787256905105 / 48000.0);
    const double Q = 0.7071752369554196, Vh = 1.584864701130855, Vb = 1.258720930232562;
    const float prototypeB2 = static_cast<float> ((K * K - Vb * K / Q + Vh) / (K / Q + K * K + 1.0));
    // The prototype's b2 is the float one step toward zero from the tabulated value, so an exact
    // comparison tells the two apart.
    EXPECT_EQ (prototypeB2, std::nextafter (shelf.feedForward[2], 0.0f));
    // Half a hertz away from 48 kHz the table is not used, and the formula gives a different b2.
    EXPECT_NE (KFilter::computeCoefficients (48000.5f, 0).feedForward[2], shelf.feedForward[2]);
}

TEST (KFilter, FormulasGiveTheSameCurveAtOtherRates)
{
    // 48000.5 sits just off the tabulated rate, so it exercises the formula at almost the same
    // rate as the reference.
    for (const float rate : {44100.0f, 48000.5f, 88200.0f, 96000.0f, 192000.0f})
    {
        const auto highPass = KFilter::computeCoefficients (rate, 1);
        EXPECT_EQ (highPass.feedForward[0], 1.0f);
        EXPECT_EQ (highPass.feedForward[1], -2.0f);
        EXPECT_EQ (highPass.feedForward[2], 1.0f);
        // Each curve is compared with the 48 kHz curve. Rates above 50 kHz are allowed 0.06 dB of
        // difference, and the two rates near 48 kHz only 0.01 dB.
        for (const double frequency : {20.0, 40.0, 100.0, 997.0, 2000.0, 5000.0, 10000.0})
            EXPECT_NEAR (responseDb (rate, frequency), responseDb (48000.0f, frequency),
                         rate < 50000.0f ? 0.01 : 0.06)
                << rate << " Hz, at " << frequency << " Hz";
    }
    // About +0.69 dB at 997 Hz, the offset the loudness formula takes off again; +4 dB shelf above 2 kHz.
    EXPECT_NEAR (responseDb (48000.0f, 997.0), 0.691, 0.01);
    EXPECT_NEAR (responseDb (48000.0f, 10000.0), 4.0, 0.1);
    // The high-pass stage pulls 20 Hz down by more than 10 dB.
    EXPECT_LT (responseDb (48000.0f, 20.0), -10.0);

    // Stage index 2 still yields coefficient sets of at least three values, and each feed-forward
    // value is the negative of the matching feed-back value.
    const auto other = KFilter::computeCoefficients (48000.0f, 2);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (other.feedForward[i] + other.feedBack[i], 0.0f);
}

TEST (KFilter, BlockChecks)
{
    KFilter filter;
    // An unprepared filter answers instead of throwing.
    EXPECT_FALSE (filter.canProcess (Vector<float> (4), Vector<float> (4)).success());
    // The refusal comes back as a result carrying a message, and nothing is thrown.
    EXPECT_EQ (filter.canProcess (Vector<float> (4), Vector<float> (4)).getMessage(), "was not prepared");

    filter.prepare (parameters (48000.0f, 8), true);
    const std::string sameLength = "input and output must have the same length";
    const std::string tooLong = "input and output length must not be greater than maxInputBlockSize";
    struct Case
    {
        int inputLength, outputLength;
        std::string message;
    };
    // Zero-length blocks pass the checks. When both checks fail, their messages are joined with ";
    // " in the order length first, then size.
    const Case cases[] = {
        {8, 8, ""},      {0, 0, ""},         {1, 1, ""},
        {9, 9, tooLong}, {8, 7, sameLength}, {9, 8, sameLength + "; " + tooLong},
    };
    for (const auto& c : cases)
    {
        const auto result = filter.canProcess (Vector<float> (c.inputLength), Vector<float> (c.outputLength));
        EXPECT_EQ (result.success(), c.message.empty()) << c.inputLength << " / " << c.outputLength;
        EXPECT_EQ (result.getMessage(), c.message);
    }
    Vector<float> empty;
    // The unchecked path is given two empty blocks, and the test expects it not to throw.
    filter.process (empty, empty);
    // A length of 9 against a maximum of 8, together with a length mismatch, makes processChecked
    // throw CannotProcess.
    EXPECT_THROW (filter.processChecked (Vector<float> (9), empty), AlgorithmExceptions::CannotProcess);
}

TEST (KFilter, RefusesMissingOrInvalidParameters)
{
    struct Case
    {
        bool withRate, withSize;
        float rate;
        unsigned int size;
    };
    // The five refusals are a missing rate, a missing size, a zero rate, a negative rate and a
    // zero block size.
    const Case cases[] = {{false, true, 48000.0f, 8},
                          {true, false, 48000.0f, 8},
                          {true, true, 0.0f, 8},
                          {true, true, -1.0f, 8},
                          {true, true, 48000.0f, 0}};
    for (const auto& c : cases)
    {
        ParameterMap map;
        if (c.withRate)
            map.set (KFilter::sampleRate(), c.rate);
        if (c.withSize)
            map.set (KFilter::maxInputBlockSize(), c.size);
        KFilter filter;
        EXPECT_FALSE (filter.canPrepare (map).success());
        EXPECT_THROW (filter.prepare (map, true), AlgorithmExceptions::CannotPrepare);
        // A failed prepare leaves the filter unprepared, with no half-applied state.
        EXPECT_FALSE (filter.isPrepared());
    }
}

TEST (KFilter, FiltersInPlaceAndStartsAgainAfterReset)
{
    const int n = 480;
    KFilter filter;
    filter.prepare (parameters (48000.0f, n), true);
    const auto input = sine (n, 48000.0f, 997.0f);

    Vector<float> first (n);
    filter.processChecked (input, first);
    Vector<float> second (n);
    filter.processChecked (input, second);
    filter.reset();
    Vector<float> afterReset (input);
    // Input and output are the same vector here, so this also checks that in-place filtering gives
    // the same samples as separate buffers.
    filter.processChecked (afterReset, afterReset); // in place
    for (int i = 0; i < n; ++i)
        ASSERT_EQ (afterReset[i], first[i]) << i;
    // The memory carries over from block to block.
    bool differs = false;
    for (int i = 0; i < n; ++i)
        differs = differs || second[i] != first[i];
    // The same input processed again gives different samples, because the second call starts from
    // the state the first call left behind.
    EXPECT_TRUE (differs);

    // Settled, a continuous 997 Hz sine comes out about 0.69 dB louder.
    filter.reset();
    Vector<float> settled (n);
    double sumOfSquares = 0.0;
    // 200 blocks of 480 samples make 2 s at 48 kHz. Only the last 100 blocks are summed, so the
    // filter's settling time stays out of the average.
    for (int block = 0; block < 200; ++block)
    {
        filter.processChecked (sine (n, 48000.0f, 997.0f, block * n), settled);
        for (int i = 0; block >= 100 && i < n; ++i)
            sumOfSquares += double (settled[i]) * settled[i];
    }
    // A unit sine has a mean square of 0.5, so the factor 2 puts an unfiltered tone at 0 dB and
    // leaves only the filter's gain.
    const double rmsDb = 10.0 * std::log10 (sumOfSquares / (100.0 * n) * 2.0);
    EXPECT_NEAR (rmsDb, 0.691, 0.005);
}
