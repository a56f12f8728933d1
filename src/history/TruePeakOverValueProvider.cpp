#include "history/TruePeakOverValueProvider.h"

#include <algorithm>
#include <cmath>

using Audio::Time;
using Audio::TimeRange;

TruePeakOverValueProvider::TruePeakOverValueProvider (Audio::TruePeakMeasuringWithHistoryUnit& u) : unit (u)
{
}

bool TruePeakOverValueProvider::hasNewData (const TimeRange& range, const std::atomic<bool>&)
{
    if (!range.isValid() || !lastRange.isValid() ||
        range.getStart().sampleRate != lastRange.getStart().sampleRate)
        return true;
    const auto now = unit.getTimeOfNextInput();
    if (!now)
        return false;
    if (!now->isValid() || now->sampleRate != range.getStart().sampleRate)
        return true;
    if (range != lastRange)
        return true;
    if (range.contains (*now) && *now != lastUnitTime)
        return true;
    return unit.getProcessingStamp() != lastStamp ||
           std::abs (lastThreshold - threshold.load()) >=
               thresholdStep - 1.0e-6f; // a typed hundredth lands a float rounding below 0.01
}

void TruePeakOverValueProvider::thin (const Audio::TimedTruePeak* begin, const Audio::TimedTruePeak* end,
                                      juce::int64 bucketSamples, double bucketRate,
                                      std::vector<ValueItem>& out, const std::atomic<bool>& cancel)
{
    // A bucket of no samples would divide by zero: every over is then a mark of its own.
    const double bucketSeconds = (double)bucketSamples / bucketRate;
    const bool perOver = !(bucketSeconds > 0.0) || !std::isfinite (bucketSeconds);
    const auto bucketOf = [&] (const Time& t)
    { return perOver ? 0 : (juce::int64)std::round ((double)t.samples / t.sampleRate / bucketSeconds); };
    // Marks already in out come from an earlier chunk: the next overs continue their buckets.
    bool started = !out.empty();
    juce::int64 bucket = started ? bucketOf (out.back().time) : 0;
    for (auto* over = begin; over != end; ++over)
    {
        if (cancel.load())
            return;
        const auto index = bucketOf (over->time);
        if (!started)
        {
            started = true;
            out.push_back ({over->peak, over->time, false});
        }
        else if (!perOver && index == bucket)
        {
            out.back().value = std::max (out.back().value, over->peak);
        }
        else
        {
            out.push_back ({(double)(float)over->peak, over->time, false});
        }
        bucket = index;
    }
}

void TruePeakOverValueProvider::fill (const TimeRange& range, const Time& samplesPerPixel,
                                      std::vector<ValueItem>& out, const std::atomic<bool>& cancel)
{
    const auto now = unit.getTimeOfNextInput();
    const float currentThreshold = threshold.load();
    items.clear();

    // The shown range and a bucket on each side: marks of buckets cut by the edges stay whole.
    const auto margin =
        samplesPerPixel.isValid() ? samplesPerPixel.toRate (range.getStart().sampleRate).samples : 0;
    const TimeRange query (Time (range.getStart().samples - margin, range.getStart().sampleRate),
                           Time (range.getEnd().samples + margin, range.getEnd().sampleRate));
    // Read in chunks, each copied under the history's read lock, so the lock is never held for a
    // whole dense range nor while thinning.
    const auto blockLength = unit.getInternalBlockLength();
    const auto chunk = std::max<juce::int64> (
        1, (blockLength.isValid() ? blockLength.toRate (query.getStart().sampleRate).samples : 4800) *
               overChunk);
    for (auto t = query.getStart().samples; t <= query.getEnd().samples && !cancel.load();)
    {
        const auto chunkEnd = std::min (query.getEnd().samples, t + chunk);
        auto next = chunkEnd;
        {
            const Time end (chunkEnd, query.getEnd().sampleRate);
            const auto overs = unit.getTruePeakOversInRange (
                TimeRange (Time (t, query.getStart().sampleRate), end), currentThreshold);
            // The read lock is ours from here until the result goes; the hold ends first.
            const LockHoldMeter::Hold hold (lockHolds);
            chunkOvers.clear();
            // A stretch without overs answers with the first over after it, which belongs to a
            // later chunk: that chunk starts at it, so no over is marked twice.
            if (overs.isValid() && overs.begin()->time >= end)
                next = std::max (next, overs.begin()->time.samples);
            else if (overs.isValid())
                chunkOvers.assign (overs.begin(), overs.end());
        } // the read lock goes here: the chunk is thinned from its copy
        thin (chunkOvers.data(), chunkOvers.data() + chunkOvers.size(), samplesPerPixel.samples,
              samplesPerPixel.sampleRate, items, cancel);
        if (chunkEnd == query.getEnd().samples)
            break;
        t = next;
    }

    lastRange = range;
    lastUnitTime = now ? *now : Time();
    lastSamplesPerPixel = samplesPerPixel;
    lastStamp = unit.getProcessingStamp();
    lastThreshold = currentThreshold;

    for (const auto& item : items)
        if (range.contains (item.time))
            out.push_back (item);
}
