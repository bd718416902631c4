/*
 * Checks a stream laid over a ByteArray. The stream holds the byte order and the object encoding,
 * while the bytes, length and position belong to the array, so the tests rewind or misplace the
 * cursor on the array and then read through the stream.
 */
#include <vector>

#include "vm/builtins/bytes/Amf3Fixture.h"
#include "vm/builtins/bytes/ByteArray.h"
#include "vm/builtins/bytes/ByteArrayStream.h"

namespace razuvez {
namespace {

using Bytes = std::vector<uint8_t>;

class ByteArrayStreamTest : public Amf3Fixture {
protected:
    Bytes contents(ByteArray& array)
    {
        const uint8_t* data = array.dataPointer();
        return Bytes(data, data + array.length());
    }
};

TEST_F(ByteArrayStreamTest, TypedValuesFollowTheStreamsByteOrder)
{
    ByteArray array(toplevel, nullptr);
    ByteArrayStream stream(array);
    stream.writeU16(0x0102);
    stream.writeU32(0x03040506);
    stream.setEndian(DataIOBase::Endian::Little);
    stream.writeU16(0x0102);
    stream.writeDouble(1.0);
    // The first six bytes are big-endian, the order in force before setEndian is called. After the
    // switch 0x0102 lands as 2, 1, and 1.0 (0x3FF0000000000000) as six zeros, 0xF0, 0x3F.
    EXPECT_EQ(contents(array), (Bytes{1, 2, 3, 4, 5, 6, 2, 1, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));

    array.setPosition(0);
    stream.setEndian(DataIOBase::Endian::Big);
    EXPECT_EQ(stream.readU16(), 0x0102);
    EXPECT_EQ(stream.readU32(), 0x03040506u);
    stream.setEndian(DataIOBase::Endian::Little);
    EXPECT_EQ(stream.readU16(), 0x0102);
    EXPECT_EQ(stream.readDouble(), 1.0);
    EXPECT_EQ(stream.available(), 0u);
}

TEST_F(ByteArrayStreamTest, ReadingPastTheEndRaisesEOFErrorAndConsumesNothing)
{
    ByteArray array(toplevel, nullptr);
    ByteArrayStream stream(array);
    stream.writeU16(7);
    // One byte is left where two are needed, so the read has to fail as a whole and leave the
    // position at 1.
    array.setPosition(1);
    EXPECT_EQ(errorOf(raisedValue([&] { stream.readU16(); })), std::to_string(Toplevel::kEOFErrorClass) + " #2030");
    EXPECT_EQ(array.position(), 1u);
    // Position 5 lies past the length of 2; an unsigned 2 - 5 would wrap to a huge count, so
    // available() has to answer 0.
    array.setPosition(5);
    EXPECT_EQ(stream.available(), 0u);
}

TEST_F(ByteArrayStreamTest, WritingFromTheArraysOwnBytesWhileGrowingKeepsTheSource)
{
    ByteArray array(toplevel, nullptr);
    ByteArrayStream stream(array);
    const Bytes start{1, 2, 3, 4};
    stream.write(start.data(), 4);
    // Each pass appends the array to itself and doubles it, from 4 bytes to 4 << 12 = 16384. The
    // source points into the storage that growth may replace, so write must not lose the old bytes
    // before they are copied.
    for (int i = 0; i < 12; ++i)
        stream.write(array.dataPointer(), array.length());
    const Bytes all = contents(array);
    ASSERT_EQ(all.size(), 4u << 12);
    EXPECT_EQ(Bytes(all.end() - 4, all.end()), start);
}

TEST_F(ByteArrayStreamTest, ObjectsRoundTripThroughTheArrayInAmf3Only)
{
    ByteArray array(toplevel, nullptr);
    ByteArrayStream stream(array);
    VmObject* object = newObject();
    set(object, "a", string("b"));
    stream.writeObject(object->toAtom());
    stream.writeObject(object->toAtom());
    array.setPosition(0);
    const Atom first = stream.readObject();
    const Atom second = stream.readObject();
    // The same object written by two calls comes back as two objects, so no object reference
    // carries over from one call to the next.
    EXPECT_NE(first, second);
    EXPECT_EQ(textOf(get(second, "a")), "b");

    stream.setObjectEncoding(DataIOBase::kAmf0);
    const std::string argumentError = std::to_string(Toplevel::kArgumentErrorClass) + " #1508";
    EXPECT_EQ(errorOf(raisedValue([&] { stream.writeObject(trueAtom); })), argumentError);
    EXPECT_EQ(errorOf(raisedValue([&] { stream.readObject(); })), argumentError);
}

} // namespace
} // namespace razuvez
