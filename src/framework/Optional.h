#pragma once

#include <exception>
#include <utility>

namespace vantor
{

/** Thrown by optional<T>::value on an empty optional. */
class bad_optional_access : public std::exception
{
};

/** An optional value: a T and an engaged flag. An empty optional holds a value-initialised T. */
template <class T> class optional
{
public:
    using value_type = T;

    optional() = default;
    optional (const T& v) : storedValue (v), engaged (true) {}
    optional (T&& v) : storedValue (std::move (v)), engaged (true) {}

    optional (const optional& other)
        : storedValue (other.engaged ? other.storedValue : T{}), engaged (other.engaged)
    {
    }
    optional& operator= (const optional& other)
    {
        if (this != &other)
        {
            storedValue = other.engaged ? other.storedValue : T{};
            engaged = other.engaged;
        }
        return *this;
    }
    optional (optional&&) = default;
    optional& operator= (optional&&) = default;

    optional& operator= (const T& v)
    {
        storedValue = v;
        engaged = true;
        return *this;
    }

    bool has_value() const noexcept { return engaged; }
    explicit operator bool() const noexcept { return engaged; }

    const T& value() const
    {
        if (!engaged)
            throw bad_optional_access();
        return storedValue;
    }
    T& value()
    {
        if (!engaged)
            throw bad_optional_access();
        return storedValue;
    }
    template <class U> T value_or (U&& fallback) const
    {
        return engaged ? storedValue : static_cast<T> (std::forward<U> (fallback));
    }

    /** Unchecked access, for callers that tested has_value(). */
    const T& operator*() const noexcept { return storedValue; }
    T& operator*() noexcept { return storedValue; }
    const T* operator->() const noexcept { return &storedValue; }
    T* operator->() noexcept { return &storedValue; }

    void reset()
    {
        storedValue = T{};
        engaged = false;
    }

    /** Two empty optionals are equal; an empty and a set one are not; set ones compare values. */
    friend bool operator== (const optional& a, const optional& b)
    {
        if (a.engaged != b.engaged)
            return false;
        return !a.engaged || a.storedValue == b.storedValue;
    }
    friend bool operator!= (const optional& a, const optional& b) { return !(a == b); }

private:
    T storedValue{};
    bool engaged = false;
};

} // namespace vantor
