/*
 * Drives the real processor, with its own measuring units, through processBlock as a host would,
 * and checks the published realtime values against EBU loudness cases, generated tones and noise.
 * MeasuringHost owns the processor and a fake play head. Its constructor sets the layout and
 * prepares at 48 kHz; feed then copies a signal in block by block and moves the transport only
 * while the play head says playing. Offline hosts have every block measured when processBlock
 * returns. Realtime hosts are paced against the worker's ring and must call waitForWorker before
 * values() is read. Every case builds a fresh host, so no measurement carries over between cases.
 */
#include "common/EbuFiles.h"
#include "common/TestAudio.h"
#include "engine/IOManager.h"
#include "engine/LoudnessMeasuringWithHistoryUnit.h"
#include "engine/RealtimeParameters.h"
#include "engine/StateKeys.h"
#include "processor/PluginProcessor.h"
#include "processor/PluginProcessorImpl.h"
#include "profiles/ConstantLogger.h"
#include "profiles/ProfileManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

// The processor with its own measuring units, fed the published EBU test signals through
// processBlock as a host feeds it, read through its realtime values.
using namespace Audio;
using C = juce::AudioChannelSet;
using State = RealtimeParameters::MeasurementState;

namespace
{
// Returns whatever position the test last wrote into info, so tests set the playing flag and the
// time in samples directly.
struct FakePlayHead : juce::AudioPlayHead
{
    PositionInfo info;
    juce::Optional<PositionInfo> getPosition() const override { return info; }
};

// Counts every sample it sends so it can be compared with the worker's completed and dropped
// counters.
struct MeasuringHost
{
    PluginProcessor processor;
    FakePlayHead playHead;
    // Host position in samples at the start of the next block; it stays put while the play head is
    // stopped, so stopped stretches do not move host time.
    juce::int64 transport = 0;

    // Defaults to stereo, 512-sample blocks and offline rendering at a fixed 48 kHz. A refused
    // layout fails through EXPECT_TRUE but the setup still continues.
    explicit MeasuringHost (const C& layout = C::stereo(), int blockSize = 512, bool offline = true)
    {
        processor.setPlayHead (&playHead);
        // Offline means each fed block has been measured when processBlock returns, so values can
        // be read right after feed without waiting.
        processor.setNonRealtime (offline);
        auto buses = processor.getBusesLayout();
        buses.inputBuses.getReference (0) = layout;
        buses.outputBuses.getReference (0) = layout;
        EXPECT_TRUE (processor.setBusesLayout (buses));
        processor.setRateAndBufferSizeDetails (48000.0, blockSize);
        processor.prepareToPlay (48000.0, blockSize);
        // Playing is set after preparation, so fed audio is measured unless a test stops the play
        // head first.
        playHead.info.setIsPlaying (true);
    }

    // Releasing stops the worker before the host's members go away.
    ~MeasuringHost() { processor.releaseResources(); }

    // Feeds the signal in blocks of the given size; the host's transport moves while it plays.
    void feed (const testaudio::Buffer& signal, int blockSize = 512)
    {
        // Wraps the fixed size in a generator so both overloads share one loop.
        feed (signal, [blockSize] { return blockSize; });
    }

    // The same in blocks of the sizes given one by one. A real-time host's blocks are not waited
    // for; they come no faster than the worker keeps up with (half a ring ahead at most).
    void feed (const testaudio::Buffer& signal, const std::function<int()>& nextBlockSize)
    {
        const int channels = (int)signal.numChannels();
        const int frames = (int)signal.numFrames();
        // Allocated once at 16384 frames; every block size used here (up to 8192) fits without a
        // new allocation.
        juce::AudioBuffer<float> buffer (channels, 16384);
        juce::MidiBuffer midi;
        auto& worker = processor.getImpl().getWorker();
        // A new size is drawn after each block and start advances by the drawn size; the last
        // block is clipped to the frames left, e.g. 48000 frames in 17-sample blocks end with
        // 47991 + 9, a 9-frame block.
        for (int start = 0, blockSize = nextBlockSize(); start < frames;
             start += blockSize, blockSize = nextBlockSize())
        {
            const int n = std::min (blockSize, frames - start);
            // Checked before each block is copied. With pace cleared the loop pushes blocks even
            // while the worker is held, which is how the starvation test forces drops.
            while (pace && !processor.isNonRealtime() &&
                   worker.getNumQueuedSamples() > worker.getRingSize().capacity / 2)
                juce::Thread::sleep (1);
            // Shrinks to this block's length without reallocating; neither keeping nor clearing
            // content matters because every sample is overwritten next.
            buffer.setSize (channels, n, false, false, true);
            for (int ch = 0; ch < channels; ++ch)
                buffer.copyFrom (ch, 0, signal.samples[(size_t)ch].data() + start, n);
            // The play head reports the transport at the block's first sample, as a host would.
            playHead.info.setTimeInSamples (transport);
            processor.processBlock (buffer, midi);
            // Counts every fed sample, playing or not, because waitForWorker compares this total
            // with what the worker completed or dropped.
            sent += n;
            if (playHead.info.getIsPlaying())
                transport += n;
        }
    }

    // A real-time host: waits until the worker has measured everything sent so far.
    void waitForWorker()
    {
        auto& worker = processor.getImpl().getWorker();
        // Gives up after 10 s, so a stalled worker fails the expectations that follow instead of
        // hanging the run.
        const auto until = juce::Time::getMillisecondCounter() + 10000;
        // Dropped samples count as handled; without them any run with drops would wait out the
        // full timeout.
        while (worker.getNumCompletedSamples() + worker.getNumDroppedSamples() < sent &&
               juce::Time::getMillisecondCounter() < until)
            juce::Thread::sleep (2);
    }

    RealtimeParameters& values() { return processor.getRealtimeParameters(); }
    juce::int64 sent = 0;
    // Lets AudioTheWorkerFellBehindOnIsAGapNotMeasuredTime switch pacing off while it holds the
    // ring lock.
    bool pace = true;
};

// A 1 kHz sine at 48 kHz with the given peak in dBFS, stereo by default; a stereo -23 dBFS 1 kHz
// sine reads -23 LUFS, which the steady cases expect.
testaudio::Buffer tone (double peakDbfs, double seconds, size_t channels = 2)
{
    return testaudio::sine (48000.0, channels, 1000.0, peakDbfs, seconds);
}

// Concatenates stereo tones of (level in dBFS, seconds) in the order given; the two channels exist
// before the first append.
testaudio::Buffer sequence (std::initializer_list<std::pair<double, double>> parts)
{
    testaudio::Buffer b;
    b.samples.resize (2);
    for (const auto& [level, seconds] : parts)
        b.append (tone (level, seconds));
    return b;
}
// One steady-signal case: a label for failure messages, the signal and the loudness every window
// should settle on.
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

// EBU 3341 cases 3 to 5, all expected at -23 LUFS. In case 3 the ungated mean of 60 s at -23 and
// 20 s at -36 is about -24.2, so the relative gate at about -34.2 drops the -36 parts. Case 4 adds
// -72 parts, which fall under the -70 LUFS absolute gate. In case 5, 40 s at -26 and 20.1 s at -20
// average to about -23.0 with nothing gated.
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

// The ASSERT makes sure the internal layout followed the host's 5.0 layout, so all five channels
// reach the meter. With the surround pair weighted by 1.41, half of (2·10^-2.8 + 10^-2.4 +
// 1.41·2·10^-3) is about 10^-2.3, i.e. -23 LUFS.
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

// Sizes 1 and 17 do not divide the 4800-sample momentary step, and 8192 is a large block. At one
// sample per block, 2 s means 96000 processBlock calls, still long past the 400 ms momentary
// window.
TEST (PluginProcessorMeasurement, OddBlockSizesMeasureTheSame)
{
    for (const int blockSize : {1, 17, 4096, 8192})
    {
        MeasuringHost host (C::stereo(), blockSize);
        // Each host is prepared with the block size it is then fed, so no block exceeds the
        // announced size.
        host.feed (tone (-23.0, blockSize == 1 ? 2.0 : 20.0), blockSize);
        EXPECT_NEAR (host.values().integratedLoudness.get(), -23.0f, 0.1f) << blockSize;
        EXPECT_NEAR (host.values().momentaryLoudness.get(), -23.0f, 0.1f) << blockSize;
    }
}

// EBU 3342 cases with the expected loudness range in LU, checked to within 1 LU; in case 1 a 10 dB
// step gives a 10 LU range.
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
    // The file's true peak is expected near -6 dBTP; the window allows for the oversampling's
    // error.
    EXPECT_GE (host.values().maxTruePeak.get(), -6.4f);
    EXPECT_LE (host.values().maxTruePeak.get(), -5.8f);
}

TEST (PluginProcessorMeasurement, TruePeakWhileMeasuringAndLive)
{
    // A stereo sine at a quarter of the rate, amplitude 0.5 and phase 45 degrees: its samples peak
    // 3 dB below the wave, so only an oversampled search reads -6 dBTP.
    testaudio::Buffer quarter;
    // Four samples per cycle: each sample is 0.5·sin(π/4 + kπ/2) = ±0.354, about -9.0 dBFS, while
    // the wave itself peaks at 0.5, -6.02 dBTP.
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
    // Stopped before any audio arrives, so no measurement starts and only the live unit sees the
    // tone.
    live.playHead.info.setIsPlaying (false);
    live.feed (tone (-10.0, 1.0));
    EXPECT_EQ (live.values().measurementState.get(), State::noMeasurement);
    EXPECT_NEAR (live.values().maxTruePeak.get(), -10.0f, 0.3f);
    // The per-channel ppm peak of the first channel, with a looser tolerance than the held
    // maximum.
    EXPECT_NEAR ((*live.values().truePeaksPpm.get())[0].get(), -10.0f, 0.5f);
}

TEST (PluginProcessorMeasurement, TheHostTransportStartsAndStopsTheMeasurement)
{
    MeasuringHost host;
    host.playHead.info.setIsPlaying (false);
    host.feed (tone (-30.0, 2.0));
    EXPECT_EQ (host.values().measurementState.get(), State::noMeasurement);
    // -120 is the integrated value while nothing has been measured.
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
    // Only the 10 s played while running count; the 2 s before and after do not.
    EXPECT_NEAR (measured.getLength().inSeconds(), 10.0, 0.5);
}

TEST (PluginProcessorMeasurement, TheLoggerHasTheEngineColumns)
{
    // 5.1 gives six per-channel true-peak columns, so 8 + 6 = 14 identifiers in all.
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
    // The folder is cleared first so a log left by an earlier run cannot satisfy the checks.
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
    // Waits up to 5 s for the logger's writing to finish before the file is read.
    ASSERT_TRUE (logger.waitUntilIdle (5000));
    host.feed (tone (-23.0, 3.5));
    logger.tick();
    ASSERT_TRUE (logger.waitUntilIdle (5000));

    const auto text = folder.getChildFile ("ConstLog.log").loadFileAsString();
    juce::StringArray lines;
    lines.addLines (text);
    lines.removeEmptyStrings();
    // At least a date line, a profile line, a column header and one row of values.
    ASSERT_GE (lines.size(), 4) << text;
    EXPECT_TRUE (lines[0].startsWith ("date: "));
    EXPECT_EQ (lines[1],
               "profile: " + host.processor.getProfileManager().getActiveProfileIdentifier().toString());
    EXPECT_TRUE (lines[2].contains ("max. M")) << lines[2];
    EXPECT_TRUE (lines[2].contains ("IL")) << lines[2];
    // The first row starts at a zero time stamp, where the first tick started the log.
    EXPECT_TRUE (lines[3].startsWith ("00:00:00:000;0;")) << lines[3];
}

TEST (PluginProcessorMeasurement, AWildBlockIsSilenceAndLeavesNoMeterStuck)
{
    constexpr float fltMax = std::numeric_limits<float>::max();
    // Each wild block is one momentary step long, so it fills exactly one of the four steps in a
    // 400 ms window.
    constexpr int stepLength = 4800; // one 100 ms step of the momentary window at 48 kHz
    struct Case
    {
        const char* what;
        std::function<float (int frame, int channel)> sample;
    };
    const Case cases[] = {
        {"+-FLT_MAX", [] (int i, int) { return i % 2 == 0 ? fltMax : -fltMax; }},
        {"+-1e38", [] (int i, int ch) { return (i + ch) % 2 == 0 ? 1.0e38f : -1.0e38f; }},
        {"+-1.5e38 on one channel",
         [] (int i, int ch) { return ch == 0 ? (i % 2 == 0 ? 1.5e38f : -1.5e38f) : 0.0f; }},
        {"a lone huge sample", [] (int i, int) { return i == 2400 ? 3.0e38f : 0.0f; }},
        {"just beyond the limit", [] (int i, int) { return i % 2 == 0 ? 2.0e5f : -2.0e5f; }},
        {"denormals",
         [] (int i, int) {
             // Alternating signs times the smallest denormal times 1 to 7, so values stay denormal
             // and never repeat in a simple pattern.
             return (i % 2 == 0 ? 1.0f : -1.0f) * std::numeric_limits<float>::denorm_min() *
                    (float)(i % 7 + 1);
         }},
        {"NaN", [] (int, int) { return std::numeric_limits<float>::quiet_NaN(); }},
    };
    for (const auto& c : cases)
    {
        MeasuringHost host;
        testaudio::Buffer wild;
        wild.samples.assign (2, std::vector<float> (stepLength));
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < stepLength; ++i)
                wild.samples[(size_t)ch][(size_t)i] = c.sample (i, ch);
        host.feed (wild);
        // The next whole momentary window holds only the tone.
        host.feed (tone (-23.0, 0.4));
        auto& v = host.values();
        EXPECT_NEAR (v.momentaryLoudness.get(), -23.0f, 0.05f) << c.what;
        EXPECT_NEAR (v.maxTruePeak.get(), -23.0f, 0.3f) << c.what;
        EXPECT_TRUE (std::isfinite (v.maxMomentaryLoudness.get())) << c.what;
        // The maximum must stay finite and no louder than the tone, so the wild step was never
        // counted as a loud momentary value.
        EXPECT_LT (v.maxMomentaryLoudness.get(), -22.9f) << c.what;
    }
}

namespace
{
// Programme with a loudness range: steps of noise at three levels.
testaudio::Buffer steppedNoise()
{
    testaudio::Buffer b;
    b.samples.resize (2);
    uint32_t seed = 1;
    // Four 4-to-6 s steps, 22 s in all, each with its own seed; levels spanning -32 to -14 dBFS
    // give the programme a range well over 5 LU.
    for (const auto& [level, seconds] : {std::pair{-20.0, 6.0}, {-32.0, 6.0}, {-14.0, 4.0}, {-26.0, 6.0}})
        b.append (testaudio::noise (48000.0, 2, level, seconds, seed++));
    return b;
}
} // namespace

TEST (PluginProcessorMeasurement, RealtimeBlocksOfAnySizeMeasureAsOffline)
{
    const auto programme = steppedNoise();
    MeasuringHost offline (C::stereo(), 4096);
    // Offline, prepared and fed at 4096, as the reference.
    offline.feed (programme, 4096);

    MeasuringHost realtime (C::stereo(), 4096, false);
    // A fixed seed keeps the random block sizes (1 to 4096) the same on every run.
    std::mt19937 rng (7);
    std::uniform_int_distribution<int> size (1, 4096);
    realtime.feed (programme, [&] { return size (rng); });
    realtime.waitForWorker();

    // Pacing must keep the ring from overflowing; any drop would make the two measurements differ.
    EXPECT_EQ (realtime.processor.getImpl().getWorker().getNumDroppedSamples(), 0);
    const auto& a = offline.values();
    const auto& b = realtime.values();
    EXPECT_GT (a.loudnessRange.get(), 5.0f) << "the programme has a range";
    EXPECT_NEAR (b.integratedLoudness.get(), a.integratedLoudness.get(), 0.01f);
    EXPECT_NEAR (b.loudnessRange.get(), a.loudnessRange.get(), 0.01f);
    EXPECT_NEAR (b.maxTruePeak.get(), a.maxTruePeak.get(), 0.01f);
    // Measured time must agree to a microsecond, so every sample was counted exactly once.
    EXPECT_NEAR (b.measuredTimeRange.get().getLength().inSeconds(),
                 a.measuredTimeRange.get().getLength().inSeconds(), 1.0e-6);
}

TEST (PluginProcessorMeasurement, AudioTheWorkerFellBehindOnIsAGapNotMeasuredTime)
{
    for (const char* timeBase : {"hostTime", "processedSampleCounter"})
    {
        MeasuringHost host (C::stereo(), 512, false);
        // The time base is set through the engine state; the dispatch loop then runs so the change
        // reaches the processor before audio arrives.
        host.processor.getEngineState().setProperty (StateKeys::Engine::timelineGenerationType(), timeBase,
                                                     nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        auto& worker = host.processor.getImpl().getWorker();

        host.feed (tone (-23.0, 1.0));
        host.waitForWorker();
        {
            // A starved machine: the worker gets no time while 1.5 s arrive; the ring holds one.
            const juce::ScopedLock paused (worker.getRingLock());
            // Pacing would wait for a worker that cannot run, so it is off until the scope ends.
            const juce::ScopedValueSetter<bool> unpaced (host.pace, false);
            host.feed (tone (-23.0, 1.5));
        }
        host.feed (tone (-23.0, 1.0));
        host.waitForWorker();

        // With a ring of about 48512 samples (1.01 s), about 1.5 − 1.01 ≈ 0.49 s cannot be queued.
        const double dropped = (double)worker.getNumDroppedSamples() / 48000.0;
        EXPECT_GT (dropped, 0.4) << timeBase;
        EXPECT_LT (dropped, 0.6) << timeBase;
        const auto ranges = host.processor.getIntegratedMomentaryUnit()->getRecordedTimeRanges();
        // The dropped stretch splits the recording into a range before it and a range after it.
        ASSERT_EQ (ranges.size(), 2u) << timeBase;
        const double gap = (double)(ranges[1].getStart().samples - ranges[0].getEnd().samples) / 48000.0;
        EXPECT_NEAR (gap, dropped, 0.45) << timeBase << ": the dropped stretch lies between the ranges";
        // 3.5 s was fed in all (1 + 1.5 + 1); only the dropped part is missing from the aggregated
        // time.
        EXPECT_NEAR (host.values().totalAggregatedTimeInSeconds.get(), 3.5 - dropped, 0.02) << timeBase;
    }
}

TEST (PluginProcessorMeasurement, APreparationThatRebuildsTheMetersRestartsTheMeasurement)
{
    struct Case
    {
        const char* what;
        double rate;
        int blockSize;
        bool restarts;
    };
    const Case cases[] = {
        {"same setup", 48000.0, 512, false},
        {"other block size", 48000.0, 1024, true},
        {"other rate", 44100.0, 512, true},
    };
    for (const auto& c : cases)
    {
        const auto folder = juce::File (KESTRA_TEST_TMP).getChildFile ("processor-reprepare");
        folder.deleteRecursively();
        MeasuringHost host;
        auto& logger = host.processor.getConstantLogger();
        logger.setFile (folder.getChildFile ("ConstLog.log"));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
        // ASSERT_TRUE inside the lambda only ends the lambda, so a timed-out write still lets the
        // case go on.
        const auto tick = [&logger]
        {
            logger.tick();
            ASSERT_TRUE (logger.waitUntilIdle (5000));
        };
        // A short block and a tick start the log, and 10 s at -0.3 dBFS follows.
        host.feed (tone (-0.3, 0.01));
        tick();
        host.feed (tone (-0.3, 10.0));
        tick();
        // Captured before re-preparing, because a restart inverts this signal.
        const bool signal = host.values().hasBeenResetSignal.get();

        host.processor.setRateAndBufferSizeDetails (c.rate, c.blockSize);
        host.processor.prepareToPlay (c.rate, c.blockSize);
        // The new signal is generated at the new rate and fed in the new block size.
        host.feed (testaudio::sine (c.rate, 2, 1000.0, -30.0, 0.01), c.blockSize);
        tick();
        host.feed (testaudio::sine (c.rate, 2, 1000.0, -30.0, 5.0), c.blockSize);
        tick();

        auto& v = host.values();
        const auto lines =
            juce::StringArray::fromLines (folder.getChildFile ("ConstLog.log").loadFileAsString());
        int headers = 0;
        for (const auto& line : lines)
            headers += line.startsWith ("date: ") ? 1 : 0;
        if (c.restarts)
        {
            EXPECT_NEAR (v.integratedLoudness.get(), -30.0f, 0.1f) << c.what;
            EXPECT_NEAR (v.maxTruePeak.get(), -30.0f, 0.3f) << c.what;
            EXPECT_NEAR (v.measuredTimeRange.get().getLength().inSeconds(), 5.0, 0.6) << c.what;
            // 10 s before plus 5 s after the restart; the aggregated total survives the reset.
            EXPECT_NEAR (v.totalAggregatedTimeInSeconds.get(), 15.0, 0.1) << c.what << ": a reset keeps it";
            EXPECT_NE (v.hasBeenResetSignal.get(), signal) << c.what;
            EXPECT_EQ (headers, 2) << c.what << "\n" << lines.joinIntoString ("\n");
        }
        else
        {
            // Without a restart, the relative gate of about -12 LUFS excludes the -30 blocks, so
            // the integrated value stays near -0.3 LUFS.
            EXPECT_GT (v.integratedLoudness.get(), -5.0f) << c.what;
            EXPECT_NEAR (v.maxTruePeak.get(), -0.3f, 0.3f) << c.what;
            EXPECT_NEAR (v.measuredTimeRange.get().getLength().inSeconds(), 15.0, 0.6) << c.what;
            EXPECT_EQ (v.hasBeenResetSignal.get(), signal) << c.what;
            EXPECT_EQ (headers, 1) << c.what << "\n" << lines.joinIntoString ("\n");
        }
    }
}
