#pragma once

namespace vantor
{

/** A non-owning reference to a constant object, passed as parameter value or aux output.
    The referenced object must outlive every map and algorithm that holds the reference. */
template <class T> class ReferenceWrapper
{
public:
    using type = T;

    ReferenceWrapper() = default;
    ReferenceWrapper (T& object) noexcept : pointer (&object) {}
    ReferenceWrapper (T&& temporary) = delete; // would dangle at once

    T& get() const noexcept { return *pointer; }
    operator T&() const noexcept { return *pointer; }
    T* getPointer() const noexcept { return pointer; }
    bool isSet() const noexcept { return pointer != nullptr; }

    /** Equal when both refer to the same object. */
    friend bool operator== (const ReferenceWrapper& a, const ReferenceWrapper& b)
    {
        return a.pointer == b.pointer;
    }
    friend bool operator!= (const ReferenceWrapper& a, const ReferenceWrapper& b) { return !(a == b); }

private:
    T* pointer = nullptr;
};

template <class T> ReferenceWrapper<const T> cref (const T& object) noexcept
{
    return ReferenceWrapper<const T> (object);
}

} // namespace vantor
