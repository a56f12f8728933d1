#pragma once

#include "processor/MeasuringUnits.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The measuring units of a processor that measures a file, with the parts of every block run on
// several threads at once: the calling thread runs some parts and each further lane, a thread of
// its own, runs others. Each part still sees the blocks in order, so the units end exactly as they
// would one after the other; only the wall-clock time is that of the slowest lane.
//
// The lanes measure copies of the blocks and may fall a few blocks behind the caller, which
// meanwhile decodes the file and does the engine's own work of the next blocks: a lane whose
// blocks take long at times (the dialogue unit measures a whole loudness block at once) catches
// up while others are short, and no lane waits for the caller between blocks. So that the
// values published after every block stay those of one moment of all units, the reads answer
// lagBlocks blocks behind, with the values each part read right after measuring that block;
// finishBlocks ends the lanes' blocks and moves the reads on one block at a time until they are
// current. Every call that changes the units or needs them current ends the lanes' blocks first.
//
// Whether more threads make the pass faster depends on what else the machine is doing, so it is
// measured rather than assumed: the pass tries each number of lanes for a stretch of blocks (one
// lane first, which also times every part), keeps the most lanes unless fewer were clearly
// faster for a long stretch and then tries again. For any number of lanes the parts are dealt out by their times so that the lanes are as
// even as they can be, the caller (who also does the engine's own work of every block) taking the
// lightest share.
//
// For offline measurement only: a lane waits for its next block by watching a while before it
// sleeps, which a realtime engine must not spend its host's processors on. Calls come from the
// processing thread or from threads that keep it away (the processor's ring lock).
class ParallelMeasuringUnits : public Audio::MeasuringUnits
{
public:
    // Blocks per trial of a number of lanes (some tens of milliseconds), and trials of the fastest
    // between two rounds of trials.
    static constexpr int trialBlocks = 256;
    static constexpr int keepTrials = 256;
    // How far the reads answer behind the blocks handed over, and so how far a lane may fall
    // behind the caller.
    static constexpr int lagBlocks = 64;

    // maxLanes: the most threads that measure a block, the caller included (at least 1; 0 for as
    // many as the machine has processors).
    explicit ParallelMeasuringUnits (std::unique_ptr<Audio::MeasuringUnits> unitsToRun, int maxLanes = 0);
    // Asks the lanes to end and joins them.
    ~ParallelMeasuringUnits() override;

    void configure (double sampleRate, int maximumBlockSize, const juce::AudioChannelSet& channels,
                    const Processing::Profile& profile) override;
    void reset (const Processing::Profile& profile) override;
    bool differsFrom (const Processing::Profile& profile) const override;

    void process (juce::AudioBuffer<float>& block, int numSamples,
                  const std::optional<Audio::Time>& time) override;
    void processLive (juce::AudioBuffer<float>& block, int numSamples) override;
    int getNumParts() override;
    bool finishBlocks() override;
    void processPart (int part, juce::AudioBuffer<float>& block, int numSamples,
                      const std::optional<Audio::Time>& time) override;

    LoudnessReadings readIntegratedMomentary() override;
    LoudnessReadings readRangeShortTerm() override;
    DialogReadings readDialog() override;
    std::optional<Audio::TimeRange> getRecordedTimeRange() override;
    ResultTimes getResultTimes (const Audio::Time& position) override;

    int getNumTruePeakChannels() override;
    float getLatestTruePeak (int channel, bool live) override;
    float getMaximumTruePeak (int channel, bool live) override;
    void readTruePeaks (bool live, std::vector<float>& latest, std::vector<float>& maxima) override;

    void addLogDataProviders (Audio::ConstantLogger& logger) override;
    void addChannelLogDataProviders (Audio::ConstantLogger& logger, int numChannels) override;

    Audio::LoudnessMeasuringWithHistoryUnit* getIntegratedMomentaryUnit() override;
    Audio::LoudnessMeasuringWithHistoryUnit* getRangeShortTermUnit() override;
    Audio::TruePeakMeasuringWithHistoryUnit* getTruePeakUnit() override;
    std::vector<std::pair<juce::Identifier, Restorable*>> getStoredUnits() override;

    // Makes every later block run with this many lanes (at most the limit of the constructor and
    // the number of parts) instead of the measured choice; 0 goes back to measuring.
    void setNumLanes (int numLanes);
    // The lanes the last block ran on, the caller's first: the parts each of them ran.
    std::vector<std::vector<int>> getLastPlan() const { return plan; }
    // Threads started besides the caller so far.
    int getNumLaneThreads() const noexcept { return static_cast<int> (lanes.size()); }

    // The parts dealt out to at most numLanes lanes by their times (the costliest first, each to
    // the lane with the least so far), each lane's parts in order and the lanes from the lightest to
    // the heaviest; lanes that would get nothing are left out.
    static std::vector<std::vector<int>> dealParts (const std::vector<double>& partTimes, int numLanes);

private:
    using Clock = std::chrono::steady_clock;

    struct Lane
    {
        // Written by the caller before it counts a block in assigned, read by the lane after.
        std::vector<int> parts;
        // Blocks handed to the lane and blocks it has measured, counted over the whole pass: the
        // lane measures the block of index finished while it is below assigned.
        std::atomic<std::uint64_t> assigned{0};
        std::atomic<std::uint64_t> finished{0};
        std::thread thread;
    };

    int chooseNumLanes();
    void makePlan (int numLanes);
    bool startLanes (int count);
    void stopLanes();
    void runLane (Lane& lane);
    struct Slot;
    void runPart (int part, Slot& slot);
    void runTimed (int part, Slot& slot);
    bool lanesFinished (std::int64_t blocks) const noexcept;
    void waitForLanes (std::int64_t blocks);
    void drainLanes();
    void endLagging();
    const Readings& answeredReadings() const noexcept;

    std::unique_ptr<Audio::MeasuringUnits> units;
    const int maxLanes;
    std::vector<std::unique_ptr<Lane>> lanes;
    // For the running block: the parts the caller runs, and the lanes that run the others.
    std::vector<std::vector<int>> plan;
    std::vector<Lane*> activeLanes;
    // The number of lanes the plan was made for (0: none yet).
    int plannedLanes = 0;

    // The choice of the number of lanes: the time of each part while one lane runs them all, the
    // seconds per block of the latest trial of each number, and where the trials stand.
    std::vector<double> partTimes;
    std::vector<double> secondsPerBlock;
    int warmUpBlocks = 64;
    int fixedLanes = 0;
    int currentLanes = 1;
    int blocksInTrial = -1;
    int trialsLeft = 0;
    bool trying = true;
    Clock::time_point trialStart;

    // The blocks in the lanes' hands, by index modulo their number, each with what the parts read
    // right after measuring it: written by the caller before it counts the block for the lanes,
    // read by the lanes after they have seen the count.
    struct Slot
    {
        juce::AudioBuffer<float> buffer;
        int numSamples = 0;
        std::optional<Audio::Time> time;
        Readings readings;
    };
    std::vector<Slot> slots = std::vector<Slot> ((std::size_t)lagBlocks + 1);
    std::atomic<bool> quit{false};

    // Blocks handed to the lanes so far. While the reads lag (lagging), they answer with the
    // readings of block answered, or with those taken before the first lagging block (answered
    // below firstLagging).
    std::int64_t handed = 0;
    std::int64_t firstLagging = 0;
    std::int64_t answered = -1;
    bool lagging = false;
    Readings readingsBefore;

    // Sleeping, after the watch: lanes waiting for a block, the caller waiting for the lanes.
    std::mutex sleepLock;
    std::condition_variable lanesWake, callerWake;
    std::atomic<int> sleepingLanes{0};
    std::atomic<bool> callerSleeping{false};

    ParallelMeasuringUnits (const ParallelMeasuringUnits&) = delete;
    ParallelMeasuringUnits& operator= (const ParallelMeasuringUnits&) = delete;
};
