#pragma once

#include "framework/Optional.h"
#include "framework/Range.h"
#include "framework/ReferenceWrapper.h"

#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace vantor
{

/** A value as a default-configured text stream writes it: integers in decimal, floating point with
    6 significant digits in the shorter notation (0.5, 48000, 1e+06, 1e-05), bool as 1 or 0. */
template <class T> std::string toString (const T& value)
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream << value;
    return stream.str();
}

/** An address as a text stream writes a pointer. */
inline std::string addressToString (const void* address)
{
    return toString (address);
}

/** The text of a parameter value in validator messages. Types without a text of their own
    (vectors, records) read "<unknown>". */
template <class T, class = void> struct ValueText
{
    static std::string get (const T& value)
    {
        if constexpr (std::is_arithmetic_v<T>)
            return toString (value);
        else if constexpr (std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>)
            return addressToString (reinterpret_cast<const void*> (value));
        else
        {
            (void)value;
            return "<unknown>";
        }
    }
};

/** Open bounds are written as the type's smallest positive (floating point) or lowest (integer)
    value and its largest value. */
template <class T> struct ValueText<Range<T>>
{
    static std::string get (const Range<T>& range)
    {
        const T start = range.hasStart() ? *range.getStart() : std::numeric_limits<T>::min();
        const T end = range.hasEnd() ? *range.getEnd() : std::numeric_limits<T>::max();
        return "[" + ValueText<T>::get (start) + ", " + ValueText<T>::get (end) + "]";
    }
};

template <class T> struct ValueText<optional<T>>
{
    static std::string get (const optional<T>& value)
    {
        return value.has_value() ? ValueText<T>::get (*value) : std::string ("<not set>");
    }
};

template <class T> struct ValueText<ReferenceWrapper<T>>
{
    static std::string get (const ReferenceWrapper<T>& reference)
    {
        return addressToString (static_cast<const void*> (reference.getPointer()));
    }
};

template <class T, class Allocator> struct ValueText<std::vector<T, Allocator>>
{
    static std::string get (const std::vector<T, Allocator>&) { return "<unknown>"; }
};

template <class T> std::string valueToString (const T& value)
{
    return ValueText<T>::get (value);
}

} // namespace vantor
