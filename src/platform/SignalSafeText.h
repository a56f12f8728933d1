#pragma once

#include <cstddef>
#include <cstdint>

namespace vantor
{

// Text built into a fixed buffer without allocating, so a crash handler can use it. Text that does
// not fit is cut off; the buffer always stays NUL-terminated.
class SignalSafeText
{
public:
    SignalSafeText (char* buffer, size_t capacity) noexcept : data (buffer), size (capacity)
    {
        if (size > 0)
            data[0] = 0;
    }

    SignalSafeText& add (const char* text) noexcept
    {
        while (text != nullptr && *text != 0)
            addChar (*text++);
        return *this;
    }

    SignalSafeText& addChar (char c) noexcept
    {
        if (length + 1 < size)
        {
            data[length++] = c;
            data[length] = 0;
        }
        return *this;
    }

    // An embedded NUL, which ends one entry of a NUL-separated list.
    SignalSafeText& endEntry() noexcept
    {
        if (length + 1 < size)
            data[++length] = 0;
        return *this;
    }

    SignalSafeText& addInt (int64_t value, int minDigits = 1) noexcept
    {
        if (value < 0)
        {
            addChar ('-');
            return addUnsigned ((uint64_t)(-(value + 1)) + 1u, minDigits);
        }
        return addUnsigned ((uint64_t)value, minDigits);
    }

    SignalSafeText& addUnsigned (uint64_t value, int minDigits = 1, unsigned base = 10) noexcept
    {
        char digits[24];
        int n = 0;
        do
        {
            const auto d = (unsigned)(value % base);
            digits[n++] = (char)(d < 10 ? '0' + d : 'a' + d - 10);
            value /= base;
        } while (value != 0 && n < 24);
        for (int i = n; i < minDigits; ++i)
            addChar ('0');
        while (n > 0)
            addChar (digits[--n]);
        return *this;
    }

    // One decimal, rounded half up: 12.345 gives "12.3".
    SignalSafeText& addOneDecimal (double value) noexcept
    {
        if (!(value == value))
            value = 0.0;
        if (value < 0)
        {
            addChar ('-');
            value = -value;
        }
        const auto tenths = (uint64_t)(value * 10.0 + 0.5);
        addUnsigned (tenths / 10);
        addChar ('.');
        return addUnsigned (tenths % 10);
    }

    const char* get() const noexcept { return data; }
    size_t getLength() const noexcept { return length; }

private:
    char* data;
    size_t size;
    size_t length = 0;
};

} // namespace vantor
