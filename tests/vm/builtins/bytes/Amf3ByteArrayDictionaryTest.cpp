/*
 * Checks how ByteArray and Dictionary objects travel in AMF3, in both directions and against
 * literal bytes. The helpers construct real instances through their script classes, and the tests
 * pass these through encode and decode or give decode bytes written by hand. Lengths and counts
 * share a number with a flag in the lowest bit: n inline items are written as 2n + 1, while an
 * even value 2i refers back to object i.
 */
#include <gtest/gtest.h>

#include <vector>

#include "vm/builtins/bytes/Amf3Fixture.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/DictionaryObject.h"
#include "vm/core/HeapHashtable.h"

namespace razuvez {
namespace {

using Bytes = std::vector<uint8_t>;

class Amf3ByteArrayDictionaryTest : public Amf3Fixture {
protected:
    ByteArrayObject* byteArray(const Bytes& bytes)
    {
        ClassClosure* byteArrayClass = builtinClass(builtin::classes::zephyl_utils_ByteArray);
        // argv[0] holds the class itself and is not counted, so the argument count here is 0;
        // dictionary passes its weak flag in argv[1] with a count of 1.
        Atom argv[1] = {byteArrayClass->toAtom()};
        auto* object = hold(static_cast<ByteArrayObject*>(atomObject(byteArrayClass->construct(0, argv))));
        object->stream().write(bytes.data(), uint32_t(bytes.size()));
        return object;
    }

    DictionaryObject* dictionary(bool weakKeys)
    {
        ClassClosure* dictionaryClass = builtinClass(builtin::classes::zephyl_utils_Dictionary);
        Atom argv[2] = {dictionaryClass->toAtom(), weakKeys ? trueAtom : falseAtom};
        return hold(static_cast<DictionaryObject*>(atomObject(dictionaryClass->construct(1, argv))));
    }

    static Bytes contents(Atom byteArrayAtom)
    {
        ByteArray& array = static_cast<ByteArrayObject*>(atomObject(byteArrayAtom))->byteArray();
        // The end is taken from the array's length and not from the size of its buffer, which may
        // be larger.
        return Bytes(array.buffer()->data(), array.buffer()->data() + array.length());
    }
};

TEST_F(Amf3ByteArrayDictionaryTest, ByteArraysTravelAsTheirBytesAndAsReferences)
{
    ByteArrayObject* bytes = byteArray({1, 2, 3});
    // 0x07 is 3 * 2 + 1, three bytes inline. In the array below, 0x05 announces two elements and
    // 0x01 ends the empty named part. The second element is 0x0C 0x02, a reference to object 1,
    // because the array itself took index 0.
    EXPECT_EQ(encode(bytes->toAtom()), (Bytes{0x0C, 0x07, 1, 2, 3}));
    EXPECT_EQ(encode(newArray({bytes->toAtom(), bytes->toAtom()})->toAtom()),
              (Bytes{0x09, 0x05, 0x01, 0x0C, 0x07, 1, 2, 3, 0x0C, 0x02}));

    const Atom back = decode({0x09, 0x05, 0x01, 0x0C, 0x07, 1, 2, 3, 0x0C, 0x02});
    const Atom first = atomObject(back)->getByIndex(0);
    EXPECT_EQ(contents(first), (Bytes{1, 2, 3}));
    // Equal atoms show that the reference was read back as the same object and not as a second
    // copy of the bytes.
    EXPECT_EQ(atomObject(back)->getByIndex(1), first);
    EXPECT_EQ(contents(decode({0x0C, 0x01})), Bytes{});
}

TEST_F(Amf3ByteArrayDictionaryTest, DictionariesKeepTheirKeysAndWeakFlag)
{
    SKIP_UNDER_COLLECTOR_STRESS("the weak copy's decoded key must last until its entries are counted");
    VmObject* key = newObject();
    DictionaryObject* strong = dictionary(false);
    strong->setByAtom(key->toAtom(), string("object"));
    strong->setByAtom(intAtom(7), string("seven"));
    const Bytes encoded = encode(strong->toAtom());
    // Marker, two entries, strong; the object key is an anonymous object,
    // the integer key its decimal string.
    ASSERT_GE(encoded.size(), 3u);
    // 0x05 is 2 * 2 + 1. The comparison stops after the head because the test does not fix the
    // order in which the two entries are written.
    EXPECT_EQ(Bytes(encoded.begin(), encoded.begin() + 3), (Bytes{0x11, 0x05, 0x00}));

    for (bool weakKeys : {false, true}) {
        DictionaryObject* original = dictionary(weakKeys);
        original->setByAtom(key->toAtom(), string("object"));
        original->setByAtom(string("name"), intAtom(1));
        const Atom back = decode(encode(original->toAtom()));
        auto* copy = static_cast<DictionaryObject*>(atomObject(back));
        EXPECT_EQ(copy->table()->weakKeys(), weakKeys);
        EXPECT_EQ(textOf(copy->getByAtom(string("name"))), "1");
        int entries = 0;
        // nextIndex takes the last index and gives the next one in use; starting from 0, the walk
        // ends when it returns 0.
        for (int32_t i = copy->nextIndex(0); i > 0; i = copy->nextIndex(i)) {
            ++entries;
            // The decoded object key is a new object, so the original key cannot look it up in the
            // copy. It has to be found by walking the entries.
            const Atom name = copy->nameAtIndex(i);
            if (isObjectAtom(name)) {
                EXPECT_EQ(textOf(copy->getByAtom(name)), "object");
            }
        }
        EXPECT_EQ(entries, 2);
    }
}

TEST_F(Amf3ByteArrayDictionaryTest, LengthsAreCheckedAgainstTheInputBeforeAnythingIsMade)
{
    // Expected errors are written as the class id, " #" and the error id, the form that errorOf
    // returns.
    const std::string eof = std::to_string(Toplevel::kEOFErrorClass) + " #2030";
    const std::string invalid = std::to_string(Toplevel::kArgumentErrorClass) + " #2004";
    struct Case {
        const char* what;
        Bytes bytes;
        std::string error;
    };
    // Four 0xFF bytes hold 29 one-bits, the value 2^29 - 1; without the inline bit that is a
    // length of 2^28 - 1, with almost no input behind it. A length of 0x07 asks for three bytes
    // where two follow. The last two rows have enough input and fail on the key itself, which may
    // be neither an integer nor null.
    const Case cases[] = {
        {"byte array of 2^28 - 1 bytes", {0x0C, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2}, eof},
        {"byte array one byte short", {0x0C, 0x07, 1, 2}, eof},
        {"dictionary of 2^28 - 1 entries", {0x11, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x01}, eof},
        {"dictionary without its flag", {0x11, 0x03}, eof},
        {"dictionary with an integer key", {0x11, 0x03, 0x00, 0x04, 0x01, 0x01}, invalid},
        {"dictionary with a null key", {0x11, 0x03, 0x00, 0x01, 0x01}, invalid},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(decodeRaised(c.bytes)), c.error) << c.what;
}

} // namespace
} // namespace razuvez
