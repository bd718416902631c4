/*
 * Fixes the AMF3 format of the basic value types, arrays, objects and XML by comparing encoded
 * values with literal bytes and decoding them again. Strings, objects and traits are numbered in
 * an Amf3Session in the order they appear, and a repeat becomes a reference to that number, so a
 * good part of the expected bytes depends on what was written before. Two parameterised suites
 * cover the edges of the integer range and malformed input, and the last tests cut a valid
 * encoding at every length and nest arrays up to the limit.
 */
#include <cmath>
#include <string>
#include <vector>

#include "vm/abc/Traits.h"
#include "vm/builtins/bytes/Amf3Fixture.h"
#include "vm/builtins/e4x/XmlClass.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/ClassAliasRegistry.h"

namespace razuvez {
namespace {

using Bytes = std::vector<uint8_t>;

// An integer and its complete encoding, marker included; the same bytes are expected from encode
// and given to decode.
struct IntegerCase {
    int64_t value;
    Bytes bytes;
};

class Amf3IntegerTest : public Amf3Fixture, public ::testing::WithParamInterface<IntegerCase> {};

TEST_P(Amf3IntegerTest, IntegersUseTheShortestU29OrADoubleOutsideTwentyNineBits)
{
    const IntegerCase& c = GetParam();
    EXPECT_EQ(encode(intAtom(c.value)), c.bytes);
    // Compared as text because values beyond 29 bits come back as doubles, while the others are
    // integers; both print the same digits.
    EXPECT_EQ(textOf(decode(c.bytes)), std::to_string(c.value));
}

// A byte carries seven bits and uses its high bit to say that another follows, except that a
// fourth byte carries eight: 7 + 7 + 7 + 8 = 29. So 0x80 becomes 0x81 0x00, and 0x200000 is the
// first value to need four bytes. Negative values use the 29 bits in two's complement, which makes
// -1 four 0xFF bytes. The range is -0x10000000 to 0x0FFFFFFF; one step outside it on either side,
// the marker changes from 0x04 to 0x05 and eight bytes of a big-endian double follow.
INSTANTIATE_TEST_SUITE_P(Edges, Amf3IntegerTest,
                         ::testing::Values(IntegerCase{0, {0x04, 0x00}}, IntegerCase{0x7F, {0x04, 0x7F}},
                                           IntegerCase{0x80, {0x04, 0x81, 0x00}},
                                           IntegerCase{0x3FFF, {0x04, 0xFF, 0x7F}},
                                           IntegerCase{0x4000, {0x04, 0x81, 0x80, 0x00}},
                                           IntegerCase{0x1FFFFF, {0x04, 0xFF, 0xFF, 0x7F}},
                                           IntegerCase{0x200000, {0x04, 0x80, 0xC0, 0x80, 0x00}},
                                           IntegerCase{0x0FFFFFFF, {0x04, 0xBF, 0xFF, 0xFF, 0xFF}},
                                           IntegerCase{-1, {0x04, 0xFF, 0xFF, 0xFF, 0xFF}},
                                           IntegerCase{-0x10000000, {0x04, 0xC0, 0x80, 0x80, 0x00}},
                                           IntegerCase{0x10000000, {0x05, 0x41, 0xB0, 0, 0, 0, 0, 0, 0}},
                                           IntegerCase{-0x10000001, {0x05, 0xC1, 0xB0, 0, 0, 0x01, 0, 0, 0}}));

TEST_F(Amf3Fixture, ConstantsDoublesAndStringsHaveTheirMarkers)
{
    EXPECT_EQ(encode(undefinedAtom), Bytes{0x00});
    EXPECT_EQ(encode(nullObjectAtom), Bytes{0x01});
    // A null string has no form of its own: it is written with the same marker as a null object,
    // so its type is not kept.
    EXPECT_EQ(encode(nullStringAtom), Bytes{0x01});
    EXPECT_EQ(encode(falseAtom), Bytes{0x02});
    EXPECT_EQ(encode(trueAtom), Bytes{0x03});
    EXPECT_EQ(encode(core->atomFromDouble(1.5)), (Bytes{0x05, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(encode(string("")), (Bytes{0x06, 0x01}));
    // 0x05 is 2 * 2 + 1, a string of two bytes written inline.
    EXPECT_EQ(encode(string("ab")), (Bytes{0x06, 0x05, 'a', 'b'}));

    EXPECT_EQ(decode({0x00}), undefinedAtom);
    EXPECT_TRUE(isNull(decode({0x01})));
    EXPECT_EQ(decode({0x02}), falseAtom);
    EXPECT_EQ(decode({0x03}), trueAtom);
    EXPECT_EQ(atomDouble(decode({0x05, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0})), 1.5);
    // NaN is not equal to itself, so it cannot be compared with an expected value as the doubles
    // above are.
    EXPECT_TRUE(std::isnan(atomDouble(decode({0x05, 0x7F, 0xF8, 0, 0, 0, 0, 0, 0}))));
    EXPECT_EQ(textOf(decode({0x06, 0x05, 'a', 'b'})), "ab");
    // The length counts UTF-8 bytes and not characters: two characters take three bytes, hence
    // 0x07.
    EXPECT_EQ(textOf(decode({0x06, 0x07, 0xC3, 0xA9, 'x'})), "\xC3\xA9x");
}

TEST_F(Amf3Fixture, RepeatedStringsBecomeReferencesWithinOneSessionOnly)
{
    MemoryStream stream(toplevel);
    Amf3Session session(toplevel);
    for (const char* text : {"x", "y", "y", "", "x"})
        stream.writeAmf3Value(session, string(text));
    Amf3Session next(toplevel);
    stream.writeAmf3Value(next, string("y"));
    // "x" gets number 0 and "y" number 1, so the second "y" is written as 0x02 and the last "x" as
    // 0x00. The empty string is written inline as 0x01 and takes no number. The next session
    // starts with an empty list and writes "y" in full again.
    const Bytes expected{0x06, 0x03, 'x', 0x06, 0x03, 'y', 0x06, 0x02, 0x06, 0x01, 0x06, 0x00, 0x06, 0x03, 'y'};
    EXPECT_EQ(stream.bytes(), expected);

    // A written session serves a read once emptied.
    session.initForReading();
    std::string texts;
    for (int i = 0; i < 5; ++i)
        texts += textOf(stream.readAmf3Value(session)) + ",";
    // The sixth value was written by another session, so the list is emptied at the same point on
    // reading; numbers are valid only within the session that gave them.
    session.initForReading();
    texts += textOf(stream.readAmf3Value(session));
    EXPECT_EQ(texts, "x,y,y,,x,y");
}

TEST_F(Amf3Fixture, ArraysWriteTheDenseRunAfterTheAssociativePart)
{
    // A function is not written as an element, so the dense run ends before index 2 and holds two
    // values, hence 0x05. Index 3 is still written, but in the associative part under the key "3",
    // next to "k"; 0x01 ends that part, and the dense values 1 and 2 follow.
    ArrayObject* array = newArray({intAtom(1), intAtom(2), globalProperty("isNaN"), intAtom(4)});
    set(array, "k", string("v"));
    EXPECT_EQ(encode(array->toAtom()),
              (Bytes{0x09, 0x05, 0x03, '3', 0x04, 0x04, 0x03, 'k', 0x06, 0x03, 'v', 0x01, 0x04, 0x01, 0x04, 0x02}));

    const Atom back = decode(encode(array->toAtom()));
    ArrayObject* read = atomObject(back)->asArrayObject();
    ASSERT_NE(read, nullptr);
    // The length is 4 again because the key "3" is stored as an index on reading. Index 2 remains
    // a hole and does not turn into an undefined element.
    EXPECT_EQ(read->getLengthProperty(), 4u);
    EXPECT_EQ(textOf(read->getByIndex(0)) + textOf(read->getByIndex(1)) + textOf(read->getByIndex(3)), "124");
    EXPECT_FALSE(read->hasByIndex(2));
    EXPECT_EQ(textOf(get(back, "k")), "v");
}

TEST_F(Amf3Fixture, AnArrayHoldingItselfIsWrittenOnceAndReadBackAsOneObject)
{
    ArrayObject* array = newArray({intAtom(0)});
    array->setByIndex(0, array->toAtom());
    // The array must be numbered before its elements are written: the inner 0x09 0x00 refers to
    // object 0, the array still being written. Reading needs the same order, or the reference
    // would find nothing.
    EXPECT_EQ(encode(array->toAtom()), (Bytes{0x09, 0x03, 0x01, 0x09, 0x00}));

    const Atom back = decode({0x09, 0x03, 0x01, 0x09, 0x00});
    EXPECT_EQ(atomObject(back)->getByIndex(0), back);
}

TEST_F(Amf3Fixture, AnonymousObjectsShareOneTraitsRecordAndRoundTripTheirProperties)
{
    VmObject* first = newObject();
    VmObject* second = newObject();
    set(second, "n", intAtom(7));
    set(second, "s", string("t"));
    set(second, "o", first->toAtom());
    set(second, "f", globalProperty("isNaN"));
    const Bytes bytes = encode(newArray({first->toAtom(), second->toAtom()})->toAtom());
    // 0x0B announces inline traits that are dynamic and have no sealed names; 0x01 is the empty
    // class name, and the next 0x01 ends the first object's properties. The second object starts
    // with 0x0A 0x01, a reference to traits record 0. The comparison stops there, since the order
    // of the dynamic properties is not fixed by the test.
    const Bytes head{0x09, 0x05, 0x01, 0x0A, 0x0B, 0x01, 0x01, 0x0A, 0x01};
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + head.size()), head);

    const Atom back = decode(bytes);
    const Atom readFirst = atomObject(back)->getByIndex(0);
    const Atom readSecond = atomObject(back)->getByIndex(1);
    EXPECT_EQ(textOf(get(readSecond, "n")) + textOf(get(readSecond, "s")), "7t");
    // The reference inside the second object must lead to the first element itself, not to an
    // equal copy.
    EXPECT_EQ(get(readSecond, "o"), readFirst);
    // The function value does not survive the trip: reading f from the copy gives undefined.
    EXPECT_EQ(get(readSecond, "f"), undefinedAtom);
}

TEST_F(Amf3Fixture, XmlTravelsAsItsTextAndIsParsedBack)
{
    Atom argv[2] = {undefinedAtom, string("<a x=\"1\">b</a>")};
    const Atom xml = XmlClass::of(toplevel)->construct(1, argv);
    const Bytes bytes = encode(newArray({xml, xml})->toAtom());
    const std::string source = "<a x=\"1\">b</a>";
    // The source has 14 characters, so its length is written as 14 * 2 + 1 = 29. The one-byte form
    // used here holds up to 63 bytes; a longer source would need another expected length.
    Bytes expected{0x09, 0x05, 0x01, 0x0B, uint8_t(source.size() << 1 | 1)};
    expected.insert(expected.end(), source.begin(), source.end());
    // The second use of the same XML is a reference to object 1, as the array holds number 0.
    expected.insert(expected.end(), {0x0B, 0x02});
    EXPECT_EQ(bytes, expected);

    const Atom back = decode(bytes);
    const Atom first = atomObject(back)->getByIndex(0);
    ASSERT_TRUE(isObjectAtom(first));
    EXPECT_EQ(atomObject(first)->traits()->builtinType(), BuiltinType::XML);
    EXPECT_EQ(text(static_cast<XmlObject*>(atomObject(first))->toXMLString()), source);
    EXPECT_EQ(atomObject(back)->getByIndex(1), first);
}

// Error is dynamic, with the public variables message and name and a private
// one, which stays behind.
TEST_F(Amf3Fixture, ClassAliasesNameTheTraitsAndChooseTheClassReadBack)
{
    ClassClosure* errorClass = builtinClass(Toplevel::kErrorClass);
    VmObject* error = errorClass->constructObject();
    set(error, "message", string("m"));
    set(error, "extra", intAtom(5));
    const Bytes unaliased = encode(error->toAtom());
    ASSERT_GE(unaliased.size(), 3u);
    // 0x2B is 2 * 16 + 8 + 3: two sealed names, dynamic, with object and traits both inline. The
    // 0x01 after it is an empty class name, as no alias is registered yet.
    EXPECT_EQ(Bytes(unaliased.begin(), unaliased.begin() + 3), (Bytes{0x0A, 0x2B, 0x01}));
    const Atom plain = decode(unaliased);
    // Without an alias the class is lost: the copy has the traits of a plain object, although its
    // properties are kept.
    EXPECT_EQ(toplevel->instanceOf(plain, errorClass->toAtom()), falseAtom);
    EXPECT_EQ(atomObject(plain)->traits(), newObject()->traits());
    EXPECT_EQ(textOf(get(plain, "message")) + textOf(get(plain, "extra")), "m5");

    toplevel->classAliases()->registerAlias(core->internLatin1("E"), errorClass, toplevel->abcEnv()->domainEnv());
    const Bytes aliased = encode(error->toAtom());
    ASSERT_GE(aliased.size(), 4u);
    // The traits head stays 0x2B; only the name changes, to 0x03 'E', one byte inline. Reading
    // finds the class by that name, so the alias must still be registered when decode runs.
    EXPECT_EQ(Bytes(aliased.begin(), aliased.begin() + 4), (Bytes{0x0A, 0x2B, 0x03, 'E'}));
    const Atom typed = decode(aliased);
    EXPECT_EQ(toplevel->instanceOf(typed, errorClass->toAtom()), trueAtom);
    EXPECT_EQ(textOf(get(typed, "message")) + textOf(get(typed, "extra")), "m5");
}

TEST_F(Amf3Fixture, NamespacesAreRefused)
{
    // The atom is put together from the pointer and its type tag, so that the writer receives a
    // namespace value directly.
    const Atom ns = atomFromPointer(core->publicNamespace(), kNamespaceType);
    MemoryStream stream(toplevel);
    const Atom raised = raisedValue([&] {
        Amf3Session session(toplevel);
        stream.writeAmf3Value(session, ns);
    });
    EXPECT_EQ(errorOf(raised), std::to_string(Toplevel::kArgumentErrorClass) + " #2004");
}

// Input that must be refused, with the error's class and id; the text labels the row when a
// comparison fails.
struct MalformedCase {
    const char* what;
    Bytes bytes;
    int32_t errorClass;
    int32_t errorId;
};

class Amf3MalformedTest : public Amf3Fixture, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(Amf3MalformedTest, MalformedInputIsRefusedWithItsError)
{
    const MalformedCase& c = GetParam();
    EXPECT_EQ(errorOf(decodeRaised(c.bytes)), std::to_string(c.errorClass) + " #" + std::to_string(c.errorId))
        << c.what;
}

// Each level takes three bytes: an array marker, one dense element and an empty associative part.
// The innermost element is null, so the result has 3 * depth + 1 bytes and is complete; nothing
// but its depth can be refused.
Bytes deepArrays(size_t depth)
{
    Bytes bytes;
    for (size_t i = 0; i < depth; ++i)
        bytes.insert(bytes.end(), {0x09, 0x03, 0x01});
    bytes.push_back(0x01);
    return bytes;
}

// The lengths trace as follows: 0x7F announces 63 bytes or elements where one is present.
// References point past lists that are still empty: 0x00 is string 0, 0x02 object 1, and 0x05
// after an object marker traits record 1, since two low bits are flags there. 0x07 sets the
// externalizable bit. Markers 0x12 and 0x14 are both refused, but with different errors. The last
// row goes one level beyond the limit that a later test reads without error.
INSTANTIATE_TEST_SUITE_P(
    Refusals, Amf3MalformedTest,
    ::testing::Values(MalformedCase{"nothing", {}, Toplevel::kEOFErrorClass, 2030},
                      MalformedCase{"cut integer", {0x04, 0xFF}, Toplevel::kEOFErrorClass, 2030},
                      MalformedCase{"cut double", {0x05, 0x3F, 0xF8}, Toplevel::kEOFErrorClass, 2030},
                      MalformedCase{"string longer than the input", {0x06, 0x7F, 'a'}, Toplevel::kEOFErrorClass, 2030},
                      MalformedCase{"string reference past the list", {0x06, 0x00}, Toplevel::kRangeErrorClass, 2006},
                      MalformedCase{"object reference past the list", {0x09, 0x02}, Toplevel::kRangeErrorClass, 2006},
                      MalformedCase{"traits reference past the list", {0x0A, 0x05}, Toplevel::kRangeErrorClass, 2006},
                      MalformedCase{"array cut in its dense part", {0x09, 0x7F, 0x01, 0x04}, Toplevel::kEOFErrorClass,
                                    2030},
                      MalformedCase{"externalizable traits", {0x0A, 0x07, 0x03, 'A'}, Toplevel::kArgumentErrorClass,
                                    2173},
                      MalformedCase{"reserved marker", {0x12, 0x01}, Toplevel::kArgumentErrorClass, 2004},
                      MalformedCase{"unknown marker", {0x14}, Toplevel::kRangeErrorClass, 2006},
                      MalformedCase{"nesting too deep", deepArrays(Amf3Session::kMaximumDepth + 1),
                                    Toplevel::kRangeErrorClass, 2006}));

TEST_F(Amf3Fixture, EveryCutOfAValidEncodingEndsInEOFError)
{
    VmObject* object = newObject();
    set(object, "name", string("name"));
    set(object, "d", core->atomFromDouble(0.5));
    // Chosen to bring many forms into one encoding: the same object twice, a string that is also a
    // property name and a property value, an integer of two bytes, a double and an associative
    // entry. The cuts below therefore also fall inside references and multi-byte numbers.
    ArrayObject* array = newArray({object->toAtom(), object->toAtom(), string("name"), intAtom(300)});
    set(array, "x", newObject()->toAtom());
    const Bytes whole = encode(array->toAtom());
    const std::string eof = std::to_string(Toplevel::kEOFErrorClass) + " #2030";
    // The cuts run from no bytes at all to one byte short. The complete input is decoded after the
    // loop to show that the errors came from the cuts and not from the encoding.
    for (size_t cut = 0; cut < whole.size(); ++cut)
        EXPECT_EQ(errorOf(decodeRaised(Bytes(whole.begin(), whole.begin() + cut))), eof) << "cut at " << cut;
    EXPECT_EQ(errorOf(decodeRaised(whole)), "");
}

TEST_F(Amf3Fixture, NestingUpToTheLimitIsRead)
{
    // Exactly kMaximumDepth levels are accepted; together with the refusal of one level more, this
    // fixes the limit from both sides.
    EXPECT_EQ(errorOf(decodeRaised(deepArrays(Amf3Session::kMaximumDepth))), "");
}

} // namespace
} // namespace razuvez
