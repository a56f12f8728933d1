/*
 * Checks TruePeakMeasuringUnit from configuration through measuring to reading results. The unit
 * is configured with a sample rate, a maximum block size and a channel list, and then runs blocks.
 * Each channel's latest and held peaks are read as amplitudes or in dBTP, with channels that are
 * silent or out of range reading as a floor. One test matches the held peak against a bare vantor
 * TruePeakMeter fed the same blocks. Another runs a worker and a reader on other threads while the
 * main thread reconfigures and resets the unit.
 */
#include "engine/TruePeakMeasuringUnit.h"

#include "ProgrammeSignal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Audio;

namespace
{

// Writes a sine only on channel 0 and leaves every other channel cleared, so a second channel
// reads as silent. The phase advances by 2π·997/48000 per sample and is passed by reference, so
// the next call continues the same waveform without a jump at the block boundary.
juce::AudioBuffer<float> sineBlock (int numChannels, int numSamples, float amplitudeOnFirst, double& phase)
{
    juce::AudioBuffer<float> b (numChannels, numSamples);
    b.clear();
    for (int i = 0; i < numSamples; ++i)
    {
        b.setSample (0, i, amplitudeOnFirst * static_cast<float> (std::sin (phase)));
        phase += 6.283185307179586 * 997.0 / 48000.0;
    }
    return b;
}

void run (TruePeakMeasuringUnit& unit, juce::AudioBuffer<float>& b)
{
    // Hands the unit the whole buffer as one block, from sample 0 for all of its samples.
    unit.runProcess ({&b, 0, b.getNumSamples()});
}

} // namespace

TEST (TruePeakMeasuringUnit, LatestAndHeldPeaksAsAmplitudes)
{
    TruePeakMeasuringUnit unit;
    // Two entries in the channel list give two measured channels, and 4800 is the largest block
    // accepted. Before any block, the latest peaks are already one zero per channel.
    ASSERT_TRUE (unit.configure (ProcessingSetup (48000.0f, 4800, {0, 0}), {}));
    EXPECT_EQ (unit.getLatestTruePeaks(), (std::vector<float>{0.0f, 0.0f}));

    double phase = 0.0;
    // 20·log10(0.5) = -6.0206, which is why the held value is compared in dBTP against that
    // figure.
    auto half = sineBlock (2, 4800, 0.5f, phase); // -6.0206 dBTP
    run (unit, half);
    EXPECT_NEAR (unit.getLatestTruePeak (0), 0.5f, 0.005f);
    EXPECT_NEAR (unit.getHeldTruePeakInDBTP (0), -6.0206f, 0.1f);

    // The first block after the loud one still holds the loud one's last samples (filter delay).
    for (int i = 0; i < 2; ++i)
    {
        // Two quiet blocks are run, because after only the first one the latest peak would still
        // show the loud tail.
        auto tenth = sineBlock (2, 4800, 0.1f, phase); // -20 dBTP
        run (unit, tenth);
    }
    EXPECT_NEAR (unit.getLatestTruePeak (0), 0.1f, 0.002f);
    // The held peak keeps the 0.5 maximum while the latest peak has fallen to 0.1.
    EXPECT_NEAR (unit.getHeldTruePeaks()[0], 0.5f, 0.005f);

    // The silent channel: no peak.
    EXPECT_EQ (unit.getLatestTruePeak (1), 0.0f);
    // A silent channel reads amplitude 0, and -100 in dBTP rather than minus infinity.
    EXPECT_EQ (unit.getHeldTruePeakInDBTP (1), -100.0f);
    // Channels past the end.
    EXPECT_EQ (unit.getHeldTruePeakInDBTP (2), -100.0f);
    EXPECT_EQ (unit.getLatestTruePeak (2), 0.0f);
    EXPECT_EQ (unit.getLatestTruePeak (-1), 0.0f);

    // A reset zeroes both vectors but keeps their length of two channels.
    unit.resetSafely();
    EXPECT_EQ (unit.getLatestTruePeaks(), (std::vector<float>{0.0f, 0.0f}));
    EXPECT_EQ (unit.getHeldTruePeaks(), (std::vector<float>{0.0f, 0.0f}));
}

TEST (TruePeakMeasuringUnit, AmplitudeConversion)
{
    // The conversion is 10^(dB/20), so -20 gives 0.1 and -6.0206 gives 0.5.
    EXPECT_NEAR (TruePeakMeasuringUnit::toAmplitude (-6.0206f), 0.5f, 1e-4f);
    EXPECT_NEAR (TruePeakMeasuringUnit::toAmplitude (-20.0f), 0.1f, 1e-6f);
    // The -100 floor maps to exactly 0 rather than to 1e-5, and minus infinity and NaN also map to
    // 0.
    EXPECT_EQ (TruePeakMeasuringUnit::toAmplitude (-100.0f), 0.0f);
    EXPECT_EQ (TruePeakMeasuringUnit::toAmplitude (-std::numeric_limits<float>::infinity()), 0.0f);
    EXPECT_EQ (TruePeakMeasuringUnit::toAmplitude (std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST (TruePeakMeasuringUnit, WithoutAMeterNothingIsMeasured)
{
    TruePeakMeasuringUnit unit;
    // With an empty channel list, configure fails and there is no meter instance. A block run
    // afterwards is ignored, so the latest peaks stay an empty vector.
    EXPECT_FALSE (unit.configure (ProcessingSetup (48000.0f, 512, {}), {})); // no channels
    EXPECT_EQ (unit.getCurrentInstance(), nullptr);
    juce::AudioBuffer<float> b (2, 512);
    b.clear();
    run (unit, b);
    EXPECT_TRUE (unit.getLatestTruePeaks().empty());
    // A sample rate of zero is refused in the same way.
    EXPECT_FALSE (unit.configure (ProcessingSetup (0.0f, 512, {0}), {})); // no rate
}

TEST (TruePeakMeasuringUnit, BlocksAboveTheMaximumAreRefusedNotFatal)
{
    TruePeakMeasuringUnit unit;
    // 9600 samples is 0.2 s at 48 kHz and is the configured maximum. A block of exactly that
    // length is measured.
    ASSERT_TRUE (unit.configure (ProcessingSetup (48000.0f, 9600, {0}), {}));
    double phase = 0.0;
    auto longBlock = sineBlock (1, 9600, 0.5f, phase); // 0.2 s, within the maximum
    run (unit, longBlock);
    EXPECT_NEAR (unit.getLatestTruePeak (0), 0.5f, 0.005f);

    // One sample over the maximum: runProcess neither throws nor measures the block, so the latest
    // peak stays at the earlier 0.5 instead of 0.9.
    auto tooLong = sineBlock (1, 9601, 0.9f, phase);
    EXPECT_NO_THROW (run (unit, tooLong));
    EXPECT_NEAR (unit.getLatestTruePeak (0), 0.5f, 0.005f);
}

// The unit's held peak equals the largest peak the bare meter reports over the same blocks.
TEST (TruePeakMeasuringUnit, SameTruePeakAsTheBareMeterOnProgramme)
{
    // Sixty seconds of stereo programme in 480-sample blocks, 10 ms each. The loop takes only
    // whole blocks.
    const auto programme = makeProgramme (48000.0, 2, 60.0);
    const int blockSize = 480;

    TruePeakMeasuringUnit unit;
    ASSERT_TRUE (unit.configure (ProcessingSetup (48000.0f, blockSize, {0, 0}), {}));

    // The bare meter is prepared with the unit's rate, a generic two-channel layout and the same
    // maximum block size, so both see identical blocks.
    vantor::Metering::TruePeakMeter bare;
    const auto& layout = vantor::MultiChannelLayout::getGenericLayout (2);
    vantor::ParameterMap p;
    p.set (vantor::Metering::TruePeakMeter::sampleRate(), 48000.0f);
    p.set (vantor::Metering::TruePeakMeter::channelLayout(),
           vantor::Metering::TruePeakMeter::LayoutReference (layout));
    p.set (vantor::Metering::TruePeakMeter::maxInputBlockSize(), static_cast<unsigned int> (blockSize));
    bare.prepare (p, true);
    vantor::MultiChannel<float> out (layout);
    // Starts far below any real reading, so the first block's value replaces it.
    float bareMax[2] = {-1000.0f, -1000.0f};

    juce::AudioBuffer<float> block (2, blockSize);
    for (int start = 0; start + blockSize <= programme.getNumSamples(); start += blockSize)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, programme, c, start, blockSize);
        run (unit, block);

        // The bare meter reads the same buffer right after the unit has processed it.
        float* pointers[2] = {block.getWritePointer (0), block.getWritePointer (1)};
        vantor::MultiChannel<Vector<float>> in;
        in.setDataToReferTo (layout, blockSize, pointers, false);
        bare.processChecked (in, out);
        for (int c = 0; c < 2; ++c)
            bareMax[c] = juce::jmax (bareMax[c], out[c]);
    }
    for (int c = 0; c < 2; ++c)
    {
        // Requiring a peak above -1 dBTP ensures the comparison is made on loud material, not on
        // silence.
        EXPECT_GT (bareMax[c], -1.0f);
        EXPECT_NEAR (unit.getHeldTruePeakInDBTP (c), bareMax[c], 1e-4f);
    }
}

// Readers on another thread see whole vectors while the worker measures and the unit is
// reconfigured and reset.
TEST (TruePeakMeasuringUnit, ReadersReconfigurationAndResetsWhileMeasuring)
{
    TruePeakMeasuringUnit unit;
    const ProcessingSetup setup (48000.0f, 256, {0, 0});
    ASSERT_TRUE (unit.configure (setup, {}));
    std::atomic<bool> done{false};
    std::thread worker (
        [&]
        {
            auto programme = makeProgramme (48000.0, 2, 0.5);
            int start = 0;
            while (!done.load())
            {
                unit.runProcess ({&programme, start, 256});
                // Start positions wrap modulo (length − 256), so start + 256 never passes the
                // buffer end. For example, 0.5 s is 24000 samples and wraps at 23744.
                start = (start + 256) % (programme.getNumSamples() - 256);
            }
        });
    std::thread reader (
        [&]
        {
            while (!done.load())
            {
                // Each value is checked to be an amplitude in the range [0, 2), even while a reset
                // or a reconfiguration is in progress.
                const auto peaks = unit.getLatestTruePeaks();
                for (auto p : peaks)
                    ASSERT_TRUE (p >= 0.0f && p < 2.0f);
                unit.getHeldTruePeakInDBTP (1);
            }
        });
    // Every third iteration reconfigures with the same setup and the others reset, 2000 times in
    // all, while both threads run.
    for (int i = 0; i < 2000; ++i)
    {
        if (i % 3 == 0)
            unit.configure (setup, {});
        else
            unit.resetSafely();
    }
    // Setting done lets both loops end before the joins.
    done = true;
    worker.join();
    reader.join();
}
