#pragma once

#include "engine/Time.h"

#include <optional>
#include <vector>

namespace Audio
{

// The stretches of time a unit has measured, in time order and never overlapping: a new stretch
// is merged with every stored one it overlaps or touches. Not synchronised; the units guard it.
class RecordedTimeRanges
{
public:
    // 0: stored as a range of its own; 1: one stored range grew; 2: it joined two or more stored
    // ranges (or lay within one already).
    int add (const TimeRange& range, juce::int64 stampMs);
    int add (const TimeRange& range) { return add (range, juce::Time::currentTimeMillis()); }

    // No ranges, stamp 0.
    void clear() noexcept
    {
        ranges.clear();
        stamp = 0;
    }

    // Replaces the list by ranges already in order and apart (a rebuild from a meter's history).
    void setRanges (std::vector<TimeRange> newRanges, juce::int64 stampMs) noexcept
    {
        ranges = std::move (newRanges);
        stamp = stampMs;
    }

    // From the start of the first range to the end of the last.
    std::optional<TimeRange> getOverallRange() const;

    const std::vector<TimeRange>& getRanges() const noexcept { return ranges; }
    bool isEmpty() const noexcept { return ranges.empty(); }

    // Wall-clock milliseconds of the last change; 0 after clear.
    juce::int64 getStamp() const noexcept { return stamp; }
    void setStamp (juce::int64 newStamp) noexcept { stamp = newStamp; }

    // The stretch a meter reports as changed, as start and end times in seconds of its blocks
    // (an open end reaches as far as a double does), given as the times those blocks end.
    template <typename MeterTimeRange>
    static TimeRange rangeOfChangedBlocks (const MeterTimeRange& range, double rate, juce::int64 blockLength)
    {
        const double first =
            range.hasStart() ? static_cast<double> (range.getStart().value()) : 2.2250738585072014e-308;
        const double last =
            range.hasEnd() ? static_cast<double> (range.getEnd().value()) : 1.7976931348623157e308;
        return TimeRange (Time (roundToSamples (rate * first) + blockLength, rate),
                          Time (roundToSamples (rate * last) + blockLength, rate));
    }

    // The ranges a meter's history covers, for a rebuild: each entry stands for the block that
    // ends gap after its time, and entries no more than gap apart belong to one range.
    template <typename Entries, typename Converter>
    static std::vector<TimeRange> rangesOfHistory (const Entries& entries, const Converter& converter,
                                                   double rate, juce::int64 gap)
    {
        std::vector<TimeRange> result;
        for (const auto& entry : entries)
        {
            const Time t (roundToSamples (converter.toTimeInSamples (entry.timeIndex)) + gap, rate);
            if (!result.empty() && t.samples <= result.back().getEnd().samples + gap)
                result.back() = TimeRange (result.back().getStart(), t);
            else
                result.emplace_back (t, t);
        }
        return result;
    }

private:
    std::vector<TimeRange> ranges;
    juce::int64 stamp = 0;
};

} // namespace Audio
