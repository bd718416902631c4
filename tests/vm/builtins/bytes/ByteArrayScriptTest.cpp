/*
 * Exercises the script-visible ByteArray members of the started builtin library: typed reads and
 * writes, text, bulk copies, atomic swaps, sharing, indexed access and borrowed storage. Tests
 * mostly call a member by name through the fixture's outcome, get and assign, which return text,
 * and errorHead shortens a raised error to its id so that results and errors can stand in the same
 * table. Some steps go to the native object instead, for state that scripts cannot set up, such as
 * a domain memory subscriber, the in-use flag or copy-on-write data.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/builtins/bytes/ByteArrayInUseScope.h"
#include "vm/builtins/bytes/ByteArrayScriptFixture.h"
#include "vm/core/Domain.h"
#include "vm/core/DomainEnv.h"

namespace razuvez {
namespace {

using Bytes = std::vector<uint8_t>;

// The error id of what a call raised ("#2030"), or the result itself.
std::string errorHead(const std::string& raised)
{
    const size_t start = raised.find("Error #");
    if (start == std::string::npos)
        return raised;
    const size_t id = start + 6;
    // Cuts from the '#' to the next colon: "RangeError: Error #1506: The..." gives "#1506". The
    // search starts at the id, so the colon after the class name is not taken, and without a later
    // colon the rest of the text is returned.
    return raised.substr(id, raised.find(':', id) - id);
}

class ByteArrayScriptTest : public ByteArrayScriptFixture {};

// The same two bytes 01 00 read as 1 or 256 depending on the order, and FF FE as -2 or 65534
// depending on the sign. Any byte other than 0 is true. Three bytes are too few for an int, which
// raises #2030 instead of giving a partial value.
TEST_F(ByteArrayScriptTest, TypedReadsFollowTheByteOrder)
{
    struct Case {
        Bytes bytes;
        const char* endian;
        const char* reader;
        std::string expected;
    };
    const Case cases[] = {
        {{0x01, 0x00}, "littleEndian", "readShort", "1"},
        {{0x01, 0x00}, "bigEndian", "readShort", "256"},
        {{0xFF}, "bigEndian", "readByte", "-1"},
        {{0xFF}, "bigEndian", "readUnsignedByte", "255"},
        {{0xFF, 0xFE}, "bigEndian", "readShort", "-2"},
        {{0xFF, 0xFE}, "bigEndian", "readUnsignedShort", "65534"},
        {{0xFF, 0xFF, 0xFF, 0xFE}, "bigEndian", "readInt", "-2"},
        {{0xFF, 0xFF, 0xFF, 0xFE}, "bigEndian", "readUnsignedInt", "4294967294"},
        {{0x3F, 0xC0, 0x00, 0x00}, "bigEndian", "readFloat", "1.5"},
        {{0x00, 0x00, 0xC0, 0x3F}, "littleEndian", "readFloat", "1.5"},
        {{0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18}, "bigEndian", "readDouble", "3.141592653589793"},
        {{0x02}, "bigEndian", "readBoolean", "true"},
        {{0x00}, "bigEndian", "readBoolean", "false"},
        {{0x00, 0x00, 0x00}, "bigEndian", "readInt", "#2030"},
        {{}, "bigEndian", "readByte", "#2030"},
    };
    for (const Case& c : cases) {
        ByteArrayObject* bytes = newByteArray(c.bytes);
        ASSERT_EQ(assign(bytes, "endian", str(c.endian)), "");
        EXPECT_EQ(errorHead(outcome(bytes, c.reader)), c.expected) << c.reader << " " << c.endian;
        // A failing read leaves the position where it was.
        if (c.expected.starts_with("#")) {
            EXPECT_EQ(get(bytes, "position"), "0");
        }
    }
}

// Values are cut to the width written: 0x12345 keeps 0x2345 as a short, and 300 keeps 44 as a
// byte. The byte order also applies to the length in front of writeUTF's text, so "ab" starts with
// 2, 0 in little endian.
TEST_F(ByteArrayScriptTest, TypedWritesStoreTheirLowBitsInTheByteOrder)
{
    struct Case {
        const char* writer;
        Atom value;
        const char* endian;
        Bytes expected;
    };
    const Case cases[] = {
        {"writeShort", integer(0x12345), "bigEndian", {0x23, 0x45}},
        {"writeShort", integer(0x12345), "littleEndian", {0x45, 0x23}},
        {"writeByte", integer(300), "bigEndian", {44}},
        {"writeInt", integer(-2), "bigEndian", {0xFF, 0xFF, 0xFF, 0xFE}},
        {"writeUnsignedInt", integer(1), "littleEndian", {1, 0, 0, 0}},
        {"writeFloat", core->atomFromDouble(1.5), "bigEndian", {0x3F, 0xC0, 0x00, 0x00}},
        {"writeDouble", core->atomFromDouble(-2.0), "bigEndian", {0xC0, 0, 0, 0, 0, 0, 0, 0}},
        {"writeBoolean", trueAtom, "bigEndian", {1}},
        {"writeUTFBytes", str("h\xC3\xA9"), "bigEndian", {'h', 0xC3, 0xA9}},
        {"writeUTF", str("ab"), "littleEndian", {2, 0, 'a', 'b'}},
    };
    for (const Case& c : cases) {
        ByteArrayObject* bytes = newByteArray();
        ASSERT_EQ(assign(bytes, "endian", str(c.endian)), "");
        EXPECT_EQ(outcome(bytes, c.writer, {c.value}), "undefined") << c.writer;
        EXPECT_EQ(bytesOf(bytes), c.expected) << c.writer;
        // The position ends just behind the bytes written, the length prefix included.
        EXPECT_EQ(get(bytes, "position"), std::to_string(c.expected.size())) << c.writer;
    }
}

TEST_F(ByteArrayScriptTest, WritingPastTheEndExtendsTheArray)
{
    ByteArrayObject* bytes = newByteArray({1, 2});
    // Moving the position past the end is allowed and does not lengthen the array by itself.
    // Reading there fails, and the write below fills the gap at indexes 2 to 4 with zeros before
    // it stores the 9 at index 5.
    ASSERT_EQ(assign(bytes, "position", integer(5)), "");
    EXPECT_EQ(errorHead(outcome(bytes, "readByte")), "#2030");
    outcome(bytes, "writeByte", {integer(9)});
    EXPECT_EQ(bytesOf(bytes), (Bytes{1, 2, 0, 0, 0, 9}));
    // A shorter length pulls the position back.
    ASSERT_EQ(assign(bytes, "length", integer(3)), "");
    EXPECT_EQ(get(bytes, "position"), "3");
    EXPECT_EQ(get(bytes, "bytesAvailable"), "0");
}

TEST_F(ByteArrayScriptTest, UtfTextHasASixteenBitLimitAndReadsUpToItsFirstNul)
{
    ByteArrayObject* longest = newByteArray();
    const std::string text65535(65535, 'x');
    EXPECT_EQ(outcome(longest, "writeUTF", {str(text65535.c_str())}), "undefined");
    // The 65535 bytes of text plus the two-byte length. One more byte of text does not fit that
    // length and raises #2006.
    EXPECT_EQ(get(longest, "length"), "65537");
    const std::string text65536(65536, 'x');
    EXPECT_EQ(errorHead(outcome(newByteArray(), "writeUTF", {str(text65536.c_str())})), "#2006");
    EXPECT_EQ(errorHead(outcome(newByteArray(), "writeUTF", {nullObjectAtom})), "#2007");

    struct Case {
        Bytes bytes;
        std::string text;
    };
    // Each input is five bytes long. The byte order mark is dropped, and text stops at the first
    // NUL, but the position still moves over all five bytes.
    const Case cases[] = {
        {{0xEF, 0xBB, 0xBF, 'A', 'B'}, "AB"},
        {{'A', 0, 'B', 'C', 'D'}, "A"},
        {{'h', 0xC3, 0xA9, 'l', 'o'}, "h\xC3\xA9lo"},
    };
    for (const Case& c : cases) {
        ByteArrayObject* bytes = newByteArray(c.bytes);
        EXPECT_EQ(outcome(bytes, "readUTFBytes", {integer(5)}), c.text);
        EXPECT_EQ(get(bytes, "position"), "5");
    }
    // Asking for more bytes than are left raises an error; the text is not shortened.
    EXPECT_EQ(errorHead(outcome(newByteArray({'a'}), "readUTFBytes", {integer(2)})), "#2030");
    // The length 0, 2 is read in the default big-endian order.
    EXPECT_EQ(outcome(newByteArray({0, 2, 'o', 'k'}), "readUTF"), "ok");
}

TEST_F(ByteArrayScriptTest, BulkCopiesCheckTheirRanges)
{
    // Reading nothing from an exhausted array still extends the target to the offset.
    ByteArrayObject* target = newByteArray();
    // A void method called with its optional arguments left out answers undefined.
    EXPECT_EQ(outcome(newByteArray(), "readBytes", {target->toAtom(), integer(10)}), "undefined");
    EXPECT_EQ(get(target, "length"), "10");

    ByteArrayObject* source = newByteArray({1, 2, 3, 4});
    ByteArrayObject* copy = newByteArray();
    // The offset applies to the target and the count to the source: bytes 1, 2 land at index 1,
    // behind a zero. The source's position is now 2, so only two bytes are left and asking for
    // three below raises #2030.
    outcome(source, "readBytes", {copy->toAtom(), integer(1), integer(2)});
    EXPECT_EQ(bytesOf(copy), (Bytes{0, 1, 2}));
    EXPECT_EQ(errorHead(outcome(source, "readBytes", {copy->toAtom(), integer(0), integer(3)})),
              "#2030");
    EXPECT_EQ(errorHead(outcome(source, "readBytes", {nullObjectAtom})), "#2007");

    ByteArrayObject* out = newByteArray();
    // An offset equal to the source's length is valid and writes nothing. An offset beyond it, 3
    // of 2 below, raises #2006.
    EXPECT_EQ(errorHead(outcome(out, "writeBytes", {newByteArray({1, 2, 3})->toAtom(), integer(3)})).find("#"), std::string::npos);
    EXPECT_EQ(get(out, "length"), "0");
    EXPECT_EQ(errorHead(outcome(out, "writeBytes", {newByteArray({1, 2})->toAtom(), integer(3)})),
              "#2006");
    // The offset is within range here, but 1 + 4 goes past the four bytes of the source.
    EXPECT_EQ(errorHead(outcome(out, "writeBytes", {source->toAtom(), integer(1), integer(4)})),
              "#2006");
    // For writeBytes the offset applies to the source, so the bytes at indexes 1 and 2 are copied.
    outcome(out, "writeBytes", {source->toAtom(), integer(1), integer(2)});
    EXPECT_EQ(bytesOf(out), (Bytes{2, 3}));
}

TEST_F(ByteArrayScriptTest, EndianAndObjectEncodingAcceptOnlyTheirValues)
{
    ByteArrayObject* bytes = newByteArray();
    EXPECT_EQ(get(bytes, "endian"), "bigEndian");
    EXPECT_EQ(assign(bytes, "endian", str("littleEndian")), "");
    EXPECT_EQ(get(bytes, "endian"), "littleEndian");
    // Names are case-sensitive. The message check that follows looks for the name of the
    // parameter, "type".
    EXPECT_EQ(errorHead(assign(bytes, "endian", str("BigEndian"))), "#2008");
    EXPECT_NE(assign(bytes, "endian", str("BigEndian")).find("type"), std::string::npos);
    EXPECT_EQ(errorHead(assign(bytes, "endian", nullObjectAtom)), "#2007");

    EXPECT_EQ(get(bytes, "objectEncoding"), "3");
    // Of the values tried, 0 and 3 are accepted and 1 is refused with a message that names the
    // property.
    EXPECT_NE(assign(bytes, "objectEncoding", integer(1)).find("objectEncoding"), std::string::npos);
    EXPECT_EQ(assign(bytes, "objectEncoding", integer(0)), "");
    // This VM writes AMF3 only; the player's toplevel brings AMF0.
    EXPECT_EQ(errorHead(outcome(bytes, "writeObject", {integer(1)})), "#1508");

    ClassClosure* byteArrayClass = builtinClass(builtin::classes::zephyl_utils_ByteArray);
    EXPECT_EQ(get(byteArrayClass, "defaultObjectEncoding"), "3");
    // The class-wide default is taken up by arrays constructed afterwards, as the new array below
    // shows.
    ASSERT_EQ(assign(byteArrayClass, "defaultObjectEncoding", integer(0)), "");
    EXPECT_EQ(get(newByteArray(), "objectEncoding"), "0");
}

TEST_F(ByteArrayScriptTest, ToStringReadsByteOrderMarks)
{
    struct Case {
        Bytes bytes;
        std::string text;
    };
    // The mark selects the decoding and is left out of the text. UTF-16 input with an odd byte at
    // the end drops that byte, so FF FE 41 00 42 gives "A".
    const Case cases[] = {
        {{0xFF, 0xFE, 'A', 0, 'B', 0}, "AB"},
        {{0xFF, 0xFE, 'A', 0, 'B'}, "A"},
        {{0xFE, 0xFF, 0, 'A', 0, 'B'}, "AB"},
        {{0xEF, 0xBB, 0xBF, 'h', 'i'}, "hi"},
        {{'h', 0xC3, 0xA9}, "h\xC3\xA9"},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcome(newByteArray(c.bytes), "toString"), c.text);
    // Two bytes alone take the plain path, whose stray bytes read as Latin-1.
    EXPECT_EQ(outcome(newByteArray({0xFF, 0xFE}), "toString"), "\xC3\xBF\xC3\xBE");
    // The JSON form is the fixed name, not the contents, even for an array that is empty.
    EXPECT_EQ(outcome(newByteArray(), "toJSON", {str("")}), "ByteArray");
}

// The swap answers the old value whether or not it happened. An index must be a multiple of 4 with
// a whole word behind it: in eight bytes, 2 and 5 are misaligned and 8 is already the end.
TEST_F(ByteArrayScriptTest, AtomicCompareAndSwapOfWordsAndLength)
{
    struct Case {
        int32_t index;
        int32_t expected;
        std::string result;
    };
    const Case cases[] = {
        {4, 0, "0"},
        {4, 5, "0"},
        {2, 0, "#1506"},
        {5, 0, "#1506"},
        {8, 0, "#1506"},
    };
    for (const Case& c : cases) {
        ByteArrayObject* bytes = newByteArray({0, 0, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(errorHead(outcome(bytes, "atomicCompareAndSwapIntAt", {integer(c.index), integer(c.expected), integer(7)})),
                  c.result) << c.index;
        // A swap that happened leaves 7 for the next one to see.
        if (c.index == 4 && c.expected == 0) {
            // Expecting 5 does not match the stored 7, so this call only reports the 7 and leaves
            // it in place.
            EXPECT_EQ(outcome(bytes, "atomicCompareAndSwapIntAt", {integer(4), integer(5), integer(9)}), "7");
        }
    }
    EXPECT_EQ(errorHead(outcome(newByteArray(), "atomicCompareAndSwapIntAt", {integer(0), integer(0), integer(1)})),
              "#1506");

    ByteArrayObject* six = newByteArray({1, 2, 3, 4, 5, 6});
    // The expected length 5 is wrong, so the answer is the real length 6 and nothing changes. With
    // 6 expected, the next swap answers the old length and sets 100.
    EXPECT_EQ(outcome(six, "atomicCompareAndSwapLength", {integer(5), integer(100)}), "6");
    EXPECT_EQ(get(six, "length"), "6");
    EXPECT_EQ(outcome(six, "atomicCompareAndSwapLength", {integer(6), integer(100)}), "6");
    EXPECT_EQ(get(six, "length"), "100");
}

// Both ways of shrinking below 1024 raise #1506, but the swap raises a plain Error and the length
// setter a RangeError. The swap to 1024 still finds 2048, which proves that the two refused calls
// changed nothing.
TEST_F(ByteArrayScriptTest, TheLengthSwapKeepsTheDomainMemoryMinimumWithAPlainError)
{
    ByteArrayObject* bytes = newByteArray(Bytes(2048));
    DomainEnv* env = hold(DomainEnv::create(core, Domain::create(core, nullptr), nullptr));
    ASSERT_TRUE(bytes->byteArray().addDomainMemorySubscriber(env));
    const std::string raised = outcome(bytes, "atomicCompareAndSwapLength", {integer(2048), integer(1023)});
    EXPECT_TRUE(raised.starts_with("Error: Error #1506")) << raised;
    EXPECT_TRUE(assign(bytes, "length", integer(1023)).starts_with("RangeError: Error #1506"));
    EXPECT_EQ(outcome(bytes, "atomicCompareAndSwapLength", {integer(2048), integer(1024)}), "2048");
    EXPECT_EQ(get(bytes, "length"), "1024");
    bytes->byteArray().removeDomainMemorySubscriber(env);
}

TEST_F(ByteArrayScriptTest, ShareableTurnsOnOnceAndNotUnderANativeThatRefusesSharing)
{
    ByteArrayObject* bytes = newByteArray();
    EXPECT_EQ(get(bytes, "shareable"), "false");
    ASSERT_EQ(assign(bytes, "shareable", trueAtom), "");
    // Turning it off raises nothing and has no effect, so only the value read afterwards shows
    // that the array stays shareable.
    ASSERT_EQ(assign(bytes, "shareable", falseAtom), "");
    EXPECT_EQ(get(bytes, "shareable"), "true");

    ByteArrayObject* held = newByteArray();
    // Sets the flag directly, without a scope, to show that the flag alone is what makes the
    // setter refuse.
    held->byteArray().setInUse(true);
    EXPECT_EQ(errorHead(assign(held, "shareable", trueAtom)), "#3735");
    EXPECT_EQ(get(held, "shareable"), "false");
}

TEST_F(ByteArrayScriptTest, AnInUseScopeRefusesShareableArraysAndHoldsOffSharingWhileItLasts)
{
    ByteArrayObject* bytes = newByteArray();
    std::string inside;
    // The error is caught inside the callback, so the scope ends normally and the same assignment
    // succeeds right after it.
    ByteArrayInUseScope::run(bytes->byteArray(), [&] { inside = errorHead(assign(bytes, "shareable", trueAtom)); });
    EXPECT_EQ(inside, "#3735");
    ASSERT_EQ(assign(bytes, "shareable", trueAtom), "");

    bool ran = false;
    // The array is shareable by now, so the scope refuses before it runs the callback, and ran
    // stays false.
    EXPECT_EQ(errorHead(raisedText([&] { ByteArrayInUseScope::run(bytes->byteArray(), [&] { ran = true; }); })),
              "#3735");
    EXPECT_FALSE(ran);

    // An error raised inside the call ends the scope on its way out.
    ByteArrayObject* other = newByteArray();
    // The callback's own #2006 has to come out unchanged, and the in-use flag must be cleared
    // although the callback never returned.
    EXPECT_EQ(errorHead(raisedText(
                  [&] { ByteArrayInUseScope::run(other->byteArray(), [&] { toplevel->throwRangeError(2006); }); })),
              "#2006");
    EXPECT_FALSE(other->byteArray().isInUse());
}

TEST_F(ByteArrayScriptTest, SingleBytesByIndex)
{
    ByteArrayObject* bytes = newByteArray({1, 2, 3});
    const Atom array = bytes->toAtom();
    EXPECT_EQ(property(array, "1"), intAtom(2));
    // Reading past the end by index gives undefined, unlike the typed reads, which raise #2030.
    EXPECT_EQ(bytes->getByAtom(intAtom(5)), undefinedAtom);
    // Writing past the end extends the array with zeros at 3 and 4, and 300 is cut to its low
    // byte, 44.
    bytes->setByAtom(intAtom(5), intAtom(300));
    EXPECT_EQ(bytesOf(bytes), (Bytes{1, 2, 3, 0, 0, 44}));
    // An index may also come as a string. Index 6 is one past the last byte, so it is absent.
    EXPECT_TRUE(bytes->hasByAtom(str("5")));
    EXPECT_FALSE(bytes->hasByIndex(6));
    // -1 is no index: an ordinary name, missing on the sealed class.
    EXPECT_EQ(errorHead(raisedText([&] { bytes->getByAtom(intAtom(-1)); })), "#1069");
    // The largest 32-bit index would need a length of 2^32, which raises the out-of-memory error.
    EXPECT_EQ(errorHead(raisedText([&] { bytes->setByIndex(0xFFFFFFFF, intAtom(1)); })), "#1000");
}

TEST_F(ByteArrayScriptTest, WritesIntoBorrowedBytesLeaveTheOwnersBytesAlone)
{
    // Static, so that the borrowed bytes outlive the test's frame and the array that points at
    // them.
    static uint8_t embedded[] = {1, 2, 3, 4};
    String* owner = core->internCString("the owner of the embedded bytes");
    ByteArrayObject* bytes = newByteArray();
    bytes->byteArray().setCopyOnWriteData(owner, embedded, 4);
    // Borrowed bytes count as no capacity of the array's own, which is how they differ from
    // ordinary storage.
    EXPECT_EQ(bytes->byteArray().ownedCapacity(), 0u);
    EXPECT_EQ(bytes->byteArray().copyOnWriteOwner(), owner);
    EXPECT_EQ(outcome(bytes, "readUnsignedByte"), "1");
    // The read before this moved the position to 1, so the 9 replaces the second byte. This first
    // write makes the array copy the bytes; the indexed write after it goes into the copy.
    outcome(bytes, "writeByte", {integer(9)});
    bytes->setByIndex(2, intAtom(7));
    EXPECT_EQ(bytesOf(bytes), (Bytes{1, 9, 7, 4}));
    EXPECT_EQ(Bytes(embedded, embedded + 4), (Bytes{1, 2, 3, 4}));
    // Storage of its own: twice the borrowed length, 4096 bytes at least.
    EXPECT_EQ(bytes->byteArray().buffer()->capacity(), 4096u);
    // Once the array has storage of its own, it lets go of the owner.
    EXPECT_EQ(bytes->byteArray().copyOnWriteOwner(), nullptr);
}

TEST_F(ByteArrayScriptTest, ClearEmptiesTheArrayAndRewinds)
{
    ByteArrayObject* bytes = newByteArray({1, 2, 3});
    ASSERT_EQ(assign(bytes, "position", integer(2)), "");
    EXPECT_EQ(outcome(bytes, "clear"), "undefined");
    EXPECT_EQ(get(bytes, "length"), "0");
    EXPECT_EQ(get(bytes, "position"), "0");
    // The storage itself is given up, not just the length set to 0.
    EXPECT_EQ(bytes->byteArray().buffer()->capacity(), 0u);
}

} // namespace
} // namespace razuvez
