/*
 * Owns a set of equally long per-channel arrays taken from the vector library, zero-filled when
 * allocated and freed by release or the destructor. allocate replaces whatever was held, and
 * copying is disabled so that one object owns each allocation.
 */
#pragma once

#include "framework/VectorLib.h"

#include <cstring>
#include <new>
#include <type_traits>

namespace vantor
{

// A block of equally long, zero-filled buffers, one per channel, all from the vector library.
template <typename T>
class CTBuffer
{
public:
    CTBuffer() = default;
    CTBuffer (const CTBuffer&) = delete;
    CTBuffer& operator= (const CTBuffer&) = delete;
    virtual ~CTBuffer() { release(); }

    // Releases what was held first; on an allocation failure the block is left empty and
    // std::bad_alloc is passed on.
    void allocate (int numChannelsToUse, int lengthInElements)
    {
        // Releasing first means that a request for no channels or a negative length leaves the
        // block empty.
        release();
        if (numChannelsToUse <= 0 || lengthInElements < 0)
            return;

        const auto pointerBytes = static_cast<std::uint64_t> (numChannelsToUse) * sizeof (T*);
        channels = static_cast<T**> (VectorLib::allocate (pointerBytes, alignof (T*)));
        // Zeroed so that entries not yet allocated are null if the catch below releases after a
        // failure partway through.
        std::memset (static_cast<void*> (channels), 0, static_cast<std::size_t> (pointerBytes));
        // Set before the loop so that the release in the catch walks every entry.
        numChannels = numChannelsToUse;
        try
        {
            for (int c = 0; c < numChannelsToUse; ++c)
                channels[c] = allocateBuffer (lengthInElements);
        }
        catch (...)
        {
            release();
            throw;
        }
        // Set only after every channel is allocated, so getLength stays 0 after a failure.
        length = lengthInElements;
    }

    void release() noexcept
    {
        if (channels != nullptr)
        {
            for (int c = 0; c < numChannels; ++c)
                VectorLib::free (channels[c]);
            VectorLib::free (channels);
        }
        channels = nullptr;
        numChannels = 0;
        length = 0;
    }

    // No range check: channel must be below getNumChannels on an allocated block.
    T* operator[] (int channel) const { return channels[channel]; }
    T* const* getChannels() const { return channels; }
    int getNumChannels() const { return numChannels; }
    int getLength() const { return length; }

private:
    static T* allocateBuffer (int n)
    {
        if constexpr (std::is_same_v<T, float>)
        {
            // A length of 0 still gets one element, so every channel pointer is a real buffer;
            // only the n requested elements are zeroed.
            float* buffer = VectorLib::allocFloats (n > 0 ? n : 1);
            VectorLib::setZero (buffer, n);
            return buffer;
        }
        else
        {
            const auto bytes = static_cast<std::uint64_t> (n > 0 ? n : 1) * sizeof (T);
            // Other types get 32-byte aligned blocks, zeroed over their whole allocated size.
            T* buffer = static_cast<T*> (VectorLib::allocate (bytes, 32));
            std::memset (static_cast<void*> (buffer), 0, static_cast<std::size_t> (bytes));
            return buffer;
        }
    }

    T** channels = nullptr;
    int numChannels = 0;
    int length = 0;
};

} // namespace vantor
