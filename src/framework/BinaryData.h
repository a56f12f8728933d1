#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vantor
{
namespace BinaryData
{

// Byte-order mode 0 is big-endian; every stored state uses it.
constexpr int bigEndian = 0;
constexpr int littleEndian = 1;

constexpr std::uint8_t sizeMarker = 0x6E;
constexpr std::uint64_t objectHeaderSize = 19;

// Eight characters, the first in the least significant byte.
constexpr std::uint64_t makeTypeId (char c0, char c1, char c2, char c3, char c4, char c5, char c6, char c7)
{
    return static_cast<std::uint64_t> (static_cast<std::uint8_t> (c0))
           | static_cast<std::uint64_t> (static_cast<std::uint8_t> (c1)) << 8
           | static_cast<std::uint64_t> (static_cast<std::uint8_t> (c2)) << 16
           | static_cast<std::uint64_t> (static_cast<std::uint8_t> (c3)) << 24
           | static_cast<std::uint64_t> (static_cast<std::uint8_t> (c4)) << 32
           | static_cast<std::uint64_t> (static_cast<std::uint8_t> (c5)) << 40
           | static_cast<std::uint64_t> (static_cast<std::uint8_t> (c6)) << 48
           | static_cast<std::uint64_t> (static_cast<std::uint8_t> (c7)) << 56;
}

// From a string literal of exactly eight characters.
constexpr std::uint64_t makeTypeId (const char (&id)[9])
{
    return makeTypeId (id[0], id[1], id[2], id[3], id[4], id[5], id[6], id[7]);
}

class Writer;
class Reader;

// Everything stored as an object record: a 19-byte header, then the body the object writes itself.
class Object
{
public:
    virtual ~Object() = default;
    virtual std::uint64_t getTypeId() const = 0;
    virtual std::uint16_t getVersion() const = 0;
    virtual std::uint64_t getSize() const = 0;
    virtual bool write (Writer& writer) const = 0;
    virtual bool read (std::uint16_t version, Reader& reader) = 0;
};

// A fixed-capacity byte sink; nothing is ever written outside [data, data + size).
class Writer
{
public:
    explicit Writer (int byteOrderMode = bigEndian);
    Writer (std::uint64_t capacity, int byteOrderMode);

    Writer (const Writer& other);
    Writer (Writer&& other) noexcept;
    Writer& operator= (const Writer& other);
    Writer& operator= (Writer&& other) noexcept;

    void resize (std::uint64_t numBytes);

    const std::uint8_t* getData() const { return data; }
    std::uint8_t* getData() { return data; }
    std::uint64_t getSize() const { return size; }
    std::uint64_t getPosition() const { return position; }
    void setPosition (std::uint64_t newPosition);
    int getByteOrderMode() const { return byteOrderMode; }

    bool write (std::uint8_t value);
    bool write (bool value);
    bool write (std::int32_t value);
    bool write (float value);
    bool write (std::uint64_t value);
    bool write (std::int64_t value);
    bool write (double value);
    bool writeSize (std::uint64_t value);
    bool writeBytes (const void* bytes, std::uint64_t numBytes);
    bool writeObject (const Object& object);

    // A size field holding the block's byte count, then the block's bytes.
    bool writeBlock (const Writer& block);
    bool writeBits (const std::vector<bool>& bits);

private:
    bool hasRoom (std::uint64_t numBytes) const { return size - position >= numBytes; }
    void putUnsigned (std::uint64_t value, int numBytes);
    void bindStorage();

    std::vector<std::uint8_t> storage;
    std::uint8_t* data = nullptr;
    std::uint64_t size = 0;
    std::uint64_t position = 0;
    int byteOrderMode = bigEndian;
};

// A view of bytes owned elsewhere; nothing is ever read outside [data, data + size).
class Reader
{
public:
    Reader() = default;
    Reader (const void* bytes, std::uint64_t numBytes, int byteOrderMode);

    const std::uint8_t* getData() const { return data; }
    std::uint64_t getSize() const { return size; }
    std::uint64_t getPosition() const { return position; }
    void setPosition (std::uint64_t newPosition);
    int getByteOrderMode() const { return byteOrderMode; }
    std::uint64_t getNumBytesRemaining() const { return size - position; }

    bool read (std::uint8_t& value);
    bool read (bool& value);
    bool read (std::uint16_t& value);
    bool read (std::int32_t& value);
    bool read (float& value);
    bool read (std::uint64_t& value);
    bool read (std::int64_t& value);
    bool read (double& value);
    bool readSize (std::uint64_t& value);
    bool readBytes (void* destination, std::uint64_t numBytes);
    Reader readBlock (std::uint64_t numBytes);
    bool readObject (Object& object);

    // Mirror images of Writer::writeBlock and Writer::writeBits.
    bool readBlock (Writer& destination);
    bool readBits (std::vector<bool>& bits);

private:
    bool hasRemaining (std::uint64_t numBytes) const { return size - position >= numBytes; }
    std::uint64_t takeUnsigned (int numBytes);

    const std::uint8_t* data = nullptr;
    std::uint64_t size = 0;
    std::uint64_t position = 0;
    int byteOrderMode = bigEndian;
};

// Serialised sizes, for computing an object's getSize.
constexpr std::uint64_t getSerialisedSize (std::uint8_t) { return 1; }
constexpr std::uint64_t getSerialisedSize (bool) { return 1; }
constexpr std::uint64_t getSerialisedSize (std::int32_t) { return 4; }
constexpr std::uint64_t getSerialisedSize (float) { return 4; }
constexpr std::uint64_t getSerialisedSize (std::uint64_t) { return 8; }
constexpr std::uint64_t getSerialisedSize (std::int64_t) { return 8; }
constexpr std::uint64_t getSerialisedSize (double) { return 8; }
inline std::uint64_t getSerialisedSize (const Object& object) { return object.getSize() + objectHeaderSize; }
constexpr std::uint64_t getSerialisedSizeOfSizeField() { return 9; }
constexpr std::uint64_t getSerialisedSizeOfBits (std::uint64_t numBits) { return 9 + (numBits + 7) / 8; }

// Sequence: a size field with the element count, then each element. On failure the position returns
// to where the sequence started.
template <typename Container, typename WriteElement>
bool writeSequence (Writer& writer, const Container& elements, WriteElement&& writeElement)
{
    const auto start = writer.getPosition();
    if (!writer.writeSize (static_cast<std::uint64_t> (elements.size())))
    {
        writer.setPosition (start);
        return false;
    }
    for (const auto& element : elements)
    {
        const auto elementStart = writer.getPosition();
        if (!writeElement (writer, element))
        {
            writer.setPosition (elementStart);
            writer.setPosition (start);
            return false;
        }
    }
    return true;
}

// Reads a sequence into a resizable container. The count is checked against the bytes left (every
// element takes at least minElementSize bytes) before anything is allocated, so a corrupt count
// cannot ask for an absurd amount of memory.
template <typename Container, typename ReadElement>
bool readSequence (Reader& reader, Container& elements, std::uint64_t minElementSize, ReadElement&& readElement)
{
    const auto start = reader.getPosition();
    std::uint64_t count = 0;
    if (!reader.readSize (count)
        || (minElementSize > 0 && count > reader.getNumBytesRemaining() / minElementSize))
    {
        reader.setPosition (start);
        return false;
    }
    elements.resize (static_cast<std::size_t> (count));
    for (auto& element : elements)
    {
        const auto elementStart = reader.getPosition();
        if (!readElement (reader, element))
        {
            reader.setPosition (elementStart);
            reader.setPosition (start);
            return false;
        }
    }
    return true;
}

// Optional: a presence bool, then the value (written by writeValue (writer)) when present.
template <typename WriteValue>
bool writeOptional (Writer& writer, bool present, WriteValue&& writeValue)
{
    const auto start = writer.getPosition();
    if (!writer.write (present) || (present && !writeValue (writer)))
    {
        writer.setPosition (start);
        return false;
    }
    return true;
}

// readValue (reader) reads into a temporary and stores it only when it succeeds; setEmpty () is called
// for an absent value. Any non-zero presence byte counts as present.
template <typename ReadValue, typename SetEmpty>
bool readOptional (Reader& reader, ReadValue&& readValue, SetEmpty&& setEmpty)
{
    const auto start = reader.getPosition();
    bool present = false;
    if (!reader.read (present))
    {
        reader.setPosition (start);
        return false;
    }
    if (!present)
    {
        setEmpty();
        return true;
    }
    if (!readValue (reader))
    {
        reader.setPosition (start);
        return false;
    }
    return true;
}

} // namespace BinaryData
} // namespace vantor
