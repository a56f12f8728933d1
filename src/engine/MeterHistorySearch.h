#pragma once

#include "engine/Time.h"

#include <cmath>
#include <iterator>

namespace Audio
{

// The first entry of a meter's time-ordered history list whose time lies after the given time, or
// the list's end. The list is walked from whichever end is nearer, so looking up the newest
// entries of a long list costs little.
template <class List, class TimeOf>
typename List::const_iterator findFirstEntryAfter (const List& list, double time, TimeOf timeOf)
{
    if (list.begin() == list.end())
        return list.end();

    const double first = timeOf (*list.begin());
    const double last = timeOf (*std::prev (list.end()));
    const double middle = first + std::round ((last - first) * 0.5);

    if (middle < time)
    {
        auto it = list.end();
        while (it != list.begin() && timeOf (*std::prev (it)) > time)
            --it;
        return it;
    }
    auto it = list.begin();
    while (it != list.end() && !(timeOf (*it) > time))
        ++it;
    return it;
}

// Walks a meter's history list from the first entry after `last` (in the unit's rate d; the list
// is on the meter's rate r) and hands each entry with its end time in rate d to `append`, up to
// and including `rangeEnd`. When the wanted stretch is at most one block long only the first
// entry is looked at. Returns whether `append` took any entry.
template <class List, class TimeOf, class Append>
bool appendEntriesAfter (const List& list, TimeOf timeOf, double r, double d, juce::int64 last,
                         juce::int64 rangeEnd, juce::int64 blockSamples, Append append)
{
    bool changed = false;
    const bool onlyFirst = rangeEnd - last <= blockSamples;
    for (auto it = findFirstEntryAfter (list, static_cast<double> (last) / d * r, timeOf); it != list.end(); ++it)
    {
        const auto t = roundToSamples (timeOf (*it) / r * d);
        if (t <= last)
            continue;
        if (t > rangeEnd)
            break;
        changed = append (*it, t) || changed;
        if (onlyFirst)
            break;
    }
    return changed;
}

} // namespace Audio
