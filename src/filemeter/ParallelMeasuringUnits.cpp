#include "filemeter/ParallelMeasuringUnits.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace
{
// A block of a file takes some tens of microseconds to measure, and waking a sleeping thread can
// cost as much again on a virtual machine. A waiting thread therefore first watches its condition
// for about the time of a block, then goes on watching but yields to anything else that wants the
// processor, and sleeps only when the pass has stalled for longer (a slow disk, a paused pass). It
// never pauses the processor: a hypervisor takes a pausing loop for a waiting lock and deschedules
// it.
constexpr auto watchTime = std::chrono::microseconds (100);
constexpr auto spinTime = std::chrono::milliseconds (2);
// The share of a block's time that more lanes must save to be chosen over fewer.
constexpr double clearGain = 0.95;

// Spins until the condition holds or the spin time is over; returns the condition.
template <typename Condition> bool spinUntil (Condition&& condition)
{
    const auto start = std::chrono::steady_clock::now();
    bool yielding = false;
    for (int i = 0;; ++i)
    {
        if (condition())
            return true;
        if ((i & 15) == 15)
        {
            const auto waited = std::chrono::steady_clock::now() - start;
            if (waited >= spinTime)
                return false;
            yielding = waited >= watchTime;
        }
        if (yielding)
            std::this_thread::yield();
    }
}
} // namespace

ParallelMeasuringUnits::ParallelMeasuringUnits (std::unique_ptr<Audio::MeasuringUnits> unitsToRun,
                                                int lanesAtMost)
    : units (std::move (unitsToRun)),
      maxLanes (lanesAtMost > 0 ? lanesAtMost
                                : std::max (1, static_cast<int> (std::thread::hardware_concurrency())))
{
}

ParallelMeasuringUnits::~ParallelMeasuringUnits()
{
    stopLanes();
}

std::vector<std::vector<int>> ParallelMeasuringUnits::dealParts (const std::vector<double>& times,
                                                                 int numLanes)
{
    std::vector<int> order (times.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int> (i);
    std::stable_sort (order.begin(), order.end(),
                      [&times] (int a, int b) { return times[(std::size_t)a] > times[(std::size_t)b]; });

    std::vector<std::pair<double, std::vector<int>>> dealt ((std::size_t)std::max (1, numLanes));
    for (const int part : order)
    {
        // Parts not timed yet (all zero) go round the lanes.
        auto lightest = std::min_element (
            dealt.begin(), dealt.end(),
            [] (const auto& a, const auto& b)
            { return a.first < b.first || (a.first == b.first && a.second.size() < b.second.size()); });
        lightest->first += times[(std::size_t)part];
        lightest->second.push_back (part);
    }
    dealt.erase (
        std::remove_if (dealt.begin(), dealt.end(), [] (const auto& lane) { return lane.second.empty(); }),
        dealt.end());
    std::stable_sort (dealt.begin(), dealt.end(),
                      [] (const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<std::vector<int>> result;
    for (auto& lane : dealt)
    {
        std::sort (lane.second.begin(), lane.second.end());
        result.push_back (std::move (lane.second));
    }
    return result;
}

void ParallelMeasuringUnits::setNumLanes (int numLanes)
{
    fixedLanes = std::max (0, numLanes);
}

int ParallelMeasuringUnits::chooseNumLanes()
{
    const int limit = std::min (maxLanes, units->getNumParts());
    if (fixedLanes > 0)
        return std::min (fixedLanes, limit);

    const auto now = Clock::now();
    // The first blocks of a pass fill the caches and the histories' first pages: no trial counts
    // them.
    if (warmUpBlocks > 0)
    {
        --warmUpBlocks;
        return 1;
    }
    if (blocksInTrial < 0)
    {
        secondsPerBlock.assign ((std::size_t)limit + 1, 0.0);
        currentLanes = 1;
        trying = true;
        blocksInTrial = 0;
        trialStart = now;
        return currentLanes;
    }
    if (++blocksInTrial < trialBlocks)
        return currentLanes;

    // A trial spans whole cycles, from one block's start to the next's, so the engine's and the
    // file's share of the time counts as well, and so does every stall that more threads bring
    // along (a lane that had to wait for a processor holds up its block).
    secondsPerBlock[(std::size_t)currentLanes] =
        std::chrono::duration<double> (now - trialStart).count() / blocksInTrial;
    if (trying && currentLanes < limit)
    {
        ++currentLanes;
    }
    else if (trying)
    {
        trying = false;
        trialsLeft = keepTrials;
        currentLanes = 1;
        // More threads must earn their processors: a lane more is kept only when clearly faster.
        for (int n = 2; n <= limit; ++n)
            if (secondsPerBlock[(std::size_t)n] < clearGain * secondsPerBlock[(std::size_t)currentLanes])
                currentLanes = n;
    }
    else if (--trialsLeft <= 0)
    {
        // The machine may have changed meanwhile: every number is tried again.
        trying = true;
        currentLanes = 1;
    }
    if (trying && currentLanes == 1)
        partTimes.assign ((std::size_t)units->getNumParts(), 0.0);
    blocksInTrial = 0;
    trialStart = now;
    return currentLanes;
}

bool ParallelMeasuringUnits::startLanes (int count)
{
    while (static_cast<int> (lanes.size()) < count)
    {
        auto lane = std::make_unique<Lane>();
        try
        {
            lane->thread = std::thread ([this, l = lane.get()] { runLane (*l); });
        }
        catch (const std::system_error& e)
        {
            juce::Logger::writeToLog (
                juce::String ("file measurement: a measuring thread failed to start: ") + e.what());
            return false;
        }
        lanes.push_back (std::move (lane));
    }
    return true;
}

void ParallelMeasuringUnits::stopLanes()
{
    {
        const std::lock_guard<std::mutex> lock (sleepLock);
        quit = true;
    }
    lanesWake.notify_all();
    for (auto& lane : lanes)
        if (lane->thread.joinable())
            lane->thread.join();
    lanes.clear();
}

void ParallelMeasuringUnits::makePlan (int numLanes)
{
    plannedLanes = numLanes;
    partTimes.resize ((std::size_t)units->getNumParts(), 0.0);
    plan = dealParts (partTimes, numLanes);
    activeLanes.clear();
    if (plan.empty())
        return;
    startLanes (static_cast<int> (plan.size()) - 1);
    // The parts of a lane whose thread could not be started stay with the caller.
    for (std::size_t i = 1; i < plan.size(); ++i)
    {
        if (i - 1 < lanes.size())
        {
            lanes[i - 1]->parts = plan[i];
            activeLanes.push_back (lanes[i - 1].get());
        }
        else
        {
            plan.front().insert (plan.front().end(), plan[i].begin(), plan[i].end());
        }
    }
    plan.resize (activeLanes.size() + 1);
}

void ParallelMeasuringUnits::runPart (int part)
{
    // The units catch their own failures; whatever still escapes must not end a lane.
    try
    {
        units->processPart (part, *block, blockSamples, blockTime);
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog (juce::String ("file measurement: a block failed: ") + e.what());
    }
    catch (...)
    {
        juce::Logger::writeToLog ("file measurement: a block failed");
    }
}

void ParallelMeasuringUnits::runTimed (int part)
{
    const auto start = Clock::now();
    runPart (part);
    if (juce::isPositiveAndBelow (part, static_cast<int> (partTimes.size())))
        partTimes[(std::size_t)part] += std::chrono::duration<double> (Clock::now() - start).count();
}

void ParallelMeasuringUnits::runLane (Lane& lane)
{
    std::uint64_t done = lane.finished.load();
    for (;;)
    {
        const auto hasWork = [this, &lane, done] { return quit.load() || lane.assigned.load() != done; };
        if (!spinUntil (hasWork))
        {
            std::unique_lock<std::mutex> lock (sleepLock);
            ++sleepingLanes;
            lanesWake.wait (lock, hasWork);
            --sleepingLanes;
        }
        if (quit.load())
            return;

        done = lane.assigned.load();
        for (const int part : lane.parts)
            runPart (part);
        lane.finished.store (done);
        if (callerSleeping.load())
        {
            // Taken, so the notice cannot fall between the caller's last look and its sleep.
            const std::lock_guard<std::mutex> lock (sleepLock);
            callerWake.notify_one();
        }
    }
}

bool ParallelMeasuringUnits::lanesFinished() const noexcept
{
    for (const auto* lane : activeLanes)
        if (lane->finished.load() != lane->assigned.load())
            return false;
    return true;
}

void ParallelMeasuringUnits::process (juce::AudioBuffer<float>& buffer, int numSamples,
                                      const std::optional<Audio::Time>& time)
{
    const int numParts = units->getNumParts();
    if (numParts <= 1 || maxLanes <= 1)
    {
        units->process (buffer, numSamples, time);
        return;
    }

    block = &buffer;
    blockSamples = numSamples;
    blockTime = time;

    const int numLanes = chooseNumLanes();
    if (numLanes <= 1)
    {
        // One lane: every part in turn, each timed for dealing the parts out later.
        if (plannedLanes != 1)
        {
            partTimes.resize ((std::size_t)numParts, 0.0);
            plan.assign (1, {});
            for (int part = 0; part < numParts; ++part)
                plan.front().push_back (part);
            activeLanes.clear();
            plannedLanes = 1;
        }
        for (const int part : plan.front())
            runTimed (part);
        return;
    }
    // Dealt anew with the latest times at the start of every trial.
    if (numLanes != plannedLanes || blocksInTrial == 0)
        makePlan (numLanes);

    for (auto* lane : activeLanes)
        lane->assigned.store (lane->assigned.load() + 1);
    if (sleepingLanes.load() > 0)
    {
        const std::lock_guard<std::mutex> lock (sleepLock);
        lanesWake.notify_all();
    }

    for (const int part : plan.front())
        runPart (part);

    const auto finished = [this] { return lanesFinished(); };
    if (!spinUntil (finished))
    {
        std::unique_lock<std::mutex> lock (sleepLock);
        callerSleeping = true;
        callerWake.wait (lock, finished);
        callerSleeping = false;
    }
}

void ParallelMeasuringUnits::processPart (int part, juce::AudioBuffer<float>& buffer, int numSamples,
                                          const std::optional<Audio::Time>& time)
{
    units->processPart (part, buffer, numSamples, time);
}

int ParallelMeasuringUnits::getNumParts()
{
    return units->getNumParts();
}

void ParallelMeasuringUnits::configure (double sampleRate, int maximumBlockSize,
                                        const juce::AudioChannelSet& channels,
                                        const Processing::Profile& profile)
{
    units->configure (sampleRate, maximumBlockSize, channels, profile);
}

void ParallelMeasuringUnits::reset (const Processing::Profile& profile)
{
    units->reset (profile);
}

bool ParallelMeasuringUnits::differsFrom (const Processing::Profile& profile) const
{
    return units->differsFrom (profile);
}

void ParallelMeasuringUnits::processLive (juce::AudioBuffer<float>& buffer, int numSamples)
{
    units->processLive (buffer, numSamples);
}

Audio::MeasuringUnits::LoudnessReadings ParallelMeasuringUnits::readIntegratedMomentary()
{
    return units->readIntegratedMomentary();
}

Audio::MeasuringUnits::LoudnessReadings ParallelMeasuringUnits::readRangeShortTerm()
{
    return units->readRangeShortTerm();
}

Audio::MeasuringUnits::DialogReadings ParallelMeasuringUnits::readDialog()
{
    return units->readDialog();
}

std::optional<Audio::TimeRange> ParallelMeasuringUnits::getRecordedTimeRange()
{
    return units->getRecordedTimeRange();
}

Audio::MeasuringUnits::ResultTimes ParallelMeasuringUnits::getResultTimes (const Audio::Time& position)
{
    return units->getResultTimes (position);
}

int ParallelMeasuringUnits::getNumTruePeakChannels()
{
    return units->getNumTruePeakChannels();
}

float ParallelMeasuringUnits::getLatestTruePeak (int channel, bool live)
{
    return units->getLatestTruePeak (channel, live);
}

float ParallelMeasuringUnits::getMaximumTruePeak (int channel, bool live)
{
    return units->getMaximumTruePeak (channel, live);
}

void ParallelMeasuringUnits::readTruePeaks (bool live, std::vector<float>& latest, std::vector<float>& maxima)
{
    units->readTruePeaks (live, latest, maxima);
}

void ParallelMeasuringUnits::addLogDataProviders (Audio::ConstantLogger& logger)
{
    units->addLogDataProviders (logger);
}

void ParallelMeasuringUnits::addChannelLogDataProviders (Audio::ConstantLogger& logger, int numChannels)
{
    units->addChannelLogDataProviders (logger, numChannels);
}

Audio::LoudnessMeasuringWithHistoryUnit* ParallelMeasuringUnits::getIntegratedMomentaryUnit()
{
    return units->getIntegratedMomentaryUnit();
}

Audio::LoudnessMeasuringWithHistoryUnit* ParallelMeasuringUnits::getRangeShortTermUnit()
{
    return units->getRangeShortTermUnit();
}

Audio::TruePeakMeasuringWithHistoryUnit* ParallelMeasuringUnits::getTruePeakUnit()
{
    return units->getTruePeakUnit();
}

std::vector<std::pair<juce::Identifier, Restorable*>> ParallelMeasuringUnits::getStoredUnits()
{
    return units->getStoredUnits();
}
