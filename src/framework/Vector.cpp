/*
 * Manages one channel's float buffer, which is either owned (allocated and zeroed through the
 * vector library, freed on release) or only referred to. Every change of buffer goes through
 * setDataToReferTo, which frees the old samples only when they are owned and differ from the new
 * ones; allocate, clear, both assignments and the destructor build on it, and Section reuses it as
 * a view that never owns.
 */
#include "framework/Vector.h"

#include "framework/AlgorithmExceptions.h"
#include "framework/VectorLib.h"

#include <cmath>
#include <cstring>
#include <utility>

using vantor::AlgorithmExceptions::InvalidArgument;
namespace VectorLib = vantor::VectorLib;

namespace
{
float* allocateZeroed (std::int32_t numElements)
{
    // A count of zero or less yields no data, so allocate leaves an empty, non-owning vector
    // rather than an owned block of zero samples.
    if (numElements <= 0)
        return nullptr;
    float* data = VectorLib::allocFloats (numElements);
    VectorLib::setZero (data, numElements);
    return data;
}
} // namespace

Vector<float>::Vector (std::int32_t n)
{
    allocate (n);
}

Vector<float>::Vector (float* data, std::int32_t n, bool ownsData) noexcept
    : numElements (n), samples (data), owning (ownsData)
{
}

// Members start at their defaults (no samples, not owning), so the assignment this delegates to
// has nothing to free.
Vector<float>::Vector (const Vector& other)
{
    *this = other;
}

Vector<float>::Vector (Vector&& other) noexcept
    : numElements (std::exchange (other.numElements, 0)), samples (std::exchange (other.samples, nullptr)),
      owning (std::exchange (other.owning, false))
{
}

Vector<float>& Vector<float>::operator= (const Vector& other)
{
    if (this == &other)
        return *this;
    if (!other.owning)
    {
        setDataToReferTo (other.samples, other.numElements, false);
        return *this;
    }
    float* copy = nullptr;
    if (other.numElements > 0)
    {
        copy = VectorLib::allocFloats (other.numElements);
        std::memcpy (copy, other.samples, static_cast<std::size_t> (other.numElements) * sizeof (float));
    }
    // An owning source with no samples leaves this vector empty and not owning.
    setDataToReferTo (copy, other.numElements > 0 ? other.numElements : 0, copy != nullptr);
    return *this;
}

Vector<float>& Vector<float>::operator= (Vector&& other) noexcept
{
    if (this != &other)
    {
        clear();
        numElements = std::exchange (other.numElements, 0);
        samples = std::exchange (other.samples, nullptr);
        owning = std::exchange (other.owning, false);
    }
    return *this;
}

void Vector<float>::allocate (std::int32_t newNumElements)
{
    float* data = allocateZeroed (newNumElements);
    setDataToReferTo (data, data != nullptr ? newNumElements : 0, data != nullptr);
}

void Vector<float>::setDataToReferTo (float* data, std::int32_t newNumElements, bool ownsData) noexcept
{
    // The samples != data check keeps the buffer alive when a vector is handed its own samples
    // again.
    if (owning && samples != nullptr && samples != data)
        VectorLib::free (samples);
    samples = data;
    numElements = newNumElements;
    owning = ownsData;
}

void Vector<float>::clear() noexcept
{
    setDataToReferTo (nullptr, 0, false);
}

void Vector<float>::copyFrom (const Vector& other)
{
    if (other.numElements != numElements)
        throw InvalidArgument (nullptr, "cannot copy: different number of elements");
    // memmove because the two vectors may be overlapping sections of one buffer.
    if (numElements > 0 && samples != other.samples)
        std::memmove (samples, other.samples, static_cast<std::size_t> (numElements) * sizeof (float));
}

// The signbit test sends -0.0f, which compares equal to 0.0f, through the loop so its sign
// survives.
void Vector<float>::fill (float value) noexcept
{
    // Silence is what gets filled most (gated blocks, cleared buffers), and all-zero bytes are +0.
    if (value == 0.0f && !std::signbit (value))
    {
        if (numElements > 0)
            std::memset (samples, 0, (std::size_t)numElements * sizeof (float));
        return;
    }
    for (std::int32_t i = 0; i < numElements; ++i)
        samples[i] = value;
}

Vector<float>::Section Vector<float>::getSection (std::int32_t start, std::int32_t length) const
{
    if (start < 0)
        throw InvalidArgument (nullptr, "start index must be greater or equal than 0");
    if (length < 0)
        throw InvalidArgument (nullptr, "length must be greater or equal than 0");
    // Summing in 64 bits keeps a start near the int32 maximum plus a length from wrapping negative
    // and passing the check.
    if (static_cast<std::int64_t> (start) + length > numElements)
        throw InvalidArgument (nullptr, "section is out of bounds");
    // A zero-length section points at the start of the data, which may be null.
    return Section (length > 0 ? samples + start : samples, length);
}
