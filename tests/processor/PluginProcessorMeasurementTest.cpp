#include "common/EbuFiles.h"
#include "common/TestAudio.h"
#include "engine/IOManager.h"
#include "engine/LoudnessMeasuringWithHistoryUnit.h"
#include "engine/RealtimeParameters.h"
#include "engine/StateKeys.h"
#include "processor/PluginProcessor.h"
#include "profiles/ConstantLogger.h"
#include "profiles/ProfileManager.h"

#include <gtest/gtest.h>

#include <algorithm>

// The processor with its own measuring units, fed the published EBU test signals through
// processBlock as a host feeds it, read through its realtime values.
using namespace Audio;
using C = juce::AudioChannelSet;
using State = RealtimeParameters::MeasurementState;

namespace
{
struct FakePlayHead : juce::AudioPlayHead
{
    PositionInfo info;
    juce::Optional<PositionInfo> getPosition() const override { return info; }
};

struct MeasuringHost
{
    PluginProcessor processor;
    FakePlayHead playHead;
    juce::int64 transport = 0;

    explicit MeasuringHost (const C& layout = C::stereo(), int blockSize = 512)
    {
        processor.setPlayHead (&playHead);
        processor.setNonRealtime (true);
        auto buses = processor.getBusesLayout();
        buses.inputBuses.getReference (0) = layout;
        buses.outputBuses.getReference (0) = layout;
        EXPECT_TRUE (processor.setBusesLayout (buses));
        processor.setRateAndBufferSizeDetails (48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);
        playHead.info.setIsPlaying (true);
    }

    ~MeasuringHost() { processor.releaseResources(); }

    // Feeds the signal in blocks of the given size; the host's transport moves while it plays.
    void feed (const testaudio::Buffer& signal, int blockSize = 512)
    {
        const int channels = (int)signal.numChannels();
        const int frames = (int)signal.numFrames();
        juce::AudioBuffer<float> buffer (channels, blockSize);
        juce::MidiBuffer midi;
        for (int start = 0; start < frames; start += blockSize)
        {
            const int n = std::min (blockSize, frames - start);
            buffer.setSize (channels, n, false, false, true);
            for (int ch = 0; ch < channels; ++ch)
                buffer.copyFrom (ch, 0, signal.samples[(size_t)ch].data() + start, n);
            playHead.info.setTimeInSamples (transport);
            processor.processBlock (buffer, midi);
            if (playHead.info.getIsPlaying())
                transport += n;
        }
    }

    RealtimeParameters& values() { return processor.getRealtimeParameters(); }
};

testaudio::Buffer tone (double peakDbfs, double seconds, size_t channels = 2)
{
    return testaudio::sine (48000.0, channels, 1000.0, peakDbfs, seconds);
}

testaudio::Buffer sequence (std::initializer_list<std::pair<double, double>> parts)
{
    testaudio::Buffer b;
    b.samples.resize (2);
    for (const auto& [level, seconds] : parts)
        b.append (tone (level, seconds));
    return b;
}
struct SteadyCase
{
    const char* what;
    testaudio::Buffer signal;
    float expected;
};

template <size_t N> void expectSteadyLoudness (const SteadyCase (&cases)[N])
{
    for (const auto& c : cases)
    {
        MeasuringHost host;
        host.feed (c.signal);
        auto& v = host.values();
        EXPECT_EQ (v.measurementState.get(), State::measuring) << c.what;
        EXPECT_NEAR (v.momentaryLoudness.get(), c.expected, 0.1f) << c.what;
        EXPECT_NEAR (v.shortTermLoudness.get(), c.expected, 0.1f) << c.what;
        EXPECT_NEAR (v.integratedLoudness.get(), c.expected, 0.1f) << c.what;
        EXPECT_NEAR (v.momentaryLoudnessPpm.get(), c.expected, 0.2f) << c.what;
        // A steady tone is no speech: the dialogue unit measured a share, and it is small.
        EXPECT_GE (v.dialogRatio.get(), 0.0f) << c.what;
        EXPECT_LT (v.dialogRatio.get(), 50.0f) << c.what;
    }
}
} // namespace

TEST (PluginProcessorMeasurement, SteadyTonesGiveMomentaryShortTermAndIntegratedLoudness)
{
    const SteadyCase cases[] = {
        {"case 1 generated", tone (-23.0, 20.0), -23.0f},
        {"case 2 generated", tone (-33.0, 20.0), -33.0f},
    };
    expectSteadyLoudness (cases);
}

TEST (PluginProcessorMeasurement, SteadyTonesFromTheEbuFiles)
{
    KESTRA_SKIP_WITHOUT_EBU_FILES();
    const SteadyCase cases[] = {
        {"case 1 file", testaudio::readWav (testaudio::ebuFile ("seq-3341-1-16bit.wav")), -23.0f},
        {"case 2 file", testaudio::readWav (testaudio::ebuFile ("seq-3341-2-16bit.wav")), -33.0f},
    };
    expectSteadyLoudness (cases);
}

TEST (PluginProcessorMeasurement, GatedIntegratedLoudness)
{
    struct Case
    {
        const char* what;
        testaudio::Buffer signal;
    };
    const Case cases[] = {
        {"case 3", sequence ({{-36.0, 10.0}, {-23.0, 60.0}, {-36.0, 10.0}})},
        {"case 4", sequence ({{-72.0, 10.0}, {-36.0, 10.0}, {-23.0, 60.0}, {-36.0, 10.0}, {-72.0, 10.0}})},
        {"case 5", sequence ({{-26.0, 20.0}, {-20.0, 20.1}, {-26.0, 20.0}})},
    };
    for (const auto& c : cases)
    {
        MeasuringHost host;
        host.feed (c.signal);
        EXPECT_NEAR (host.values().integratedLoudness.get(), -23.0f, 0.1f) << c.what;
    }
}

TEST (PluginProcessorMeasurement, FiveChannelsWeightedByTheirPositions)
{
    // Case 6: L, R at -28, C at -24, Ls, Rs at -30 dBFS.
    testaudio::Buffer signal;
    for (const double level : {-28.0, -28.0, -24.0, -30.0, -30.0})
        signal.samples.push_back (tone (level, 20.0, 1).samples.front());

    MeasuringHost host (C::create5point0());
    ASSERT_EQ (host.processor.getIOManager().getInternalLayout(), C::create5point0());
    host.feed (signal);
    EXPECT_NEAR (host.values().integratedLoudness.get(), -23.0f, 0.1f);
}

TEST (PluginProcessorMeasurement, OddBlockSizesMeasureTheSame)
{
    for (const int blockSize : {1, 17, 4096, 8192})
    {
        MeasuringHost host (C::stereo(), blockSize);
        host.feed (tone (-23.0, blockSize == 1 ? 2.0 : 20.0), blockSize);
        EXPECT_NEAR (host.values().integratedLoudness.get(), -23.0f, 0.1f) << blockSize;
        EXPECT_NEAR (host.values().momentaryLoudness.get(), -23.0f, 0.1f) << blockSize;
    }
}

TEST (PluginProcessorMeasurement, LoudnessRange)
{
    struct Case
    {
        const char* what;
        testaudio::Buffer signal;
        float expected;
    };
    const Case cases[] = {
        {"3342 case 1", sequence ({{-20.0, 20.0}, {-30.0, 20.0}}), 10.0f},
        {"3342 case 2", sequence ({{-20.0, 20.0}, {-15.0, 20.0}}), 5.0f},
        {"3342 case 4",
         sequence ({{-50.0, 20.0}, {-35.0, 20.0}, {-20.0, 20.0}, {-35.0, 20.0}, {-50.0, 20.0}}), 15.0f},
    };
    for (const auto& c : cases)
    {
        MeasuringHost host;
        host.feed (c.signal);
        EXPECT_NEAR (host.values().loudnessRange.get(), c.expected, 1.0f) << c.what;
    }
}

TEST (PluginProcessorMeasurement, TruePeakOfTheEbuFile)
{
    KESTRA_SKIP_WITHOUT_EBU_FILES();
    MeasuringHost host;
    host.feed (testaudio::readWav (testaudio::ebuFile ("seq-3341-15-24bit.wav")));
    EXPECT_GE (host.values().maxTruePeak.get(), -6.4f);
    EXPECT_LE (host.values().maxTruePeak.get(), -5.8f);
}

TEST (PluginProcessorMeasurement, TruePeakWhileMeasuringAndLive)
{
    // A stereo sine at a quarter of the rate, amplitude 0.5 and phase 45 degrees: its samples peak
    // 3 dB below the wave, so only an oversampled search reads -6 dBTP.
    testaudio::Buffer quarter;
    quarter.samples.assign (2, std::vector<float> (48000));
    for (size_t n = 0; n < 48000; ++n)
        quarter.samples[0][n] = quarter.samples[1][n] =
            float (0.5 * std::sin (M_PI / 2 * double (n) + M_PI / 4));
    MeasuringHost host;
    host.feed (quarter);
    EXPECT_GE (host.values().maxTruePeak.get(), -6.4f);
    EXPECT_LE (host.values().maxTruePeak.get(), -5.8f);

    // Without a measurement the live unit shows the peaks.
    MeasuringHost live;
    live.playHead.info.setIsPlaying (false);
    live.feed (tone (-10.0, 1.0));
    EXPECT_EQ (live.values().measurementState.get(), State::noMeasurement);
    EXPECT_NEAR (live.values().maxTruePeak.get(), -10.0f, 0.3f);
    EXPECT_NEAR ((*live.values().truePeaksPpm.get())[0].get(), -10.0f, 0.5f);
}

TEST (PluginProcessorMeasurement, TheHostTransportStartsAndStopsTheMeasurement)
{
    MeasuringHost host;
    host.playHead.info.setIsPlaying (false);
    host.feed (tone (-30.0, 2.0));
    EXPECT_EQ (host.values().measurementState.get(), State::noMeasurement);
    EXPECT_EQ (host.values().integratedLoudness.get(), -120.0f);

    host.playHead.info.setIsPlaying (true);
    host.feed (tone (-23.0, 10.0));
    EXPECT_EQ (host.values().measurementState.get(), State::measuring);
    EXPECT_NEAR (host.values().integratedLoudness.get(), -23.0f, 0.1f);
    ASSERT_TRUE (host.processor.getIntegratedMomentaryUnit()->getRecordedTimeRange().has_value());

    host.playHead.info.setIsPlaying (false);
    host.feed (tone (-10.0, 2.0));
    EXPECT_EQ (host.values().measurementState.get(), State::measurementStopped);
    EXPECT_NEAR (host.values().integratedLoudness.get(), -23.0f, 0.1f) << "nothing measured while stopped";
    const auto measured = host.values().measuredTimeRange.get();
    EXPECT_NEAR (measured.getLength().inSeconds(), 10.0, 0.5);
}

TEST (PluginProcessorMeasurement, TheLoggerHasTheEngineColumns)
{
    MeasuringHost host (C::create5point1());
    const auto ids = host.processor.getConstantLogger().getProviderIdentifiers();
    const auto has = [&ids] (const juce::String& name)
    {
        return std::any_of (ids.begin(), ids.end(),
                            [&] (const auto& id) { return id.getShortestName() == name; });
    };
    for (const auto* name : {"max. M", "max. S", "IL", "LRA", "Dia IL", "Dia %", "Dia LRA", "max. TP"})
        EXPECT_TRUE (has (name)) << name;
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE (has ("max. TP [" + juce::String (i) + "]")) << i;
    EXPECT_EQ (ids.size(), 8u + 6u);
}

TEST (PluginProcessorMeasurement, TheConstantLogGetsTheMeasuredSeconds)
{
    const auto folder = juce::File (KESTRA_TEST_TMP).getChildFile ("processor-log");
    folder.deleteRecursively();
    MeasuringHost host;
    auto& logger = host.processor.getConstantLogger();
    logger.setFile (folder.getChildFile ("ConstLog.log"));
    // The profile handler names the active profile for the log at the profile manager's first poll.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
    // The logger's timer: a tick at the first block starts the log there, a later one writes
    // every whole second measured since.
    host.feed (tone (-23.0, 0.01));
    logger.tick();
    ASSERT_TRUE (logger.waitUntilIdle (5000));
    host.feed (tone (-23.0, 3.5));
    logger.tick();
    ASSERT_TRUE (logger.waitUntilIdle (5000));

    const auto text = folder.getChildFile ("ConstLog.log").loadFileAsString();
    juce::StringArray lines;
    lines.addLines (text);
    lines.removeEmptyStrings();
    ASSERT_GE (lines.size(), 4) << text;
    EXPECT_TRUE (lines[0].startsWith ("date: "));
    EXPECT_EQ (lines[1],
               "profile: " + host.processor.getProfileManager().getActiveProfileIdentifier().toString());
    EXPECT_TRUE (lines[2].contains ("max. M")) << lines[2];
    EXPECT_TRUE (lines[2].contains ("IL")) << lines[2];
    EXPECT_TRUE (lines[3].startsWith ("00:00:00:000;0;")) << lines[3];
}
