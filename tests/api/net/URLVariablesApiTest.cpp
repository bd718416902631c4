// URLVariables as script sees it: the texts it decodes into variables and
// the text its variables encode to, judged by Node's querystring where the
// two agree (make_urlvariables_table.js), and the refusals of its own; the
// names of a loader's data formats.

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "api/ApiIndices.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/MessageTexts.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// An Array of one element and a lone String read the same in this form, so a comparison of two of
// these cannot tell them apart.
struct Variable {
    std::string name;
    // One value: a String; more: an Array of them in order.
    std::vector<std::string> values;
};

class URLVariablesApiTest : public ApiCallFixture {
protected:
    // The size goes along with the bytes, so an empty text is passed as length 0.
    Atom utf8(const std::string& text) { return core->newStringFromUtf8(text.data(), int32_t(text.size()))->toAtom(); }

    Atom variablesClass() { return toplevel->apiClass(classes::zephyl_net_URLVariables)->toAtom(); }

    // Arguments on the stack: a script error leaves through this frame.
    Atom make(Atom source)
    {
        Atom argv[2] = {variablesClass(), source};
        // Slot 0 holds the class being constructed and is not counted, so argc is 1 for the single
        // source argument.
        return razuvez::atomObject(argv[0])->construct(1, argv);
    }

    bool isArray(Atom value)
    {
        // The answer comes back as an Atom, so it is compared with trueAtom instead of being used
        // as a bool.
        return toplevel->instanceOf(value, razuvez::ArrayClass::of(toplevel)->toAtom()) == razuvez::trueAtom;
    }

    // Reads an object back through the enumeration calls, flattening each value to a list of
    // texts. A value that is no String is turned into text as well, so the int 5 reads as "5".
    std::vector<Variable> variablesOf(Atom object)
    {
        std::vector<Variable> read;
        razuvez::VmObject* self = razuvez::atomObject(object);
        // Zero both starts the enumeration and marks its end, so it never stands for an entry.
        for (int32_t index = self->nextIndex(0); index != 0; index = self->nextIndex(index)) {
            Variable& variable = read.emplace_back();
            variable.name = text(self->nameAtIndex(index));
            const Atom value = self->valueAtIndex(index);
            if (!isArray(value)) {
                variable.values.push_back(text(value));
                continue;
            }
            razuvez::VmObject* list = razuvez::atomObject(value);
            for (uint32_t i = 0; i < list->getLengthProperty(); ++i)
                variable.values.push_back(text(list->getByIndex(i)));
        }
        return read;
    }

    // The reverse of variablesOf for one variable: a single text stays a plain String, while two
    // or more go into an Array in order. An empty list would give an empty Array.
    Atom valuesAtom(const std::vector<std::string>& values)
    {
        if (values.size() == 1)
            return utf8(values[0]);
        razuvez::ArrayObject* list = razuvez::ArrayClass::of(toplevel)->newArray(0);
        for (uint32_t i = 0; i < values.size(); ++i)
            list->setByIndex(i, utf8(values[i]));
        return list->toAtom();
    }
};

// Lets the expectations compare whole vectors. The order of the values counts, so {"1", "2"}
// differs from {"2", "1"}.
bool operator==(const Variable& a, const Variable& b) { return a.name == b.name && a.values == b.values; }

// Brackets around each value make an empty one visible in a failure message: b with one empty
// value prints as "b: []".
std::ostream& operator<<(std::ostream& out, const Variable& v)
{
    out << v.name << ":";
    for (const std::string& value : v.values)
        out << " [" << value << "]";
    return out;
}

TEST_F(URLVariablesApiTest, DecodingMakesAVariableOfEachNameAndAnArrayOfARepeatedOne)
{
    struct Case {
        const char* text;
        std::vector<Variable> variables;
    };
    // From make_urlvariables_table.js.
    const Case cases[] = {
        {"a=1&a=2&b=", {{"a", {"1", "2"}}, {"b", {""}}}},
        {"a=b=c", {{"a", {"b=c"}}}},
        {"first+name=J+Doe&x=%2B", {{"first name", {"J Doe"}}, {"x", {"+"}}}},
        {"%C3%A9t%C3%A9=%E2%82%AC", {{"\xc3" "\xa9" "t\xc3" "\xa9" "", {"\xe2" "\x82" "\xac" ""}}}},
        {"k=1&k=2&k=3", {{"k", {"1", "2", "3"}}}},
        {"=", {{"", {""}}}},
    };
    // In "a=1&a=2&b=" the second a turns its value into an Array of "1" and "2", while b keeps an
    // empty String. In "a=b=c" only the first equals sign separates, so the value is "b=c".
    for (const Case& c : cases) {
        Atom made = razuvez::undefinedAtom;
        // Decoding happens inside raised, so a text that is refused fails with its own error
        // message and stops the test before the undefined atom is read as an object.
        const RaisedError error = raised([&] { made = make(utf8(c.text)); });
        ASSERT_FALSE(error.raised) << c.text << ": " << error.text;
        std::vector<Variable> read = variablesOf(made);
        // The dynamic table's order is its own; Node lists by first appearance.
        std::sort(read.begin(), read.end(), [](const Variable& a, const Variable& b) { return a.name < b.name; });
        EXPECT_EQ(read, c.variables) << c.text;
    }
}

TEST_F(URLVariablesApiTest, TextsThatAreNotPairsAreRefused)
{
    const MessageTexts texts(core);
    const std::string notPairs = "Error: Error #2101: The String passed to URLVariables.decode() must be a URL-encoded "
                                 "query string containing name/value pairs.";
    const std::string nullReference = "TypeError: Error #1009: Cannot access a property or method of a null object reference.";
    // One object takes all the refused texts in turn, so whatever any of them stores is still
    // there for the check at the end.
    const Atom variables = make(razuvez::nullObjectAtom);
    struct Case {
        const char* text; // null: the null string
        std::string raised;
    };
    const Case cases[] = {
        {"a", notPairs}, {"", notPairs}, {"a=1&", notPairs}, {"&a=1", notPairs}, {nullptr, nullReference},
    };
    // "a=1&" stores a before its empty last piece is refused. "&a=1" is refused at its empty first
    // piece, before a is reached; otherwise a would end as an Array of two.
    for (const Case& c : cases) {
        const Atom source = c.text ? utf8(c.text) : razuvez::nullObjectAtom;
        EXPECT_EQ(outcome([&] { return call(variables, "decode", {source}); }), c.raised) << (c.text ? c.text : "null");
    }
    // A null source given to the constructor decodes nothing; pairs before a
    // refused piece stay.
    EXPECT_EQ(variablesOf(variables), (std::vector<Variable>{{"a", {"1"}}}));
}

TEST_F(URLVariablesApiTest, AVariableSetToNullCountsAsAbsent)
{
    const Atom variables = make(razuvez::nullObjectAtom);
    razuvez::VmObject* self = razuvez::atomObject(variables);
    // The name exists but holds null, so decoding puts the plain String "1" in its place instead
    // of building an Array of null and "1".
    self->setByAtom(utf8("gone"), razuvez::nullObjectAtom);
    // A value that is not a String is still kept: the int 5 becomes the first element and the
    // decoded "2" follows it.
    self->setByAtom(utf8("number"), razuvez::intAtom(5));
    ASSERT_EQ(outcome([&] { return call(variables, "decode", {utf8("gone=1&number=2")}); }), "undefined");
    std::vector<Variable> read = variablesOf(variables);
    std::sort(read.begin(), read.end(), [](const Variable& a, const Variable& b) { return a.name < b.name; });
    EXPECT_EQ(read, (std::vector<Variable>{{"gone", {"1"}}, {"number", {"5", "2"}}}));
}

TEST_F(URLVariablesApiTest, EncodingEscapesEveryCharacterButLettersAndDigits)
{
    struct Case {
        const char* name;
        std::vector<std::string> values;
        const char* text;
    };
    // From make_urlvariables_table.js.
    const Case cases[] = {
        {"a", {"1"}, "a=1"},
        {"a b", {"x y", "z"}, "a%20b=x%20y&a%20b=z"},
        {"\xc3" "\xa9" "", {"\xe2" "\x82" "\xac" ""}, "%C3%A9=%E2%82%AC"},
        {"q", {"a&b=c%"}, "q=a%26b%3Dc%25"},
        {"empty", {""}, "empty="},
    };
    for (const Case& c : cases) {
        // Each case gets an empty object, so the encoded text holds no variable of an earlier
        // case.
        const Atom variables = make(razuvez::nullObjectAtom);
        // An Array is written as one pair for each element with the name repeated: "a b" with "x
        // y" and "z" gives two pairs, and each space becomes %20, not a plus sign.
        razuvez::atomObject(variables)->setByAtom(utf8(c.name), valuesAtom(c.values));
        EXPECT_EQ(outcome([&] { return call(variables, "toString", {}); }), c.text) << c.name;
    }
    // Where querystring leaves marks as they are, every one is escaped.
    const Atom marks = make(utf8("m=-_.!~*'()"));
    // Every mark becomes a percent sign and two upper-case hex digits: the hyphen, 0x2D, gives
    // %2D.
    EXPECT_EQ(outcome([&] { return call(marks, "toString", {}); }), "m=%2D%5F%2E%21%7E%2A%27%28%29");
    EXPECT_EQ(outcome([&] { return call(make(razuvez::nullObjectAtom), "toString", {}); }), "");
    const Atom two = make(utf8("x=1&y=2"));
    const std::string joined = outcome([&] { return call(two, "toString", {}); });
    // The table fixes no order between different names, so either order of the two pairs is
    // accepted.
    EXPECT_TRUE(joined == "x=1&y=2" || joined == "y=2&x=1") << joined;
}

TEST_F(URLVariablesApiTest, TheDataFormatsAreNamedInLowerCase)
{
    const Atom formats = toplevel->apiClass(classes::zephyl_net_URLLoaderDataFormat)->toAtom();
    const std::pair<const char*, const char*> constants[] = {{"BINARY", "binary"}, {"TEXT", "text"}, {"VARIABLES", "variables"}};
    // The constants are read from the class itself; no instance is made.
    for (const auto& [name, value] : constants)
        EXPECT_EQ(text(get(formats, name)), value) << name;
}

} // namespace
} // namespace coreplayer::api
