#pragma once

#include "engine/HistoryReadAccess.h"
#include "engine/MeterHistorySearch.h"
#include "engine/RecordedTimeRanges.h"
#include "engine/RestorableMeasuringUnit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

namespace Audio
{

// A measuring unit that keeps the measured time ranges and a time-ordered history built lazily
// from its meter's own history for the queries of the history view and the logger.
//
// The history and the last query's answer are guarded by the history lock: a query refreshes
// the history under its write lock and hands the entries out with a read lock, taken before the
// write lock goes, which the caller holds until it has copied what it needs. The refresh also
// holds the state lock, since it reads the meter's list, the recorded ranges and the time of next
// input that the worker changes.
template <class MeterType, class Entry>
class MeasuringUnitWithHistory : public RestorableMeasuringUnit<MeterType>
{
public:
    using Items = HistoryItems<Entry>;

    // From the start of the first recorded range to the end of the last.
    std::optional<TimeRange> getRecordedTimeRange() const
    {
        const juce::ScopedLock lock (this->stateLock);
        return recordedRanges.getOverallRange();
    }

    std::vector<TimeRange> getRecordedTimeRanges() const
    {
        const juce::ScopedLock lock (this->stateLock);
        return recordedRanges.getRanges();
    }

    std::optional<Time> getTimeOfNextInput() const { return this->readLocked (timeOfNextInput); }

    // Wall-clock milliseconds taken before the unit last processed a block.
    juce::int64 getProcessingStamp() const noexcept { return processingStamp.load(); }

protected:
    using HistoryIterator = typename std::vector<Entry>::const_iterator;

    // The threshold of a history that keeps every entry.
    static constexpr float everyEntry = -3.4028235e38f;

    juce::ReadWriteLock* getHistoryLock() noexcept override { return &historyLock; }

    // After a reset: no time of next input sent, the history rebuilt at the next query, no
    // recorded ranges.
    void restart() override
    {
        restartTimeOfNextInput();
        timeToSend.reset();
        clearQueryCache();
        rebuildRequested = true;
        recordedRanges.clear();
    }

    void replayed (MeterType& meter) override
    {
        recordedRanges.setRanges (rangesOfMeterHistory (meter), 0);
        clearQueryCache();
        rebuildRequested = true;
    }

    virtual void restartTimeOfNextInput() = 0;
    // The ranges the meter's history covers, for a restore.
    virtual std::vector<TimeRange> rangesOfMeterHistory (const MeterType& meter) const = 0;

    // The entries from the first at or after the range's start to the last at its end (included
    // or not), chosen by the threshold; refresh brings the history up to date and says whether it
    // changed. A repeated query with nothing changed is answered from the last answer.
    template <class Refresh>
    Items queryHistory (const TimeRange& range, float threshold, bool endIncluded, Refresh refresh)
    {
        Items result;
        historyLock.enterWrite();
        try
        {
            bool changed;
            {
                const juce::ScopedLock lock (this->stateLock);
                changed = refresh();
            }

            if (!changed && queryCache.items && queryCache.range == range &&
                queryCache.threshold == threshold)
            {
                result.items = queryCache.items;
            }
            else
            {
                clearQueryCache();
                const auto first =
                    std::lower_bound (history.cbegin(), history.cend(), range.getStart().samples,
                                      [] (const Entry& e, juce::int64 t) { return e.time.samples < t; });
                if (first != history.cend())
                {
                    const auto& end = range.getEnd();
                    const auto last = std::partition_point (
                        std::next (first), history.cend(),
                        [&end, endIncluded] (const Entry& e)
                        { return endIncluded ? e.time.samples <= end.samples : !(e.time >= end); });
                    queryCache.range = range;
                    queryCache.threshold = threshold;
                    queryCache.items = std::make_pair (first, last);
                    result.items = queryCache.items;
                }
            }
        }
        catch (const std::exception& e)
        {
            clearQueryCache();
            result.items.reset();
            juce::Logger::writeToLog (e.what());
        }
        historyLock.enterRead();
        result.access = HistoryReadAccess::adopt (historyLock);
        historyLock.exitWrite();
        return result;
    }

    void clearQueryCache() noexcept
    {
        queryCache.range = TimeRange();
        queryCache.threshold = everyEntry;
        queryCache.items.reset();
    }

    // The rate of the history's times: that of its first entry, else the configured one.
    double historyRate() const noexcept
    {
        return history.empty() ? static_cast<double> (this->sampleRate) : history.front().time.sampleRate;
    }

    // The length in seconds at the configured rate; 0 before a configuration.
    double secondsOf (const Time& length) const noexcept
    {
        const double r = this->sampleRate;
        return r > 0.0 ? static_cast<double> (length.samples) / r : 0.0;
    }

    // The end, at the rate, of a block of the given seconds that starts at the time.
    static Time endOfBlockStartingAt (const Time& start, double rate, double blockSeconds) noexcept
    {
        if (start.sampleRate < 1.0)
            return Time (0, rate);
        return Time (
            roundToSamples (rate * ((static_cast<double> (start.samples) +
                                     static_cast<double> (roundToSamples (start.sampleRate * blockSeconds))) /
                                    start.sampleRate)),
            rate);
    }

    // Empties the history, with room for a day of blocks so that it does not reallocate while
    // measuring.
    void clearHistory (double blockSeconds)
    {
        history.clear();
        if (blockSeconds > 0.0)
            history.reserve (static_cast<std::size_t> (
                juce::jlimit (0L, 10000000L, std::lround (86400.0 / blockSeconds))));
    }

    // Drops the entries from the first at or after the time on: their blocks may still change.
    bool dropEntriesFrom (juce::int64 cut)
    {
        auto firstStale =
            std::lower_bound (history.begin(), history.end(), cut,
                              [] (const Entry& e, juce::int64 t) { return e.time.samples < t; });
        if (firstStale == history.end())
            return false;
        history.erase (firstStale, history.end());
        return true;
    }

    // Appends, through append (entry, time at rate d), the entries of the meter's history list
    // after the newest one kept, up to the end of the recorded time; an entry's time is the end of
    // its block. When that stretch is at most spanOfOne long, only its first entry is looked at.
    // Whether any entry was appended.
    template <class List, class Converter, class Append>
    bool appendNewEntries (const List& list, const Converter& converter, juce::int64 blockSamples,
                           juce::int64 spanOfOne, double d, const Time& rangeEnd, Append append)
    {
        const double r = this->sampleRate;
        const Time last = history.empty() ? Time (0, d) : history.back().time;
        if (last.samples >= rangeEnd.samples || r <= 0.0 || d <= 0.0)
            return false;
        const auto length = static_cast<double> (blockSamples);
        auto timeOf = [&] (const typename List::Entry& e)
        { return converter.toTimeInSamples (e.timeIndex) + length; };
        return appendEntriesAfter (list, timeOf, r, d, last.samples, rangeEnd.samples, spanOfOne,
                                   [&] (const typename List::Entry& e, juce::int64 t)
                                   { return append (e, Time (t, d)); });
    }

    // Worker thread: the time of next input reaches the meter with the block, when the worker
    // holds the meter.
    void sendPendingTime (MeterType& meter)
    {
        if (!timeToSend)
            return;
        this->sendStartTime (meter, *timeToSend);
        timeToSend.reset();
    }

    // Worker thread: the stretch the meter reports as changed joins the recorded ranges.
    template <class MeterTimeRange>
    void recordChanged (const MeterTimeRange& changed, juce::int64 blockSamples)
    {
        recordedRanges.add (RecordedTimeRanges::rangeOfChangedBlocks (
            changed, static_cast<double> (this->sampleRate), blockSamples));
    }

    std::optional<Time> timeOfNextInput;
    std::optional<juce::int64> timeToSend;
    std::vector<Entry> history;
    std::atomic<bool> rebuildRequested{false};
    std::atomic<juce::int64> processingStamp{0};

    struct QueryCache
    {
        TimeRange range;
        float threshold = everyEntry;
        std::optional<std::pair<HistoryIterator, HistoryIterator>> items;
    } queryCache;
    juce::ReadWriteLock historyLock;

    RecordedTimeRanges recordedRanges;
};

} // namespace Audio
