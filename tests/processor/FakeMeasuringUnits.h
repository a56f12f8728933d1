/*
 * Lets a test set each reading an engine gets back from its measuring units and record what the
 * engine did to them. The test and each unit hold the same Shared block through a shared pointer,
 * and every override except getResultTimes takes its mutex before touching it, so counters and
 * readings can be checked from another thread while audio runs. configure, reset, process and
 * processLive only count calls and store their inputs. The read and peak methods hand back
 * whatever the test last placed in Shared.
 */
#pragma once

#include "processor/MeasuringUnits.h"

#include <atomic>
#include <mutex>
#include <vector>

// Measuring units whose results the test sets and which keep what the engine gave them: how often
// they were configured, reset and run, and a copy of the last block they measured.
struct FakeMeasuringUnits : Audio::MeasuringUnits
{
    // Owned jointly by the test and every unit built on it. Each field is read or written only
    // under lock.
    struct Shared
    {
        std::mutex lock;
        int configures = 0;
        int resets = 0;
        int measuredBlocks = 0;
        int liveBlocks = 0;
        double configuredRate = 0.0;
        int configuredBlockSize = 0;
        int configuredChannels = 0;
        // Returned unchanged by differsFrom, whatever profile is passed.
        bool differs = false;
        // One vector per channel of the last block given to process or processLive, each holding
        // that call's numSamples values and replaced whole on the next call.
        std::vector<std::vector<float>> lastBlock;
        std::optional<Audio::Time> lastTime;

        LoudnessReadings integratedMomentary, rangeShortTerm;
        DialogReadings dialog;
        std::optional<Audio::TimeRange> recorded;
        std::vector<float> latestPeaks, maximumPeaks, liveLatestPeaks, liveHeldPeaks;
    };

    explicit FakeMeasuringUnits (std::shared_ptr<Shared> s) : shared (std::move (s)) {}

    void configure (double rate, int blockSize, const juce::AudioChannelSet& channels,
                    const Processing::Profile&) override
    {
        const std::lock_guard<std::mutex> l (shared->lock);
        ++shared->configures;
        shared->configuredRate = rate;
        shared->configuredBlockSize = blockSize;
        // Also reported as the true peak channel count, so with stereo getNumTruePeakChannels
        // returns 2.
        shared->configuredChannels = channels.size();
    }
    void reset (const Processing::Profile&) override
    {
        const std::lock_guard<std::mutex> l (shared->lock);
        ++shared->resets;
    }
    bool differsFrom (const Processing::Profile&) const override
    {
        const std::lock_guard<std::mutex> l (shared->lock);
        return shared->differs;
    }
    void process (juce::AudioBuffer<float>& block, int numSamples,
                  const std::optional<Audio::Time>& time) override
    {
        const std::lock_guard<std::mutex> l (shared->lock);
        ++shared->measuredBlocks;
        // Overwritten even with an empty optional. processLive leaves it as it was.
        shared->lastTime = time;
        keep (block, numSamples);
    }
    void processLive (juce::AudioBuffer<float>& block, int numSamples) override
    {
        const std::lock_guard<std::mutex> l (shared->lock);
        ++shared->liveBlocks;
        keep (block, numSamples);
    }
    LoudnessReadings readIntegratedMomentary() override
    {
        const std::lock_guard<std::mutex> l (shared->lock);
        return shared->integratedMomentary;
    }
    LoudnessReadings readRangeShortTerm() override
    {
        const std::lock_guard<std::mutex> l (shared->lock);
        return shared->rangeShortTerm;
    }
    DialogReadings readDialog() override
    {
        const std::lock_guard<std::mutex> l (shared->lock);
        return shared->dialog;
    }
    std::optional<Audio::TimeRange> getRecordedTimeRange() override
    {
        const std::lock_guard<std::mutex> l (shared->lock);
        return shared->recorded;
    }
    // Reads only its argument, so it takes no lock. The times are fixed offsets from p: with
    // p.samples at 0 they fall at 19200, 144000 and 1000 samples.
    ResultTimes getResultTimes (const Audio::Time& p) override
    {
        return {p.withSamples (p.samples + 19200), p.withSamples (p.samples + 144000),
                p.withSamples (p.samples + 1000)};
    }
    int getNumTruePeakChannels() override
    {
        const std::lock_guard<std::mutex> l (shared->lock);
        return shared->configuredChannels;
    }
    float getLatestTruePeak (int channel, bool live) override
    {
        const std::lock_guard<std::mutex> l (shared->lock);
        // The live flag picks the list. A channel the test did not fill reads as 0.
        return at (live ? shared->liveLatestPeaks : shared->latestPeaks, channel);
    }
    float getMaximumTruePeak (int channel, bool live) override
    {
        const std::lock_guard<std::mutex> l (shared->lock);
        return at (live ? shared->liveHeldPeaks : shared->maximumPeaks, channel);
    }

private:
    // An index at or past the end of the list yields 0.0f instead of failing.
    static float at (const std::vector<float>& list, int i)
    {
        return i < (int)list.size() ? list[(std::size_t)i] : 0.0f;
    }

    // The caller must already hold the lock. numSamples must not exceed the block's sample count,
    // since that many values are copied from each channel.
    void keep (const juce::AudioBuffer<float>& block, int numSamples)
    {
        shared->lastBlock.clear();
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            shared->lastBlock.emplace_back (block.getReadPointer (ch),
                                            block.getReadPointer (ch) + numSamples);
    }

    std::shared_ptr<Shared> shared;
};
