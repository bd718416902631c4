// Reading the telemetry stream back: typed reads and their refusals, whole
// values written and read again to the same bytes, cycle groups, and the
// ring reader's all-or-nothing commands over bytes as they arrive.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "player/core/telemetry/Amf3Array.h"
#include "player/core/telemetry/Amf3CodecContext.h"
#include "player/core/telemetry/Amf3Containers.h"
#include "player/core/telemetry/Amf3Dictionary.h"
#include "player/core/telemetry/Amf3GenericObject.h"
#include "player/core/telemetry/Amf3MemoryStream.h"
#include "player/core/telemetry/Amf3ObjectVector.h"
#include "player/core/telemetry/Amf3ReadTables.h"
#include "player/core/telemetry/Amf3RingReader.h"
#include "player/core/telemetry/Amf3Value.h"
#include "player/core/telemetry/Amf3WriteTables.h"
#include "player/core/telemetry/TelemetryAmf3Writer.h"
#include "tests/player/core/telemetry/TelemetryBytes.h"

namespace coreplayer {
namespace {

using telemetry_test::Bytes;
using telemetry_test::bytesOf;

// One stream's tables, with a reader over bytes a test gives and a writer
// into bytes a test takes.
class StreamTables {
public:
    StreamTables() : context(&write, &read, &registry), input(&context), output(&context) {}

    // Puts the bytes into the one input stream and goes back to its start, because writing moves
    // the position. Each call replaces the bytes of the call before, so to read on within the same
    // bytes a test asks `input.reader()` instead.
    TelemetryAmf3Reader& readerOver(const Bytes& bytes)
    {
        input.reset();
        input.write(bytes.data(), bytes.size());
        input.rewind(0);
        return input.reader();
    }
    // Copies all the output so far and clears nothing, so a test that compares whole outputs needs
    // new tables for each case.
    Bytes written() const { return Bytes(output.data(), output.data() + output.length()); }

    // The context points at the three tables and the streams point at the context. Members are
    // built in the order of their declaration, so this order has to stay.
    Amf3WriteTables write;
    Amf3ReadTables read;
    Amf3ClassRegistry registry;
    Amf3CodecContext context;
    Amf3MemoryStream input;
    Amf3MemoryStream output;
};

TEST(TelemetryAmf3ReaderTest, TypedReadsOfNumbersAndStrings)
{
    StreamTables tables;
    int32_t integer = 0;
    // Four 0xFF bytes fill all 29 bits of the integer. Read as signed that is -1, while the
    // unsigned read below gives 2^29 - 1 = 536870911.
    EXPECT_TRUE(tables.readerOver(bytesOf({0x04, 0xFF, 0xFF, 0xFF, 0xFF})).readInt(integer));
    EXPECT_EQ(integer, -1);
    uint32_t unsignedValue = 0;
    EXPECT_TRUE(tables.readerOver(bytesOf({0x04, 0xFF, 0xFF, 0xFF, 0xFF})).readUInt(unsignedValue));
    EXPECT_EQ(unsignedValue, 536870911u);
    double number = 0;
    // The bytes hold an integer. A read for a double does not convert it but refuses it as bad
    // data.
    TelemetryAmf3Reader& refused = tables.readerOver(bytesOf({0x04, 0x01}));
    EXPECT_FALSE(refused.readDouble(number));
    EXPECT_EQ(refused.state(), TelemetryAmf3Reader::kBadData);
    // Doubles truncate towards zero and hold at the limits.
    const std::pair<double, int32_t> toInt[] = {{-2.9, -2}, {3e10, 2147483647}, {-3e10, -2147483648}};
    for (const auto& [from, to] : toInt) {
        StreamTables doubles;
        Bytes bytes = {0x05};
        uint64_t bits;
        std::memcpy(&bits, &from, sizeof bits);
        // Doubles travel with the most significant byte first, whatever the order of the machine.
        for (int i = 7; i >= 0; --i)
            bytes.push_back(uint8_t(bits >> (8 * i)));
        EXPECT_TRUE(doubles.readerOver(bytes).readInt(integer));
        EXPECT_EQ(integer, to) << from;
        EXPECT_TRUE(doubles.readerOver(bytes).readUInt(unsignedValue));
        // The unsigned read holds at its own limits: -2.9 and -3e10 give 0, and 3e10 gives
        // 4294967295.
        EXPECT_EQ(unsignedValue, from < 0 ? 0u : from > 4294967295.0 ? 4294967295u : uint32_t(from)) << from;
    }

    std::string text;
    bool isNull = false;
    // The markers for undefined and for null both read as a null string, and neither counts as an
    // error.
    for (int marker : {0x00, 0x01}) {
        EXPECT_TRUE(tables.readerOver(bytesOf({marker})).readString(text, isNull));
        EXPECT_TRUE(isNull);
    }
    // A string header is the length shifted left by one with the low bit set, so 0x01 is an inline
    // string of length 0. It is empty but not null.
    EXPECT_TRUE(tables.readerOver(bytesOf({0x06, 0x01})).readString(text, isNull));
    EXPECT_FALSE(isNull);
    EXPECT_EQ(text, "");
    EXPECT_EQ(tables.read.getString(0), nullptr) << "the empty string takes no index";
    // Header 0x03 is an inline text of one byte, which takes index 0. In the second string the
    // header 0x00 has its low bit clear and so refers to index 0.
    EXPECT_TRUE(tables.readerOver(bytesOf({0x06, 0x03, 'a', 0x06, 0x00})).readString(text, isNull));
    // Goes on in the same bytes after the first string; `readerOver` would start them again.
    TelemetryAmf3Reader& again = tables.input.reader();
    EXPECT_TRUE(again.readString(text, isNull));
    EXPECT_EQ(text, "a") << "a reference to string 0";
}

TEST(TelemetryAmf3ReaderTest, CopyingFromAnEmptySourceCopiesNothing)
{
    StreamTables tables;
    TelemetryAmf3Reader& reader = tables.readerOver({});
    // Three values are asked for and none is there: the count returned is of the values copied,
    // and the reader's state tells why it stopped.
    EXPECT_EQ(TelemetryAmf3Reader::copyValues(reader, tables.output.writer(), 3), 0);
    EXPECT_EQ(reader.state(), TelemetryAmf3Reader::kShortOfData);
}

// An anonymous class with sealed and dynamic members.
Bytes genericObjectBytes()
{
    // 0x2B is 0b101011: an inline object, inline traits, not externalizable, dynamic, and 0x2B >>
    // 4 = 2 sealed members. The class name `Pot` and the member names `a` and `b` follow, each
    // behind its length header.
    Bytes bytes = bytesOf({0x0A, 0x2B, 0x07, 'P', 'o', 't', 0x03, 'a', 0x03, 'b'});
    // The sealed values come in the order of their names and without them: `a` is the integer 5,
    // `b` the text "hi".
    bytes.insert(bytes.end(), {0x04, 0x05, 0x06, 0x05, 'h', 'i'});
    // The dynamic member `c` is true; the empty name 0x01 ends the dynamic members.
    bytes.insert(bytes.end(), {0x03, 'c', 0x03, 0x01});
    return bytes;
}

// Everything the reader makes, written again by the writer, gives the
// bytes it came from: a table of whole values.
TEST(TelemetryAmf3ReaderTest, WholeValuesReadAndWrittenAgainGiveTheSameBytes)
{
    // Header 0x05 gives two dense elements, yet the named part comes first: `k` is 7 and the empty
    // name 0x01 ends it. The elements "x" and true follow.
    Bytes arrayBytes = bytesOf({0x09, 0x05, 0x03, 'k', 0x04, 0x07, 0x01, 0x06, 0x03, 'x', 0x03});
    // Two elements (0x05), a length that is not fixed (0x00) and the element class `T`. The
    // elements added below are the object and a null.
    Bytes vectorBytes = bytesOf({0x10, 0x05, 0x00, 0x03, 'T'});
    const Bytes object = genericObjectBytes();
    vectorBytes.insert(vectorBytes.end(), object.begin(), object.end());
    vectorBytes.insert(vectorBytes.end(), {0x01});
    struct Case {
        const char* what;
        Bytes bytes;
    } const cases[] = {
        {"an object of an unknown class", genericObjectBytes()},
        {"an array with a name and two elements", arrayBytes},
        {"a vector of objects", vectorBytes},
        {"a dictionary", bytesOf({0x11, 0x03, 0x01, 0x04, 0x01, 0x06, 0x03, 'v'})},
        {"an XML document", bytesOf({0x07, 0x07, '<', 'a', '>'})},
        {"XML", bytesOf({0x0B, 0x07, '<', 'b', '>'})},
        {"a date", bytesOf({0x08, 0x01, 0x40, 0, 0, 0, 0, 0, 0, 0})},
        {"a byte array", bytesOf({0x0C, 0x05, 0xAA, 0xBB})},
        {"a vector of int", bytesOf({0x0D, 0x05, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 2})},
        {"a vector of double", bytesOf({0x0F, 0x03, 0x00, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0})},
        {"an array holding itself", bytesOf({0x09, 0x03, 0x01, 0x09, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New tables for each case let references count from 0 again, as the array that holds
        // itself needs: its element 0x09 0x00 refers to object 0, the array.
        StreamTables tables;
        TelemetryAmf3Reader& reader = tables.readerOver(c.bytes);
        Amf3Value value;
        ASSERT_TRUE(reader.readValue(value));
        EXPECT_EQ(reader.state(), TelemetryAmf3Reader::kGood);
        // Nothing may be left over. A reader that stopped early could still give a good state.
        EXPECT_EQ(tables.input.available(), 0u);
        tables.output.writer().writeValue(value);
        EXPECT_EQ(tables.written(), c.bytes);
        tables.read.clearObjects();
    }
}

// The object that holds itself is one cycle group; with its last outside
// reference it goes, although its member still refers to it.
TEST(TelemetryAmf3ReaderTest, AnObjectHoldingItselfGoesWithItsLastOutsideReference)
{
    StreamTables tables;
    // 0x13 is an inline object with inline traits, not dynamic, with one sealed member. The value
    // of `self` is 0x0A 0x00, a reference to object 0, which is the object still being read.
    TelemetryAmf3Reader& reader = tables.readerOver(bytesOf({0x0A, 0x13, 0x03, 'S', 0x09, 's', 'e', 'l', 'f', 0x0A, 0x00}));
    Amf3Value value;
    ASSERT_TRUE(reader.readValue(value));
    auto* object = static_cast<Amf3GenericObject*>(value.payload.object);
    ASSERT_NE(object->group(), nullptr);
    EXPECT_EQ(object->sealedValue(0)->payload.object, object);
    // The read table holds references of its own to the objects it has met. Once they are gone,
    // the count below is that of `value` alone.
    tables.read.clearObjects();
    EXPECT_EQ(object->group()->count, 1) << "the value's reference alone";
    // Under the leak check, the group's memory goes here.
    value.destroy();
}

// An object made while a group is open (here a dictionary's first value,
// replaced by its second and so held by the table alone) takes uncounted
// references to members: it joins the group rather than outlive it and
// release them as if counted. Under the address checker the group's
// members would otherwise be freed while the table still held them.
TEST(TelemetryAmf3ReaderTest, AnObjectMadeWhileAGroupIsOpenGoesWithTheGroup)
{
    StreamTables tables;
    // Objects take their index as they begin: A is 0, the array 1, the dictionary 2 and N 3. So
    // 0x0A 0x00 refers to A and 0x09 0x02 to the array.
    TelemetryAmf3Reader& reader = tables.readerOver(bytesOf({
        0x0A, 0x23, 0x03, 'A', 0x03, 'a', 0x03, 'b',
        0x09, 0x03, 0x01, 0x0A, 0x00,                         // a: [the object itself]
        0x11, 0x05, 0x00,                                     // b: a dictionary of two entries
        0x04, 0x01, 0x0A, 0x13, 0x03, 'N', 0x03, 'x', 0x09, 0x02, // 1: {x: the array}
        0x04, 0x01, 0x04, 0x00,                               // 1 again: 0
    }));
    Amf3Value value;
    ASSERT_TRUE(reader.readValue(value));
    ASSERT_NE(value.payload.object->group(), nullptr);
    // The table lets go first, and with it goes the last hold on N, while `value` still keeps A
    // and the array alive. Destroying `value` then ends the group.
    tables.read.clearObjects();
    value.destroy();
}

TEST(TelemetryAmf3ReaderTest, BadDataAndNestingPastTheLimitAreRefused)
{
    // A header holds an index above its flag bits. 0x0A 0x05 asks for traits 5 >> 2 = 1, 0x06 0x04
    // for string 4 >> 1 = 2 and 0x0A 0x02 for object 1, none of which the new tables contain. The
    // vector header 0xFF 0xFF 0xFF 0x01 claims 268435328 elements, which its few bytes cannot
    // hold.
    struct Case {
        const char* what;
        Bytes bytes;
        // The state tells the two refusals apart: `kShortOfData` where the bytes end before the
        // value does, `kBadData` where the value itself is not acceptable.
        int32_t state;
    } cases[] = {
        {"a marker above 17", bytesOf({0x20}), TelemetryAmf3Reader::kBadData},
        {"a traits reference never defined", bytesOf({0x0A, 0x05}), TelemetryAmf3Reader::kBadData},
        {"a string reference never defined", bytesOf({0x06, 0x04}), TelemetryAmf3Reader::kBadData},
        {"an object reference never defined", bytesOf({0x0A, 0x02}), TelemetryAmf3Reader::kBadData},
        {"a vector longer than its bytes", bytesOf({0x0E, 0xFF, 0xFF, 0xFF, 0x01, 0x00}),
         TelemetryAmf3Reader::kShortOfData},
        {"an object vector longer than its bytes", bytesOf({0x10, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x01}),
         TelemetryAmf3Reader::kShortOfData},
        {"a cut-short string", bytesOf({0x06, 0x09, 'a'}), TelemetryAmf3Reader::kShortOfData},
        {"an XML reference to an array", bytesOf({0x09, 0x03, 0x01, 0x0B, 0x00}), TelemetryAmf3Reader::kBadData},
        {"an object reference to a date", bytesOf({0x09, 0x05, 0x01, 0x08, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0x0A, 0x02}),
         TelemetryAmf3Reader::kBadData},
        {"a byte starting no value inside an array", bytesOf({0x09, 0x05, 0x01, 0x04, 0x01, 0x20}),
         TelemetryAmf3Reader::kBadData},
        {"a 0xFF inside a dictionary", bytesOf({0x11, 0x03, 0x00, 0x04, 0x01, 0xFF}), TelemetryAmf3Reader::kBadData},
        {"an object vector longer than any command", {}, TelemetryAmf3Reader::kBadData},
        {"nesting past the limit", {}, TelemetryAmf3Reader::kBadData},
    };
    // The last two cases get their bytes here and are found by their distance from the end of the
    // table, so a new case has to go in before them.
    Case& longVector = cases[std::size(cases) - 2];
    const uint32_t elements = TelemetryAmf3Reader::kMaxObjectVectorLength + 1;
    const uint32_t header = elements << 1 | 1u;
    // The four-byte form of the header: three bytes carry seven bits each with the high bit set,
    // and the last carries all eight. The 0x00 and 0x01 after it are the fixed flag and an empty
    // class name.
    longVector.bytes = bytesOf({0x10, int(0x80 | (header >> 22)), int(0x80 | ((header >> 15) & 0x7F)),
                                int(0x80 | ((header >> 8) & 0x7F)), int(header & 0xFF), 0x00, 0x01});
    // One null for each element, so the bytes do not run short and the refusal comes from the
    // length limit.
    longVector.bytes.resize(longVector.bytes.size() + elements, 0x01);
    Case& nesting = cases[std::size(cases) - 1];
    // Each round opens an array of one element without names, which holds the next. The loop
    // includes `kMaxDepth`, so there is one array more than the limit.
    for (int32_t i = 0; i <= TelemetryAmf3Reader::kMaxDepth; ++i)
        nesting.bytes.insert(nesting.bytes.end(), {0x09, 0x03, 0x01});
    nesting.bytes.push_back(0x01);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // With tables kept from an earlier case, a reference meant to be undefined could find an
        // entry.
        StreamTables tables;
        TelemetryAmf3Reader& reader = tables.readerOver(c.bytes);
        Amf3Value value;
        EXPECT_FALSE(reader.readValue(value));
        EXPECT_EQ(reader.state(), c.state);
        // Objects read before the refusal can still be in the table, such as the array that the
        // wrong XML reference points at.
        tables.read.clearObjects();
    }
}

TEST(TelemetryAmf3ReaderTest, DictionaryKeys)
{
    Amf3Dictionary dictionary(0, false);
    Amf3Value undefinedKey, nullKey, one, oneDouble, yes, empty, first, second;
    undefinedKey.setNothing(kAmf3Undefined);
    nullKey.setNothing(kAmf3Null);
    one.setInteger(1);
    oneDouble.setDouble(1.0);
    yes.setBoolean(true);
    empty.setText("", true);
    first.setText("first", true);
    second.setText("second", true);
    EXPECT_EQ(empty.hash(), 0u);
    // Equal hashes make 1 and true meet in the lookup, so the comparison of keys has to look at
    // the kind of value too.
    EXPECT_EQ(one.hash(), yes.hash()) << "they hash alike, yet are different keys";

    dictionary.set(undefinedKey, first);
    dictionary.set(nullKey, second);
    EXPECT_EQ(dictionary.entryCount(), 1u) << "undefined and null are one key";
    EXPECT_STREQ(dictionary.get(undefinedKey)->payload.text, "second");
    dictionary.set(one, first);
    dictionary.set(yes, first);
    dictionary.set(oneDouble, first);
    // The four keys are undefined or null, the integer 1, true and the double 1.0. Integer and
    // double stay apart although the numbers are equal.
    EXPECT_EQ(dictionary.entryCount(), 4u);
    // Setting a key that is present replaces its value and adds no entry.
    dictionary.set(one, second);
    EXPECT_EQ(dictionary.entryCount(), 4u);
    EXPECT_STREQ(dictionary.get(one)->payload.text, "second");
    // Takes out one of two keys with the same hash.
    EXPECT_TRUE(dictionary.remove(yes));
    EXPECT_FALSE(dictionary.has(yes));
    EXPECT_TRUE(dictionary.has(oneDouble));
}

TEST(TelemetryAmf3ReaderTest, AnArraysAssociativeNamesWalkAndStartOver)
{
    StreamTables tables;
    // Header 0x01 means no dense elements. The names `a` and `b` hold 1 and 2, and the empty name
    // ends them.
    TelemetryAmf3Reader& reader =
        tables.readerOver(bytesOf({0x09, 0x01, 0x03, 'a', 0x04, 0x01, 0x03, 'b', 0x04, 0x02, 0x01}));
    Amf3Array* array = nullptr;
    ASSERT_TRUE(reader.readArray(array));
    // The null that ends the first round also takes the walk back to the first name, so the second
    // round sees the same names without a call to reset.
    for (int round = 0; round < 2; ++round) {
        EXPECT_STREQ(array->nextAssociativeName(), "a");
        // After a name the associative reader stands at the value of that name. Copying exactly
        // one value leads on to the next name.
        TelemetryAmf3Reader::copyValues(array->associativeReader(), tables.output.writer(), 1);
        EXPECT_STREQ(array->nextAssociativeName(), "b");
        TelemetryAmf3Reader::copyValues(array->associativeReader(), tables.output.writer(), 1);
        EXPECT_EQ(array->nextAssociativeName(), nullptr);
    }
    // `readArray` hands the caller a reference of its own, apart from the one in the read table,
    // and both have to be given up.
    array->release();
    tables.read.clearObjects();
}

TEST(TelemetryAmf3ReaderTest, ReferenceTables)
{
    Amf3WriteTables write;
    EXPECT_EQ(write.findString("a"), -1);
    // A skipped string takes an index without being findable: it uses up 0, so "a" gets 1. The
    // three skipped objects below push the date to 3 in the same way.
    write.skipString();
    write.addString("a");
    EXPECT_EQ(write.findString("a"), 1);
    Amf3Date date(0);
    write.skipObject();
    write.skipObject();
    write.skipObject();
    write.addObject(&date);
    EXPECT_EQ(write.findObject(&date), 3);
    write.clearObjects();
    write.addObject(&date);
    EXPECT_EQ(write.findObject(&date), 0);
    write.addString("b");
    EXPECT_EQ(write.findString("b"), 2) << "string indices go on";
    // The date lives on the stack and is destroyed before `write`, so the table gives it up here.
    write.clearObjects();

    Amf3ReadTables read;
    read.addString("kept");
    // Rollback returns to the mark: "kept" stays at 0, "x" and "y" go, and "z" takes index 1,
    // which "x" had.
    read.mark();
    read.addString("x");
    read.addString("y");
    read.rollback();
    EXPECT_EQ(read.getString(1), nullptr);
    EXPECT_EQ(read.getString(2), nullptr);
    read.addString("z");
    ASSERT_NE(read.getString(1), nullptr);
    EXPECT_EQ(*read.getString(1), "z");

    Amf3LinkedReadTables linkedRead;
    Amf3LinkedWriteTables linkedWrite(linkedRead);
    auto* held = new Amf3Date(1);
    held->retain();
    // Where the plain table answers -1 for something it has not met, the linked one enters it and
    // gives its new index. The read table then finds the same object under that index, with no
    // bytes in between.
    const int32_t index = linkedWrite.findObject(held);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(linkedRead.getObject(index), held);
    EXPECT_EQ(linkedWrite.findString("s"), 0);
    EXPECT_EQ(*linkedRead.getString(0), "s");
    held->release();
}

// A peer's stream as it arrives.
class RingFixture : public CommandInputListener {
public:
    // The ring gets this fixture as its listener and starts with room for 1024 bytes.
    RingFixture() : context(&write, &read, &registry), ring(context, *this, 1024) {}
    // Takes every command that is complete so far. The fixture keeps the references in `parsed`
    // and releases them in its destructor, while the tables still exist.
    void inputReady() override
    {
        ++ready;
        Amf3Object* object = nullptr;
        while (ring.parseNext(object))
            parsed.push_back(object);
    }
    ~RingFixture() override
    {
        for (Amf3Object* object : parsed)
            object->release();
    }

    Amf3WriteTables write;
    Amf3ReadTables read;
    Amf3ClassRegistry registry;
    Amf3CodecContext context;
    Amf3RingReader ring;
    std::vector<Amf3Object*> parsed;
    int32_t ready = 0;
};

// An object of class `R` whose only sealed member `met` is a text of the given length. The whole
// takes 20 bytes for a length of 10 and 3011 for 3000.
Bytes objectWithText(size_t length)
{
    Bytes bytes = bytesOf({0x0A, 0x13, 0x03, 'R'});
    bytes.insert(bytes.end(), {0x07, 'm', 'e', 't'});
    const std::string text(length, 'q');
    Bytes header;
    // A length of 10 gives 21, a single byte. A length of 3000 gives 6001, written as 0xAE 0x71.
    uint32_t u29 = uint32_t(length) << 1 | 1u;
    // Two or three U29 bytes are enough for the texts here.
    if (u29 >= 0x4000)
        header = {uint8_t((u29 >> 14) | 0x80), uint8_t(((u29 >> 7) & 0x7F) | 0x80), uint8_t(u29 & 0x7F)};
    else if (u29 >= 0x80)
        header = {uint8_t((u29 >> 7) | 0x80), uint8_t(u29 & 0x7F)};
    else
        header = {uint8_t(u29)};
    bytes.push_back(0x06);
    bytes.insert(bytes.end(), header.begin(), header.end());
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

TEST(TelemetryAmf3ReaderTest, TheRingReadsACommandSplitOverTwoBlocks)
{
    RingFixture peer;
    const Bytes request = objectWithText(10);
    // Seven bytes end inside the name `met`, after the class name has been read. The failed
    // attempt has to leave no trace, since the next one starts again from the first byte.
    peer.ring.feed(request.data(), 7);
    Amf3Object* object = nullptr;
    EXPECT_FALSE(peer.ring.parseNext(object));
    EXPECT_EQ(peer.ring.state(), TelemetryAmf3Reader::kGood);
    EXPECT_EQ(peer.ring.available(), 7u) << "nothing consumed";
    peer.ring.feed(request.data() + 7, request.size() - 7);
    ASSERT_TRUE(peer.ring.parseNext(object));
    EXPECT_STREQ(object->traits().className(), "R");
    object->release();
    EXPECT_FALSE(peer.ring.broken());
}

TEST(TelemetryAmf3ReaderTest, TheRingDoublesForACommandLargerThanItself)
{
    RingFixture peer;
    const Bytes request = objectWithText(3000);
    peer.ring.feed(request.data(), request.size());
    EXPECT_GE(peer.ready, 1);
    Amf3Object* object = nullptr;
    // The listener may have taken the command during the feed, or it may still be waiting in the
    // ring. The second half is evaluated only when nothing was parsed, so the command is not taken
    // twice.
    ASSERT_TRUE(peer.parsed.size() == 1 || peer.ring.parseNext(object));
    if (object)
        peer.parsed.push_back(object);
    // 3011 bytes need two doublings: 1024 to 2048 to 4096.
    EXPECT_EQ(peer.ring.capacity(), 4096u);
    ASSERT_EQ(peer.parsed.size(), 1u);
    const auto* generic = static_cast<const Amf3GenericObject*>(peer.parsed[0]);
    EXPECT_EQ(std::string(generic->sealedValue(0)->payload.text), std::string(3000, 'q'));
}

TEST(TelemetryAmf3ReaderTest, TheRingDropsOtherTopLevelValues)
{
    RingFixture peer;
    // The integer 5 stands before the object. It is no command, so `parseNext` passes over it and
    // gives the object.
    Bytes bytes = bytesOf({0x04, 0x05});
    const Bytes request = objectWithText(3);
    bytes.insert(bytes.end(), request.begin(), request.end());
    peer.ring.feed(bytes.data(), bytes.size());
    Amf3Object* object = nullptr;
    ASSERT_TRUE(peer.ring.parseNext(object));
    object->release();
    // An integer last of all is dropped and not read again.
    const Bytes integer = bytesOf({0x04, 0x06});
    peer.ring.feed(integer.data(), integer.size());
    EXPECT_FALSE(peer.ring.parseNext(object));
    EXPECT_EQ(peer.ring.available(), 0u);
    peer.ring.feed(request.data(), request.size());
    ASSERT_TRUE(peer.ring.parseNext(object));
    object->release();
}

TEST(TelemetryAmf3ReaderTest, BadBytesBreakTheRingForGood)
{
    // One marker that does not exist and one reference to traits never defined. More input could
    // mend neither, unlike a command that is merely cut short.
    for (const Bytes& bad : {bytesOf({0x20}), bytesOf({0x0A, 0x05})}) {
        RingFixture peer;
        peer.ring.feed(bad.data(), bad.size());
        const Bytes request = objectWithText(3);
        // A whole, well-formed command after the bad bytes must not bring the stream back.
        peer.ring.feed(request.data(), request.size());
        Amf3Object* object = nullptr;
        EXPECT_FALSE(peer.ring.parseNext(object));
        EXPECT_TRUE(peer.ring.broken());
        EXPECT_FALSE(peer.ring.parseNext(object));
    }
}

// A value that would outgrow the ring's cap breaks the stream instead.
TEST(TelemetryAmf3ReaderTest, TheRingStopsGrowingAtItsCap)
{
    RingFixture peer;
    // The header announces a text of 134217727 bytes, so the ring has to keep growing while it
    // waits for the end.
    const Bytes start = bytesOf({0x06, 0xBF, 0xFF, 0xFF, 0xFF});
    peer.ring.feed(start.data(), start.size());
    const Bytes block(64 * 1024, 'z');
    // The bound on `fed` ends the loop even if the ring never breaks, so a failure shows in the
    // checks below and not as a hang.
    for (uint32_t fed = 0; fed <= Amf3RingReader::kMaxCapacity && !peer.ring.broken(); fed += uint32_t(block.size()))
        peer.ring.feed(block.data(), block.size());
    EXPECT_TRUE(peer.ring.broken());
    EXPECT_EQ(peer.ring.capacity(), Amf3RingReader::kMaxCapacity);
}

} // namespace
} // namespace coreplayer
