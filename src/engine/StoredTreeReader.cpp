/*
 * Rebuilds a juce::ValueTree from its stored bytes and refuses any input that breaks the given
 * Limits. A Cursor walks a byte range, and every read goes through take, which checks the bytes
 * left first. Each failed check throws Refused. read catches it, stores the reason in error and
 * returns no tree. A tree is a zero-terminated type name, a property count, the name and value of
 * each property, a child count, then the children in the same layout. An item counter owned by
 * read is shared by reference with every nested Cursor, so maxItems bounds the whole input.
 */
#include "engine/StoredTreeReader.h"

#include <cstring>
#include <limits>

namespace StoredTreeReader
{

namespace
{
// The markers the framework writes before a property value.
enum Marker : juce::uint8
{
    // Any marker byte other than these nine reaches the default branch of readValue and is
    // refused.
    intMarker = 1,
    trueMarker = 2,
    falseMarker = 3,
    doubleMarker = 4,
    stringMarker = 5,
    int64Marker = 6,
    arrayMarker = 7,
    binaryMarker = 8,
    undefinedMarker = 9
};

// Fewest bytes a property (name, its zero, an empty value) and a tree (type, its zero, two
// counts) take, so a count can be checked against the bytes left before anything is made.
constexpr std::size_t minPropertyBytes = 3;
// Counts are checked against these minimums. Example: a child count of 10 with 30 bytes left
// fails, because 30 / 4 = 7.
constexpr std::size_t minTreeBytes = 4;

// Thrown by every check and caught only in read. reason always points to a string literal.
struct Refused
{
    const char* reason;
};

class Cursor
{
public:
    // limits and itemCount are held by reference, so both must outlive the cursor. Nested array
    // cursors receive the same counter.
    Cursor (const juce::uint8* start, std::size_t size, const Limits& l, std::size_t& itemCount)
        : data (start), left (size), limits (l), items (itemCount)
    {
    }

    std::size_t remaining() const noexcept { return left; }

    // read starts at depth 1, and each child is read at depth + 1, so a maxDepth of 1 allows only
    // the root. This check also bounds the recursion.
    juce::ValueTree readTree (int depth)
    {
        if (depth > limits.maxDepth)
            throw Refused{"trees nested too deeply"};
        const auto type = readName();
        if (type.isEmpty())
            throw Refused{"a tree without a type"};
        // Each tree, property and array element counts as one item against maxItems.
        count();
        juce::ValueTree tree (type);

        const int numProperties = readCount (limits.maxProperties, minPropertyBytes, "property count");
        for (int i = 0; i < numProperties; ++i)
        {
            const auto name = readName();
            if (name.isEmpty())
                throw Refused{"a property without a name"};
            const juce::Identifier id (name);
            // A repeated property name is refused, not overwritten.
            if (tree.hasProperty (id))
                throw Refused{"a property given twice"};
            count();
            tree.setProperty (id, readValue (0), nullptr);
        }

        const int numChildren = readCount (limits.maxChildren, minTreeBytes, "child count");
        for (int i = 0; i < numChildren; ++i)
            tree.appendChild (readTree (depth + 1), nullptr);
        return tree;
    }

private:
    void need (std::size_t n) const
    {
        if (n > left)
            throw Refused{"the data ends too early"};
    }

    const juce::uint8* take (std::size_t n)
    {
        need (n);
        const auto* at = data;
        data += n;
        left -= n;
        return at;
    }

    void count()
    {
        if (++items > limits.maxItems)
            throw Refused{"too many items"};
    }

    // A count or size: one byte giving the number of bytes that follow (none for zero, at most
    // four), little-endian; never negative.
    int readCompressedInt()
    {
        // A size byte with the high bit set, or above 4, is refused. Example: 02 34 12 reads the
        // last byte as most significant, giving 0x1234 = 4660.
        const auto sizeByte = *take (1);
        if ((sizeByte & 0x80) != 0)
            throw Refused{"a negative count"};
        if (sizeByte > 4)
            throw Refused{"a count longer than four bytes"};
        const auto* bytes = take (sizeByte);
        juce::uint32 value = 0;
        for (int i = sizeByte; --i >= 0;)
            value = (value << 8) | bytes[i];
        // Four bytes can exceed INT_MAX. Refusing those values keeps the int result non-negative.
        if (value > static_cast<juce::uint32> (std::numeric_limits<int>::max()))
            throw Refused{"a negative count"};
        return static_cast<int> (value);
    }

    int readCount (int limit, std::size_t minBytesEach, const char* what)
    {
        const int n = readCompressedInt();
        // Dividing left by minBytesEach, rather than multiplying n, avoids overflow. A count too
        // large for the remaining bytes fails before any storage is reserved.
        if (n > limit || static_cast<std::size_t> (n) > left / minBytesEach)
            throw Refused{what};
        return n;
    }

    static juce::String utf8 (const juce::uint8* bytes, std::size_t n)
    {
        const auto* chars = reinterpret_cast<const char*> (bytes);
        if (!juce::CharPointer_UTF8::isValidString (chars, static_cast<int> (n)))
            throw Refused{"text that is not UTF-8"};
        return juce::String::fromUTF8 (chars, static_cast<int> (n));
    }

    // A zero-terminated name of at most maxNameBytes bytes.
    juce::String readName()
    {
        // Searches maxNameBytes + 1 bytes so that a name of exactly maxNameBytes still finds its
        // zero. If no zero is found and the search reached the end of the data, the data is too
        // short; otherwise the name is too long.
        const auto limit = std::min (left, static_cast<std::size_t> (limits.maxNameBytes) + 1);
        const auto* end = static_cast<const juce::uint8*> (std::memchr (data, 0, limit));
        if (end == nullptr)
            throw Refused{limit == left ? "the data ends too early" : "a name too long"};
        const auto n = static_cast<std::size_t> (end - data);
        // Takes n + 1 bytes so the terminating zero is consumed too.
        const auto* bytes = take (n + 1);
        return utf8 (bytes, n);
    }

    template <typename Int> Int readLittleEndian (const juce::uint8* bytes)
    {
        std::uint64_t value = 0;
        // The last byte becomes the most significant one.
        for (int i = static_cast<int> (sizeof (Int)); --i >= 0;)
            value = (value << 8) | bytes[i];
        Int result;
        std::memcpy (&result, &value, sizeof (Int));
        return result;
    }

    juce::var readValue (int arrayDepth)
    {
        // The size includes the marker byte. A size of zero yields a default (void) var.
        const auto size = static_cast<std::size_t> (readCompressedInt());
        if (size == 0)
            return {};
        // Requires the whole value to be present before reading the marker, so a truncated value
        // is refused as "the data ends too early".
        need (size);
        const auto marker = *take (1);
        const auto contentSize = size - 1;
        // Fixed-size types must match exactly. Example: an int value has size 5, one marker byte
        // plus four content bytes.
        const auto expect = [contentSize] (std::size_t n)
        {
            if (contentSize != n)
                throw Refused{"a value of the wrong size"};
        };

        switch (marker)
        {
        case intMarker:
            expect (4);
            return readLittleEndian<juce::int32> (take (4));
        case int64Marker:
            expect (8);
            return readLittleEndian<juce::int64> (take (8));
        case doubleMarker:
        {
            expect (8);
            const auto bits = readLittleEndian<juce::uint64> (take (8));
            double d;
            std::memcpy (&d, &bits, sizeof (d));
            return d;
        }
        case trueMarker:
        case falseMarker:
            expect (0);
            return marker == trueMarker;
        case undefinedMarker:
            expect (0);
            return juce::var::undefined();
        // The content must end with a zero, which is dropped. A content size of 1 gives an empty
        // string.
        case stringMarker:
        {
            const auto* bytes = take (contentSize);
            if (contentSize == 0 || bytes[contentSize - 1] != 0)
                throw Refused{"text without its end"};
            return utf8 (bytes, contentSize - 1);
        }
        // Binary content can have any length, including zero.
        case binaryMarker:
            return juce::MemoryBlock (take (contentSize), contentSize);
        // arrayDepth starts at 0 for property values, so a maxArrayDepth of 0 refuses every array.
        // A nested Cursor sees exactly contentSize bytes, and each element needs at least one
        // byte.
        case arrayMarker:
        {
            if (arrayDepth >= limits.maxArrayDepth)
                throw Refused{"arrays nested too deeply"};
            Cursor content (take (contentSize), contentSize, limits, items);
            const int n = content.readCount (limits.maxArrayElements, 1, "array length");
            juce::Array<juce::var> elements;
            elements.ensureStorageAllocated (n);
            for (int i = 0; i < n; ++i)
            {
                content.count();
                elements.add (content.readValue (arrayDepth + 1));
            }
            // Bytes left over after the last element mean the declared size and the content
            // disagree.
            if (content.remaining() != 0)
                throw Refused{"an array of the wrong size"};
            return elements;
        }
        default:
            throw Refused{"a value of unknown type"};
        }
    }

    const juce::uint8* data;
    std::size_t left;
    const Limits& limits;
    std::size_t& items;
};
} // namespace

// On failure, error holds the reason and bytesUsed is left unchanged. On success, error is
// cleared.
std::optional<juce::ValueTree> read (const void* data, std::size_t size, const Limits& limits,
                                     juce::String& error, std::size_t* bytesUsed)
{
    if (data == nullptr && size > 0)
    {
        error = "no data";
        return std::nullopt;
    }
    // With a size of 0, the cursor points at this byte. readName then searches zero bytes and
    // refuses with "the data ends too early".
    static const juce::uint8 none = 0;
    std::size_t items = 0;
    Cursor cursor (size > 0 ? static_cast<const juce::uint8*> (data) : &none, size, limits, items);
    try
    {
        auto tree = cursor.readTree (1);
        // With wholeInput, trailing bytes are refused. Otherwise bytesUsed tells the caller where
        // the tree ended.
        if (limits.wholeInput && cursor.remaining() != 0)
            throw Refused{"bytes after the tree"};
        if (bytesUsed != nullptr)
            *bytesUsed = size - cursor.remaining();
        error.clear();
        return tree;
    }
    catch (const Refused& refused)
    {
        error = refused.reason;
    }
    return std::nullopt;
}

} // namespace StoredTreeReader
