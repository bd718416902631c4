/*
 * Calls JSON.parse and JSON.stringify of a started core by property lookup on the JSON class, with
 * the receiver in slot 0, and compares text. Tables from JsonCases.inc drive the parse, stringify
 * and vector tests; the other tests build their values by hand or parse short literals. Parsed
 * values are turned back into text by canonical, which leans on stringify for scalars and keys, so
 * a change in stringify can also show up in the parse tests. Errors travel as text too: call hands
 * them out through raised, and stringify returns them in place of the JSON.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/core/String.h"

namespace razuvez {
namespace {

#include "JsonCases.inc"

// A null canonical marks input that must raise SyntaxError #1132; otherwise it is the text of the
// parsed value with sorted keys.
struct ParseCase {
    const char* input;
    const char* canonical;
};

// The value is JSON text that is parsed before it is written again. The space and replacer use the
// notations that space() and replacerArray() read, and null passes a null argument.
struct StringifyCase {
    const char* value;
    const char* space;
    const char* replacer;
    const char* expected;
};

// When elements is not null it is the JSON text of an array and decides both length and contents;
// numbers counts only when elements is null.
struct VectorCase {
    const char* type;
    std::vector<double> numbers;
    const char* elements;
    const char* space;
    bool wrapped;
    const char* expected;
};

// JSON of the started builtin library, called as script calls it.
class JsonTest : public DebuggedBuiltinCoreFixture {
protected:
    Atom jsonClass() { return builtinClass(builtin::classes::JSON)->toAtom(); }
    Atom str(const std::string& utf8) { return core->newStringFromUtf8(utf8.data(), int32_t(utf8.size()))->toAtom(); }

    // JSON.<method>(args...): its result, or what it raised in `raised`.
    Atom call(const char* method, std::vector<Atom> args, std::string& raised)
    {
        // Slot 0 is the receiver and is not counted, so the count passed below is args.size(), one
        // less than the size of argv.
        std::vector<Atom> argv{jsonClass()};
        argv.insert(argv.end(), args.begin(), args.end());
        // Stays undefined when the call raises, so a caller has to look at raised before it trusts
        // the result.
        Atom result = undefinedAtom;
        raised = raisedText([&] {
            result = atomObject(property(jsonClass(), method))->call(int32_t(args.size()), argv.data());
        });
        return result;
    }

    Atom parse(const std::string& text)
    {
        std::string raised;
        const Atom value = call("parse", {str(text)}, raised);
        // A failure is recorded without ending the test; the caller then goes on with undefined.
        EXPECT_EQ(raised, "") << text;
        return value;
    }

    std::string stringify(std::vector<Atom> args)
    {
        std::string raised;
        const Atom text = call("stringify", std::move(args), raised);
        // The parentheses tell a null String result from the JSON text null, which is a real
        // four-character answer.
        return raised.empty() ? (isNull(text) ? "(null)" : StringUtf8View(atomString(text)).c_str()) : raised;
    }

    // The value as JSON with object keys in sorted order.
    std::string canonical(Atom value)
    {
        if (!isObjectAtom(value) || isNull(value))
            return stringify({value});
        VmObject* object = atomObject(value);
        std::string out;
        if (object->asArrayObject()) {
            for (uint32_t i = 0; i < object->getLengthProperty(); ++i)
                out += (i ? "," : "") + canonical(object->getByIndex(i));
            return "[" + out + "]";
        }
        std::vector<std::pair<std::string, Atom>> members;
        // Zero both starts and ends the enumeration, so a member's position is never zero.
        for (int32_t i = object->nextIndex(0); i > 0; i = object->nextIndex(i))
            members.emplace_back(text(core->convertToString(object->nameAtIndex(i))), object->valueAtIndex(i));
        // Sorting by key makes the comparison independent of enumeration order: {"b":1,"a":[2]}
        // comes out as {"a":[2],"b":1}.
        std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < members.size(); ++i)
            out += (i ? "," : "") + stringify({str(members[i].first)}) + ":" + canonical(members[i].second);
        return "{" + out + "}";
    }

    // Splits names at each bar; a piece of digits alone becomes an int and any other piece a
    // string, so "a|1" gives ["a", 1]. Pieces must not be empty: all_of holds for an empty piece
    // and stoi would then throw.
    Atom replacerArray(const std::string& names)
    {
        ArrayObject* array = ArrayClass::of(toplevel)->newArray(0);
        size_t start = 0;
        while (start <= names.size()) {
            // The last piece has no bar after it, so npos is clamped to the size. For "a|1" the
            // ends are 1 and 3, and start then becomes 4, past the size of 3, which ends the loop.
            const size_t end = std::min(names.find('|', start), names.size());
            const std::string name = names.substr(start, end - start);
            const Atom element = std::all_of(name.begin(), name.end(), ::isdigit) ? intAtom(std::stoi(name)) : str(name);
            array->push(&element, 1);
            start = end + 1;
        }
        return array->toAtom();
    }

    // "#2" gives the int 2, other text gives a string to indent with, and null gives a null
    // argument.
    Atom space(const char* text)
    {
        if (!text)
            return nullObjectAtom;
        return text[0] == '#' ? intAtom(std::stoi(text + 1)) : str(text);
    }
};

TEST_F(JsonTest, ParsingAgreesWithNode)
{
    static const ParseCase cases[] = {JSON_PARSE_CASES};
    for (const ParseCase& c : cases) {
        std::string raised;
        const Atom value = call("parse", {str(c.input)}, raised);
        if (!c.canonical) {
            EXPECT_NE(raised.find("SyntaxError: Error #1132"), std::string::npos) << "'" << c.input << "' gave " << raised;
            continue;
        }
        // Stops the whole test, because without a parsed value there is nothing for canonical to
        // walk.
        ASSERT_EQ(raised, "") << c.input;
        EXPECT_EQ(canonical(value), c.canonical) << c.input;
    }
}

TEST_F(JsonTest, StringifyingAgreesWithNode)
{
    static const StringifyCase cases[] = {JSON_STRINGIFY_CASES};
    for (const StringifyCase& c : cases) {
        const Atom replacer = c.replacer ? replacerArray(c.replacer) : nullObjectAtom;
        EXPECT_EQ(stringify({parse(c.value), replacer, space(c.space)}), c.expected) << c.value;
    }
}

TEST_F(JsonTest, VectorsAreWrittenAsTheArraysOfTheirElements)
{
    static const VectorCase cases[] = {JSON_VECTOR_CASES};
    for (const VectorCase& c : cases) {
        const std::string type = c.type;
        // A type text other than these three leaves the element class null, which makes a vector
        // of untyped elements.
        ClassClosure* element = type == "int"      ? builtinClass(Toplevel::kIntClassId)
                                : type == "uint"   ? builtinClass(Toplevel::kUintClassId)
                                : type == "Number" ? builtinClass(Toplevel::kNumberClassId)
                                                   : nullptr;
        const Atom source = c.elements ? parse(c.elements) : nullObjectAtom;
        const uint32_t length = c.elements ? atomObject(source)->getLengthProperty() : uint32_t(c.numbers.size());
        VectorBaseObject* vector = VectorClass::of(toplevel)->newVector(element, length);
        for (uint32_t i = 0; i < length; ++i)
            vector->setByIndex(i, c.elements ? atomObject(source)->getByIndex(i) : core->atomFromDouble(c.numbers[i]));
        // The holder is built for each case but used only for wrapped ones, where the vector is
        // written one level deeper, behind the key v.
        VmObject* holder = builtinClass(Toplevel::kObjectClassId)->constructObject();
        holder->setByAtom(str("v"), vector->toAtom());
        const Atom value = c.wrapped ? holder->toAtom() : vector->toAtom();
        EXPECT_EQ(stringify({value, nullObjectAtom, space(c.space)}), c.expected) << c.type << " " << c.expected;
    }

    // A vector that holds itself is the smallest cycle, and writing it has to raise instead of
    // recursing without end.
    VectorBaseObject* self = VectorClass::of(toplevel)->newVector(nullptr, 1);
    self->setByIndex(0, self->toAtom());
    EXPECT_NE(stringify({self->toAtom()}).find("TypeError: Error #1129"), std::string::npos);
}

// Where this VM parts from Node's JSON by design.
TEST_F(JsonTest, LeadingZerosAreAccepted)
{
    EXPECT_EQ(canonical(parse("007")), "7");
    EXPECT_EQ(canonical(parse("[-00.5]")), "[-0.5]");
}

TEST_F(JsonTest, ParsedObjectsKeepCanonicalIndicesAsIndexedProperties)
{
    // "1" is the canonical spelling of an index and "01" is not, so the two keys stay apart in one
    // object: the first is read by index, the second by name.
    const Atom object = parse("{\"1\": \"one\", \"01\": \"zero one\"}");
    EXPECT_EQ(text(core->convertToString(atomObject(object)->getByIndex(1))), "one");
    EXPECT_EQ(text(core->convertToString(property(object, "01"))), "zero one");
    std::string raised;
    // A null String as the text raises the same error as malformed text.
    call("parse", {nullStringAtom}, raised);
    EXPECT_NE(raised.find("SyntaxError: Error #1132"), std::string::npos) << raised;
}

TEST_F(JsonTest, SkippedValuesAndNumbersThatAreNotFinite)
{
    const Atom isNaNFunction = globalProperty("isNaN");
    ArrayObject* array = ArrayClass::of(toplevel)->newArray(0);
    const Atom elements[] = {undefinedAtom, isNaNFunction, core->nanAtom(), core->atomFromDouble(1.0 / 0.0)};
    array->push(elements, 4);
    // Within an array a value that cannot be written still takes its place as null, so the
    // elements after it keep their positions.
    EXPECT_EQ(stringify({array->toAtom()}), "[null,null,null,null]");
    // At the top there is no place to keep, so the result is a null String and not the text null.
    EXPECT_EQ(stringify({isNaNFunction}), "(null)");
    EXPECT_EQ(stringify({undefinedAtom}), "null") << "undefined arrives as null through the Object parameter";
    VmObject* object = builtinClass(Toplevel::kObjectClassId)->constructObject();
    object->setByAtom(str("u"), undefinedAtom);
    // In an object a member whose value is undefined is dropped together with its key.
    EXPECT_EQ(stringify({object->toAtom()}), "{}");
}

TEST_F(JsonTest, CyclesRaiseButSharedObjectsAreWrittenTwice)
{
    VmObject* shared = builtinClass(Toplevel::kObjectClassId)->constructObject();
    shared->setByAtom(str("v"), intAtom(1));
    ArrayObject* array = ArrayClass::of(toplevel)->newArray(0);
    const Atom twice[] = {shared->toAtom(), shared->toAtom()};
    array->push(twice, 2);
    // Meeting an object a second time is no cycle as long as its first writing has ended.
    EXPECT_EQ(stringify({array->toAtom()}), "[{\"v\":1},{\"v\":1}]");
    const Atom self = array->toAtom();
    // The array is now its own third element, so it is met again while still being written.
    array->push(&self, 1);
    EXPECT_NE(stringify({array->toAtom()}).find("TypeError: Error #1129"), std::string::npos);
}

TEST_F(JsonTest, ReplacersMustBeArraysOrFunctions)
{
    EXPECT_NE(stringify({intAtom(1), str("x")}).find("TypeError: Error #1131"), std::string::npos);
    // A space of another kind counts as none.
    EXPECT_EQ(stringify({parse("[1]"), nullObjectAtom, trueAtom}), "[1]");
}

TEST_F(JsonTest, ToJsonOfTheClassAnswersForTheValue)
{
    ClassClosure* byteArrayClass = builtinClass(builtin::classes::zephyl_utils_ByteArray);
    Atom argv[1] = {byteArrayClass->toAtom()};
    const Atom bytes = byteArrayClass->construct(0, argv);
    EXPECT_EQ(stringify({bytes}), "\"ByteArray\"");
}

// XML's toJSON is bound in the AS3 namespace, where it is looked for first.
TEST_F(JsonTest, ToJsonIsFoundInTheAs3Namespace)
{
    ClassClosure* xmlClass = builtinClass(builtin::classes::XML);
    Atom argv[2] = {xmlClass->toAtom(), str("<a/>")};
    EXPECT_EQ(stringify({xmlClass->construct(1, argv)}), "\"XML\"");
}

// Output grows in chunks of 4080 bytes: a text whose characters of several
// bytes and escapes fall across a chunk's end comes out whole.
TEST_F(JsonTest, TextsAcrossOutputChunksComeOutWhole)
{
    // e acute, the euro sign and an emoji: two, three and four bytes.
    const std::string wide = "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
    // Each run moves the text one byte further over a chunk's end. With count 4071 the quote and
    // the letters fill 4072 bytes, the emoji takes bytes 4077 to 4080 counted from zero, and so it
    // is split at 4080. The second run does the same at 8160, twice the chunk size.
    std::vector<size_t> counts;
    for (size_t count = 4068; count <= 4080; ++count)
        counts.push_back(count);
    for (size_t count = 8148; count <= 8160; ++count)
        counts.push_back(count);
    counts.push_back(20000);
    for (size_t count : counts) {
        const std::string plain(count, 'a');
        EXPECT_EQ(stringify({str(plain + wide + "\x01\"")}), "\"" + plain + wide + "\\u0001\\\"\"") << count;
    }
    ArrayObject* array = ArrayClass::of(toplevel)->newArray(0);
    std::string expected = "[";
    // Indented output of 3000 numbers comes to nearly 23,000 bytes, so separators, line breaks and
    // digits meet several chunk ends.
    for (int32_t i = 0; i < 3000; ++i) {
        const Atom element = intAtom(i);
        array->push(&element, 1);
        expected += (i ? ",\n  " : "\n  ") + std::to_string(i);
    }
    EXPECT_EQ(stringify({array->toAtom(), nullObjectAtom, intAtom(2)}), expected + "\n]");
}

TEST_F(JsonTest, SealedMembersComeBeforeDynamicOnes)
{
    ClassClosure* errorClass = builtinClass(Toplevel::kErrorClass);
    Atom argv[2] = {errorClass->toAtom(), str("m")};
    VmObject* error = atomObject(errorClass->construct(1, argv));
    error->setByAtom(str("extra"), intAtom(5));
    const std::string text = stringify({error->toAtom()});
    const size_t message = text.find("\"message\":\"m\"");
    const size_t extra = text.find("\"extra\":5");
    ASSERT_NE(message, std::string::npos) << text;
    ASSERT_NE(extra, std::string::npos) << text;
    // Only the order of the two members is compared, so further members in the text do not matter.
    EXPECT_LT(message, extra) << text;
}

} // namespace
} // namespace razuvez
