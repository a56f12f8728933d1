/*
 * Exercises TimeIndexedList<float>, which keeps entries sorted by timeIndex and has a write cursor
 * that setNextIndex moves. Each write stores a value at the cursor, returns the old value when an
 * entry already sat there, and moves the cursor one index further. The list tracks an overall
 * modified range and a continuous range, which restarts when a write lands away from it. Most
 * tests set the cursor and then write, either directly or through writeAt, and compare timeIndex
 * sequences gathered by indicesOf.
 */
#include "metering/TimeIndexedList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

using vantor::Metering::TimeIndexedList;
using List = TimeIndexedList<float>;
using IndexRange = vantor::Range<int>;

namespace
{
// Collects the timeIndex of each entry from first up to but not including last, so results compare
// as plain index vectors; an empty range gives an empty vector.
std::vector<int> indicesOf (List::const_iterator first, List::const_iterator last)
{
    std::vector<int> indices;
    for (; first != last; ++first)
        indices.push_back (first->timeIndex);
    return indices;
}

std::vector<int> indicesOf (const List& list)
{
    return indicesOf (list.begin(), list.end());
}

IndexRange range (int a, int b)
{
    return IndexRange (a, b);
}

// Moving the cursor first makes the value land at index rather than just after the previous write.
void writeAt (List& list, int index, float value)
{
    list.setNextIndex (index);
    list.write (value);
}

// Returns the runtime_error message that getContiguousRange throws for these offsets, or an empty
// string when the call returns normally; the returned range is discarded.
std::string throwMessage (const List& list, int from, int to)
{
    try
    {
        list.getContiguousRange (from, to);
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
    return "";
}
} // namespace

TEST (TimeIndexedList, StartsEmpty)
{
    List list;
    EXPECT_EQ (list.getNextIndex(), 0);
    EXPECT_EQ (list.size(), 0u);
    EXPECT_FALSE (list.getModifiedRange().has_value());
    EXPECT_FALSE (list.getContinuousModifiedRange().has_value());
    // On an empty list, offsets from -5 to 5 neither throw nor find anything, so the pair is (end,
    // end).
    const auto r = list.getContiguousRange (-5, 5);
    EXPECT_EQ (r.first, list.end());
    EXPECT_EQ (r.second, list.end());
    EXPECT_FALSE (list.eraseAtNextIndex().has_value());
}

TEST (TimeIndexedList, AppendingThenReplacingAStretch)
{
    List list;
    // Starting from cursor 0, each write lands on a fresh index 0..9, so nothing is replaced.
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE (list.write (float (i)).has_value());
    EXPECT_EQ (list.size(), 10u);
    EXPECT_EQ (list.getModifiedRange().value(), range (0, 9));
    EXPECT_EQ (list.getContinuousModifiedRange().value(), range (0, 9));

    list.setNextIndex (5);
    const std::vector<IndexRange> continuous = {range (5, 5), range (5, 6), range (5, 7)};
    // Overwriting 5, 6 and 7 returns their old values 5, 6 and 7. The overall range stays (0, 9)
    // because it already covers them. The first write makes the continuous range (5, 5), although
    // (0, 9) held it, and each further write grows it upward.
    for (int k = 0; k < 3; ++k)
    {
        const auto replaced = list.write (100.0f + float (k));
        ASSERT_TRUE (replaced.has_value());
        EXPECT_EQ (replaced.value(), float (5 + k));
        EXPECT_EQ (list.getModifiedRange().value(), range (0, 9));
        EXPECT_EQ (list.getContinuousModifiedRange().value(), continuous[std::size_t (k)]);
    }
    EXPECT_EQ (list.size(), 10u);
    // Three writes from 5 leave the cursor at 8, one past the last written index.
    EXPECT_EQ (list.getNextIndex(), 8);
    EXPECT_EQ (indicesOf (list), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST (TimeIndexedList, InsertBetweenEntries)
{
    List list;
    writeAt (list, 0, 0.0f);
    writeAt (list, 10, 10.0f);
    // After the write at 10 the cursor is 11, and clearing the continuous range makes that write
    // start it afresh at (11, 11).
    list.resetContinuousModifiedRange();
    list.write (11.0f);
    EXPECT_EQ (list.getContinuousModifiedRange().value(), range (11, 11));

    // Between 0 and 10, away from the continuous range: inserted, and the range becomes that index.
    list.setNextIndex (5);
    EXPECT_FALSE (list.write (5.0f).has_value());
    EXPECT_EQ (indicesOf (list), (std::vector<int>{0, 5, 10, 11}));
    EXPECT_EQ (list.getContinuousModifiedRange().value(), range (5, 5));
    // The overall range spans every write so far, from 0 up to 11.
    EXPECT_EQ (list.getModifiedRange().value(), range (0, 11));

    // Next to it, below: the range grows downwards.
    list.setNextIndex (4);
    list.write (4.0f);
    EXPECT_EQ (list.getContinuousModifiedRange().value(), range (4, 5));
    EXPECT_EQ (indicesOf (list), (std::vector<int>{0, 4, 5, 10, 11}));
}

TEST (TimeIndexedList, SameIndexTwiceKeepsOneEntry)
{
    List list;
    writeAt (list, 3, 1.0f);
    // The lambda only groups the cursor move with the second write, which replaces the 1.0 stored
    // at 3; it runs once, in place.
    const auto replaced = [&] {
        list.setNextIndex (3);
        return list.write (2.0f);
    }();
    ASSERT_TRUE (replaced.has_value());
    EXPECT_EQ (replaced.value(), 1.0f);
    ASSERT_EQ (list.size(), 1u);
    EXPECT_EQ (list.begin()->value, 2.0f);
}

TEST (TimeIndexedList, ClearKeepsTheModifiedRanges)
{
    List list;
    for (int i = 5; i <= 9; ++i)
        writeAt (list, i, 1.0f);
    // clear drops the entries and puts the cursor back at 0 but keeps the modified range (5, 9),
    // so the next write at 0 widens it to (0, 9).
    list.clear();
    EXPECT_EQ (list.size(), 0u);
    EXPECT_EQ (list.getNextIndex(), 0);
    EXPECT_EQ (list.getModifiedRange().value(), range (5, 9));
    list.write (1.0f);
    EXPECT_EQ (list.getModifiedRange().value(), range (0, 9));
}

TEST (TimeIndexedList, ContiguousRanges)
{
    List list;
    // The gap at 6 splits the entries into two runs, 3..5 and 7..8.
    for (int i : {3, 4, 5, 7, 8})
        writeAt (list, i, float (i));

    struct Case
    {
        int nextIndex, from, to;
        std::vector<int> expected;
    };
    // The range is anchored on the entry just below the cursor, widened by the offsets and never
    // across a gap. Cursor 5 anchors on 4, so (0, 0) gives {4} and (-1, 1) gives {3, 4, 5}.
    // Cursors 6 and 7 both anchor on 5, and the gap stops the run there. Cursors 3 and 0 have
    // nothing below them, so the range is empty.
    const std::vector<Case> cases = {
        {6, -10, 10, {3, 4, 5}},
        {7, -10, 10, {3, 4, 5}},
        {9, -1, 0, {7, 8}},
        {9, -10, 10, {7, 8}},
        {5, -1, 1, {3, 4, 5}},
        {5, 0, 0, {4}},
        {4, -10, 0, {3}},
        {3, -10, 10, {}},
        {0, -10, 10, {}},
    };
    for (const auto& c : cases)
    {
        list.setNextIndex (c.nextIndex);
        const auto r = list.getContiguousRange (c.from, c.to);
        EXPECT_EQ (indicesOf (r.first, r.second), c.expected)
            << "next " << c.nextIndex << " offsets " << c.from << ", " << c.to;
    }

    // Right after a write, (0, 0) is just the written entry.
    list.setNextIndex (4);
    list.write (40.0f);
    // The write at 4 moved the cursor to 5, so the anchor is the entry just written, now holding
    // 40.
    const auto justWritten = list.getContiguousRange (0, 0);
    EXPECT_EQ (indicesOf (justWritten.first, justWritten.second), (std::vector<int>{4}));
    EXPECT_EQ (justWritten.first->value, 40.0f);

    // The offsets must bracket the anchor: a from above 0 or a to below 0 throws with these
    // messages.
    EXPECT_EQ (throwMessage (list, 1, 0), "fromIndexOffset must be <= 0");
    EXPECT_EQ (throwMessage (list, 0, -1), "toIndexOffset must be >= 0");
}

TEST (TimeIndexedList, EraseAtNextIndex)
{
    List list;
    for (int i = 0; i < 5; ++i)
        list.write (float (i));
    // Clearing both ranges after the appends lets the erase's own effect show alone.
    list.resetModifiedRange();
    list.resetContinuousModifiedRange();

    list.setNextIndex (2);
    // The erase returns the removed value and leaves the cursor at 2, and both ranges become (2,
    // 2).
    const auto erased = list.eraseAtNextIndex();
    ASSERT_TRUE (erased.has_value());
    EXPECT_EQ (erased.value(), 2.0f);
    EXPECT_EQ (list.getNextIndex(), 2);
    EXPECT_EQ (indicesOf (list), (std::vector<int>{0, 1, 3, 4}));
    EXPECT_EQ (list.getModifiedRange().value(), range (2, 2));
    EXPECT_EQ (list.getContinuousModifiedRange().value(), range (2, 2));

    // Nothing at the next index any more: nothing happens.
    EXPECT_FALSE (list.eraseAtNextIndex().has_value());
    EXPECT_EQ (list.size(), 4u);

    // The cursor moved to the following entry, so a write there inserts before 3.
    list.write (22.0f);
    // The write fills the hole at 2, so the indices become contiguous again.
    EXPECT_EQ (indicesOf (list), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST (TimeIndexedList, SetNextIndexSearchesBothWays)
{
    List list;
    for (int i : {0, 2, 4, 6, 8})
        writeAt (list, i, float (i));
    // The targets lie past the end, inside gaps, below the first entry, on an existing entry and
    // far beyond it, so each cursor search starts from a different place. After each write,
    // is_sorted together with the absence of equal neighbours shows the order is strictly
    // ascending.
    for (int target : {9, 5, -3, 3, 8, 100, 1})
    {
        list.setNextIndex (target);
        list.write (-1.0f);
        bool found = false;
        for (const auto& e : list)
            found = found || (e.timeIndex == target && e.value == -1.0f);
        EXPECT_TRUE (found) << target;
        const auto indices = indicesOf (list);
        EXPECT_TRUE (std::is_sorted (indices.begin(), indices.end()));
        EXPECT_EQ (std::adjacent_find (indices.begin(), indices.end()), indices.end());
    }
}

TEST (TimeIndexedList, CopiesAndMovesHaveTheirOwnCursor)
{
    List list;
    for (int i = 0; i < 4; ++i)
        list.write (float (i));
    list.setNextIndex (1);

    // The copy writes through its own cursor at 1, so the original still holds 1.0 there.
    List copy (list);
    copy.write (10.0f);
    EXPECT_EQ (list.begin()->timeIndex, 0);
    EXPECT_EQ (std::next (list.begin())->value, 1.0f);
    EXPECT_EQ (std::next (copy.begin())->value, 10.0f);

    // A cursor at the end must follow the list into its new home.
    List atEnd;
    // After one write at 0 the cursor is 1, past the last entry.
    atEnd.write (1.0f);
    List moved (std::move (atEnd));
    moved.write (2.0f);
    EXPECT_EQ (indicesOf (moved), (std::vector<int>{0, 1}));

    List assigned;
    // The copy carries the cursor at 2, so it appends there, and the source keeps only {0, 1}.
    assigned = moved;
    assigned.write (3.0f);
    EXPECT_EQ (indicesOf (assigned), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ (indicesOf (moved), (std::vector<int>{0, 1}));

    List moveAssigned;
    moveAssigned.write (5.0f);
    // Move assignment discards the target's own entry at 0 and its cursor, so the next write
    // continues at 3 from assigned's cursor.
    moveAssigned = std::move (assigned);
    moveAssigned.write (4.0f);
    EXPECT_EQ (indicesOf (moveAssigned), (std::vector<int>{0, 1, 2, 3}));
}

TEST (TimeIndexedList, LastIndexIsRefusedInsteadOfOverflowing)
{
    List list;
    // A write at int32 max would move the cursor beyond the type, so it throws overflow_error and
    // leaves both the entries and the modified range untouched.
    list.setNextIndex (std::numeric_limits<std::int32_t>::max());
    EXPECT_THROW (list.write (1.0f), std::overflow_error);
    EXPECT_EQ (list.size(), 0u);
    EXPECT_FALSE (list.getModifiedRange().has_value());

    // int32 min is accepted, and offsets spanning the whole int range still yield just that one
    // entry.
    list.setNextIndex (std::numeric_limits<std::int32_t>::min());
    list.write (1.0f);
    const auto r = list.getContiguousRange (std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_EQ (indicesOf (r.first, r.second), (std::vector<int>{std::numeric_limits<std::int32_t>::min()}));
}
