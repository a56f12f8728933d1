/*
 * Checks TruePeakMeter, which is prepared from a map holding sample rate, maximum block size and
 * channel layout, and which then fills a MultiChannel<float> with one value per channel in dB as
 * blocks pass through it. The inputs are whole sines from sineBlock, so the expected value is
 * 20·log10 of each channel's amplitude, and a silent channel reads as minus infinity. The tests
 * also cover the latency reported for each rate, preparing again after release with another
 * layout, and the errors from an unprepared meter, incomplete parameters and blocks or outputs
 * that do not fit.
 */
#include "metering/TruePeakMeter.h"

#include "framework/AlgorithmExceptions.h"
#include "framework/SurroundChannelLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace vantor;
using vantor::Metering::TruePeakMeter;
using Block = MultiChannel<Vector<float>>;

namespace
{
// maxBlock defaults to 1024, the length of most blocks the tests feed; the layout is stored by
// reference, not copied.
ParameterMap parameters (const MultiChannelLayout& layout, float sampleRate, unsigned int maxBlock = 1024)
{
    ParameterMap map;
    map.set (TruePeakMeter::sampleRate(), sampleRate);
    map.set (TruePeakMeter::maxInputBlockSize(), maxBlock);
    map.set (TruePeakMeter::channelLayout(), cref (layout));
    return map;
}

/** Channel c holds a sine of amplitude amplitudes[c] (0 for silence), continuing from frame start. */
Block sineBlock (const MultiChannelLayout& layout, const std::vector<double>& amplitudes, double frequency,
                 double sampleRate, int start, int length)
{
    // The phase uses start + n, so blocks made with start b * 1024 join into one unbroken sine.
    // amplitudes needs an entry for every channel of the layout.
    Block block (layout, NumElementsSpecification (length));
    for (int c = 0; c < layout.getNumChannels(); ++c)
        for (int n = 0; n < length; ++n)
            block.getChannelData (c)[n] =
                static_cast<float> (amplitudes[std::size_t (c)] *
                                    std::sin (2.0 * M_PI * frequency * double (start + n) / sampleRate));
    return block;
}
} // namespace

TEST (TruePeakMeter, FullScaleSineAndSilence)
{
    const auto& stereo = SurroundChannelLayout::getStereoLayout();
    TruePeakMeter meter;
    meter.prepare (parameters (stereo, 48000.0f), true);
    MultiChannel<float> peaks (stereo);
    // Three blocks of a full-scale 997 Hz sine must measure within 0.02 dB of 0 dBTP, while the
    // all-zero channel must give exactly minus infinity.
    for (int b = 0; b < 3; ++b)
        meter.processChecked (sineBlock (stereo, {1.0, 0.0}, 997.0, 48000.0, b * 1024, 1024), peaks);
    EXPECT_NEAR (peaks[0], 0.0f, 0.02f);
    EXPECT_EQ (peaks[1], -std::numeric_limits<float>::infinity());
}

TEST (TruePeakMeter, EveryChannelOfFivePointOneIsMeasured)
{
    const auto& layout = SurroundChannelLayout::get51Layout();
    ASSERT_EQ (layout.getNumChannels(), 6);
    TruePeakMeter meter;
    meter.prepare (parameters (layout, 48000.0f), true);
    MultiChannel<float> peaks (layout);
    const std::vector<double> amplitudes{0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
    // Distinct amplitudes show that each of the six channels is measured on its own. For example,
    // 0.5 expects 20·log10(0.5) ≈ -6.02 dB.
    for (int b = 0; b < 3; ++b)
        meter.processChecked (sineBlock (layout, amplitudes, 100.0, 48000.0, b * 1024, 1024), peaks);
    ASSERT_EQ (peaks.getNumChannels(), 6);
    for (int c = 0; c < 6; ++c)
        EXPECT_NEAR (peaks[c], 20.0f * std::log10 (float (amplitudes[std::size_t (c)])), 0.01f) << c;
}

TEST (TruePeakMeter, FractionalRatesAreTruncated)
{
    const auto& mono = MultiChannelLayout::getGenericLayout (1);
    // Latency follows the rate after truncation to an integer. 44100.9 becomes 44100 and gets 12
    // samples, like 48000, while 44099.9 becomes 44099 and gets 8, like 32000.
    const std::pair<float, std::uint32_t> cases[] = {
        {44100.9f, 12}, {44099.9f, 8}, {48000.0f, 12}, {32000.0f, 8}};
    for (const auto& [rate, latency] : cases)
    {
        TruePeakMeter meter;
        meter.prepare (parameters (mono, rate), true);
        EXPECT_EQ (meter.getLatency(), latency) << rate;
    }
}

TEST (TruePeakMeter, PreparingAgainReplacesTheChannels)
{
    const auto& stereo = MultiChannelLayout::getGenericLayout (2);
    const auto& three = MultiChannelLayout::getGenericLayout (3);
    TruePeakMeter meter;
    meter.prepare (parameters (stereo, 48000.0f), true);
    MultiChannel<float> two (stereo);
    meter.processChecked (sineBlock (stereo, {0.5, 0.5}, 1000.0, 48000.0, 0, 512), two);

    // After release the meter takes three channels at 32 kHz with the 8-sample latency from the
    // rate table, and a stereo block with a stereo output no longer passes canProcess.
    meter.release();
    meter.prepare (parameters (three, 32000.0f), true);
    EXPECT_EQ (meter.getLatency(), 8u);
    MultiChannel<float> peaks (three);
    meter.processChecked (sineBlock (three, {0.0, 0.0, 0.25}, 1000.0, 32000.0, 0, 512), peaks);
    EXPECT_EQ (peaks[0], -std::numeric_limits<float>::infinity());
    EXPECT_EQ (peaks[1], -std::numeric_limits<float>::infinity());
    EXPECT_NEAR (peaks[2], 20.0f * std::log10 (0.25f), 0.05f);
    EXPECT_FALSE (meter.canProcess (sineBlock (stereo, {0.5, 0.5}, 1000.0, 32000.0, 0, 512), two).success());
}

TEST (TruePeakMeter, FailuresAreClear)
{
    const auto& stereo = MultiChannelLayout::getGenericLayout (2);
    TruePeakMeter fresh;
    // Asking an unprepared meter for its latency throws InvalidState.
    EXPECT_THROW (fresh.getLatency(), AlgorithmExceptions::InvalidState);

    // A rate below 2 Hz once truncated fails the single-channel meter's check.
    EXPECT_FALSE (TruePeakMeter().canPrepare (parameters (stereo, 1.5f)).success());
    // A maximum block size of 0 is refused, and so is a map that lacks the rate and the layout.
    EXPECT_FALSE (TruePeakMeter().canPrepare (parameters (stereo, 48000.0f, 0)).success());
    ParameterMap missing;
    missing.set (TruePeakMeter::maxInputBlockSize(), 64u);
    EXPECT_FALSE (TruePeakMeter().canPrepare (missing).success());

    TruePeakMeter empty;
    try
    {
        // A layout with no channels throws InvalidArgument, and only part of its message is
        // matched.
        empty.prepare (parameters (SurroundChannelLayout::getEmptyLayout(), 48000.0f), true);
        FAIL() << "a layout without channels was accepted";
    }
    catch (const AlgorithmExceptions::InvalidArgument& e)
    {
        EXPECT_NE (std::string (e.what()).find ("You must set at least one algorithm!"), std::string::npos);
    }

    TruePeakMeter meter;
    meter.prepare (parameters (stereo, 48000.0f, 256), true);
    MultiChannel<float> peaks (stereo);
    // 257 frames exceed the 256 given at prepare, and a one-channel output cannot hold stereo
    // peaks; through process, both throw CannotProcess.
    EXPECT_THROW (meter.process (sineBlock (stereo, {0.5, 0.5}, 1000.0, 48000.0, 0, 257), peaks),
                  AlgorithmExceptions::CannotProcess);
    MultiChannel<float> tooFew (MultiChannelLayout::getGenericLayout (1));
    EXPECT_THROW (meter.process (sineBlock (stereo, {0.5, 0.5}, 1000.0, 48000.0, 0, 256), tooFew),
                  AlgorithmExceptions::CannotProcess);
}
