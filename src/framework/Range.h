/*
 * Holds a start and an end bound of type T, each of which may be unset to leave that side open.
 * The bounds are read and set independently, and nothing keeps the start at or below the end.
 */
#pragma once

#include "framework/Optional.h"

namespace vantor
{

/** A closed range whose bounds may each be open (unset). */
template <class T> class Range
{
public:
    using value_type = T;

    Range() = default;
    Range (const T& startValue, const T& endValue) : start (startValue), end (endValue) {}
    Range (const optional<T>& startValue, const optional<T>& endValue) : start (startValue), end (endValue) {}

    const optional<T>& getStart() const noexcept { return start; }
    const optional<T>& getEnd() const noexcept { return end; }
    void setStart (const optional<T>& value) { start = value; }
    void setEnd (const optional<T>& value) { end = value; }

    bool hasStart() const noexcept { return start.has_value(); }
    bool hasEnd() const noexcept { return end.has_value(); }

    // Two ranges are equal only when both bounds match, so two unset bounds compare equal and an
    // unset bound never equals a set one.
    friend bool operator== (const Range& a, const Range& b) { return a.start == b.start && a.end == b.end; }
    friend bool operator!= (const Range& a, const Range& b) { return !(a == b); }

private:
    optional<T> start;
    optional<T> end;
};

} // namespace vantor
