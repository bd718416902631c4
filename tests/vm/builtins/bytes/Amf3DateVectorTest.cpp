/*
 * Checks how dates and typed vectors are written to AMF3 bytes and read back, by comparing whole
 * byte sequences and then decoding them. Fixture helpers build held values in the running core,
 * and each encode or decode call starts a session of its own, so object references count from 0 in
 * every expected sequence. Lengths and references share one form: the low bit set means an inline
 * value whose length is the remaining bits, and a clear low bit means an index into the objects
 * already met. Failure cases compare the class id and error number as text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "vm/builtins/bytes/Amf3Fixture.h"
#include "vm/builtins/date/DateClass.h"
#include "vm/builtins/date/DateObject.h"
#include "vm/builtins/vector/TypedVectorClass.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/ClassAliasRegistry.h"

namespace razuvez {
namespace {

using Bytes = std::vector<uint8_t>;

class Amf3DateVectorTest : public Amf3Fixture {
protected:
    DateObject* date(double time) { return hold(DateClass::of(toplevel)->newDate(time)); }

    // A vector of the element class (null: Vector.<*>) holding the values,
    // which live on the caller's stack.
    VectorBaseObject* vector(ClassClosure* element, std::initializer_list<Atom> values, bool fixed = false)
    {
        // The vector is made at its full length, so the loop below fills existing slots and does
        // not grow it.
        VectorBaseObject* made = hold(VectorClass::of(toplevel)->newVector(element, uint32_t(values.size())));
        uint32_t i = 0;
        for (const Atom value : values)
            made->setByIndex(i++, value);
        // The fixed state travels as a byte of its own after the length: 0x01 for fixed, 0x00
        // otherwise.
        made->setFixed(fixed);
        return made;
    }

    // Takes plain doubles so that one table can serve int, uint and Number; each becomes an atom
    // only as it is stored in the held vector. 4294967295.0 therefore reaches a uint vector
    // without passing through a signed int.
    VectorBaseObject* numbers(ClassClosure* element, const std::vector<double>& values, bool fixed)
    {
        VectorBaseObject* made = hold(VectorClass::of(toplevel)->newVector(element, uint32_t(values.size())));
        for (uint32_t i = 0; i < values.size(); ++i)
            made->setByIndex(i, core->atomFromDouble(values[i]));
        made->setFixed(fixed);
        return made;
    }

    // Tests compare the instance traits of this class with those of a decoded vector, which tells
    // Vector.<int> from Vector.<uint> even when the elements read the same. A null element gives
    // Vector.<*>.
    ClassClosure* vectorClassOf(ClassClosure* element) { return VectorClass::of(toplevel)->applyType(element); }

    VectorBaseObject* asVector(Atom value)
    {
        // Establishes only that the atom is an object; the exact vector type is compared by the
        // tests through its traits.
        EXPECT_TRUE(isObjectAtom(value));
        return static_cast<VectorBaseObject*>(atomObject(value));
    }

    // The elements as text, comma separated.
    std::string elements(Atom value)
    {
        // An int vector of 1 and -2 gives "1,-2", and an empty vector gives "".
        VectorBaseObject* v = asVector(value);
        std::string joined;
        for (uint32_t i = 0; i < v->getLength(); ++i)
            joined += (i ? "," : "") + textOf(v->getByIndex(i));
        return joined;
    }

    void registerAlias(const char* alias, ClassClosure* classObject)
    {
        toplevel->classAliases()->registerAlias(core->internLatin1(alias), classObject,
                                                toplevel->abcEnv()->domainEnv());
    }

    // Must keep the format of errorOf() in the fixture, a class id, a space, then "#" and the
    // number, because the two strings are compared directly.
    std::string error(int32_t classId, int32_t id) { return std::to_string(classId) + " #" + std::to_string(id); }
};

TEST_F(Amf3DateVectorTest, DatesTravelAsTheirTimeValueAndAsReferences)
{
    DateObject* day = date(86400000.0);
    // Marker 0x08, then 0x01 for an inline date, then 86400000.0 as a big-endian double.
    const Bytes one{0x08, 0x01, 0x41, 0x94, 0x99, 0x70, 0, 0, 0, 0};
    EXPECT_EQ(encode(day->toAtom()), one);
    // The array header: 0x05 is (2 << 1) | 1, two dense elements inline, and 0x01 is the empty
    // name that ends the named members.
    Bytes twice{0x09, 0x05, 0x01};
    twice.insert(twice.end(), one.begin(), one.end());
    // The array took index 0 when it was met and the date index 1, so the second occurrence is 1
    // << 1 = 0x02.
    twice.insert(twice.end(), {0x08, 0x02});
    EXPECT_EQ(encode(newArray({day->toAtom(), day->toAtom()})->toAtom()), twice);
    EXPECT_EQ(encode(date(std::nan(""))->toAtom()), (Bytes{0x08, 0x01, 0x7F, 0xF8, 0, 0, 0, 0, 0, 0}));

    const Atom back = decode(twice);
    DateObject* first = DateObject::fromAtom(atomObject(back)->getByIndex(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->time(), 86400000.0);
    // Equal atoms mean one and the same Date object, not two with equal times.
    EXPECT_EQ(atomObject(back)->getByIndex(1), first->toAtom());
}

TEST_F(Amf3DateVectorTest, ReadTimesAreClippedToWholeMillisecondsInRange)
{
    struct Case {
        const char* what;
        Bytes time;
        double expected; // NaN: the invalid date
    };
    // 8.64e15 milliseconds is the limit of a Date. At that size neighbouring doubles are 1 apart,
    // so raising the last byte by one gives exactly 8640000000000001, the first time out of range.
    // The fraction cases, 1.7 and -0.5, show rounding toward zero.
    const Case cases[] = {
        {"largest time", {0x43, 0x3E, 0xB2, 0x08, 0xC2, 0xDC, 0x00, 0x00}, 8.64e15},
        {"one past it", {0x43, 0x3E, 0xB2, 0x08, 0xC2, 0xDC, 0x00, 0x01}, std::nan("")},
        {"far out", {0x7E, 0x37, 0xE4, 0x3C, 0x88, 0x00, 0x75, 0x9C}, std::nan("")},
        {"infinity", {0x7F, 0xF0, 0, 0, 0, 0, 0, 0}, std::nan("")},
        {"NaN", {0x7F, 0xF8, 0, 0, 0, 0, 0, 0}, std::nan("")},
        {"fraction", {0x3F, 0xFB, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33}, 1.0},
        {"negative fraction", {0xBF, 0xE0, 0, 0, 0, 0, 0, 0}, 0.0},
    };
    for (const Case& c : cases) {
        Bytes bytes{0x08, 0x01};
        bytes.insert(bytes.end(), c.time.begin(), c.time.end());
        DateObject* read = DateObject::fromAtom(decode(bytes));
        ASSERT_NE(read, nullptr) << c.what;
        // NaN equals nothing, itself included, so an invalid date needs its own check.
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(read->time())) << c.what;
        } else {
            EXPECT_EQ(read->time(), c.expected) << c.what;
            // -0.5 truncates to -0.0, which compares equal to 0.0; only the sign bit shows that
            // the time was made positive zero.
            EXPECT_FALSE(std::signbit(read->time())) << c.what;
        }
    }
}

TEST_F(Amf3DateVectorTest, NumericVectorsWriteTheirElementsInFourOrEightBytes)
{
    struct Case {
        const char* what;
        uint32_t elementClassId;
        std::vector<double> values;
        bool fixed;
        Bytes bytes;
        const char* text;
    };
    // Each row is the marker, the length, the fixed byte and then the elements in big-endian
    // order. For -2 as an int that is FF FF FF FE. An empty vector still carries its fixed byte:
    // length 0 is (0 << 1) | 1 = 0x01, followed by 0x00.
    const Case cases[] = {
        {"int", Toplevel::kIntClassId, {1, -2}, false,
         {0x0D, 0x05, 0x00, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE}, "1,-2"},
        {"uint, fixed", Toplevel::kUintClassId, {4294967295.0}, true,
         {0x0E, 0x03, 0x01, 0xFF, 0xFF, 0xFF, 0xFF}, "4294967295"},
        {"Number", Toplevel::kNumberClassId, {1.5, -2.25}, false,
         {0x0F, 0x05, 0x00, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0, 0xC0, 0x02, 0, 0, 0, 0, 0, 0}, "1.5,-2.25"},
        {"empty int", Toplevel::kIntClassId, {}, false, {0x0D, 0x01, 0x00}, ""},
    };
    for (const Case& c : cases) {
        ClassClosure* element = builtinClass(c.elementClassId);
        EXPECT_EQ(encode(numbers(element, c.values, c.fixed)->toAtom()), c.bytes) << c.what;
        const Atom back = decode(c.bytes);
        EXPECT_EQ(atomObject(back)->traits(), vectorClassOf(element)->instanceTraits()) << c.what;
        EXPECT_EQ(elements(back), c.text) << c.what;
        EXPECT_EQ(asVector(back)->isFixed(), c.fixed) << c.what;
    }
}

TEST_F(Amf3DateVectorTest, ObjectVectorsNameTheirElementTypeByAlias)
{
    // "*" enters the string table as any other name.
    const Bytes untyped{0x10, 0x05, 0x00, 0x03, '*', 0x06, 0x03, 'a', 0x04, 0x01};
    // Elements of an object vector carry their own markers: 0x06 0x03 'a' is a string of one
    // character, 0x04 0x01 the integer 1.
    EXPECT_EQ(encode(vector(nullptr, {string("a"), intAtom(1)})->toAtom()), untyped);
    const Atom anyBack = decode(untyped);
    EXPECT_EQ(atomObject(anyBack)->traits(), vectorClassOf(nullptr)->instanceTraits());
    EXPECT_EQ(elements(anyBack), "a,1");

    // No alias: an empty name, read back as Vector.<Object>.
    ClassClosure* stringClass = builtinClass(Toplevel::kStringClassId);
    // The second 0x01 is the fixed byte and the third the empty type name, (0 << 1) | 1.
    const Bytes strings{0x10, 0x03, 0x01, 0x01, 0x06, 0x03, 'x'};
    EXPECT_EQ(encode(vector(stringClass, {string("x")}, true)->toAtom()), strings);
    const Atom stringsBack = decode(strings);
    // The element type is lost on the way: a Vector.<String> goes out, and only the elements and
    // the fixed state come back unchanged.
    EXPECT_EQ(atomObject(stringsBack)->traits(),
              vectorClassOf(builtinClass(Toplevel::kObjectClassId))->instanceTraits());
    EXPECT_EQ(elements(stringsBack), "x");
    EXPECT_TRUE(asVector(stringsBack)->isFixed());

    ClassClosure* errorClass = builtinClass(Toplevel::kErrorClass);
    registerAlias("E", errorClass);
    const Bytes errors = encode(vector(errorClass, {nullObjectAtom})->toAtom());
    // The null element is the single marker 0x01. With the alias registered, the name "E" leads
    // the reader back to the same element class.
    EXPECT_EQ(errors, (Bytes{0x10, 0x03, 0x00, 0x03, 'E', 0x01}));
    EXPECT_EQ(atomObject(decode(errors))->traits(), vectorClassOf(errorClass)->instanceTraits());
}

TEST_F(Amf3DateVectorTest, VectorsMetAgainAreReferences)
{
    VectorBaseObject* ints = vector(builtinClass(Toplevel::kIntClassId), {intAtom(7)});
    // The array is object 0 and the vector object 1, so the repeat is its marker followed by 1 <<
    // 1 = 0x02.
    const Bytes pair{0x09, 0x05, 0x01, 0x0D, 0x03, 0x00, 0, 0, 0, 7, 0x0D, 0x02};
    EXPECT_EQ(encode(newArray({ints->toAtom(), ints->toAtom()})->toAtom()), pair);
    const Atom back = decode(pair);
    EXPECT_EQ(atomObject(back)->getByIndex(1), atomObject(back)->getByIndex(0));

    // The vector enters the table before its elements are read.
    VectorBaseObject* self = vector(nullptr, {nullObjectAtom});
    self->setByIndex(0, self->toAtom());
    // The closing 0x10 0x00 refers to index 0, the vector still being written. The reader can
    // resolve it only because the unfinished vector is already listed.
    const Bytes selfBytes{0x10, 0x03, 0x00, 0x03, '*', 0x10, 0x00};
    EXPECT_EQ(encode(self->toAtom()), selfBytes);
    const Atom selfBack = decode(selfBytes);
    EXPECT_EQ(atomObject(selfBack)->getByIndex(0), selfBack);
}

TEST_F(Amf3DateVectorTest, LengthsAreCheckedAgainstTheInputBeforeTheVectorIsMade)
{
    const std::string eof = error(Toplevel::kEOFErrorClass, 2030);
    const std::string outOfBounds = error(Toplevel::kRangeErrorClass, 2006);
    struct Case {
        const char* what;
        Bytes bytes;
        std::string error;
    };
    // FF FF FF FF is the largest 29-bit integer, 2^29 - 1; without its low bit that leaves a
    // length of 2^28 - 1. As ints those elements would need 2^30 - 4 bytes, as doubles 2^31 - 8,
    // and as objects at least one byte each, while only a few bytes follow. In the reference rows
    // nothing has been read yet, so even index 0 is out of bounds.
    const Case cases[] = {
        {"int vector of 2^28 - 1 elements", {0x0D, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0, 0, 0, 1}, eof},
        {"uint vector one byte short", {0x0E, 0x05, 0x00, 0, 0, 0, 1, 0, 0, 0}, eof},
        {"double vector one byte short", {0x0F, 0x03, 0x00, 0x3F, 0xF8, 0, 0, 0, 0, 0}, eof},
        {"double vector of 2^28 - 1 elements", {0x0F, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}, eof},
        {"object vector of 2^28 - 1 elements", {0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01, 0x01, 0x01}, eof},
        {"object vector without its flag", {0x10, 0x03}, eof},
        {"int vector without its flag", {0x0D, 0x03}, eof},
        {"vector reference past the list", {0x0D, 0x02}, outOfBounds},
        {"date reference past the list", {0x08, 0x00}, outOfBounds},
        {"cut date", {0x08, 0x01, 0x41, 0x94}, eof},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(decodeRaised(c.bytes)), c.error) << c.what;
}

TEST_F(Amf3DateVectorTest, AnElementTheAliasedTypeRefusesRaisesTheCoercionError)
{
    registerAlias("E", builtinClass(Toplevel::kErrorClass));
    // The element is the integer 1, which cannot be coerced to the class behind "E".
    EXPECT_EQ(errorOf(decodeRaised({0x10, 0x03, 0x00, 0x03, 'E', 0x04, 0x01})), error(Toplevel::kTypeErrorClass, 1034));
}

TEST_F(Amf3DateVectorTest, EveryCutOfDatesAndVectorsEndsInEOFError)
{
    const Atom values[] = {
        date(1.0)->toAtom(),
        vector(builtinClass(Toplevel::kIntClassId), {intAtom(1), intAtom(2)})->toAtom(),
        vector(builtinClass(Toplevel::kUintClassId), {intAtom(3)}, true)->toAtom(),
        vector(builtinClass(Toplevel::kNumberClassId), {core->atomFromDouble(0.5)})->toAtom(),
        vector(nullptr, {string("s"), date(2.0)->toAtom()})->toAtom(),
    };
    // One array joins a date, all four vector kinds and a date nested in a vector, so the cuts
    // fall inside markers, lengths, flags, names and elements alike.
    const Bytes whole = encode(newArray(std::vector<Atom>(std::begin(values), std::end(values)))->toAtom());
    const std::string eof = error(Toplevel::kEOFErrorClass, 2030);
    // Starts at 0, where even the first marker is absent, and stops one byte before the full
    // length.
    for (size_t cut = 0; cut < whole.size(); ++cut)
        EXPECT_EQ(errorOf(decodeRaised(Bytes(whole.begin(), whole.begin() + cut))), eof) << "cut at " << cut;
    // The uncut bytes must raise nothing, which shows that the errors above come from the cuts and
    // not from the data.
    EXPECT_EQ(errorOf(decodeRaised(whole)), "");
}

} // namespace
} // namespace razuvez
