/*
 * Tests the processor against fake measuring units, so each test can see what the engine handed
 * the units and can set what they report. Host builds the processor with FakeMeasuringUnits that
 * share one Shared record with the test; that record sits behind its mutex and is read or written
 * only through withUnits. Blocks run through processBlock with a fake play head, the transport
 * moves only while playing and rendering is offline by default. Settings go in through the
 * engine's ValueTree; changes that travel through the message thread are seen only after pump runs
 * the dispatch loop. The tests cover pass-through, configuration, routing, gain, host sync,
 * resets, published values and editor creation.
 */
#include "processor/PluginProcessor.h"
#include "FakeMeasuringUnits.h"
#include "common/MessagePump.h"
#include "engine/IOManager.h"
#include "processor/PluginProcessorImpl.h"
#include "engine/RealtimeParameters.h"
#include "engine/StateKeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace Audio;
using C = juce::AudioChannelSet;
using State = RealtimeParameters::MeasurementState;
namespace Keys = StateKeys::Engine;

namespace
{
// Runs the message loop for the given milliseconds, 120 by default, so posted changes land.
void pump (int ms = 120)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

struct FakePlayHead : juce::AudioPlayHead
{
    PositionInfo info;
    juce::Optional<PositionInfo> getPosition() const override { return info; }
};

// The processor driven as a host drives it, in this process: a play head, offline rendering by
// default (so every block has been measured when processBlock returns) and the message loop
// pumped where the engine posts to it.
struct Host
{
    // The test keeps one owner and the units the other, so the counters stay readable while the
    // processor owns the units.
    std::shared_ptr<FakeMeasuringUnits::Shared> units = std::make_shared<FakeMeasuringUnits::Shared>();
    PluginProcessor processor;
    FakePlayHead playHead;
    juce::int64 transport = 0;
    std::mt19937 random{7};

    // The processor gets the fake units in place of its own; standalone picks the standalone
    // defaults.
    explicit Host (bool standalone = false)
        : processor (standalone, std::make_unique<FakeMeasuringUnits> (units))
    {
        processor.setPlayHead (&playHead);
        processor.setNonRealtime (true);
        // Starts at sample 0 with the play head stopped, so nothing is measured until
        // setPlaying(true).
        playHead.info.setTimeInSamples (0);
    }

    ~Host() { processor.releaseResources(); }

    void prepare (double rate, int blockSize)
    {
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    // Puts the same set on the input and the output bus and returns whether the processor accepted
    // it.
    bool setLayout (const C& set)
    {
        auto layout = processor.getBusesLayout();
        layout.inputBuses.getReference (0) = set;
        layout.outputBuses.getReference (0) = set;
        return processor.setBusesLayout (layout);
    }

    void setPlaying (bool playing) { playHead.info.setIsPlaying (playing); }

    // Uniform samples in [-1, 1) from the host's generator, which is seeded with 7, so runs repeat
    // exactly.
    juce::AudioBuffer<float> noise (int channels, int samples)
    {
        std::uniform_real_distribution<float> d (-1.0f, 1.0f);
        juce::AudioBuffer<float> b (channels, samples);
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < samples; ++i)
                b.setSample (ch, i, d (random));
        return b;
    }

    // Runs one block; the host's transport moves on while it plays.
    void run (juce::AudioBuffer<float>& buffer)
    {
        playHead.info.setTimeInSamples (transport);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);
        if (playHead.info.getIsPlaying())
            transport += buffer.getNumSamples();
    }

    void run (int samples)
    {
        // Sized to the processor's current input channel count.
        auto b = noise (processor.getTotalNumInputChannels(), samples);
        run (b);
    }

    RealtimeParameters& values() { return processor.getRealtimeParameters(); }
    juce::ValueTree tree() { return processor.getEngineState(); }

    // The units' mutex is held for the whole call. Even the lambdas that only write return a
    // value, because f's result is returned.
    template <typename F> auto withUnits (F&& f)
    {
        const std::lock_guard<std::mutex> l (units->lock);
        return f (*units);
    }
};

// memcmp compares bits, so NaN and infinity match themselves where == would fail; buffers of
// different shape never match.
bool sameBits (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return false;
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        if (std::memcmp (a.getReadPointer (ch), b.getReadPointer (ch),
                         sizeof (float) * (size_t)a.getNumSamples()) != 0)
            return false;
    return true;
}
} // namespace

TEST (PluginProcessor, IdentityBusesAndHostFacts)
{
    PluginProcessor processor;
    EXPECT_EQ (processor.getName(), "KESTRA");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    // A bare processor has no window: the plug-in's entry hands in the factory that makes one.
    EXPECT_FALSE (processor.hasEditor());
    // Without an editor factory there is no window to create.
    EXPECT_EQ (processor.createEditor(), nullptr);
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_TRUE (processor.getParameters().isEmpty());

    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Main");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Main");
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), C::stereo());
    EXPECT_TRUE (processor.getBus (true, 0)->isEnabledByDefault());

    // Nothing goes into the host's project, and nothing comes back from it.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // The state is empty, and neither junk nor null input to setStateInformation may have any
    // effect or crash.
    EXPECT_EQ (state.getSize(), 0u);
    const char junk[] = "not a state";
    processor.setStateInformation (junk, (int)sizeof (junk));
    processor.setStateInformation (nullptr, 0);

    auto layout = processor.getBusesLayout();
    layout.outputBuses.getReference (0) = C::mono();
    // A mono output with a stereo input is refused; matching stereo buses are accepted.
    EXPECT_FALSE (processor.checkBusesLayoutSupported (layout));
    layout.outputBuses.getReference (0) = C::stereo();
    EXPECT_TRUE (processor.checkBusesLayoutSupported (layout));
}

TEST (PluginProcessor, ANewInstanceHoldsTheDefaultSettings)
{
    for (const bool standalone : {false, true})
    {
        PluginProcessor processor (standalone);
        const auto tree = processor.getEngineState();
        EXPECT_EQ (tree.getType().toString(), "Engine");
        EXPECT_EQ (tree[Keys::shouldMeasure()], juce::var (false));
        EXPECT_EQ (tree[Keys::syncToHostMode()], juce::var (true));
        EXPECT_EQ (static_cast<float> (tree[Keys::audioInputGainInDB()]), 0.0f);
        // A standalone engine counts its own processed samples; a plug-in follows host time.
        EXPECT_EQ (tree[Keys::timelineGenerationType()].toString(),
                   standalone ? "processedSampleCounter" : "hostTime");
        EXPECT_EQ (tree[Keys::resetAllSignal()], juce::var (false));
        EXPECT_EQ (tree[Keys::bypassMeasuring()], juce::var (false));
        EXPECT_EQ (processor.isStandalone(), standalone);
        EXPECT_FALSE (processor.isConfigured());
        EXPECT_FALSE (processor.isResetPending());
        EXPECT_EQ (processor.getIOManager().getInternalLayout(), C::stereo());
        EXPECT_GT (processor.getProfileManager().getNumProfiles(), 0);
        EXPECT_EQ (processor.getProfileManager().getActiveProfileIdentifier(),
                   processor.getProfileManager().getProfileIdentifiers().front());
        EXPECT_EQ (processor.getRealtimeParameters().measurementState.get(), State::noMeasurement);
        EXPECT_EQ (processor.getRealtimeParameters().errorId.get(), 0);
    }
}

// 6 layouts × 6 rates × 5 block sizes is 180 preparations, with three noise blocks each, every one
// compared bit for bit.
TEST (PluginProcessor, AudioPassesThroughBitExactlyAtEveryRateBlockSizeAndLayout)
{
    const double rates[] = {44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0};
    const C layouts[] = {C::mono(),          C::stereo(),        C::createLCR(),
                         C::create5point1(), C::create7point1(), C::create7point1point2()};
    const int blockSizes[] = {1, 17, 512, 4096, 8192};

    for (const auto& set : layouts)
    {
        Host host;
        ASSERT_TRUE (host.setLayout (set)) << set.getDescription();
        EXPECT_EQ (host.processor.getIOManager().getExternalLayout(), set);
        for (const double rate : rates)
        {
            for (const int blockSize : blockSizes)
            {
                host.prepare (rate, blockSize);
                ASSERT_TRUE (host.processor.isConfigured());
                for (int k = 0; k < 3; ++k)
                {
                    auto buffer = host.noise (set.size(), blockSize);
                    const auto sent = buffer;
                    host.run (buffer);
                    ASSERT_TRUE (sameBits (buffer, sent))
                        << set.getDescription() << " " << rate << " " << blockSize;
                }
                // Released after each block size, so every preparation starts from a released
                // processor.
                host.processor.releaseResources();
            }
        }
    }
}

TEST (PluginProcessor, BlockSizesThatChangeFromCallToCall)
{
    Host host;
    host.prepare (48000.0, 1024);
    host.setPlaying (true);
    // Sizes include 0, so empty blocks go through too.
    std::uniform_int_distribution<int> size (0, 1024);
    juce::int64 total = 0;
    for (int k = 0; k < 200; ++k)
    {
        auto buffer = host.noise (2, size (host.random));
        const auto sent = buffer;
        host.run (buffer);
        total += buffer.getNumSamples();
        ASSERT_TRUE (sameBits (buffer, sent));
    }
    // Longer than announced: split, measured whole, still passed through.
    auto longBlock = host.noise (2, 5000);
    const auto sent = longBlock;
    host.run (longBlock);
    total += 5000;
    EXPECT_TRUE (sameBits (longBlock, sent));
    EXPECT_EQ (host.processor.getImpl().getWorker().getNumDroppedBlocks(), 0);
    // Aggregated seconds × 48000 must equal the samples sent, so no block was skipped or counted
    // twice.
    EXPECT_NEAR (host.values().totalAggregatedTimeInSeconds.get() * 48000.0, (double)total, 1e-3)
        << "every sample measured once";
}

TEST (PluginProcessor, RealtimeHostsAreNotKeptWaiting)
{
    Host host;
    // Realtime mode at 64-sample blocks; each processBlock must return with the samples untouched.
    host.processor.setNonRealtime (false);
    host.prepare (48000.0, 64);
    host.setPlaying (true);
    for (int k = 0; k < 50; ++k)
    {
        auto buffer = host.noise (2, 64);
        const auto sent = buffer;
        host.run (buffer);
        ASSERT_TRUE (sameBits (buffer, sent));
    }
    EXPECT_FALSE (host.values().isOfflineMode.get());
}

TEST (PluginProcessor, BlocksBeforePreparationAndNonsensePreparations)
{
    Host host;
    auto buffer = host.noise (2, 256);
    const auto sent = buffer;
    host.run (buffer);
    EXPECT_TRUE (sameBits (buffer, sent));

    // A zero rate, a zero block size and a NaN rate are each refused, so the processor stays
    // unconfigured and only passes audio through.
    host.processor.prepareToPlay (0.0, 512);
    host.processor.prepareToPlay (48000.0, 0);
    host.processor.prepareToPlay (std::numeric_limits<double>::quiet_NaN(), 512);
    EXPECT_FALSE (host.processor.isConfigured());
    host.run (buffer);
    EXPECT_TRUE (sameBits (buffer, sent));
}

TEST (PluginProcessor, ThePreparedSetupDecidesWhatIsConfiguredAgain)
{
    Host host;
    host.prepare (48000.0, 512);
    EXPECT_TRUE (host.processor.isConfigured());
    EXPECT_EQ (host.withUnits ([] (auto& u) { return u.configures; }), 1);
    EXPECT_EQ (host.withUnits ([] (auto& u) { return u.resets; }), 1) << "the first preparation resets";
    // 48000 / 512 = 93.75 blocks per second, published rounded up to 94.
    EXPECT_EQ (host.values().blocksPerSecond.get(), 94);
    EXPECT_EQ (host.values().maxTruePeaks.size(), 2u);
    EXPECT_EQ (host.values().maxTruePeaks.get()->front().identifier.getLongestName(), "max. True Peak [0]");
    // One second plus one block: 48000 + 512 = 48512 samples.
    EXPECT_EQ (host.processor.getImpl().getWorker().getRingSize().capacity, 48512);
    EXPECT_EQ (host.processor.getImpl().getWorker().getRingSize().periodMs, 10);

    host.prepare (48000.0, 512);
    // Re-preparing with the same rate and block size configures nothing again.
    EXPECT_EQ (host.withUnits ([] (auto& u) { return u.configures; }), 1)
        << "same setup: the measurement stays";

    host.prepare (44100.0, 512);
    EXPECT_EQ (host.withUnits ([] (auto& u) { return u.configures; }), 2);
    EXPECT_EQ (host.withUnits ([] (auto& u) { return u.resets; }), 2)
        << "a new rate configures and restarts the measurement";
    EXPECT_EQ (host.withUnits ([] (auto& u) { return u.configuredRate; }), 44100.0);
    // 44100 + 512 = 44612 samples for the new rate.
    EXPECT_EQ (host.processor.getImpl().getWorker().getRingSize().capacity, 44612);

    // The host changes the layout: the internal layout follows and the units are configured for it.
    ASSERT_TRUE (host.setLayout (C::create5point1()));
    EXPECT_EQ (host.processor.getIOManager().getInternalLayout(), C::create5point1());
    EXPECT_EQ (host.withUnits ([] (auto& u) { return u.configuredChannels; }), 6);
    EXPECT_EQ (host.values().truePeaksPpm.size(), 6u);
    host.run (512);
    EXPECT_EQ (host.withUnits ([] (auto& u) { return (int)u.lastBlock.size(); }), 6);
}

TEST (PluginProcessor, RoutingDecidesWhatIsMeasuredNeverWhatIsPassedOn)
{
    Host host;
    ASSERT_TRUE (host.setLayout (C::create5point1()));
    host.prepare (48000.0, 64);
    auto& io = host.processor.getIOManager();
    // The host stays at 5.1 while only two channels are measured.
    io.setInternalChannelSet (C::stereo(), juce::sendNotification);
    // Internal left from input 4, internal right from inputs 2 and 3 (the lower one wins).
    io.setChannelRouting (0, 0, false);
    io.setChannelRouting (4, 0, true);
    io.setChannelRouting (1, 1, false);
    io.setChannelRouting (3, 1, true);
    io.setChannelRouting (2, 1, true);
    // Routing changes are picked up only after the message loop has run.
    pump();

    auto buffer = host.noise (6, 64);
    const auto sent = buffer;
    host.run (buffer);
    EXPECT_TRUE (sameBits (buffer, sent));
    const auto measured = host.withUnits ([] (auto& u) { return u.lastBlock; });
    ASSERT_EQ (measured.size(), 2u);
    for (int i = 0; i < 64; ++i)
    {
        ASSERT_EQ (measured[0][(size_t)i], sent.getSample (4, i));
        ASSERT_EQ (measured[1][(size_t)i], sent.getSample (2, i));
    }

    // A route from a host channel that does not exist gives silence.
    io.setChannelRouting (2, 1, false);
    io.setChannelRouting (3, 1, false);
    // Input 9 does not exist on a six-channel host.
    io.setChannelRouting (9, 1, true);
    host.run (buffer);
    const auto silent = host.withUnits ([] (auto& u) { return u.lastBlock[1]; });
    EXPECT_TRUE (std::all_of (silent.begin(), silent.end(), [] (float x) { return x == 0.0f; }));
}

TEST (PluginProcessor, InputGainAndBadSamplesTouchOnlyTheMeasuredSignal)
{
    Host host;
    host.prepare (48000.0, 32);
    host.tree().setProperty (Keys::audioInputGainInDB(), -6.0f, nullptr);
    pump();
    // 10^(-6/20) = 0.501187.
    EXPECT_NEAR (host.processor.getImpl().getInputGainFactor(), 0.501187f, 1e-5);

    auto buffer = host.noise (2, 32);
    // Non-finite samples go into the measured path, while the host must still get them back
    // unchanged.
    buffer.setSample (0, 3, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 5, std::numeric_limits<float>::infinity());
    const auto sent = buffer;
    host.run (buffer);
    EXPECT_TRUE (sameBits (buffer, sent)) << "the host gets its own samples back, NaN included";

    const auto measured = host.withUnits ([] (auto& u) { return u.lastBlock; });
    // The same factor, derived independently as 10^(-0.3).
    const float gain = std::pow (10.0f, -6.0f * 0.05f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 32; ++i)
        {
            const float x = sent.getSample (ch, i);
            // Finite samples are scaled by the gain; NaN and infinity become 0 for the units.
            ASSERT_EQ (measured[(size_t)ch][(size_t)i], std::isfinite (x) ? x * gain : 0.0f);
        }

    // -100 dB gives a factor of exactly 0, not 10^-5.
    host.tree().setProperty (Keys::audioInputGainInDB(), -100.0f, nullptr);
    pump();
    EXPECT_EQ (host.processor.getImpl().getInputGainFactor(), 0.0f);
}

TEST (PluginProcessor, HostSynchronisationStartsAndStopsTheMeasurement)
{
    Host host;
    host.prepare (48000.0, 512);
    host.run (512);
    EXPECT_EQ (host.values().measurementState.get(), State::noMeasurement);
    // With the transport stopped only the live unit gets the block.
    EXPECT_EQ (host.withUnits ([] (auto& u) { return u.liveBlocks; }), 1) << "only the live unit runs";
    EXPECT_FALSE (host.values().hostIsRunning.get());

    host.setPlaying (true);
    host.run (512);
    EXPECT_TRUE (host.values().hostIsRunning.get());
    EXPECT_EQ (host.values().measurementState.get(), State::measuring) << "the first block after the start";
    EXPECT_EQ (host.withUnits ([] (auto& u) { return u.measuredBlocks; }), 1);
    pump();
    // The flag is posted to the message thread, so it shows only after pump.
    EXPECT_EQ (host.tree()[Keys::shouldMeasure()], juce::var (true)) << "posted to the message thread";

    for (int k = 0; k < 5; ++k)
        host.run (512);
    EXPECT_EQ (host.withUnits ([] (auto& u) { return u.measuredBlocks; }), 6);
    const auto time = host.withUnits ([] (auto& u) { return u.lastTime; });
    ASSERT_TRUE (time.has_value());
    // The first block was stopped, so the transport stayed at 0; the playing blocks then start at
    // 0, 512 … 2560, and the last one is 5 × 512.
    EXPECT_EQ (time->samples, 5 * 512) << "host time of the last block";

    host.setPlaying (false);
    host.run (512);
    EXPECT_EQ (host.values().measurementState.get(), State::measurementStopped);
    // After stopping, the measuring units get no more blocks and the live unit does not resume.
    EXPECT_EQ (host.withUnits ([] (auto& u) { return u.measuredBlocks; }), 6) << "no unit runs once stopped";
    EXPECT_EQ (host.withUnits ([] (auto& u) { return u.liveBlocks; }), 1);
    pump();
    EXPECT_EQ (host.tree()[Keys::shouldMeasure()], juce::var (false));

    // Without host synchronisation the transport changes nothing.
    host.tree().setProperty (Keys::syncToHostMode(), false, nullptr);
    host.setPlaying (true);
    host.run (512);
    EXPECT_NE (host.values().measurementState.get(), State::measuring);
}

TEST (PluginProcessor, AStoppedSystemTimeMeasurementDoesNotRestartWithTheHost)
{
    Host host;
    // Uses the system-time timeline; the change is applied after pump.
    host.tree().setProperty (Keys::timelineGenerationType(), "systemTime", nullptr);
    pump();
    host.prepare (48000.0, 512);
    host.setPlaying (true);
    host.run (512);
    host.run (512);
    EXPECT_EQ (host.values().measurementState.get(), State::measuring);
    host.setPlaying (false);
    host.run (512);
    ASSERT_EQ (host.values().measurementState.get(), State::measurementStopped);

    host.setPlaying (true);
    host.run (512);
    // A system-time measurement stopped by the host stays stopped even when the host plays again.
    EXPECT_EQ (host.values().measurementState.get(), State::measurementStopped);
    pump();
    EXPECT_EQ (host.tree()[Keys::shouldMeasure()], juce::var (false));
}

TEST (PluginProcessor, AStandaloneEngineCountsAsRunningOnEveryBlock)
{
    // The play head is never set to playing, yet measuring is switched on directly in the state.
    Host host (true);
    host.prepare (48000.0, 480);
    host.tree().setProperty (Keys::shouldMeasure(), true, nullptr);
    // The play head says stopped; the block sizes vary.
    const int sizes[] = {480, 100, 17, 480, 1};
    juce::int64 total = 0;
    for (const int n : sizes)
    {
        host.run (n);
        total += n;
        EXPECT_TRUE (host.values().hostIsRunning.get());
        EXPECT_EQ (host.values().measurementState.get(), State::measuring);
    }
    // Elapsed time moves by the samples really measured, not by the announced block size.
    EXPECT_EQ (host.values().hostTime.get().samples, total - 1);
    EXPECT_EQ (host.values().hostTime.get().sampleRate, 48000.0);
    EXPECT_EQ (host.values().hostTimeRange.get().getEnd().samples, total - 1);
}

TEST (PluginProcessor, BypassKeepsTheMeasurementFromRunning)
{
    Host host;
    host.prepare (48000.0, 256);
    // Bypass takes effect only after pump, so it is in place before playing starts.
    host.tree().setProperty (Keys::bypassMeasuring(), true, nullptr);
    pump();
    EXPECT_TRUE (host.processor.getImpl().isBypassed());
    host.setPlaying (true);
    for (int k = 0; k < 4; ++k)
    {
        host.run (256);
        EXPECT_NE (host.values().measurementState.get(), State::measuring);
    }
    host.tree().setProperty (Keys::bypassMeasuring(), false, nullptr);
    pump();
    host.run (256);
    EXPECT_EQ (host.values().measurementState.get(), State::measuring);
}

TEST (PluginProcessor, AResetWhileTheHostIsStoppedHappensAtOnce)
{
    Host host;
    host.prepare (48000.0, 512);
    host.run (512);
    const bool signal = host.values().hasBeenResetSignal.get();
    const int resets = host.withUnits ([] (auto& u) { return u.resets; });
    // A 512-sample block lasts about 10.7 ms at 48 kHz, so 40 ms without blocks counts as no audio
    // flowing.
    juce::Thread::sleep (40); // more than two block periods without a block

    host.tree().setProperty (Keys::shouldMeasure(), true, nullptr);
    // Both flags are set together; the reset also clears shouldMeasure again.
    host.tree().setProperty (Keys::resetAllSignal(), true, nullptr);
    pump();
    EXPECT_EQ (host.withUnits ([] (auto& u) { return u.resets; }), resets + 1);
    EXPECT_NE (host.values().hasBeenResetSignal.get(), signal);
    EXPECT_FALSE (host.processor.isResetPending());
    EXPECT_EQ (host.tree()[Keys::shouldMeasure()], juce::var (false));
}

TEST (PluginProcessor, AResetWhileBlocksFlowIsLeftToTheWorker)
{
    Host host;
    host.prepare (48000.0, 512);
    host.setPlaying (true);
    host.run (512);
    host.run (512);
    const bool signal = host.values().hasBeenResetSignal.get();
    const int resets = host.withUnits ([] (auto& u) { return u.resets; });

    // With blocks flowing the request is only recorded; the units are not touched yet.
    host.processor.getImpl().requestReset();
    EXPECT_TRUE (host.processor.isResetPending());
    EXPECT_EQ (host.withUnits ([] (auto& u) { return u.resets; }), resets);

    host.run (512);
    EXPECT_FALSE (host.processor.isResetPending());
    EXPECT_EQ (host.withUnits ([] (auto& u) { return u.resets; }), resets + 1);
    // The signal is checked against the value from before the request, so exactly one inversion
    // happened.
    EXPECT_NE (host.values().hasBeenResetSignal.get(), signal) << "inverted once, at the end of the block";
    EXPECT_EQ (host.values().hostTimeAfterJump.get(), host.values().hostTime.get())
        << "a reset counts as a jump";
}

TEST (PluginProcessor, AResetLeftToAStoppedWorkerIsNotLost)
{
    Host host;
    host.prepare (48000.0, 512);
    host.run (512);
    host.processor.getImpl().requestReset();
    ASSERT_TRUE (host.processor.isResetPending());
    const int resets = host.withUnits ([] (auto& u) { return u.resets; });
    // Releasing performs the pending reset rather than dropping it.
    host.processor.releaseResources();
    EXPECT_FALSE (host.processor.isResetPending());
    EXPECT_EQ (host.withUnits ([] (auto& u) { return u.resets; }), resets + 1);
}

TEST (PluginProcessor, AProfileWithOtherSettingsResetsTheMeasurement)
{
    Host host;
    host.prepare (48000.0, 512);
    // Lets the no-block pause pass, as in the stopped-reset case.
    juce::Thread::sleep (40);
    const int resets = host.withUnits ([] (auto& u) { return u.resets; });
    // The fake reports that the new profile's settings differ from the current ones.
    host.withUnits ([] (auto& u) { return u.differs = true; });
    auto& profiles = host.processor.getProfileManager();
    // Indices 1 and 2 are used, so at least three profiles are needed.
    profiles.setActiveProfile (profiles.getProfileIdentifiers()[1]);
    const auto note = "profile: " + profiles.getProfileIdentifiers()[1].toString().toStdString();
    // The switch reaches the worker through the manager's listener and the worker's next pass: on a
    // loaded machine that takes longer than a fixed pause.
    EXPECT_TRUE (testgui::pumpUntil (
        [&]
        {
            return host.withUnits ([] (auto& u) { return u.resets; }) >= resets + 1
                   && host.processor.getConstantLogger().getProfileNote() == note;
        },
        5000));
    // The profile switch also leaves the report writer with a checker.
    EXPECT_NE (host.processor.getReportWriter().getChecker(), nullptr);

    host.withUnits ([] (auto& u) { return u.differs = false; });
    const int after = host.withUnits ([] (auto& u) { return u.resets; });
    // With the settings reported equal, a switch must not reset.
    profiles.setActiveProfile (profiles.getProfileIdentifiers()[2]);
    pump (200);
    EXPECT_EQ (host.withUnits ([] (auto& u) { return u.resets; }), after);
}

TEST (PluginProcessor, PublishedLoudnessAndItsBallistics)
{
    Host host;
    host.prepare (48000.0, 512);
    host.withUnits (
        [] (auto& u)
        {
            u.integratedMomentary.latest = -23.0f;
            u.integratedMomentary.maximum = -20.0f;
            u.integratedMomentary.integrated = -24.0f;
            u.integratedMomentary.lastBlockGated = true;
            u.rangeShortTerm.latest = -25.0f;
            u.rangeShortTerm.rangeFirst = std::nullopt;
            u.rangeShortTerm.rangeSecond = std::nullopt;
            // The float maximum as range width, with neither bound present.
            u.rangeShortTerm.rangeWidth = 3.4028235e38f;
            u.dialog.loudness = -26.0f;
            u.dialog.ratio = 55.0f;
            return 0;
        });
    host.setPlaying (true);
    host.run (512);
    auto& v = host.values();
    EXPECT_EQ (v.momentaryLoudness.get(), -23.0f);
    EXPECT_EQ (v.maxMomentaryLoudness.get(), -20.0f);
    EXPECT_EQ (v.integratedLoudness.get(), -24.0f);
    EXPECT_TRUE (v.lastLoudnessBlockIsGated.get());
    EXPECT_EQ (v.shortTermLoudness.get(), -25.0f);
    // With no range bounds, the upper value is published as the smallest normal float and the
    // lower as the largest float.
    EXPECT_EQ (v.loudnessRangeUpper.get(), 1.17549435e-38f);
    EXPECT_EQ (v.loudnessRangeLower.get(), 3.40282347e38f);
    EXPECT_EQ (v.dialogLoudness.get(), -26.0f);
    EXPECT_EQ (v.dialogRatio.get(), 55.0f);
    // The ppm value takes a new higher level in the same block.
    EXPECT_NEAR (v.momentaryLoudnessPpm.get(), -23.0f, 0.01f) << "the rise is immediate";
    EXPECT_NEAR (v.shortTermLoudnessPpm.get(), -25.0f, 0.01f);

    // Stopped: the ppm value falls by about 26 dB per second.
    host.setPlaying (false);
    // 94 blocks are 48128 samples, about 1.003 s, so the fall is about 26 dB, to roughly -49.
    for (int k = 0; k < 94; ++k)
        host.run (512);
    EXPECT_NEAR (v.momentaryLoudnessPpm.get(), -23.0f - 26.0f, 1.0f);
    // After 694 blocks, about 7.4 s, the fall would be about 192 dB; the value stops at -120.
    for (int k = 0; k < 600; ++k)
        host.run (512);
    EXPECT_EQ (v.momentaryLoudnessPpm.get(), -120.0f);
}

TEST (PluginProcessor, PublishedTruePeaks)
{
    Host host;
    host.prepare (48000.0, 512);
    host.withUnits (
        [] (auto& u)
        {
            // Linear peak amplitudes per channel: the live unit's latest and held values, and the
            // measuring unit's latest and maximum values.
            u.liveLatestPeaks = {0.5f, 0.25f};
            u.liveHeldPeaks = {0.5f, 0.0f};
            u.latestPeaks = {1.0f, 0.1f};
            u.maximumPeaks = {1.0f, 0.1f};
            return 0;
        });
    host.run (512);
    auto& v = host.values();
    auto maxima = v.maxTruePeaks.get();
    // 20·log10(0.5) = -6.0206 dB.
    EXPECT_NEAR ((*maxima)[0].get(), -6.0206f, 1e-3) << "no measurement: the live unit's held peaks";
    // A held peak of 0 is published as -100.
    EXPECT_EQ ((*maxima)[1].get(), -100.0f);
    EXPECT_NEAR (v.maxTruePeak.get(), -6.0206f, 1e-3);
    // The latest live peak 0.25 gives 20·log10(0.25) = -12.041.
    EXPECT_NEAR ((*v.truePeaksPpm.get())[1].get(), -12.041f, 1e-2);

    host.setPlaying (true);
    host.run (512);
    // Measuring now: maxima 1.0 and 0.1 give 0 and -20 dB.
    EXPECT_NEAR ((*maxima)[0].get(), 0.0f, 1e-4);
    EXPECT_NEAR ((*maxima)[1].get(), -20.0f, 1e-3);
    EXPECT_NEAR (v.maxTruePeak.get(), 0.0f, 1e-4);
}

TEST (PluginProcessor, LeftRightCorrelation)
{
    struct Case
    {
        const char* what;
        float rightFactor;
        float expected;
    };
    for (const auto& c :
         {Case{"equal", 1.0f, 1.0f}, Case{"inverted", -1.0f, -1.0f}, Case{"right silent", 0.0f, 0.0f}})
    {
        Host host;
        host.prepare (48000.0, 512);
        for (int k = 0; k < 60; ++k)
        {
            auto buffer = host.noise (2, 512);
            for (int i = 0; i < 512; ++i)
                buffer.setSample (1, i, c.rightFactor * buffer.getSample (0, i));
            host.run (buffer);
        }
        EXPECT_NEAR (host.values().lrCorrelation.get(), c.expected, 1e-4) << c.what;
    }

    // Uncorrelated noise is near 0; a reset clears the value.
    Host host;
    host.prepare (48000.0, 512);
    for (int k = 0; k < 60; ++k)
        host.run (512);
    EXPECT_NEAR (host.values().lrCorrelation.get(), 0.0f, 0.05f);
    {
        // resetAll is called with the ring lock held, as the worker calls it.
        const juce::ScopedLock lock (host.processor.getImpl().getWorker().getRingLock());
        host.processor.getImpl().resetAll (true);
    }
    EXPECT_EQ (host.values().lrCorrelation.get(), 0.0f);
    EXPECT_EQ (host.processor.getImpl().getCorrelation(), 0.0f);

    // Without a left and right pair it stays 0.
    Host mono;
    // Switched to mono before preparing and without notification, so the first preparation already
    // sees no left and right pair.
    mono.processor.getIOManager().setInternalChannelSet (C::mono(), juce::dontSendNotification);
    mono.prepare (48000.0, 512);
    for (int k = 0; k < 20; ++k)
        mono.run (512);
    EXPECT_EQ (mono.values().lrCorrelation.get(), 0.0f);
}

TEST (PluginProcessor, HostJumpsAreTold)
{
    Host host;
    host.prepare (48000.0, 512);
    host.setPlaying (true);
    for (int k = 0; k < 4; ++k)
        host.run (512);
    const auto afterStart = host.values().hostTimeAfterJump.get();
    // Runs start at 0, 512, 1024 and 1536, so the host time is 3 × 512; the start position at 0 is
    // the jump.
    EXPECT_EQ (afterStart.samples, 0) << "the first position counts as a jump";
    EXPECT_EQ (host.values().hostTime.get().samples, 3 * 512);
    // 144000 samples is 3 s at 48 kHz after the jump.
    EXPECT_EQ (host.values().nextValidResultTime.get().samples, 144000) << "the latest unit's first result";

    // 10 s ahead while the transport would have been at 2048, so this block is a jump.
    host.transport = 480000;
    host.run (512);
    EXPECT_EQ (host.values().hostTimeAfterJump.get().samples, 480000);
    EXPECT_EQ (host.values().nextValidResultTime.get().samples, 480000 + 144000);
    host.run (512);
    host.run (512);
    EXPECT_EQ (host.values().hostTimeAfterJump.get().samples, 480000) << "plain playback is no jump";
    EXPECT_EQ (host.values().hostTime.get().samples, 480000 + 2 * 512);
}

TEST (PluginProcessor, TheMeasurementEndsAfterTwentyFourHours)
{
    const double rate = 48000.0;
    // Exactly 86400 s (4147200000 samples at 48 kHz) is allowed; half a second more is over the
    // limit.
    for (const double seconds : {86400.0, 86400.5})
    {
        Host host;
        host.prepare (rate, 512);
        host.setPlaying (true);
        host.run (512);
        host.withUnits (
            [&] (auto& u)
            {
                // The fake's recorded range claims the given length; the next block publishes it.
                u.recorded = TimeRange (Time (0, rate), Time (std::llround (seconds * rate), rate));
                return 0;
            });
        host.run (512);
        const bool limited = seconds > 86400.0;
        EXPECT_EQ (host.values().errorId.get(), limited ? 1 : 0) << seconds;
        EXPECT_EQ (host.processor.getImpl().isBypassed(), limited);
        host.run (512);
        // The block after the limit stops the measurement.
        EXPECT_EQ (host.values().measurementState.get(),
                   limited ? State::measurementStopped : State::measuring);
        EXPECT_EQ (host.values().measuredTimeRange.get().getEnd().samples, std::llround (seconds * rate));

        if (limited)
        {
            // The recording is cleared before the reset, so the limit is not met again.
            host.withUnits ([] (auto& u) { return u.recorded = std::nullopt; });
            {
                const juce::ScopedLock lock (host.processor.getImpl().getWorker().getRingLock());
                host.processor.getImpl().resetAll (true);
            }
            EXPECT_FALSE (host.processor.getImpl().isBypassed());
            // The reset lifts the bypass, but the error number stays.
            EXPECT_EQ (host.values().errorId.get(), 1) << "the error stays";
        }
    }
}

TEST (PluginProcessor, ResetReturnsEveryMeasuredValueToItsDefault)
{
    Host host;
    host.prepare (48000.0, 512);
    host.withUnits (
        [] (auto& u)
        {
            u.integratedMomentary.integrated = -20.0f;
            u.latestPeaks = {0.5f, 0.5f};
            u.maximumPeaks = {0.5f, 0.5f};
            return 0;
        });
    host.setPlaying (true);
    for (int k = 0; k < 3; ++k)
        host.run (512);
    const double aggregated = host.values().totalAggregatedTimeInSeconds.get();
    ASSERT_GT (aggregated, 0.0);
    // Set by hand to check that a reset leaves the error number alone.
    host.values().errorId.set (2);

    {
        const juce::ScopedLock lock (host.processor.getImpl().getWorker().getRingLock());
        host.processor.getImpl().resetAll (false);
    }
    auto& v = host.values();
    for (auto* value :
         {&v.integratedLoudness, &v.momentaryLoudness, &v.momentaryLoudnessPpm, &v.maxMomentaryLoudness,
          &v.shortTermLoudness, &v.loudnessRange, &v.dialogRatio, &v.maxTruePeak, &v.lrCorrelation})
        EXPECT_EQ (value->get(), value->defaultValue.get()) << value->identifier.getLongestName();
    // Each per-channel maximum goes back to -120.
    for (const auto& element : *v.maxTruePeaks.get())
        EXPECT_EQ (element.get(), -120.0f);
    EXPECT_EQ (v.measurementState.get(), State::noMeasurement);
    EXPECT_EQ (v.hostTime.get(), Time (0, 48000.0));
    EXPECT_EQ (v.errorId.get(), 2);
    // The aggregated time survives the reset, and the processor stays configured.
    EXPECT_EQ (v.totalAggregatedTimeInSeconds.get(), aggregated);
    EXPECT_TRUE (host.processor.isConfigured());
}

TEST (PluginProcessor, PreparedAndReleasedManyTimes)
{
    Host host;
    for (int round = 0; round < 20; ++round)
    {
        // Rates alternate between 48 and 96 kHz, and the block size is 128 every third round and
        // 1024 otherwise, so most rounds change the setup.
        host.prepare (round % 2 == 0 ? 48000.0 : 96000.0, round % 3 == 0 ? 128 : 1024);
        auto buffer = host.noise (2, 128);
        const auto sent = buffer;
        host.run (buffer);
        ASSERT_TRUE (sameBits (buffer, sent));
        host.processor.releaseResources();
        // Each release stops the worker thread.
        EXPECT_FALSE (host.processor.getImpl().getWorker().isThreadRunning());
    }
}

TEST (PluginProcessor, PreparingWithoutAnInternalLayoutChoosesOneWithoutPreparingTwice)
{
    Host host;
    // A restored mapping without layouts: the preparation lets the mapping choose the internal
    // layout, which prepares the processor again from inside the preparation.
    host.processor.getIOManager().restore (juce::ValueTree ("IO"), juce::dontSendNotification);
    ASSERT_EQ (host.processor.getIOManager().getInternalLayout().size(), 0);
    host.prepare (48000.0, 512);
    EXPECT_TRUE (host.processor.isConfigured());
    EXPECT_EQ (host.processor.getIOManager().getInternalLayout(), C::stereo());
    // The nested preparation must not configure the units a second time.
    EXPECT_EQ (host.withUnits ([] (auto& u) { return u.configures; }), 1);
    EXPECT_EQ (host.withUnits ([] (auto& u) { return u.configuredChannels; }), 2);
    auto buffer = host.noise (2, 512);
    const auto sent = buffer;
    host.run (buffer);
    EXPECT_TRUE (sameBits (buffer, sent));
    EXPECT_EQ (host.withUnits ([] (auto& u) { return (int)u.lastBlock.size(); }), 2);
}

TEST (PluginProcessor, OfflineRenderingNeverWaitsForAStoppedWorker)
{
    Host host;
    host.prepare (48000.0, 512);
    host.run (512);
    // The worker is stopped, yet the processor is still offline.
    host.processor.releaseResources();
    const auto start = juce::Time::getMillisecondCounter();
    for (int k = 0; k < 5; ++k)
    {
        auto buffer = host.noise (2, 512);
        const auto sent = buffer;
        host.run (buffer);
        EXPECT_TRUE (sameBits (buffer, sent));
    }
    // Five blocks must take well under a second, so processBlock does not wait for the stopped
    // worker.
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u);
}

TEST (PluginProcessor, MakesItsWindowThroughTheFactoryItWasGiven)
{
    PluginProcessor processor;
    struct Window : juce::AudioProcessorEditor
    {
        explicit Window (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) {}
    };
    PluginProcessor* askedBy = nullptr;
    // The factory returns a raw pointer; the caller owns it through unique_ptr.
    processor.setEditorFactory (
        [&askedBy] (PluginProcessor& p) -> juce::AudioProcessorEditor*
        {
            askedBy = &p;
            return new Window (p);
        });
    EXPECT_TRUE (processor.hasEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (askedBy, &processor);
    EXPECT_EQ (editor->getAudioProcessor(), &processor);
    editor.reset();

    // An empty factory takes the editor away again.
    processor.setEditorFactory ({});
    EXPECT_FALSE (processor.hasEditor());
    EXPECT_EQ (processor.createEditor(), nullptr);
}
