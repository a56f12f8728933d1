#pragma once

#include <cstdint>

template <class T> class Vector;

/** One channel's samples: a length, the samples, and whether this vector must release them.

    Owned samples come from the vector library (aligned for the bound back end) and go back to it.
    Copies follow ownership: a copy of an owning vector owns a copy of the samples, a copy of a
    non-owning vector is another view of the same samples. */
template <> class Vector<float>
{
public:
    class Section;
    using value_type = float;

    Vector() noexcept = default;
    /** Owns numElements samples, all 0. */
    explicit Vector (std::int32_t numElements);
    /** Refers to (ownsData false) or takes over (true) samples; taken-over samples must come from the
        vector library. */
    Vector (float* data, std::int32_t numElements, bool ownsData) noexcept;

    Vector (const Vector& other);
    Vector (Vector&& other) noexcept;
    Vector& operator= (const Vector& other);
    Vector& operator= (Vector&& other) noexcept;
    ~Vector() { clear(); }

    std::int32_t getSize() const noexcept { return numElements; }
    std::int32_t size() const noexcept { return numElements; }
    bool isEmpty() const noexcept { return numElements <= 0; }
    float* getData() const noexcept { return samples; }
    float* data() const noexcept { return samples; }
    bool ownsData() const noexcept { return owning; }

    float& operator[] (std::int32_t index) const noexcept { return samples[index]; }
    float* begin() const noexcept { return samples; }
    float* end() const noexcept { return samples + (numElements > 0 ? numElements : 0); }

    /** Releases the samples when owned, then owns numElements new samples, all 0. */
    void allocate (std::int32_t newNumElements);
    /** Releases the samples when owned, then refers to (or takes over) the given ones. */
    void setDataToReferTo (float* data, std::int32_t newNumElements, bool ownsData) noexcept;
    /** Releases the samples when owned and leaves the vector empty (size 0, no data, not owning). */
    void clear() noexcept;

    /** Copies the other's samples into this vector's; throws AlgorithmExceptions::InvalidArgument when
        the sizes differ. */
    void copyFrom (const Vector& other);
    /** Every sample becomes the value. */
    void fill (float value) noexcept;

    /** A view of samples [start, start + length); throws AlgorithmExceptions::InvalidArgument when the
        range does not lie within the vector. */
    Section getSection (std::int32_t start, std::int32_t length) const;

protected:
    std::int32_t numElements = 0;
    float* samples = nullptr;
    bool owning = false;
};

/** A non-owning view onto part of a vector; copies are views of the same samples. */
class Vector<float>::Section : public Vector<float>
{
public:
    Section() noexcept = default;
    Section (float* data, std::int32_t numElements) noexcept : Vector (data, numElements, false) {}
    Section (const Section& other) noexcept : Vector (other.samples, other.numElements, false) {}
    Section& operator= (const Section& other) noexcept
    {
        setDataToReferTo (other.samples, other.numElements, false);
        return *this;
    }
    virtual ~Section() { clear(); }
};
