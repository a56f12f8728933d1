#pragma once

#include "framework/Optional.h"
#include "framework/Range.h"

#include <cstdint>
#include <limits>
#include <list>
#include <stdexcept>
#include <utility>

namespace vantor
{
namespace Metering
{

// Values tagged with a time index on a meter's grid, kept in ascending index order, with a write
// position that can move backwards so a stretch of time can be measured again in place. Two
// "modified" ranges tell the list's readers what changed since they last looked.
template <typename T>
class TimeIndexedList
{
public:
    struct Entry
    {
        std::int32_t timeIndex;
        T value;
    };

    using Entries = std::list<Entry>;
    using const_iterator = typename Entries::const_iterator;
    using IndexRange = vantor::Range<int>;

    TimeIndexedList() : cursor (entries.end()) {}

    TimeIndexedList (const TimeIndexedList& other)
        : entries (other.entries), nextIndex (other.nextIndex), cursor (entries.end()),
          modifiedRange (other.modifiedRange), continuousModifiedRange (other.continuousModifiedRange)
    {
        cursor = lowerBound (nextIndex);
    }

    // Moving keeps the nodes, so a cursor on an entry stays valid; only the end position must be
    // taken from the new list.
    TimeIndexedList (TimeIndexedList&& other) noexcept
        : nextIndex (other.nextIndex), modifiedRange (std::move (other.modifiedRange)),
          continuousModifiedRange (std::move (other.continuousModifiedRange))
    {
        const bool cursorAtEnd = other.cursor == other.entries.end();
        entries = std::move (other.entries);
        cursor = cursorAtEnd ? entries.end() : typename Entries::iterator (other.cursor);
        other.entries.clear();
        other.nextIndex = 0;
        other.cursor = other.entries.end();
    }

    TimeIndexedList& operator= (const TimeIndexedList& other)
    {
        if (this != &other)
        {
            TimeIndexedList copy (other);
            swapWith (copy);
        }
        return *this;
    }

    TimeIndexedList& operator= (TimeIndexedList&& other) noexcept
    {
        if (this != &other)
        {
            TimeIndexedList moved (std::move (other));
            swapWith (moved);
        }
        return *this;
    }

    // Removes every entry; the modified ranges are kept so readers still learn what changed.
    void clear()
    {
        entries.clear();
        nextIndex = 0;
        cursor = entries.end();
    }

    std::int32_t getNextIndex() const { return nextIndex; }

    void setNextIndex (std::int32_t index)
    {
        if (index == nextIndex)
            return;
        nextIndex = index;
        if (cursor != entries.end() && cursor->timeIndex < index)
        {
            while (cursor != entries.end() && cursor->timeIndex < index)
                ++cursor;
        }
        else
        {
            while (cursor != entries.begin() && std::prev (cursor)->timeIndex >= index)
                --cursor;
        }
    }

    // Writes at the next index and advances it; returns the value replaced, or nothing when a new
    // entry was inserted.
    vantor::optional<T> write (const T& value) { return writeValue (T (value)); }
    vantor::optional<T> write (T&& value) { return writeValue (std::move (value)); }

    vantor::optional<T> eraseAtNextIndex()
    {
        if (cursor == entries.end() || cursor->timeIndex != nextIndex)
            return {};
        vantor::optional<T> erased (std::move (cursor->value));
        cursor = entries.erase (cursor);
        takeInModifiedIndex (nextIndex);
        return erased;
    }

    // The run of consecutive indices around the entry last written (the one before the write
    // position), at most -fromIndexOffset indices before it and toIndexOffset after it.
    std::pair<const_iterator, const_iterator> getContiguousRange (int fromIndexOffset, int toIndexOffset) const
    {
        if (fromIndexOffset > 0)
            throw std::runtime_error ("fromIndexOffset must be <= 0");
        if (toIndexOffset < 0)
            throw std::runtime_error ("toIndexOffset must be >= 0");

        const_iterator position = cursor;
        if (position == entries.cbegin())
            return {position, position};

        const const_iterator anchor = std::prev (position);
        const std::int64_t lowest = std::int64_t (anchor->timeIndex) + fromIndexOffset;
        const std::int64_t highest = std::int64_t (anchor->timeIndex) + toIndexOffset;

        const_iterator first = anchor;
        while (first != entries.cbegin())
        {
            const auto previous = std::prev (first);
            if (std::int64_t (previous->timeIndex) != std::int64_t (first->timeIndex) - 1
                || previous->timeIndex < lowest)
                break;
            first = previous;
        }

        const_iterator last = anchor;
        for (;;)
        {
            const auto following = std::next (last);
            if (following == entries.cend()
                || std::int64_t (following->timeIndex) != std::int64_t (last->timeIndex) + 1
                || following->timeIndex > highest)
                break;
            last = following;
        }
        return {first, std::next (last)};
    }

    vantor::optional<IndexRange> getModifiedRange() const { return modifiedRange; }
    vantor::optional<IndexRange> getContinuousModifiedRange() const { return continuousModifiedRange; }
    void resetModifiedRange() { modifiedRange.reset(); }
    void resetContinuousModifiedRange() { continuousModifiedRange.reset(); }

    const_iterator begin() const { return entries.cbegin(); }
    const_iterator end() const { return entries.cend(); }
    std::uint64_t size() const { return static_cast<std::uint64_t> (entries.size()); }
    bool empty() const { return entries.empty(); }

private:
    using iterator = typename Entries::iterator;

    iterator lowerBound (std::int32_t index)
    {
        auto position = entries.begin();
        while (position != entries.end() && position->timeIndex < index)
            ++position;
        return position;
    }

    void swapWith (TimeIndexedList& other) noexcept
    {
        // std::list::swap keeps iterators to entries valid but not the end positions.
        const bool mineAtEnd = cursor == entries.end();
        const bool theirsAtEnd = other.cursor == other.entries.end();
        entries.swap (other.entries);
        std::swap (cursor, other.cursor);
        if (mineAtEnd)
            other.cursor = other.entries.end();
        if (theirsAtEnd)
            cursor = entries.end();
        std::swap (nextIndex, other.nextIndex);
        std::swap (modifiedRange, other.modifiedRange);
        std::swap (continuousModifiedRange, other.continuousModifiedRange);
    }

    vantor::optional<T> writeValue (T&& value)
    {
        const std::int32_t index = nextIndex;
        // The write position would pass the last representable index: refuse before changing anything.
        if (index == std::numeric_limits<std::int32_t>::max())
            throw std::overflow_error ("time index overflow");

        vantor::optional<T> replaced;
        if (cursor != entries.end() && cursor->timeIndex == index)
        {
            replaced = vantor::optional<T> (std::move (cursor->value));
            cursor->value = std::move (value);
            ++cursor;
        }
        else
        {
            entries.insert (cursor, Entry{index, std::move (value)});
        }
        takeInModifiedIndex (index);
        nextIndex = index + 1;
        return replaced;
    }

    void takeInModifiedIndex (int index)
    {
        if (!modifiedRange)
        {
            modifiedRange = IndexRange (index, index);
        }
        else
        {
            const int start = modifiedRange->getStart().value();
            const int end = modifiedRange->getEnd().value();
            modifiedRange = IndexRange (index < start ? index : start, index > end ? index : end);
        }

        if (!continuousModifiedRange)
        {
            continuousModifiedRange = IndexRange (index, index);
            return;
        }
        const std::int64_t start = continuousModifiedRange->getStart().value();
        const std::int64_t end = continuousModifiedRange->getEnd().value();
        if (index == start - 1)
            continuousModifiedRange = IndexRange (index, static_cast<int> (end));
        else if (index == end + 1)
            continuousModifiedRange = IndexRange (static_cast<int> (start), index);
        else
            continuousModifiedRange = IndexRange (index, index);
    }

    Entries entries;
    std::int32_t nextIndex = 0;
    iterator cursor;
    vantor::optional<IndexRange> modifiedRange;
    vantor::optional<IndexRange> continuousModifiedRange;
};

} // namespace Metering
} // namespace vantor
