/*
 * Tests AbstractThreadSafeProcessingUnit, which keeps a current instance used by the processing
 * thread and a parked one: each successful configure creates a new instance through the disposal
 * object, makes it current, parks the old one and disposes of the one parked before. FakeMeter
 * counts living instances in global atomics and writes its state on every block, so use after
 * disposal or a race shows under sanitizers; FakeUnit's flags inject failures on creation,
 * configuration and processing, and duringReset runs code in the middle of a reset. The tests
 * cover that lifecycle, failures, a reset racing with processing, exceptions, and a randomized
 * stress run.
 */
#include "engine/AbstractThreadSafeProcessingUnit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

namespace
{

// Global so the constructor and destructor can count; the tests that check them set both to zero
// first.
std::atomic<int> metersAlive{0};
std::atomic<int> mostMetersAlive{0};

// A stand-in meter whose state every block writes, so that a meter used after it was freed, or
// changed by two threads at once, shows up under the sanitizers.
struct FakeMeter
{
    FakeMeter()
    {
        // Raises the recorded highest count; compare_exchange_weak reloads most when it fails, so
        // the loop ends once alive no longer exceeds it or the store succeeds.
        const int alive = metersAlive.fetch_add (1) + 1;
        int most = mostMetersAlive.load();
        while (alive > most && !mostMetersAlive.compare_exchange_weak (most, alive))
        {
        }
    }
    ~FakeMeter() { metersAlive.fetch_sub (1); }

    // Every block writes all 64 values, so sanitizers see any access to a freed or shared meter.
    std::vector<float> state = std::vector<float> (64, 0.0f);
    bool prepared = false;
    int blocks = 0;
    int resets = 0;
};

class FakeUnit : public vantor::AbstractThreadSafeProcessingUnit<FakeMeter>
{
public:
    // Disposal here, while this class's fields still exist, matters because the disposal object
    // updates unit.disposed; the base destructor would run after those fields are gone.
    ~FakeUnit() override { disposeInstances(); }

    juce::int64 getLatency() override { return 0; }

    bool createNothing = false;
    bool failConfiguration = false;
    bool throwInProcess = false;
    std::function<void()> duringReset;
    std::atomic<int> blocksRun{0};
    std::atomic<int> unpreparedBlocks{0};
    std::atomic<int> disposed{0};

protected:
    bool onConfigured (const Audio::ProcessingSetup&, const juce::NamedValueSet&) override
    {
        // Only an instance configured without the failure flag is marked prepared; the return
        // value decides whether configure succeeds.
        getConfiguringInstance()->prepared = !failConfiguration;
        return !failConfiguration;
    }

    int process (const Audio::ProcessingBlock& block) override
    {
        auto* meter = getInstanceInUse();
        // A block run on an instance that was never prepared is counted; the stress test requires
        // zero.
        if (!meter->prepared)
            unpreparedBlocks.fetch_add (1);
        for (auto& s : meter->state)
            s += 1.0f;
        ++meter->blocks;
        blocksRun.fetch_add (1);
        // The throw comes after counting, so a throwing block still adds to blocksRun.
        if (throwInProcess)
            throw std::runtime_error ("meter failure");
        return block.numSamples;
    }

    void reset (ResetScope& scope) override
    {
        // The instance may be null; the hook below runs either way.
        if (auto* meter = scope.takeInstance())
        {
            std::fill (meter->state.begin(), meter->state.end(), 0.0f);
            ++meter->resets;
        }
        // Runs while the reset holds the instance, so a test can try processing in the middle of
        // it.
        if (duringReset)
            duringReset();
    }

    void onConfigureFailed() override {}

    std::unique_ptr<InstanceDisposal> createInstanceDisposal() override
    {
        struct Disposal : InstanceDisposal
        {
            explicit Disposal (FakeUnit& u) : unit (u) {}
            using InstanceDisposal::createInstance;
            FakeMeter* createInstance (const Audio::ProcessingSetup&, const juce::NamedValueSet&) override
            {
                // Returning null makes instance creation fail.
                return unit.createNothing ? nullptr : new FakeMeter();
            }
            bool disposeInstance (FakeMeter* m) override
            {
                unit.disposed.fetch_add (1);
                delete m;
                return true;
            }
            FakeUnit& unit;
        };
        return std::make_unique<Disposal> (*this);
    }
};

// 48 kHz, blocks of 512, two channels of kind 0.
const Audio::ProcessingSetup stereo48k (48000.0f, 512, {0, 0});

Audio::ProcessingBlock someBlock()
{
    // Static so the buffer outlives the returned block, which refers to it by pointer.
    static juce::AudioBuffer<float> buffer (2, 512);
    return {&buffer, 0, 512};
}

} // namespace

TEST (AbstractThreadSafeProcessingUnit, ConfigurationsParkThenDisposeKeepingAtMostTwoInstances)
{
    metersAlive = 0;
    mostMetersAlive = 0;
    {
        FakeUnit unit;
        EXPECT_EQ (unit.getCurrentInstance(), nullptr);
        // Before any configure the setup holds the default rate of -1.
        EXPECT_EQ (unit.getSetup().sampleRate, -1.0f);

        ASSERT_TRUE (unit.configure (stereo48k, {}));
        auto* first = unit.getCurrentInstance();
        EXPECT_NE (first, nullptr);
        EXPECT_EQ (unit.getParkedInstance(), nullptr);
        EXPECT_EQ (unit.disposed.load(), 0);

        // A, B and C are the three instances: A current alone, then B current with A parked, then
        // C current with B parked and A disposed, so at most two live.
        ASSERT_TRUE (unit.configure (stereo48k, {}));
        auto* second = unit.getCurrentInstance();
        EXPECT_EQ (unit.getParkedInstance(), first);
        EXPECT_EQ (unit.disposed.load(), 0);

        ASSERT_TRUE (unit.configure (stereo48k, {}));
        EXPECT_EQ (unit.getParkedInstance(), second);
        EXPECT_EQ (unit.disposed.load(), 1);
        EXPECT_EQ (unit.getSetup(), stereo48k);
        EXPECT_LE (mostMetersAlive.load(), 2);
    }
    // The destructor disposes of the current and the parked instance.
    EXPECT_EQ (metersAlive.load(), 0);
}

TEST (AbstractThreadSafeProcessingUnit, FailedConfigurationLeavesNoCurrentInstanceAndTheWorkerSkips)
{
    FakeUnit unit;
    ASSERT_TRUE (unit.configure (stereo48k, {}));
    auto* first = unit.getCurrentInstance();

    unit.failConfiguration = true;
    // A failed configure leaves no current instance and parks the previous one, so the next block
    // is skipped.
    EXPECT_FALSE (unit.configure (stereo48k, {}));
    EXPECT_EQ (unit.getCurrentInstance(), nullptr);
    EXPECT_EQ (unit.getParkedInstance(), first);

    unit.runProcess (someBlock());
    EXPECT_EQ (unit.blocksRun.load(), 0);
}

TEST (AbstractThreadSafeProcessingUnit, DisposalThatCreatesNothingKeepsTheCurrentInstance)
{
    FakeUnit unit;
    ASSERT_TRUE (unit.configure (stereo48k, {}));
    auto* first = unit.getCurrentInstance();
    unit.createNothing = true;
    // When creation yields nothing, configure fails but the old instance stays current and keeps
    // processing.
    EXPECT_FALSE (unit.configure (Audio::ProcessingSetup (44100.0f, 256, {0}), {}));
    EXPECT_EQ (unit.getCurrentInstance(), first);
    unit.runProcess (someBlock());
    EXPECT_EQ (first->blocks, 1);
}

TEST (AbstractThreadSafeProcessingUnit, WorkerFindsNoInstanceWhileAResetRuns)
{
    FakeUnit unit;
    ASSERT_TRUE (unit.configure (stereo48k, {}));
    auto* meter = unit.getCurrentInstance();
    unit.runProcess (someBlock());

    int blocksDuringReset = -1;
    unit.duringReset = [&]
    {
        // Processing runs on another thread and finishes within the reset, so blocksRun staying at
        // 1 shows it found no instance.
        std::thread worker ([&] { unit.runProcess (someBlock()); });
        worker.join();
        blocksDuringReset = unit.blocksRun.load();
    };
    const auto before = unit.getLastResetTimeMs();
    unit.resetSafely();

    EXPECT_EQ (blocksDuringReset, 1);
    EXPECT_EQ (meter->resets, 1);
    EXPECT_EQ (unit.getCurrentInstance(), meter);
    EXPECT_GE (unit.getLastResetTimeMs(), before);
    // After the reset the same instance is current again and processes.
    unit.runProcess (someBlock());
    EXPECT_EQ (unit.blocksRun.load(), 2);
}

TEST (AbstractThreadSafeProcessingUnit, NothingThrownByAMeterLeavesTheUnit)
{
    FakeUnit unit;
    ASSERT_TRUE (unit.configure (stereo48k, {}));
    unit.throwInProcess = true;
    // runProcess catches the exception, and the unit still processes the next block.
    EXPECT_NO_THROW (unit.runProcess (someBlock()));
    unit.throwInProcess = false;
    unit.runProcess (someBlock());
    EXPECT_EQ (unit.blocksRun.load(), 2);
}

TEST (AbstractThreadSafeProcessingUnit, ProcessingSetupFromAChannelSet)
{
    const Audio::ProcessingSetup s (44100.0, 1024, juce::AudioChannelSet::create5point1());
    EXPECT_EQ (s.sampleRate, 44100.0f);
    EXPECT_EQ (s.blockSize, 1024);
    // 5.1 in JUCE's order: L R C LFE Ls Rs.
    EXPECT_EQ (s.channelKinds, (std::vector<int>{0, 0, 0, 2, 1, 1}));
    // Equality compares the channel kinds too, so one channel fewer makes the setups differ.
    EXPECT_EQ (s, Audio::ProcessingSetup (44100.0f, 1024, {0, 0, 0, 2, 1, 1}));
    EXPECT_NE (s, Audio::ProcessingSetup (44100.0f, 1024, {0, 0, 0, 2, 1}));
    // A default setup has rate -1 and block size 0.
    EXPECT_EQ (Audio::ProcessingSetup().sampleRate, -1.0f);
    EXPECT_EQ (Audio::ProcessingSetup().blockSize, 0);
}

// Reconfigurations and resets from one thread while another runs the unit block after block: no
// instance may be freed, reset or left unprepared under the worker, and never more than two exist.
TEST (AbstractThreadSafeProcessingUnit, StressConfigureAndResetWhileProcessing)
{
    metersAlive = 0;
    mostMetersAlive = 0;
    {
        FakeUnit unit;
        ASSERT_TRUE (unit.configure (stereo48k, {}));

        std::atomic<bool> done{false};
        std::thread worker (
            [&]
            {
                // The worker uses its own buffer of 64 samples rather than the shared static one.
                juce::AudioBuffer<float> buffer (2, 64);
                while (!done.load())
                    unit.runProcess ({&buffer, 0, 64});
            });

        // On a loaded machine the loop below can end before the worker is first scheduled: let it
        // run a block first, so the reconfigurations really race with processing.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (5);
        while (unit.blocksRun.load() == 0 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();

        // A fixed seed makes every run take the same sequence of actions.
        std::mt19937 random (7);
        for (int i = 0; i < 20000; ++i)
        {
            switch (random() % 3)
            {
            case 0:
                unit.configure (stereo48k, {});
                break;
            case 1:
                unit.resetSafely();
                break;
            default:
                // About one in four of these configures fails, leaving the worker with no current
                // instance until the next success.
                unit.failConfiguration = (random() % 4) == 0;
                unit.configure (stereo48k, {});
                unit.failConfiguration = false;
                break;
            }
            // Yields now and then so the worker gets time to run between changes.
            if (i % 100 == 0)
                std::this_thread::yield();
        }
        done = true;
        worker.join();

        EXPECT_GT (unit.blocksRun.load(), 0);
        EXPECT_EQ (unit.unpreparedBlocks.load(), 0);
        EXPECT_LE (mostMetersAlive.load(), 2);
    }
    EXPECT_EQ (metersAlive.load(), 0);
}
