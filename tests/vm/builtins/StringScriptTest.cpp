/*
 * Calls String's script methods in a started core and compares what they return or raise with
 * expected text. There are two routes to a method: callAs3 binds a name in the AS3 namespace
 * through the receiver's dispatch table, while callFunction reads a property of a holder, such as
 * the prototype, and calls the function found with a receiver of the test's choice. Both hand a
 * raised error back through a string reference. The wrappers as3 and outcome sit on top: as3
 * expects no error, and outcome folds the error into the text it returns so that a table row can
 * expect either.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/ObjectClass.h"
#include "vm/core/String.h"

namespace razuvez {
namespace {

namespace classes = builtin::classes;

// The script half of String in a started core: the AS3 methods over the
// static natives, the class's public fromCharCode and the generic functions
// on String.prototype.
class StringScriptTest : public DebuggedBuiltinCoreFixture {
protected:
    Atom str(const char* s) { return core->internLatin1(s)->toAtom(); }
    Atom stringClass() { return builtinClass(classes::String)->toAtom(); }
    Atom prototype() { return builtinClass(classes::String)->prototype()->toAtom(); }

    // receiver.AS3::method(args...): its result, or what it raised.
    Atom callAs3(Atom receiver, const char* method, std::vector<Atom> args, std::string& raised)
    {
        // The name is qualified by the value of the global AS3 property, so the binding found is
        // the one declared in that namespace and not a prototype property of the same name.
        const Multiname name(atomNamespace(globalProperty("AS3")), core->internCString(method));
        // The receiver takes argv[0] and the arguments follow, but the count passed to the call
        // leaves the receiver out: concat with two arguments passes three atoms and a count of 2.
        std::vector<Atom> argv{receiver};
        argv.insert(argv.end(), args.begin(), args.end());
        DispatchTable* table = toplevel->toDispatchTable(receiver);
        const Binding binding = toplevel->getBinding(table->traits(), name);
        // Stays undefined if the call raises, because the assignment inside the lambda is then
        // never reached.
        Atom result = undefinedAtom;
        raised = raisedText([&] {
            result = toplevel->callByBinding(receiver, &name, int32_t(args.size()), argv.data(), table, binding);
        });
        return result;
    }

    // The check for an error is not fatal: after a raise the test goes on with undefined as the
    // result, so later comparisons may fail as well.
    Atom as3(Atom receiver, const char* method, std::vector<Atom> args = {})
    {
        std::string raised;
        const Atom result = callAs3(receiver, method, std::move(args), raised);
        EXPECT_EQ(raised, "") << method;
        return result;
    }

    // holder[name].call(receiver, args...): its result, or what it raised.
    Atom callFunction(Atom holder, const char* name, Atom receiver, std::vector<Atom> args, std::string& raised)
    {
        const Atom function = property(holder, name);
        // Without this check atomObject would be applied to a value that is no object. The text
        // set here ends up in the failed comparison and names the missing function.
        if (!isObjectAtom(function)) {
            raised = std::string("no function ") + name;
            return undefinedAtom;
        }
        std::vector<Atom> argv{receiver};
        argv.insert(argv.end(), args.begin(), args.end());
        Atom result = undefinedAtom;
        raised = raisedText([&] { result = atomObject(function)->call(int32_t(args.size()), argv.data()); });
        return result;
    }

    // The result is turned into text, so its type is lost: the number 2 from search and the string
    // "2" from charAt satisfy the same expectation.
    std::string outcome(Atom holder, const char* name, Atom receiver, std::vector<Atom> args = {})
    {
        std::string raised;
        const Atom result = callFunction(holder, name, receiver, std::move(args), raised);
        return raised.empty() ? text(core->convertToString(result)) : raised;
    }

    // The elements of an Array joined with "|", or "null".
    std::string elements(Atom array)
    {
        // A failed match gives null instead of an array, and atomObject must not be used on it.
        if (isNull(array))
            return "null";
        VmObject* object = atomObject(array);
        EXPECT_NE(object->asArrayObject(), nullptr);
        std::string joined;
        const uint32_t length = object->getLengthProperty();
        // The separator depends on the index and not on whether text has been gathered, so empty
        // pieces stay visible: the three pieces of "a,b," read "a|b|".
        for (uint32_t i = 0; i < length; ++i)
            joined += (i ? "|" : "") + text(core->convertToString(object->getByIndex(i)));
        return joined;
    }
};

TEST_F(StringScriptTest, FromCharCodeTakesTheLowSixteenBitsOfEachValue)
{
    struct Case {
        std::vector<Atom> codes;
        std::string expected;
    };
    // Values are converted to numbers and cut to 16 bits: 0x10041 leaves 0x41, which is "A", and
    // the string "66" becomes 66, which is "B".
    const std::vector<Case> cases = {
        {{}, ""},
        {{intAtom(65), intAtom(66)}, "AB"},
        {{intAtom(0x10041)}, "A"},
        {{str("66")}, "B"},
    };
    for (const Case& c : cases) {
        // The same codes go through both routes, the AS3 method of the class object and its public
        // function, which must agree.
        EXPECT_EQ(text(core->convertToString(as3(stringClass(), "fromCharCode", c.codes))), c.expected);
        EXPECT_EQ(outcome(stringClass(), "fromCharCode", stringClass(), c.codes), c.expected);
    }
    // 0x20AC does not fit in eight bits, so the whole string has to be stored wide, including the
    // "A" in front. The fatal length check comes first because index 1 is read after it.
    String* wide = atomString(as3(stringClass(), "fromCharCode", {intAtom(65), intAtom(0x20AC)}));
    ASSERT_EQ(wide->length(), 2);
    EXPECT_EQ(wide->charCodeAtIndex(1), 0x20AC);
    EXPECT_FALSE(wide->is8Bit());
}

TEST_F(StringScriptTest, SplitMakesAnArrayOfPiecesUpToTheLimit)
{
    struct Case {
        const char* s;
        Atom delimiter;
        Atom limit;
        std::string expected;
    };
    // A delimiter at the end leaves an empty last piece. A null limit acts like an undefined one
    // and not like 0, and a delimiter that is no string is converted first, so the integer 1
    // splits "a1b1c" at "1".
    const std::vector<Case> cases = {
        {"a,b,", str(","), undefinedAtom, "a|b|"},
        {"a,b,", str(","), intAtom(1), "a"},
        {"a,b,", str(","), nullObjectAtom, "a|b|"},
        {"a,b,", str(","), intAtom(0), ""},
        {"", str(","), undefinedAtom, ""},
        {"abc", str(""), intAtom(2), "a|b"},
        {"a1b1c", intAtom(1), undefinedAtom, "a|b|c"},
    };
    for (const Case& c : cases) {
        const Atom pieces = as3(str(c.s), "split", {c.delimiter, c.limit});
        EXPECT_EQ(elements(pieces), c.expected) << c.s;
    }
    // The joined text is the same for no pieces and for a single empty piece, so the length has to
    // be checked apart from the table.
    EXPECT_EQ(atomObject(as3(str(""), "split", {str(",")}))->getLengthProperty(), 1u);
    std::string raised;
    // The prototype's function accepts a receiver that is no String: 123 becomes "123", and
    // splitting at "2" leaves "1" and "3".
    const Atom generic = callFunction(prototype(), "split", intAtom(123), {str("2")}, raised);
    EXPECT_EQ(raised, "");
    EXPECT_EQ(elements(generic), "1|3");
}

TEST_F(StringScriptTest, MatchOfATextPatternAnswersTheGroupsWithIndexAndInput)
{
    // The text pattern is compiled as a regular expression, so the parentheses form a group: "bc"
    // is found at index 2 of "xabcx", and the array holds the whole match followed by the group
    // "c".
    const Atom found = as3(str("xabcx"), "match", {str("b(c)")});
    EXPECT_EQ(elements(found), "bc|c");
    EXPECT_EQ(text(core->convertToString(property(found, "index"))), "2");
    EXPECT_EQ(text(core->convertToString(property(found, "input"))), "xabcx");
    EXPECT_EQ(elements(as3(str("xabcx"), "match", {str("z")})), "null");

    std::string raised;
    const Atom generic = callFunction(prototype(), "match", intAtom(4567), {str("6")}, raised);
    EXPECT_EQ(raised, "");
    EXPECT_EQ(elements(generic), "6");
    EXPECT_EQ(text(core->convertToString(property(generic, "index"))), "2");
}

TEST_F(StringScriptTest, MethodsAnswerAsTheirNativesAndConversionsSay)
{
    // The message names the function as a property of String.prototype, so the expected text is
    // built from that full name.
    const auto incompatible = [](const char* function) {
        return std::string("TypeError: Error #1004: Method ") + function + " was invoked on an incompatible object.";
    };
    struct Case {
        const char* name;
        Atom receiver;
        std::vector<Atom> args;
        std::string expected;
    };
    // Most rows show a conversion or an edge. With a text pattern, "$&" is inserted as it stands
    // and not replaced by the match. A substr count of -2 on the six characters of "abcdef"
    // becomes 6 - 2 = 4, which from index 1 gives "bcde". While concat and charAt convert an
    // integer receiver, toString and valueOf refuse it with error 1004.
    const std::vector<Case> cases = {
        {"concat", str("a"), {nullObjectAtom, undefinedAtom, intAtom(1)}, "anullundefined1"},
        {"concat", intAtom(5), {str("x")}, "5x"},
        {"charAt", intAtom(42), {intAtom(1)}, "2"},
        {"replace", str("abc"), {str("b"), str("$&")}, "a$&c"},
        {"search", str("abc"), {str("c")}, "2"},
        {"toLocaleUpperCase", str("ab"), {}, "AB"},
        {"substr", str("abcdef"), {intAtom(1), intAtom(-2)}, "bcde"},
        {"toString", prototype(), {}, ""},
        {"valueOf", prototype(), {}, ""},
        {"toString", str("abc"), {}, "abc"},
        {"toString", intAtom(5), {}, incompatible("String.prototype.toString")},
        {"valueOf", intAtom(5), {}, incompatible("String.prototype.valueOf")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcome(prototype(), c.name, c.receiver, c.args), c.expected) << c.name;

    EXPECT_EQ(text(core->convertToString(as3(str("a"), "concat", {nullObjectAtom, undefinedAtom}))),
              "anullundefined");
    EXPECT_EQ(text(core->convertToString(as3(str("abc"), "replace", {str("b"), str("$&")}))), "a$&c");
    EXPECT_EQ(text(core->convertToString(as3(str("abc"), "search", {str("c")}))), "2");
    EXPECT_EQ(text(core->convertToString(as3(str("aB"), "toLocaleLowerCase"))), "ab");
    // The atoms themselves are compared. This works because str interns its text, so both calls
    // with "abc" give the same String object.
    EXPECT_EQ(as3(str("abc"), "valueOf"), str("abc"));
}

TEST_F(StringScriptTest, PrototypeFunctionsAreNotEnumerable)
{
    ObjectClass* objectClass = static_cast<ObjectClass*>(builtinClass(classes::Object));
    const char* names[] = {"indexOf",   "lastIndexOf", "charAt",     "charCodeAt",        "concat",
                           "localeCompare", "match",   "replace",    "search",            "slice",
                           "split",     "substring",   "substr",     "toLocaleLowerCase", "toLowerCase",
                           "toLocaleUpperCase", "toUpperCase", "toString", "valueOf"};
    for (const char* name : names) {
        String* key = core->internLatin1(name);
        // Presence is checked first, since a function missing from the prototype could otherwise
        // pass as one that is not enumerable.
        EXPECT_TRUE(atomObject(prototype())->hasByAtom(key->toAtom())) << name;
        EXPECT_FALSE(ObjectClass::_propertyIsEnumerable(objectClass, prototype(), key, nullptr)) << name;
    }
    // Equal atoms mean the same function object, so the locale forms must share the plain forms'
    // functions and not merely behave like them.
    EXPECT_EQ(property(prototype(), "toLowerCase"), property(prototype(), "toLocaleLowerCase"));
    EXPECT_EQ(property(prototype(), "toUpperCase"), property(prototype(), "toLocaleUpperCase"));
    EXPECT_EQ(text(core->convertToString(property(stringClass(), "length"))), "1");
}

} // namespace
} // namespace razuvez
