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

private:
    std::vector<TimeRange> ranges;
    juce::int64 stamp = 0;
};

} // namespace Audio
