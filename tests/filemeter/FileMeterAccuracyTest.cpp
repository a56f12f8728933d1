/*
 * Checks that the file meter overlay's offline pass measures loudness and true peak like
 * libebur128 and like the published expectations of the EBU test files. Each test writes or finds
 * a file and runs it through measureThroughTheFileMeter, which drives the overlay with a FakePeer
 * until the pass completes. It then reads the results back from the overlay's processor
 * parameters. The oracle comparison is compiled only when KESTRA_HAVE_EBUR128 is set; otherwise
 * the parameterised test skips, while the EBU file tests skip only when their files are absent.
 */
#include "filemeter/FileMeterComponent.h"

#include "FileMeterTestSupport.h"
#include "common/EbuFiles.h"
#include "common/TestAudio.h"
#include "engine/ProgrammeSignal.h"
#include "engine/RealtimeParameters.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#if KESTRA_HAVE_EBUR128
#include <ebur128.h>
#endif

using namespace filemetertest;

namespace
{
// The results compared between the meter and a reference; truePeak is in dB, as referenceOf
// converts it.
struct Measured
{
    double integrated, range, truePeak, maxMomentary;
};

// Measures a file through the overlay's pass, as a drop on the editor would.
Measured measureThroughTheFileMeter (const juce::File& file)
{
    FakePeer peer;
    auto& meter = measure (peer, file, 60000);
    // Reading the parameters before the pass reaches 1.0 would compare values of only part of the
    // file, so the progress is checked first.
    EXPECT_EQ (meter.getFileInfo().progress, 1.0f) << file.getFileName();
    const auto& values = meter.getProcessor().getRealtimeParameters();
    return {values.integratedLoudness.get(), values.loudnessRange.get(), values.maxTruePeak.get(),
            values.maxMomentaryLoudness.get()};
}

// Copies each channel of the JUCE buffer into its own vector, keeping the rate, so the same
// samples can be written to WAV and fed to the oracle.
testaudio::Buffer toBuffer (const juce::AudioBuffer<float>& audio, double rate)
{
    testaudio::Buffer buffer;
    buffer.sampleRate = rate;
    for (int c = 0; c < audio.getNumChannels(); ++c)
        buffer.samples.emplace_back (audio.getReadPointer (c),
                                     audio.getReadPointer (c) + audio.getNumSamples());
    return buffer;
}

// Programme for the oracle: tones and noise whose level steps every 1.5 s over 30 dB, with short
// loud bursts near full scale. The bursts fade in and out, so that both meters see band-limited
// peaks: a burst switched on hard has an overshoot that depends on the oversampling filter alone.
juce::AudioBuffer<float> oracleProgramme (double sampleRate, int numChannels, double seconds)
{
    auto out = makeProgramme (sampleRate, numChannels, seconds);
    // At 48 kHz the period is 196800 samples and each burst 2400 samples; since 4.1 s is no
    // multiple of 1.5 s, successive bursts fall at different points within the level steps.
    const int period = static_cast<int> (4.1 * sampleRate);
    const int burst = static_cast<int> (0.05 * sampleRate);
    const double twoPi = 6.283185307179586;
    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        // Samples outside the first burst samples of each period keep the programme; those inside
        // are overwritten, not mixed.
        const int inBurst = i % period;
        if (inBurst >= burst)
            continue;
        // sin over half a turn, squared below, gives an envelope rising from 0 to 1 at mid-burst
        // and back to 0, so the peak sample is about 0.95 (roughly -0.45 dBFS).
        const double fade = std::sin (0.5 * twoPi * inBurst / burst);
        for (int c = 0; c < numChannels; ++c)
            out.setSample (c, i,
                           static_cast<float> (0.95 * fade * fade *
                                               std::sin (twoPi * 3000.0 * i / sampleRate + 0.3 + c)));
    }
    return out;
}

#if KESTRA_HAVE_EBUR128
// What the oracle says of the same samples: integrated loudness, loudness range (both without the
// LFE of 5.1) and the largest true peak of all channels.
Measured referenceOf (const testaudio::Buffer& audio)
{
    // Runs the same interleaved samples through two libebur128 states: one for loudness with 5.1
    // weighting, one for true peaks of every channel.
    const auto channels = static_cast<unsigned int> (audio.numChannels());
    ebur128_state* state = ebur128_init (channels, static_cast<unsigned long> (audio.sampleRate),
                                         EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_TRUE_PEAK);
    if (channels == 6)
    {
        // In this 5.1 order the fourth channel is marked unused, so it adds nothing to integrated
        // loudness or range; mono is mapped to centre.
        const int map[] = {EBUR128_LEFT,   EBUR128_RIGHT,         EBUR128_CENTER,
                           EBUR128_UNUSED, EBUR128_LEFT_SURROUND, EBUR128_RIGHT_SURROUND};
        for (unsigned int c = 0; c < 6; ++c)
            ebur128_set_channel (state, c, map[c]);
    }
    else if (channels == 1)
        ebur128_set_channel (state, 0, EBUR128_CENTER);

    const size_t frames = audio.numFrames();
    // ebur128_add_frames_float takes interleaved frames, so the per-channel vectors are woven as
    // frame i, channel c at i * channels + c.
    std::vector<float> interleaved (frames * channels);
    for (size_t i = 0; i < frames; ++i)
        for (size_t c = 0; c < channels; ++c)
            interleaved[i * channels + c] = audio.samples[c][i];
    ebur128_add_frames_float (state, interleaved.data(), frames);

    Measured result{};
    ebur128_loudness_global (state, &result.integrated);
    ebur128_loudness_range (state, &result.range);
    ebur128_destroy (&state);

    // The oracle leaves an unused channel out of its peaks too: a second pass counts every channel.
    ebur128_state* peaks =
        ebur128_init (channels, static_cast<unsigned long> (audio.sampleRate), EBUR128_MODE_TRUE_PEAK);
    for (unsigned int c = 0; c < channels; ++c)
        ebur128_set_channel (peaks, c, EBUR128_CENTER);
    ebur128_add_frames_float (peaks, interleaved.data(), frames);
    // Per-channel true peaks are linear; the largest is taken and only then converted, e.g. 0.95
    // gives about -0.45 dB.
    double peak = 0.0;
    for (unsigned int c = 0; c < channels; ++c)
    {
        double channelPeak = 0.0;
        ebur128_true_peak (peaks, c, &channelPeak);
        peak = std::max (peak, channelPeak);
    }
    result.truePeak = 20.0 * std::log10 (peak);
    ebur128_destroy (&peaks);
    return result;
}
#endif

// One instantiation of the oracle test: channel count and sample rate.
struct OracleCase
{
    int channels;
    double rate;
};

class FileMeterOracle : public testing::TestWithParam<OracleCase>
{
};

std::string nameOf (const testing::TestParamInfo<OracleCase>& info)
{
    // Any count other than 1 or 2 is named Surround51; e.g. {6, 44100.0} becomes
    // "Surround51_44100".
    const char* layout = info.param.channels == 1   ? "Mono"
                         : info.param.channels == 2 ? "Stereo"
                                                    : "Surround51";
    return std::string (layout) + "_" + std::to_string (static_cast<int> (info.param.rate));
}
} // namespace

TEST_P (FileMeterOracle, AgreesWithLibebur128OnGeneratedProgramme)
{
#if !KESTRA_HAVE_EBUR128
    GTEST_SKIP() << "libebur128 not found";
#else
    const auto& c = GetParam();
    // A 24-second programme, written as WAV and measured, while the oracle sees the unwritten
    // samples.
    const auto programme = toBuffer (oracleProgramme (c.rate, c.channels, 24.0), c.rate);
    const auto file = tempFolder().getChildFile ("oracle-" + juce::String (c.channels) + "-" +
                                                 juce::String (static_cast<int> (c.rate)) + ".wav");
    testaudio::writeWav (file.getFullPathName().toStdString(), programme);

    const auto measured = measureThroughTheFileMeter (file);
    const auto reference = referenceOf (programme);
    // Tolerances: 0.1 LU on integrated loudness, 1 LU on range, 0.2 dB on true peak.
    EXPECT_NEAR (measured.integrated, reference.integrated, 0.1);
    EXPECT_NEAR (measured.range, reference.range, 1.0);
    EXPECT_NEAR (measured.truePeak, reference.truePeak, 0.2);
#endif
}

// Every combination of mono, stereo and 5.1 with 44.1, 48 and 96 kHz: nine cases.
INSTANTIATE_TEST_SUITE_P (LayoutsAndRates, FileMeterOracle,
                          testing::Values (OracleCase{1, 44100.0}, OracleCase{1, 48000.0},
                                           OracleCase{1, 96000.0}, OracleCase{2, 44100.0},
                                           OracleCase{2, 48000.0}, OracleCase{2, 96000.0},
                                           OracleCase{6, 44100.0}, OracleCase{6, 48000.0},
                                           OracleCase{6, 96000.0}),
                          nameOf);

TEST (FileMeterEbuFiles, LoudnessOfTheStereoTones)
{
    KESTRA_SKIP_WITHOUT_EBU_FILES();
    // The maximum momentary loudness is held to the same target as the integrated one, which holds
    // only for a steady level throughout.
    const std::pair<const char*, double> cases[] = {{"seq-3341-1-16bit.wav", -23.0},
                                                    {"seq-3341-2-16bit.wav", -33.0}};
    for (const auto& [name, expected] : cases)
    {
        const auto measured = measureThroughTheFileMeter (juce::File (testaudio::ebuFile (name)));
        EXPECT_NEAR (measured.integrated, expected, 0.1) << name;
        EXPECT_NEAR (measured.maxMomentary, expected, 0.1) << name;
    }
}

TEST (FileMeterEbuFiles, TruePeaks)
{
    KESTRA_SKIP_WITHOUT_EBU_FILES();
    const std::pair<const char*, double> cases[] = {
        {"seq-3341-15-24bit.wav", -6.0}, {"seq-3341-16-24bit.wav", -6.0}, {"seq-3341-17-24bit.wav", -6.0},
        {"seq-3341-18-24bit.wav", -6.0}, {"seq-3341-19-24bit.wav", 3.0},
    };
    for (const auto& [name, expected] : cases)
    {
        const auto measured = measureThroughTheFileMeter (juce::File (testaudio::ebuFile (name)));
        // The window is asymmetric: for -6.0 anything from -6.4 to -5.8 passes.
        EXPECT_LE (measured.truePeak, expected + 0.2) << name;
        EXPECT_GE (measured.truePeak, expected - 0.4) << name;
    }
}
