/*
 * Tests RecordedTimeRanges, which keeps ordered, merged sample ranges and a stamp set by each add.
 * A table adds one range to a prepared list and checks add's result code, the stored spans and the
 * stamp. Going by the table, add returns 0 when the range is stored as a new entry, including one
 * that replaces ranges it fully covers; 1 when an existing range grows at one end; and 2 when
 * ranges are joined or the new range lies inside one. A second test covers the overall range,
 * clear() and the stamp reset.
 */
#include "engine/RecordedTimeRanges.h"

#include <gtest/gtest.h>

using namespace Audio;

namespace
{
// Both ends use the same 48000 Hz rate, so only sample positions differ between cases.
TimeRange r (juce::int64 a, juce::int64 b)
{
    return {{a, 48000.0}, {b, 48000.0}};
}

// Reduces the stored ranges to start and end samples so a whole list can be compared with the
// table.
std::vector<std::pair<juce::int64, juce::int64>> spans (const RecordedTimeRanges& ranges)
{
    std::vector<std::pair<juce::int64, juce::int64>> out;
    for (const auto& range : ranges.getRanges())
        out.emplace_back (range.getStart().samples, range.getEnd().samples);
    return out;
}
} // namespace

TEST (RecordedTimeRanges, NewRangesMergeStayOrderedAndReportWhatHappened)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<juce::int64, juce::int64>> before;
        std::pair<juce::int64, juce::int64> added;
        int result;
        std::vector<std::pair<juce::int64, juce::int64>> after;
    };
    const Case cases[] = {
        {"first range", {}, {0, 100}, 0, {{0, 100}}},
        {"after the last", {{0, 100}}, {200, 300}, 0, {{0, 100}, {200, 300}}},
        {"ends before the last: front", {{200, 300}}, {0, 100}, 0, {{0, 100}, {200, 300}}},
        {"start inside grows the end", {{0, 100}}, {50, 150}, 1, {{0, 150}}},
        {"touching end grows", {{0, 100}}, {100, 150}, 1, {{0, 150}}},
        {"end inside grows the start", {{100, 200}}, {50, 150}, 1, {{50, 200}}},
        {"joins two", {{0, 100}, {200, 300}}, {50, 250}, 2, {{0, 300}}},
        {"inside one", {{0, 100}}, {10, 20}, 2, {{0, 100}}},
        {"in a gap keeps the order",
         {{0, 100}, {200, 300}},
         {120, 150},
         0,
         {{0, 100}, {120, 150}, {200, 300}}},
        {"covers stored ranges", {{100, 200}, {300, 400}}, {50, 450}, 0, {{50, 450}}},
        {"start inside, end past two more", {{0, 100}, {200, 300}, {400, 500}}, {50, 450}, 2, {{0, 500}}},
    };

    for (const auto& c : cases)
    {
        RecordedTimeRanges ranges;
        // The earlier ranges get stamp 1. The later check for 1234 shows that each add stores its
        // own stamp, even one that returns 2 and changes nothing.
        for (const auto& b : c.before)
            ranges.add (r (b.first, b.second), 1);
        EXPECT_EQ (ranges.add (r (c.added.first, c.added.second), 1234), c.result) << c.what;
        EXPECT_EQ (spans (ranges), c.after) << c.what;
        EXPECT_EQ (ranges.getStamp(), 1234) << c.what;
    }
}

TEST (RecordedTimeRanges, OverallRangeAndClear)
{
    RecordedTimeRanges ranges;
    EXPECT_FALSE (ranges.getOverallRange().has_value());
    // Added in reverse order. The overall range 0..300 still covers both, across the gap between
    // them.
    ranges.add (r (200, 300));
    ranges.add (r (0, 100));
    ASSERT_TRUE (ranges.getOverallRange().has_value());
    EXPECT_EQ (*ranges.getOverallRange(), r (0, 300));
    EXPECT_GT (ranges.getStamp(), 0);
    // clear() also puts the stamp back to 0.
    ranges.clear();
    EXPECT_TRUE (ranges.isEmpty());
    EXPECT_EQ (ranges.getStamp(), 0);
}
