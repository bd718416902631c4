/*
 * Pins down how AbcCursor decodes integers, doubles and raw runs of bytes, and that it refuses
 * reads which would cross the end. The cases feed a Read short byte lists and check the returned
 * bool and, on success, the decoded value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vm/abc/AbcCursor.h"

namespace razuvez {
namespace {

// Each read runs over a vector of exactly the given bytes, so a read past
// the end would be an overflow the address sanitizer reports.
struct Read {
    // Declared ahead of cursor, whose initializer takes pointers into it; members are initialized
    // in declaration order.
    std::vector<uint8_t> bytes;
    AbcCursor cursor;
    explicit Read(std::vector<uint8_t> b) : bytes(std::move(b)), cursor(bytes.data(), bytes.data() + bytes.size()) {}
};

TEST(AbcCursorTest, VariableLengthIntegersTakeSevenBitsPerByte)
{
    uint32_t value = 0;
    EXPECT_TRUE(Read({0x80, 0x01}).cursor.readU30(value));
    EXPECT_EQ(value, 128u);
    EXPECT_TRUE(Read({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}).cursor.readU32(value));
    EXPECT_EQ(value, 0xFFFFFFFFu);
    // The fifth byte lands at bit 28: 0x03 fills bits 28 and 29, the highest of a u30, while the
    // 0x04 below sets bit 30 and is refused.
    EXPECT_TRUE(Read({0xFF, 0xFF, 0xFF, 0xFF, 0x03}).cursor.readU30(value));
    EXPECT_EQ(value, (1u << 30) - 1);
    EXPECT_FALSE(Read({0x80, 0x80, 0x80, 0x80, 0x04}).cursor.readU30(value));
}

TEST(AbcCursorTest, FifthByteEndsTheIntegerWhateverItsTopBit)
{
    Read read({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x2A});
    uint32_t value = 0;
    EXPECT_TRUE(read.cursor.readU32(value));
    EXPECT_EQ(value, 0xFFFFFFFFu);
    uint8_t next = 0;
    EXPECT_TRUE(read.cursor.readByte(next));
    EXPECT_EQ(next, 0x2A);
}

TEST(AbcCursorTest, EveryByteOfAnIntegerIsCheckedAgainstTheEnd)
{
    uint32_t value = 0;
    for (size_t length = 1; length < 5; ++length) {
        // Every 0x80 announces another byte, so each length from 1 to 4 runs out before the
        // integer ends.
        Read read(std::vector<uint8_t>(length, 0x80));
        EXPECT_FALSE(read.cursor.readU32(value)) << length;
        EXPECT_LE(read.cursor.position(), read.cursor.end());
    }
    EXPECT_FALSE(Read({}).cursor.readU30(value));
}

TEST(AbcCursorTest, DataMayEndExactlyAtTheEndOfTheBlock)
{
    Read read({3, 'a', 'b', 'c'});
    uint32_t length = 0;
    const uint8_t* start = nullptr;
    ASSERT_TRUE(read.cursor.readU30(length));
    EXPECT_TRUE(read.cursor.skip(length, start));
    EXPECT_EQ(start, read.bytes.data() + 1);
    EXPECT_EQ(read.cursor.bytesLeft(), 0u);

    Read shortRead({4, 'a', 'b', 'c'});
    ASSERT_TRUE(shortRead.cursor.readU30(length));
    EXPECT_FALSE(shortRead.cursor.skip(length, start));
}

TEST(AbcCursorTest, DoublesAreLittleEndianAndWhollyInside)
{
    double value = 0;
    // The bytes read as 0x4004000000000000: sign 0, exponent 1, mantissa 1.25, hence 2.5.
    EXPECT_TRUE(Read({0, 0, 0, 0, 0, 0, 0x04, 0x40}).cursor.readDouble(value));
    EXPECT_EQ(value, 2.5);
    EXPECT_FALSE(Read({0, 0, 0, 0, 0, 0, 0x04}).cursor.readDouble(value));
}

} // namespace
} // namespace razuvez
