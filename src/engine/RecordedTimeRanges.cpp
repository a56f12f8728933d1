#include "engine/RecordedTimeRanges.h"

#include <algorithm>

namespace Audio
{

int RecordedTimeRanges::add (const TimeRange& range, juce::int64 stampMs)
{
    stamp = stampMs;

    const auto& start = range.getStart();
    const auto& end = range.getEnd();

    auto containing = [this] (const Time& t)
    {
        for (std::size_t i = 0; i < ranges.size(); ++i)
            if (ranges[i].contains (t))
                return static_cast<int> (i);
        return -1;
    };

    const int q = containing (start);
    const int p = containing (end);
    const int result = (q < 0 && p < 0) ? 0 : (q >= 0 && p >= 0 ? 2 : 1);
    if (q >= 0 && q == p)
        return result;

    // Kept in order of their starts and merged wherever one reaches the next, so a stretch that
    // lands in a gap, or covers stored ranges, leaves the list ordered and without overlaps.
    auto position = std::upper_bound (ranges.begin(), ranges.end(), range,
                                      [] (const TimeRange& a, const TimeRange& b)
                                      { return a.getStart().samples < b.getStart().samples; });
    ranges.insert (position, range);

    std::size_t i = 0;
    while (i + 1 < ranges.size())
    {
        auto& current = ranges[i];
        const auto& following = ranges[i + 1];
        if (following.getStart() <= current.getEnd())
        {
            if (current.getEnd() < following.getEnd())
                current = TimeRange (current.getStart(), following.getEnd());
            ranges.erase (ranges.begin() + static_cast<std::ptrdiff_t> (i + 1));
        }
        else
        {
            ++i;
        }
    }
    return result;
}

std::optional<TimeRange> RecordedTimeRanges::getOverallRange() const
{
    if (ranges.empty())
        return std::nullopt;
    return TimeRange (ranges.front().getStart(), ranges.back().getEnd());
}

} // namespace Audio
