// True peak against the published EBU Tech 3341 cases and against libebur128 on generated material.
#include "metering/TruePeakMeterWithHistory.h"

#include "TruePeakTestSupport.h"
#include "common/EbuFiles.h"
#include "common/TestAudio.h"

#include <gtest/gtest.h>

#ifdef KESTRA_HAVE_EBUR128
#include <ebur128.h>
#endif

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace vantor;
using namespace truepeaktest;

namespace
{
/** The largest true peak of the whole signal, measured as the engine does: the grid anchored at
    the start, internal blocks of 100 ms, host blocks of 512 samples. */
float measuredTruePeak (testaudio::Buffer signal)
{
    const auto& layout = MultiChannelLayout::getGenericLayout (int (signal.numChannels()));
    Meter meter;
    const auto rate = float (signal.sampleRate);
    meter.prepare (meterParameters (layout, rate, 512, unsigned (std::lround (rate / 10.0f)), 0.0f), true);
    meter.setParameter (Meter::startTimeOfNextInputInSamples().getName(), any (std::int64_t (0)));
    // Pad with silence so the last samples leave the filter and fill a whole block.
    for (auto& channel : signal.samples)
        channel.resize (channel.size() + std::size_t (rate / 5.0f), 0.0f);
    feed (meter, layout, signal, {512});
    return overallMaximum (meter);
}

struct EbuCase
{
    std::string file;
    float expected;
};

/** EBU case 20 and its siblings: an fs/6 sine of amplitude 0.5 holding one period of an fs/4 sine
    of amplitude 1, continuous in phase, made at 4 x 48 kHz, low-pass filtered and taken every 4th
    sample from the offset. */
testaudio::Buffer burstCase (int offset)
{
    constexpr int factor = 4;
    constexpr double highRate = 48000.0 * factor;
    const double twoPi = 2.0 * M_PI;
    // Whole periods at the high rate: fs/6 is 24 samples, fs/4 is 16.
    std::vector<double> x;
    for (int n = 0; n < 24 * 4000; ++n)
        x.push_back (0.5 * std::sin (twoPi * n / 24.0));
    for (int n = 0; n < 16; ++n)
        x.push_back (1.0 * std::sin (twoPi * n / 16.0));
    for (int n = 0; n < 24 * 4000; ++n)
        x.push_back (0.5 * std::sin (twoPi * n / 24.0));

    // Blackman-windowed sinc, cut-off 20 kHz, linear phase.
    constexpr int taps = 801;
    constexpr int half = taps / 2;
    std::vector<double> h (taps);
    double sum = 0.0;
    const double cutoff = 20000.0 / highRate;
    for (int k = 0; k < taps; ++k)
    {
        const double m = k - half;
        const double sinc = m == 0 ? 2.0 * cutoff : std::sin (twoPi * cutoff * m) / (M_PI * m);
        const double window =
            0.42 - 0.5 * std::cos (twoPi * k / (taps - 1)) + 0.08 * std::cos (2.0 * twoPi * k / (taps - 1));
        h[std::size_t (k)] = sinc * window;
        sum += h[std::size_t (k)];
    }

    testaudio::Buffer out;
    out.sampleRate = 48000.0;
    std::vector<float> mono;
    for (std::size_t n = std::size_t (offset); n < x.size(); n += factor)
    {
        double y = 0.0;
        for (int k = 0; k < taps; ++k)
        {
            const auto i = std::ptrdiff_t (n) - (k - half);
            if (i >= 0 && i < std::ptrdiff_t (x.size()))
                y += h[std::size_t (k)] / sum * x[std::size_t (i)];
        }
        mono.push_back (float (y));
    }
    out.samples.assign (2, mono);
    return out;
}
} // namespace

TEST (TruePeakConformance, EbuTech3341FileCases)
{
    KESTRA_SKIP_WITHOUT_EBU_FILES();
    const EbuCase cases[] = {{"seq-3341-15-24bit.wav", -6.0f},
                             {"seq-3341-16-24bit.wav", -6.0f},
                             {"seq-3341-17-24bit.wav", -6.0f},
                             {"seq-3341-18-24bit.wav", -6.0f},
                             {"seq-3341-19-24bit.wav", 3.0f}};
    for (const auto& c : cases)
    {
        const float peak = measuredTruePeak (testaudio::readWav (testaudio::ebuFile (c.file)));
        EXPECT_LE (peak, c.expected + 0.2f) << c.file;
        EXPECT_GE (peak, c.expected - 0.4f) << c.file;
    }
}

/** EBU cases 15 to 19 as their table describes them: a stereo sine at a fraction of the rate with the
    given amplitude and start phase, faded in and out over 10 ms. */
testaudio::Buffer sineCase (double fractionOfRate, double amplitude, double phaseDegrees)
{
    constexpr double rate = 48000.0;
    constexpr int frames = 48000;
    constexpr int fade = 480;
    std::vector<float> mono (frames);
    for (int n = 0; n < frames; ++n)
    {
        const double gain = std::min ({1.0, double (n) / fade, double (frames - 1 - n) / fade});
        mono[std::size_t (n)] = float (
            gain * amplitude * std::sin (2.0 * M_PI * fractionOfRate * n + phaseDegrees * M_PI / 180.0));
    }
    testaudio::Buffer out;
    out.sampleRate = rate;
    out.samples.assign (2, mono);
    return out;
}

TEST (TruePeakConformance, EbuTech3341GeneratedSineCases)
{
    const struct
    {
        int number;
        double fraction, amplitude, phase;
        float expected;
    } cases[] = {{15, 1.0 / 4, 0.50, 0.0, -6.0f},
                 {16, 1.0 / 4, 0.50, 45.0, -6.0f},
                 {17, 1.0 / 6, 0.50, 60.0, -6.0f},
                 {18, 1.0 / 8, 0.50, 67.5, -6.0f},
                 {19, 1.0 / 4, 1.41, 45.0, 3.0f}};
    for (const auto& c : cases)
    {
        const float peak = measuredTruePeak (sineCase (c.fraction, c.amplitude, c.phase));
        EXPECT_LE (peak, c.expected + 0.2f) << "case " << c.number;
        EXPECT_GE (peak, c.expected - 0.4f) << "case " << c.number;
    }
}

TEST (TruePeakConformance, EbuTech3341GeneratedBurstCases)
{
    for (int offset = 0; offset < 4; ++offset)
    {
        const auto signal = burstCase (offset);
        float samplePeak = 0.0f;
        for (float x : signal.samples[0])
            samplePeak = std::max (samplePeak, std::fabs (x));
        const float peak = measuredTruePeak (signal);
        EXPECT_LE (peak, 0.2f) << "case " << 20 + offset;
        EXPECT_GE (peak, -0.4f) << "case " << 20 + offset << ", sample peak " << toDb (samplePeak);
    }
}

#ifdef KESTRA_HAVE_EBUR128
namespace
{
/** Generated programme material: noise bands, chords and hits with sections near full scale. */
testaudio::Buffer material (double sampleRate, std::uint32_t seed)
{
    testaudio::Buffer b = testaudio::noise (sampleRate, 2, -18.0, 6.0, seed);
    for (std::size_t c = 0; c < 2; ++c)
    {
        auto& x = b.samples[c];
        float low = 0.0f;
        for (std::size_t n = 0; n < x.size(); ++n)
        {
            const double t = double (n) / sampleRate;
            low = 0.9f * low + 0.1f * x[n];
            const double tones = 0.3 * std::sin (2.0 * M_PI * (220.0 + 30.0 * c) * t) +
                                 0.2 * std::sin (2.0 * M_PI * 3517.0 * t + c) +
                                 0.15 * std::sin (2.0 * M_PI * 0.23 * sampleRate * t);
            const double gain = (n / std::size_t (sampleRate)) % 2 == 0 ? 1.0 : 0.3;
            x[n] = float (gain * (tones + 2.0 * low + 0.5 * x[n]));
        }
    }
    return b;
}

float libebur128TruePeak (const testaudio::Buffer& signal)
{
    ebur128_state* state = ebur128_init (unsigned (signal.numChannels()), (unsigned long)signal.sampleRate,
                                         EBUR128_MODE_TRUE_PEAK);
    std::vector<float> interleaved;
    for (std::size_t n = 0; n < signal.numFrames(); ++n)
        for (const auto& channel : signal.samples)
            interleaved.push_back (channel[n]);
    ebur128_add_frames_float (state, interleaved.data(), signal.numFrames());
    double largest = 0.0;
    for (unsigned c = 0; c < signal.numChannels(); ++c)
    {
        double peak = 0.0;
        ebur128_true_peak (state, c, &peak);
        largest = std::max (largest, peak);
    }
    ebur128_destroy (&state);
    return toDb (largest);
}
} // namespace

TEST (TruePeakConformance, AgreesWithLibebur128OnGeneratedMaterial)
{
    // Two different interpolators (96 taps here, 49 there) agree to a small fraction of a decibel.
    for (double rate : {44100.0, 48000.0})
        for (std::uint32_t seed : {1u, 2u, 3u})
        {
            const auto signal = material (rate, seed);
            const float ours = measuredTruePeak (signal);
            const float reference = libebur128TruePeak (signal);
            EXPECT_NEAR (ours, reference, 0.15f) << rate << " Hz, seed " << seed;
        }
}
#endif
