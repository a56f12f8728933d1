/*
 * Serialises values into a fixed-capacity byte buffer and reads them back from a borrowed one.
 * Writer owns a byte vector and caches its pointer and size, so bindStorage must follow every
 * change to that vector. Reader only points at bytes owned elsewhere. Each single-value write or
 * read first checks the room left and returns false without touching the bytes when it is short.
 * Integers follow the chosen byte order, floats travel as their bit patterns, and size fields,
 * blocks, bit sets and object records are built from these pieces.
 */
#include "framework/BinaryData.h"

#include <algorithm>
#include <cstring>

namespace vantor
{
namespace BinaryData
{

namespace
{
// Copies the bit pattern through memcpy rather than a pointer cast, so the float can be stored as
// a plain 4-byte integer.
std::uint32_t floatBits (float value)
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

std::uint64_t doubleBits (double value)
{
    std::uint64_t bits = 0;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}
} // namespace

//==============================================================================
Writer::Writer (int mode) : byteOrderMode (mode) {}

// The capacity is fixed from here on: writes never grow the storage, only resize does.
Writer::Writer (std::uint64_t capacity, int mode) : byteOrderMode (mode)
{
    storage.assign (static_cast<std::size_t> (capacity), 0);
    bindStorage();
}

// data must point into this copy's own vector, so it is rebound rather than copied.
Writer::Writer (const Writer& other)
    : storage (other.storage), position (other.position), byteOrderMode (other.byteOrderMode)
{
    bindStorage();
}

// Rebinding both sides keeps each cached pointer and size in step with its own vector after the
// buffer has moved.
Writer::Writer (Writer&& other) noexcept
    : storage (std::move (other.storage)), position (other.position), byteOrderMode (other.byteOrderMode)
{
    bindStorage();
    other.bindStorage();
    other.position = 0;
}

Writer& Writer::operator= (const Writer& other)
{
    if (this != &other)
    {
        storage = other.storage;
        position = other.position;
        byteOrderMode = other.byteOrderMode;
        bindStorage();
    }
    return *this;
}

Writer& Writer::operator= (Writer&& other) noexcept
{
    if (this != &other)
    {
        storage = std::move (other.storage);
        position = other.position;
        byteOrderMode = other.byteOrderMode;
        bindStorage();
        other.storage.clear();
        other.bindStorage();
        other.position = 0;
    }
    return *this;
}

// Caches the pointer and size that every write uses and clamps position so it never exceeds size;
// an empty vector gives null data, so only zero-byte writes can pass.
void Writer::bindStorage()
{
    size = storage.size();
    data = size == 0 ? nullptr : storage.data();
    position = std::min (position, size);
}

// New bytes are zero-filled, and position returns to 0 so the whole buffer can be filled from the
// start.
void Writer::resize (std::uint64_t numBytes)
{
    storage.resize (static_cast<std::size_t> (numBytes), 0);
    position = 0;
    bindStorage();
}

void Writer::setPosition (std::uint64_t newPosition)
{
    position = std::min (newPosition, size);
}

// No bounds check here; callers test hasRoom first. Example: 0x1234 in 2 bytes is 12 34 big-endian
// and 34 12 little-endian.
void Writer::putUnsigned (std::uint64_t value, int numBytes)
{
    for (int i = 0; i < numBytes; ++i)
    {
        const int shift = byteOrderMode == bigEndian ? 8 * (numBytes - 1 - i) : 8 * i;
        data[position + static_cast<std::uint64_t> (i)] = static_cast<std::uint8_t> (value >> shift);
    }
    position += static_cast<std::uint64_t> (numBytes);
}

bool Writer::write (std::uint8_t value)
{
    if (!hasRoom (1))
        return false;
    putUnsigned (value, 1);
    return true;
}

bool Writer::write (bool value)
{
    return write (static_cast<std::uint8_t> (value ? 1 : 0));
}

bool Writer::write (std::int32_t value)
{
    if (!hasRoom (4))
        return false;
    // The signed value travels as its two's-complement bits; Reader::read restores the sign
    // through the same cast pair.
    putUnsigned (static_cast<std::uint32_t> (value), 4);
    return true;
}

bool Writer::write (float value)
{
    if (!hasRoom (4))
        return false;
    putUnsigned (floatBits (value), 4);
    return true;
}

bool Writer::write (std::uint64_t value)
{
    if (!hasRoom (8))
        return false;
    putUnsigned (value, 8);
    return true;
}

bool Writer::write (std::int64_t value)
{
    return write (static_cast<std::uint64_t> (value));
}

bool Writer::write (double value)
{
    return write (doubleBits (value));
}

// A size field is 9 bytes: the marker byte, then the value in 8 bytes in the writer's byte order.
bool Writer::writeSize (std::uint64_t value)
{
    const auto start = position;
    if (!hasRoom (1))
    {
        setPosition (start);
        return false;
    }
    putUnsigned (sizeMarker, 1);
    const auto afterMarker = position;
    if (!hasRoom (8))
    {
        setPosition (afterMarker);
        return false;
    }
    putUnsigned (value, 8);
    return true;
}

bool Writer::writeBytes (const void* bytes, std::uint64_t numBytes)
{
    if (!hasRoom (numBytes))
        return false;
    if (numBytes > 0)
        std::memcpy (data + position, bytes, static_cast<std::size_t> (numBytes));
    position += numBytes;
    return true;
}

// Room for the whole record is checked before anything is written; testing available minus header
// against bodySize avoids overflow when bodySize is huge. Header: 8 type-id bytes, 2 version bytes
// and a 9-byte size field, 8 + 2 + 9 = 19.
bool Writer::writeObject (const Object& object)
{
    const auto bodySize = object.getSize();
    const auto available = size - position;
    if (available < objectHeaderSize || available - objectHeaderSize < bodySize)
        return false;

    const auto start = position;
    const auto typeId = object.getTypeId();
    // The type id is always written least significant byte first, whatever the byte order mode.
    for (int i = 0; i < 8; ++i)
        data[position++] = static_cast<std::uint8_t> (typeId >> (8 * i));
    putUnsigned (object.getVersion(), 2);
    if (!writeSize (bodySize))
    {
        setPosition (start);
        return false;
    }
    return object.write (*this);
}

// Writes the block's whole capacity, not just the part up to its position; on any failure position
// goes back to start.
bool Writer::writeBlock (const Writer& block)
{
    const auto start = position;
    if (!writeSize (block.getSize()) || !writeBytes (block.getData(), block.getSize()))
    {
        setPosition (start);
        return false;
    }
    return true;
}

// Packs eight bits per byte, bit j of a group into bit j of the byte, zero-padding the last byte.
// Example: 10 bits take the 9-byte size field plus 2 bytes.
bool Writer::writeBits (const std::vector<bool>& bits)
{
    const auto start = position;
    const auto numBits = static_cast<std::uint64_t> (bits.size());
    if (!writeSize (numBits))
    {
        setPosition (start);
        return false;
    }
    for (std::uint64_t first = 0; first < numBits; first += 8)
    {
        std::uint8_t byte = 0;
        for (std::uint64_t j = 0; j < 8 && first + j < numBits; ++j)
            if (bits[static_cast<std::size_t> (first + j)])
                byte = static_cast<std::uint8_t> (byte | (1u << j));
        if (!write (byte))
        {
            setPosition (start);
            return false;
        }
    }
    return true;
}

//==============================================================================
Reader::Reader (const void* bytes, std::uint64_t numBytes, int mode)
    : data (static_cast<const std::uint8_t*> (bytes)), size (bytes == nullptr ? 0 : numBytes), byteOrderMode (mode)
{
}

void Reader::setPosition (std::uint64_t newPosition)
{
    position = std::min (newPosition, size);
}

// No bounds check here; callers test hasRemaining first.
std::uint64_t Reader::takeUnsigned (int numBytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < numBytes; ++i)
    {
        const std::uint64_t byte = data[position + static_cast<std::uint64_t> (i)];
        const int shift = byteOrderMode == bigEndian ? 8 * (numBytes - 1 - i) : 8 * i;
        value |= byte << shift;
    }
    position += static_cast<std::uint64_t> (numBytes);
    return value;
}

bool Reader::read (std::uint8_t& value)
{
    if (!hasRemaining (1))
        return false;
    value = static_cast<std::uint8_t> (takeUnsigned (1));
    return true;
}

bool Reader::read (bool& value)
{
    std::uint8_t byte = 0;
    if (!read (byte))
        return false;
    value = byte != 0;
    return true;
}

bool Reader::read (std::uint16_t& value)
{
    if (!hasRemaining (2))
        return false;
    value = static_cast<std::uint16_t> (takeUnsigned (2));
    return true;
}

bool Reader::read (std::int32_t& value)
{
    if (!hasRemaining (4))
        return false;
    value = static_cast<std::int32_t> (static_cast<std::uint32_t> (takeUnsigned (4)));
    return true;
}

bool Reader::read (float& value)
{
    if (!hasRemaining (4))
        return false;
    const auto bits = static_cast<std::uint32_t> (takeUnsigned (4));
    std::memcpy (&value, &bits, sizeof value);
    return true;
}

bool Reader::read (std::uint64_t& value)
{
    if (!hasRemaining (8))
        return false;
    value = takeUnsigned (8);
    return true;
}

bool Reader::read (std::int64_t& value)
{
    std::uint64_t bits = 0;
    if (!read (bits))
        return false;
    value = static_cast<std::int64_t> (bits);
    return true;
}

bool Reader::read (double& value)
{
    std::uint64_t bits = 0;
    if (!read (bits))
        return false;
    std::memcpy (&value, &bits, sizeof value);
    return true;
}

// Fails on a first byte that is not sizeMarker or when fewer than 8 value bytes follow.
bool Reader::readSize (std::uint64_t& value)
{
    const auto start = position;
    if (!hasRemaining (1))
    {
        setPosition (start);
        return false;
    }
    const auto marker = takeUnsigned (1);
    if (marker != sizeMarker)
        return false;
    const auto afterMarker = position;
    if (!hasRemaining (8))
    {
        setPosition (afterMarker);
        return false;
    }
    value = takeUnsigned (8);
    return true;
}

bool Reader::readBytes (void* destination, std::uint64_t numBytes)
{
    if (!hasRemaining (numBytes))
        return false;
    if (numBytes > 0)
        std::memcpy (destination, data + position, static_cast<std::size_t> (numBytes));
    position += numBytes;
    return true;
}

// A view over the next numBytes that shares the byte order and copies nothing; it is valid only
// while the underlying bytes live. Too few bytes give an empty reader and consume nothing.
Reader Reader::readBlock (std::uint64_t numBytes)
{
    if (!hasRemaining (numBytes))
        return Reader();
    Reader block (numBytes == 0 ? nullptr : data + position, numBytes, byteOrderMode);
    position += numBytes;
    return block;
}

// Mirror of writeObject. The body size is checked against the bytes left and the type id against
// the object before the body is passed on as its own reader, so object.read cannot read past its
// body.
bool Reader::readObject (Object& object)
{
    if (!hasRemaining (objectHeaderSize))
        return false;

    std::uint64_t typeId = 0;
    for (int i = 0; i < 8; ++i)
        typeId |= static_cast<std::uint64_t> (data[position++]) << (8 * i);
    const auto version = static_cast<std::uint16_t> (takeUnsigned (2));

    std::uint64_t bodySize = 0;
    if (!readSize (bodySize))
        return false;
    if (bodySize > getNumBytesRemaining())
        return false;
    if (typeId != object.getTypeId())
        return false;

    // Position moves past the body here, whatever object.read then returns.
    Reader body = readBlock (bodySize);
    return object.read (version, body);
}

// The byte count is checked against the bytes left before the destination is resized, which also
// resets its position to 0.
bool Reader::readBlock (Writer& destination)
{
    const auto start = position;
    std::uint64_t numBytes = 0;
    if (!readSize (numBytes) || numBytes > getNumBytesRemaining())
    {
        setPosition (start);
        return false;
    }
    destination.resize (numBytes);
    return readBytes (destination.getData(), numBytes);
}

bool Reader::readBits (std::vector<bool>& bits)
{
    const auto start = position;
    std::uint64_t numBits = 0;
    if (!readSize (numBits))
    {
        setPosition (start);
        return false;
    }
    // Rounds up: 10 bits need 2 bytes. The check runs before bits is resized, so a corrupt count
    // cannot force a large allocation.
    const auto numBytes = numBits / 8 + (numBits % 8 != 0 ? 1 : 0);
    if (numBytes > getNumBytesRemaining())
    {
        setPosition (start);
        return false;
    }
    bits.resize (static_cast<std::size_t> (numBits));
    for (std::uint64_t byteIndex = 0; byteIndex < numBytes; ++byteIndex)
    {
        std::uint8_t byte = 0;
        // Cannot fail, since all numBytes were checked above.
        read (byte);
        for (std::uint64_t j = 0; j < 8 && 8 * byteIndex + j < numBits; ++j)
            bits[static_cast<std::size_t> (8 * byteIndex + j)] = ((byte >> j) & 1u) != 0;
    }
    return true;
}

} // namespace BinaryData
} // namespace vantor
