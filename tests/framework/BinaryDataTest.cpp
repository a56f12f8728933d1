/*
 * Tests the BinaryData Writer and Reader, which write and read fixed-width fields, size fields,
 * raw bytes, bit sequences, optionals, sequences, nested blocks and typed object records over a
 * byte buffer in big- or little-endian mode. A size field is a marker byte and an 8-byte value. An
 * object record is a 19-byte header of 8-byte type id, 2-byte version and size field, followed by
 * the body the object writes. Most tests pair a round trip with failures, checking that a failed
 * call returns false and where it leaves the position.
 */
#include "framework/BinaryData.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace vantor::BinaryData;

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Copies only the bytes up to the position, so unused room at the end of the buffer is left out.
Bytes bytesOf (const Writer& writer)
{
    return Bytes (writer.getData(), writer.getData() + writer.getPosition());
}

// A record with a body of a given size; write fills it with a counting pattern, read records what
// it was handed.
class TestObject : public Object
{
public:
    explicit TestObject (std::uint64_t bodySize, std::uint64_t typeId = makeTypeId ("LdMtrWHs"))
        : bodySize (bodySize), typeId (typeId)
    {
    }

    std::uint64_t getTypeId() const override { return typeId; }
    std::uint16_t getVersion() const override { return 1; }
    std::uint64_t getSize() const override { return bodySize; }

    // Writes bytes 0, 1, 2 and so on, each cast to one byte, and returns false at the first that
    // does not fit; otherwise returns writeResult, so a test can make the object itself report
    // failure.
    bool write (Writer& writer) const override
    {
        for (std::uint64_t i = 0; i < bodySize; ++i)
            if (!writer.write (static_cast<std::uint8_t> (i)))
                return false;
        return writeResult;
    }

    // Records the version and the size of the reader it is handed, which is the body alone, then
    // consumes bytesToConsume single bytes and ignores whether they succeed.
    bool read (std::uint16_t version, Reader& reader) override
    {
        readVersion = version;
        bodyBytesSeen = reader.getSize();
        for (std::uint64_t i = 0; i < bytesToConsume; ++i)
        {
            std::uint8_t b = 0;
            reader.read (b);
        }
        return readResult;
    }

    std::uint64_t bodySize;
    std::uint64_t typeId;
    bool writeResult = true;
    bool readResult = true;
    std::uint64_t bytesToConsume = 0;
    std::uint16_t readVersion = 0;
    std::uint64_t bodyBytesSeen = 0;
};

struct EncodingCase
{
    const char* name;
    std::function<bool (Writer&)> write;
    Bytes bigEndian;
    Bytes littleEndian;
};
} // namespace

// Each field goes into a writer of exactly its encoded width and into one a byte short. The size
// field's 8-byte value follows the mode's byte order after the marker; a bool takes one byte in
// either mode.
TEST (BinaryData, FieldEncodingsInBothByteOrders)
{
    const std::vector<EncodingCase> cases = {
        {"int32", [] (Writer& w) { return w.write (std::int32_t (1)); }, {0, 0, 0, 1}, {1, 0, 0, 0}},
        {"float", [] (Writer& w) { return w.write (1.0f); }, {0x3F, 0x80, 0, 0}, {0, 0, 0x80, 0x3F}},
        {"double",
         [] (Writer& w) { return w.write (1.0); },
         {0x3F, 0xF0, 0, 0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"uint64",
         [] (Writer& w) { return w.write (std::uint64_t (0x0102030405060708ull)); },
         {1, 2, 3, 4, 5, 6, 7, 8},
         {8, 7, 6, 5, 4, 3, 2, 1}},
        {"size",
         [] (Writer& w) { return w.writeSize (3); },
         {0x6E, 0, 0, 0, 0, 0, 0, 0, 3},
         {0x6E, 3, 0, 0, 0, 0, 0, 0, 0}},
        {"bool", [] (Writer& w) { return w.write (true); }, {1}, {1}},
        {"negative int32", [] (Writer& w) { return w.write (std::int32_t (-2)); }, {0xFF, 0xFF, 0xFF, 0xFE},
         {0xFE, 0xFF, 0xFF, 0xFF}},
    };
    for (const auto& c : cases)
    {
        for (int mode : {bigEndian, littleEndian})
        {
            const auto& expected = mode == bigEndian ? c.bigEndian : c.littleEndian;
            // A new Writer's buffer starts as zeros, which the short-writer check below relies on.
            Writer exact (expected.size(), mode);
            EXPECT_TRUE (c.write (exact)) << c.name;
            EXPECT_EQ (bytesOf (exact), expected) << c.name << " mode " << mode;

            // One byte short: the write fails, writes nothing and keeps the position.
            Writer tooSmall (expected.size() - 1, mode);
            EXPECT_FALSE (c.write (tooSmall)) << c.name;
            // A size field that breaks off keeps its marker written, so it is left out of the
            // nothing-written check.
            if (std::string (c.name) != "size")
            {
                EXPECT_EQ (tooSmall.getPosition(), 0u) << c.name;
                EXPECT_EQ (Bytes (tooSmall.getData(), tooSmall.getData() + tooSmall.getSize()),
                           Bytes (expected.size() - 1, 0))
                    << c.name;
            }
        }
    }
}

TEST (BinaryData, ReadsWhatWasWritten)
{
    for (int mode : {bigEndian, littleEndian})
    {
        // 45 bytes: 1 each for uint8 and bool, 4 for int32 and float, 8 for uint64, int64 and
        // double, 9 for the size field, 2 raw bytes. Ending exactly at the size shows each field
        // used that width.
        Writer w (1 + 1 + 4 + 4 + 8 + 8 + 8 + 9 + 2, mode);
        ASSERT_TRUE (w.write (std::uint8_t (0xAB)));
        ASSERT_TRUE (w.write (false));
        ASSERT_TRUE (w.write (std::int32_t (-123456)));
        ASSERT_TRUE (w.write (-2.5f));
        ASSERT_TRUE (w.write (std::uint64_t (0xFEDCBA9876543210ull)));
        ASSERT_TRUE (w.write (std::int64_t (-5)));
        ASSERT_TRUE (w.write (1.0e-300));
        ASSERT_TRUE (w.writeSize (77));
        ASSERT_TRUE (w.writeBytes ("hi", 2));
        EXPECT_EQ (w.getPosition(), w.getSize());

        Reader r (w.getData(), w.getSize(), mode);
        std::uint8_t b = 0;
        bool flag = true;
        std::int32_t i = 0;
        float f = 0;
        std::uint64_t u = 0;
        std::int64_t s = 0;
        double d = 0;
        std::uint64_t n = 0;
        char text[2] = {};
        ASSERT_TRUE (r.read (b));
        ASSERT_TRUE (r.read (flag));
        ASSERT_TRUE (r.read (i));
        ASSERT_TRUE (r.read (f));
        ASSERT_TRUE (r.read (u));
        ASSERT_TRUE (r.read (s));
        ASSERT_TRUE (r.read (d));
        ASSERT_TRUE (r.readSize (n));
        ASSERT_TRUE (r.readBytes (text, 2));
        EXPECT_EQ (b, 0xAB);
        EXPECT_FALSE (flag);
        EXPECT_EQ (i, -123456);
        EXPECT_EQ (f, -2.5f);
        EXPECT_EQ (u, 0xFEDCBA9876543210ull);
        EXPECT_EQ (s, -5);
        EXPECT_EQ (d, 1.0e-300);
        EXPECT_EQ (n, 77u);
        EXPECT_EQ (text[0], 'h');
        EXPECT_EQ (text[1], 'i');

        // Every read at the end fails and keeps the position.
        EXPECT_FALSE (r.read (b));
        EXPECT_FALSE (r.read (i));
        EXPECT_FALSE (r.read (u));
        EXPECT_FALSE (r.readSize (n));
        EXPECT_FALSE (r.readBytes (text, 1));
        EXPECT_EQ (r.getPosition(), r.getSize());
    }
}

// A 55-byte body gives a 74-byte record: 8 type-id bytes, version 1 as 0x00 0x01, and a size field
// whose last byte 0x37 is 55.
TEST (BinaryData, RecordHeaderBytes)
{
    TestObject object (55);
    Writer w (55 + 19, bigEndian);
    ASSERT_TRUE (w.writeObject (object));
    const Bytes header (w.getData(), w.getData() + 19);
    const Bytes expected = {0x4C, 0x64, 0x4D, 0x74, 0x72, 0x57, 0x48, 0x73, 0x00, 0x01,
                            0x6E, 0,    0,    0,    0,    0,    0,    0,    0x37};
    EXPECT_EQ (header, expected);
    EXPECT_EQ (w.getPosition(), w.getSize());
    EXPECT_EQ (getSerialisedSize (object), 74u);

    // The type identifier keeps its character order in either byte-order mode.
    Writer little (55 + 19, littleEndian);
    ASSERT_TRUE (little.writeObject (object));
    EXPECT_EQ (Bytes (little.getData(), little.getData() + 8), Bytes (expected.begin(), expected.begin() + 8));
    // makeTypeId puts the first character in the lowest byte, yet both modes write the header with
    // the first character first.
    EXPECT_EQ (makeTypeId ("TpMtrWHs") & 0xFF, std::uint64_t ('T'));
}

TEST (BinaryData, WriteObjectOneByteShortWritesNothing)
{
    TestObject object (10);
    // 28 bytes for a 29-byte record: the whole record is checked before writing, so nothing is
    // written.
    Writer w (10 + 19 - 1, bigEndian);
    EXPECT_FALSE (w.writeObject (object));
    EXPECT_EQ (w.getPosition(), 0u);
    EXPECT_EQ (Bytes (w.getData(), w.getData() + w.getSize()), Bytes (w.getSize(), 0));

    // A body size near the top of the range must not wrap the room check around.
    TestObject huge (~std::uint64_t (0) - 5);
    // Body size 2^64 - 6 plus 19 header bytes would wrap past zero in 64 bits; the write must
    // still be refused.
    Writer small (64, bigEndian);
    EXPECT_FALSE (small.writeObject (huge));
    EXPECT_EQ (small.getPosition(), 0u);
}

TEST (BinaryData, ReadObjectFailures)
{
    // A valid 23-byte record is corrupted one way per case; expectedPosition shows how far
    // readObject got, and in no case is the object's read called.
    TestObject source (4);
    Writer w (4 + 19, bigEndian);
    ASSERT_TRUE (w.writeObject (source));
    const Bytes record = bytesOf (w);

    struct Case
    {
        const char* name;
        std::function<void (Bytes&)> corrupt;
        std::size_t length;
        std::uint64_t expectedPosition;
    };
    // 18 bytes cannot hold the header, so nothing is read. Byte 10 is the size marker, so a wrong
    // one stops at 11. A body size of 5 with 4 bytes left, or a changed type-id byte, fails after
    // the whole header at 19.
    const std::vector<Case> cases = {
        {"18 bytes", [] (Bytes&) {}, 18, 0},
        {"bad size marker", [] (Bytes& b) { b[10] = 0x6F; }, record.size(), 11},
        {"body longer than the bytes", [] (Bytes& b) { b[18] = 5; }, record.size(), 19},
        {"other type", [] (Bytes& b) { b[7] = 'x'; }, record.size(), 19},
    };
    for (const auto& c : cases)
    {
        Bytes bytes = record;
        c.corrupt (bytes);
        Reader r (bytes.data(), c.length, bigEndian);
        TestObject target (4);
        EXPECT_FALSE (r.readObject (target)) << c.name;
        EXPECT_EQ (r.getPosition(), c.expectedPosition) << c.name;
        EXPECT_EQ (target.bodyBytesSeen, 0u) << c.name;
    }
}

TEST (BinaryData, ReadObjectEndsAtTheRecordWhateverTheObjectRead)
{
    // The 25-byte record sits in a 28-byte buffer, so the 3 trailing bytes show that reading stops
    // at the record's end.
    TestObject source (6);
    Writer w (6 + 19 + 3, bigEndian);
    ASSERT_TRUE (w.writeObject (source));
    for (std::uint64_t consumed : {0u, 2u, 6u})
    {
        for (bool result : {true, false})
        {
            Reader r (w.getData(), w.getSize(), bigEndian);
            TestObject target (6);
            target.bytesToConsume = consumed;
            target.readResult = result;
            // readObject returns the object's own result and moves to 25 whether the object read
            // 0, 2 or all 6 body bytes.
            EXPECT_EQ (r.readObject (target), result);
            EXPECT_EQ (r.getPosition(), 25u);
            EXPECT_EQ (target.bodyBytesSeen, 6u);
            EXPECT_EQ (target.readVersion, 1);
        }
    }
}

TEST (BinaryData, EmptyWritersRefuseEveryWrite)
{
    // A writer made from a mode alone and one of size 0 both have no buffer; every write that
    // needs a byte fails, while writing zero bytes from null succeeds.
    Writer modeOnly (bigEndian);
    Writer zero (0, bigEndian);
    for (Writer* w : {&modeOnly, &zero})
    {
        EXPECT_EQ (w->getData(), nullptr);
        EXPECT_EQ (w->getSize(), 0u);
        EXPECT_FALSE (w->write (std::uint8_t (1)));
        EXPECT_FALSE (w->write (true));
        EXPECT_FALSE (w->write (std::int32_t (1)));
        EXPECT_FALSE (w->write (1.0f));
        EXPECT_FALSE (w->write (std::uint64_t (1)));
        EXPECT_FALSE (w->write (1.0));
        EXPECT_FALSE (w->writeSize (1));
        EXPECT_FALSE (w->writeBytes ("x", 1));
        EXPECT_TRUE (w->writeBytes (nullptr, 0));
        EXPECT_FALSE (w->writeObject (TestObject (0)));
        EXPECT_EQ (w->getPosition(), 0u);
    }
}

TEST (BinaryData, PositionsAfterPartialSizeFields)
{
    // Room for the marker only: the marker stays written, the position is after it.
    Writer w (5, bigEndian);
    // 5 bytes hold the marker but not the 8-byte value: the marker stays and the position is 1.
    EXPECT_FALSE (w.writeSize (3));
    EXPECT_EQ (w.getPosition(), 1u);
    EXPECT_EQ (w.getData()[0], 0x6E);

    const Bytes shortSize = {0x6E, 0, 0, 0};
    Reader r (shortSize.data(), shortSize.size(), bigEndian);
    std::uint64_t n = 0;
    // Reading breaks off the same way: after a marker with too few bytes, or a wrong marker, the
    // position is 1, unlike readBits and readSequence, which return to where they started.
    EXPECT_FALSE (r.readSize (n));
    EXPECT_EQ (r.getPosition(), 1u);

    const Bytes wrongMarker = {0x6D, 0, 0, 0, 0, 0, 0, 0, 3};
    Reader r2 (wrongMarker.data(), wrongMarker.size(), bigEndian);
    EXPECT_FALSE (r2.readSize (n));
    EXPECT_EQ (r2.getPosition(), 1u);
}

TEST (BinaryData, SetPositionAndGuardedWriteAtTheEnd)
{
    Writer w (4, bigEndian);
    // setPosition clamps to the size, for writers and readers alike; a default Reader has size 0.
    w.setPosition (100);
    EXPECT_EQ (w.getPosition(), 4u);
    // At the end a 4-byte write fails and the position stays at 4.
    EXPECT_FALSE (w.write (std::int32_t (7)));
    EXPECT_EQ (w.getPosition(), 4u);

    const Bytes bytes = {1, 2, 3};
    Reader r (bytes.data(), bytes.size(), bigEndian);
    r.setPosition (9);
    EXPECT_EQ (r.getPosition(), 3u);
    Reader empty;
    empty.setPosition (5);
    EXPECT_EQ (empty.getPosition(), 0u);
}

TEST (BinaryData, ReadBlockViewsTheParent)
{
    const Bytes bytes = {1, 2, 3, 4, 5};
    Reader r (bytes.data(), bytes.size(), littleEndian);
    r.setPosition (1);
    // The block shares the parent's bytes from the current position, starts at 0 in the parent's
    // mode, and moves the parent past it.
    Reader block = r.readBlock (3);
    EXPECT_EQ (block.getData(), bytes.data() + 1);
    EXPECT_EQ (block.getSize(), 3u);
    EXPECT_EQ (block.getPosition(), 0u);
    EXPECT_EQ (block.getByteOrderMode(), littleEndian);
    EXPECT_EQ (r.getPosition(), 4u);

    // Only 1 byte is left, so asking for 2 returns an empty big-endian reader and the parent keeps
    // its position.
    Reader tooLong = r.readBlock (2);
    EXPECT_EQ (tooLong.getData(), nullptr);
    EXPECT_EQ (tooLong.getSize(), 0u);
    EXPECT_EQ (tooLong.getByteOrderMode(), bigEndian);
    EXPECT_EQ (r.getPosition(), 4u);
}

TEST (BinaryData, BitSequences)
{
    std::vector<bool> bits (10, false);
    bits[0] = bits[3] = bits[8] = bits[9] = true;
    // 10 bits take a 9-byte size field plus 2 bytes.
    Writer w (getSerialisedSizeOfBits (10), bigEndian);
    EXPECT_EQ (w.getSize(), 11u);
    ASSERT_TRUE (w.writeBits (bits));
    // Bits fill each byte from its lowest bit: bits 0 and 3 give 1 + 8 = 0x09, bits 8 and 9 give
    // 0x03.
    EXPECT_EQ (w.getData()[9], 0x09);
    EXPECT_EQ (w.getData()[10], 0x03);

    Reader r (w.getData(), w.getSize(), bigEndian);
    std::vector<bool> back;
    ASSERT_TRUE (r.readBits (back));
    EXPECT_EQ (back, bits);

    // A bit count larger than the bytes left is refused before anything is sized.
    const Bytes corrupt = {0x6E, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01};
    // The count claims far more bits than the one byte left; readBits fails without resizing the
    // vector and returns the position to 0.
    Reader bad (corrupt.data(), corrupt.size(), bigEndian);
    std::vector<bool> untouched (3, true);
    EXPECT_FALSE (bad.readBits (untouched));
    EXPECT_EQ (untouched.size(), 3u);
    EXPECT_EQ (bad.getPosition(), 0u);
}

TEST (BinaryData, OptionalsAndSequences)
{
    // 27 bytes: the absent optional takes its presence byte, the present one a presence byte and
    // 4, the sequence a size field and three 4-byte values.
    Writer w (1 + 1 + 4 + 9 + 3 * 4, bigEndian);
    ASSERT_TRUE (writeOptional (w, false, [] (Writer&) { return true; }));
    ASSERT_TRUE (writeOptional (w, true, [] (Writer& x) { return x.write (std::int32_t (42)); }));
    const std::vector<std::int32_t> values = {7, -8, 9};
    ASSERT_TRUE (writeSequence (w, values, [] (Writer& x, std::int32_t v) { return x.write (v); }));
    EXPECT_EQ (w.getPosition(), w.getSize());

    // The sequence no longer fits: the position returns to where it started.
    const auto before = w.getPosition();
    EXPECT_FALSE (writeSequence (w, values, [] (Writer& x, std::int32_t v) { return x.write (v); }));
    EXPECT_EQ (w.getPosition(), before);

    Bytes bytes = bytesOf (w);
    bytes[1] = 2; // any non-zero presence byte counts as present
    Reader r (bytes.data(), bytes.size(), bigEndian);
    // a starts with a value to show that reading an absent optional calls the reset callback.
    std::optional<std::int32_t> a = 5, b;
    auto readInt = [] (std::optional<std::int32_t>& target) {
        return [&target] (Reader& x) {
            std::int32_t v = 0;
            if (!x.read (v))
                return false;
            target = v;
            return true;
        };
    };
    ASSERT_TRUE (readOptional (r, readInt (a), [&] { a.reset(); }));
    ASSERT_TRUE (readOptional (r, readInt (b), [&] { b.reset(); }));
    EXPECT_FALSE (a.has_value());
    ASSERT_TRUE (b.has_value());
    EXPECT_EQ (*b, 42);
    std::vector<std::int32_t> back;
    // Reads the count, then each element through the given reader, restoring the values in order.
    ASSERT_TRUE (readSequence (r, back, 4, [] (Reader& x, std::int32_t& v) { return x.read (v); }));
    EXPECT_EQ (back, values);

    // A corrupt element count is refused before the vector is sized.
    const Bytes corrupt = {0x6E, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1};
    // A count of 2^64 - 1 is refused without sizing the vector, and the position returns to 0.
    Reader bad (corrupt.data(), corrupt.size(), bigEndian);
    std::vector<std::int32_t> untouched;
    EXPECT_FALSE (readSequence (bad, untouched, 4, [] (Reader& x, std::int32_t& v) { return x.read (v); }));
    EXPECT_TRUE (untouched.empty());
    EXPECT_EQ (bad.getPosition(), 0u);

    // A truncated optional value leaves the optional and the position as they were.
    const Bytes truncated = {1, 0, 0};
    // Presence byte 1 but only 2 of the 4 value bytes: readOptional fails, kept stays 9 and the
    // position rewinds to 0.
    Reader cut (truncated.data(), truncated.size(), bigEndian);
    std::optional<std::int32_t> kept = 9;
    EXPECT_FALSE (readOptional (cut, readInt (kept), [&] { kept.reset(); }));
    EXPECT_EQ (kept, 9);
    EXPECT_EQ (cut.getPosition(), 0u);
}

TEST (BinaryData, ByteBlocksAndWriterCopies)
{
    Writer child (3, bigEndian);
    child.writeBytes ("abc", 3);
    // Copying a Writer copies its buffer into new storage with the same contents.
    Writer copy = child;
    EXPECT_NE (copy.getData(), child.getData());
    EXPECT_EQ (Bytes (copy.getData(), copy.getData() + 3), Bytes ({'a', 'b', 'c'}));

    Writer parent (9 + 3, bigEndian);
    // writeBlock stores a size field and the 3 bytes, filling the 12-byte parent exactly;
    // readBlock into a Writer sizes it to 3 and fills it.
    ASSERT_TRUE (parent.writeBlock (copy));
    Reader r (parent.getData(), parent.getSize(), bigEndian);
    Writer restored (bigEndian);
    ASSERT_TRUE (r.readBlock (restored));
    EXPECT_EQ (restored.getSize(), 3u);
    EXPECT_EQ (Bytes (restored.getData(), restored.getData() + 3), Bytes ({'a', 'b', 'c'}));

    // Resizing to 0 leaves no buffer and resets the position.
    restored.resize (0);
    EXPECT_EQ (restored.getData(), nullptr);
    EXPECT_EQ (restored.getPosition(), 0u);
}
