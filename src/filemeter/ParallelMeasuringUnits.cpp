#include "filemeter/ParallelMeasuringUnits.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace
{
// The lanes keep a queue of blocks, so a thread that finds nothing to do can afford to sleep: it
// watches its condition for a short while (work often arrives within a block's time) and then
// sleeps until woken. It neither pauses nor yields while it watches: a hypervisor takes a pausing
// loop for a waiting lock and deschedules it, and threads that yield over and over slowed the
// other lanes by a third here.
constexpr auto watchTime = std::chrono::microseconds (50);
// The share of a block's time that fewer lanes must save to be chosen over more.
constexpr double clearGain = 0.95;

// Watches until the condition holds or the watch time is over; returns the condition.
template <typename Condition> bool watchUntil (Condition&& condition)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0;; ++i)
    {
        if (condition())
            return true;
        if ((i & 15) == 15 && std::chrono::steady_clock::now() - start >= watchTime)
            return false;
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
        // Each trial measures another stretch of the file, and stretches differ in what they
        // cost (speech costs the dialogue unit more than silence), so small differences say
        // nothing. On an idle machine every lane pays; on a busy one fewer lanes are clearly
        // faster, and only then are they kept.
        currentLanes = limit;
        for (int n = limit - 1; n >= 1; --n)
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

void ParallelMeasuringUnits::runPart (int part, Slot& slot)
{
    // The units catch their own failures; whatever still escapes must not end a lane.
    try
    {
        units->processPart (part, slot.buffer, slot.numSamples, slot.time);
        units->readPart (part, slot.readings);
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

void ParallelMeasuringUnits::runTimed (int part, Slot& slot)
{
    const auto start = Clock::now();
    runPart (part, slot);
    if (juce::isPositiveAndBelow (part, static_cast<int> (partTimes.size())))
        partTimes[(std::size_t)part] += std::chrono::duration<double> (Clock::now() - start).count();
}

void ParallelMeasuringUnits::runLane (Lane& lane)
{
    for (;;)
    {
        // Counted as more, not as different: a lane joining a plan has its count of finished blocks
        // moved up before its count of assigned ones.
        const auto hasWork = [this, &lane]
        { return quit.load() || lane.assigned.load() > lane.finished.load(); };
        if (!watchUntil (hasWork))
        {
            std::unique_lock<std::mutex> lock (sleepLock);
            ++sleepingLanes;
            lanesWake.wait (lock, hasWork);
            --sleepingLanes;
        }
        if (quit.load())
            return;

        // Every block handed over, in order, without waiting for the caller in between.
        for (auto index = lane.finished.load(); index < lane.assigned.load() && !quit.load(); ++index)
        {
            auto& slot = slots[(std::size_t)(index % (std::uint64_t)slots.size())];
            for (const int part : lane.parts)
                runPart (part, slot);
            lane.finished.store (index + 1);
            if (callerSleeping.load())
            {
                // Taken, so the notice cannot fall between the caller's last look and its sleep.
                const std::lock_guard<std::mutex> lock (sleepLock);
                callerWake.notify_one();
            }
        }
    }
}

bool ParallelMeasuringUnits::lanesFinished (std::int64_t blocks) const noexcept
{
    for (const auto* lane : activeLanes)
        if (static_cast<std::int64_t> (lane->finished.load()) < blocks)
            return false;
    return true;
}

void ParallelMeasuringUnits::waitForLanes (std::int64_t blocks)
{
    const auto finished = [this, blocks] { return lanesFinished (blocks); };
    if (!watchUntil (finished))
    {
        std::unique_lock<std::mutex> lock (sleepLock);
        callerSleeping = true;
        callerWake.wait (lock, finished);
        callerSleeping = false;
    }
}

void ParallelMeasuringUnits::drainLanes()
{
    if (lagging)
        waitForLanes (handed);
}

void ParallelMeasuringUnits::endLagging()
{
    drainLanes();
    lagging = false;
}

bool ParallelMeasuringUnits::finishBlocks()
{
    if (!lagging)
        return false;
    drainLanes();
    const auto next = answered < firstLagging ? firstLagging : answered + 1;
    if (next < handed)
    {
        answered = next;
        return true;
    }
    lagging = false;
    return false;
}

const Audio::MeasuringUnits::Readings& ParallelMeasuringUnits::answeredReadings() const noexcept
{
    return answered < firstLagging
               ? readingsBefore
               : slots[(std::size_t)(answered % static_cast<std::int64_t> (slots.size()))].readings;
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

    const int numLanes = chooseNumLanes();
    // Dealt anew with the latest times at the start of every trial; a new plan waits until no
    // lane is at work, which empties the lanes' queue, so the same plan is kept as it is.
    if (numLanes != plannedLanes ||
        (blocksInTrial == 0 && dealParts (partTimes, numLanes) != plan))
    {
        drainLanes();
        makePlan (numLanes);
        for (auto* lane : activeLanes)
        {
            lane->finished.store ((std::uint64_t)handed);
            lane->assigned.store ((std::uint64_t)handed);
        }
    }
    if (!lagging)
    {
        // No lane runs now: the reads answer with the units as they are until the first block
        // lagging behind has been measured.
        units->readAll (readingsBefore);
        firstLagging = handed;
        answered = handed - 1;
        lagging = true;
    }

    // The slot of this block held the block lagBlocks + 1 before, and the reads move on to the
    // block lagBlocks before: both must have ended in every lane.
    const auto index = handed;
    if (index >= firstLagging + lagBlocks)
        waitForLanes (index - lagBlocks + 1);

    Slot& slot = slots[(std::size_t)(index % static_cast<std::int64_t> (slots.size()))];
    // Grows to the largest block and stays: the copy allocates nothing once the pass runs.
    const int channels = buffer.getNumChannels();
    if (slot.buffer.getNumChannels() != channels || slot.buffer.getNumSamples() < numSamples)
        slot.buffer.setSize (channels, std::max (numSamples, slot.buffer.getNumSamples()), false, false, true);
    for (int ch = 0; ch < channels; ++ch)
        slot.buffer.copyFrom (ch, 0, buffer, ch, 0, numSamples);
    slot.numSamples = numSamples;
    slot.time = time;

    handed = index + 1;
    for (auto* lane : activeLanes)
        lane->assigned.store ((std::uint64_t)handed);
    if (sleepingLanes.load() > 0)
    {
        const std::lock_guard<std::mutex> lock (sleepLock);
        lanesWake.notify_all();
    }

    // One lane times every part, for dealing them out to more lanes later.
    for (const int part : plan.front())
    {
        if (plannedLanes == 1)
            runTimed (part, slot);
        else
            runPart (part, slot);
    }

    if (index >= firstLagging + lagBlocks)
        answered = index - lagBlocks;
}

void ParallelMeasuringUnits::processPart (int part, juce::AudioBuffer<float>& buffer, int numSamples,
                                          const std::optional<Audio::Time>& time)
{
    endLagging();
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
    endLagging();
    units->configure (sampleRate, maximumBlockSize, channels, profile);
}

void ParallelMeasuringUnits::reset (const Processing::Profile& profile)
{
    endLagging();
    units->reset (profile);
}

bool ParallelMeasuringUnits::differsFrom (const Processing::Profile& profile) const
{
    return units->differsFrom (profile);
}

void ParallelMeasuringUnits::processLive (juce::AudioBuffer<float>& buffer, int numSamples)
{
    endLagging();
    units->processLive (buffer, numSamples);
}

Audio::MeasuringUnits::LoudnessReadings ParallelMeasuringUnits::readIntegratedMomentary()
{
    return lagging ? answeredReadings().integratedMomentary : units->readIntegratedMomentary();
}

Audio::MeasuringUnits::LoudnessReadings ParallelMeasuringUnits::readRangeShortTerm()
{
    return lagging ? answeredReadings().rangeShortTerm : units->readRangeShortTerm();
}

Audio::MeasuringUnits::DialogReadings ParallelMeasuringUnits::readDialog()
{
    return lagging ? answeredReadings().dialog : units->readDialog();
}

std::optional<Audio::TimeRange> ParallelMeasuringUnits::getRecordedTimeRange()
{
    return lagging ? answeredReadings().recorded : units->getRecordedTimeRange();
}

Audio::MeasuringUnits::ResultTimes ParallelMeasuringUnits::getResultTimes (const Audio::Time& position)
{
    endLagging();
    return units->getResultTimes (position);
}

int ParallelMeasuringUnits::getNumTruePeakChannels()
{
    return lagging ? answeredReadings().truePeakChannels : units->getNumTruePeakChannels();
}

float ParallelMeasuringUnits::getLatestTruePeak (int channel, bool live)
{
    if (!lagging || live)
        return units->getLatestTruePeak (channel, live);
    const auto& peaks = answeredReadings().latestTruePeaks;
    return juce::isPositiveAndBelow (channel, (int)peaks.size()) ? peaks[(std::size_t)channel] : 0.0f;
}

float ParallelMeasuringUnits::getMaximumTruePeak (int channel, bool live)
{
    if (!lagging || live)
        return units->getMaximumTruePeak (channel, live);
    const auto& peaks = answeredReadings().maximumTruePeaks;
    return juce::isPositiveAndBelow (channel, (int)peaks.size()) ? peaks[(std::size_t)channel] : 0.0f;
}

void ParallelMeasuringUnits::readTruePeaks (bool live, std::vector<float>& latest, std::vector<float>& maxima)
{
    if (!lagging || live)
    {
        units->readTruePeaks (live, latest, maxima);
        return;
    }
    const auto& r = answeredReadings();
    latest.assign (r.latestTruePeaks.begin(), r.latestTruePeaks.end());
    maxima.assign (r.maximumTruePeaks.begin(), r.maximumTruePeaks.end());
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
    endLagging();
    return units->getStoredUnits();
}
