#pragma once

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

} // namespace Audio
