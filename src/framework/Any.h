#pragma once

#include <exception>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace vantor
{

/** Thrown by any_cast when the value is empty or holds another type. */
class bad_any_cast : public std::exception
{
};

namespace detail
{
template <class T, class = void> struct HasEquality : std::false_type
{
};
template <class T>
struct HasEquality<T, std::void_t<decltype (std::declval<const T&>() == std::declval<const T&>())>>
    : std::true_type
{
};

/** T's own equality; values of a type without one never compare equal. */
template <class T> bool valuesEqual (const T& a, const T& b)
{
    if constexpr (HasEquality<T>::value)
        return static_cast<bool> (a == b);
    else
        return false;
}
} // namespace detail

/** A type-erased value that owns at most one held value; copies clone it. */
class any
{
public:
    /** The held value: its type and the operations that do not need to know it. */
    class Value
    {
    public:
        explicit Value (const std::type_info& type) noexcept : heldType (&type) {}
        virtual ~Value() = default;
        virtual Value* clone() const = 0;
        virtual bool equals (const Value& other) const = 0;

        const std::type_info& type() const noexcept { return *heldType; }

    protected:
        Value (const Value&) = default;
        Value& operator= (const Value&) = default;

    private:
        const std::type_info* heldType;
    };

    template <class T> class TypedValue : public Value
    {
    public:
        explicit TypedValue (const T& v) : Value (typeid (T)), value (v) {}
        explicit TypedValue (T&& v) : Value (typeid (T)), value (std::move (v)) {}

        Value* clone() const override { return new TypedValue (value); }

        /** Equal when the other holds the same type and the values are equal under T's equality
            (so a float NaN equals nothing, itself included). */
        bool equals (const Value& other) const override
        {
            if (other.type() != typeid (T))
                return false;
            return detail::valuesEqual (value, static_cast<const TypedValue&> (other).value);
        }

        T value;
    };

    any() noexcept = default;
    any (const any& other) : held (other.held != nullptr ? other.held->clone() : nullptr) {}
    any (any&& other) noexcept = default;

    template <class T, class D = std::decay_t<T>, class = std::enable_if_t<!std::is_same_v<D, any>>>
    any (T&& v) : held (new TypedValue<D> (std::forward<T> (v)))
    {
    }

    any& operator= (const any& other)
    {
        if (this != &other)
            held.reset (other.held != nullptr ? other.held->clone() : nullptr);
        return *this;
    }
    any& operator= (any&& other) noexcept = default;

    template <class T, class D = std::decay_t<T>, class = std::enable_if_t<!std::is_same_v<D, any>>>
    any& operator= (T&& v)
    {
        held.reset (new TypedValue<D> (std::forward<T> (v)));
        return *this;
    }

    ~any() = default;

    /** The held value's type, or that of void when empty. */
    const std::type_info& type() const noexcept { return held != nullptr ? held->type() : typeid (void); }
    bool has_value() const noexcept { return held != nullptr; }
    bool empty() const noexcept { return held == nullptr; }

    /** Takes ownership of the new held value (may be null) and deletes the old one. */
    void reset (Value* newValue = nullptr) noexcept { held.reset (newValue); }

    const Value* getValue() const noexcept { return held.get(); }

    /** Two empty values are equal; otherwise the held values decide. */
    bool equals (const any& other) const
    {
        if (held == nullptr || other.held == nullptr)
            return held == other.held;
        return held->equals (*other.held);
    }

    template <class T> bool holds() const noexcept { return held != nullptr && held->type() == typeid (T); }

private:
    std::unique_ptr<Value> held;
};

/** The held T, or null when empty or of another type. */
template <class T> const T* any_cast (const any* value) noexcept
{
    if (value == nullptr || !value->holds<T>())
        return nullptr;
    return &static_cast<const any::TypedValue<T>*> (value->getValue())->value;
}

template <class T> T* any_cast (any* value) noexcept
{
    return const_cast<T*> (any_cast<T> (static_cast<const any*> (value)));
}

/** The held value; throws bad_any_cast when empty or of another type. T may be a reference. */
template <class T> T any_cast (const any& value)
{
    using Held = std::remove_cv_t<std::remove_reference_t<T>>;
    const Held* p = any_cast<Held> (&value);
    if (p == nullptr)
        throw bad_any_cast();
    return static_cast<T> (*p);
}

template <class T> T any_cast (any& value)
{
    using Held = std::remove_cv_t<std::remove_reference_t<T>>;
    Held* p = any_cast<Held> (&value);
    if (p == nullptr)
        throw bad_any_cast();
    return static_cast<T> (*p);
}

} // namespace vantor
