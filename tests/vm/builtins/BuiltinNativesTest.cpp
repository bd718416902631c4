/*
 * Looks functions and methods up by name on a started core, calls them through their bindings and
 * compares the answers, mostly as text. One helper makes the call: it resolves the binding on the
 * receiver's traits and fails the test if anything is raised. Two wrappers over it choose the
 * receiver and the namespace: the global object with public names, or a string with names in the
 * AS3 namespace. The last tests use the String class object directly and check the namespace value
 * that the string wrapper depends on.
 */
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "vm/builtins/BuiltinCoreFixture.h"

// The global functions and String methods whose natives the builtin block
// binds, called by name as script code calls them.

namespace razuvez {
namespace {

class BuiltinNativesTest : public BuiltinCoreFixture {
protected:
    Atom string(const char* text) { return core->internLatin1(text)->toAtom(); }

    // An error raised by the call is recorded as a test failure, and the result stays undefined,
    // so the caller's own comparison still runs.
    Atom call(Atom receiver, const Multiname& name, std::vector<Atom> arguments)
    {
        // The receiver takes slot 0 and is not counted: one argument gives a count of 1 and an
        // argv of two atoms.
        std::vector<Atom> argv{receiver};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        DispatchTable* table = toplevel->toDispatchTable(receiver);
        const Binding binding = toplevel->getBinding(table->traits(), name);
        Atom result = undefinedAtom;
        const std::string raised = raisedText([&] {
            result = toplevel->callByBinding(receiver, &name, int32_t(arguments.size()), argv.data(), table, binding);
        });
        EXPECT_EQ(raised, "");
        return result;
    }

    std::string callGlobal(const char* function, std::vector<Atom> arguments)
    {
        return text(core->convertToString(call(global()->toAtom(), publicName(function), arguments)));
    }

    std::string callString(const char* text, const char* method, std::vector<Atom> arguments)
    {
        // The namespace is read from the global object's AS3 constant, so this works only after
        // the entry script has run.
        const Multiname name(atomNamespace(globalProperty("AS3")), core->internCString(method));
        // The parameter named text hides the fixture's static function, hence the qualified call.
        return BuiltinCoreFixture::text(core->convertToString(call(string(text), name, arguments)));
    }
};

TEST_F(BuiltinNativesTest, GlobalFunctionsAnswerThroughTheirNatives)
{
    EXPECT_EQ(callGlobal("parseInt", {string("0x2A")}), "42");
    // In base 36 the digits run on through the letters, so z is 35.
    EXPECT_EQ(callGlobal("parseInt", {string("z"), intAtom(36)}), "35");
    // Parsing stops at the x, and 2.5e1 is 25.
    EXPECT_EQ(callGlobal("parseFloat", {string("2.5e1x")}), "25");
    EXPECT_EQ(callGlobal("isNaN", {core->nanAtom()}), "true");
    EXPECT_EQ(callGlobal("isFinite", {intAtom(1)}), "true");
    EXPECT_EQ(callGlobal("escape", {string(" ")}), "%20");
    EXPECT_EQ(callGlobal("encodeURIComponent", {string("#")}), "%23");
    EXPECT_EQ(callGlobal("decodeURI", {string("%41")}), "A");
    EXPECT_EQ(callGlobal("isXMLName", {string("a1")}), "true");
    EXPECT_EQ(callGlobal("compatSwitch", {intAtom(1)}), "false");
}

TEST_F(BuiltinNativesTest, StringMethodsAnswerThroughTheirNatives)
{
    // A negative count is taken from the string's length: 6 - 2 leaves four characters, starting
    // at index 1.
    EXPECT_EQ(callString("abcdef", "substr", {intAtom(1), intAtom(-2)}), "bcde");
    // The start index is clamped to the length, 3, where the empty string is found.
    EXPECT_EQ(callString("abc", "indexOf", {string(""), intAtom(99)}), "3");
    EXPECT_EQ(callString("abc", "charAt", {core->nanAtom()}), "a");
    // Index 3 is one past the last character, which gives NaN and not an error.
    EXPECT_EQ(callString("abc", "charCodeAt", {intAtom(3)}), "NaN");
    EXPECT_EQ(callString("Hello", "toUpperCase", {}), "HELLO");
    EXPECT_EQ(callString("abcdef", "slice", {intAtom(-2)}), "ef");
    EXPECT_EQ(callString("abc", "localeCompare", {string("abc")}), "0");
}

TEST_F(BuiltinNativesTest, StringsAreMadeByCallingOrConstructingTheStringClass)
{
    ClassClosure* stringClass = builtinClass(builtin::classes::String);
    Atom argv[2] = {nullObjectAtom, intAtom(5)};

    EXPECT_EQ(text(core->convertToString(stringClass->call(1, argv))), "5");
    // Constructing gives a primitive string atom and no wrapper object. The count is 0 here, so
    // the 5 still in argv is ignored.
    EXPECT_TRUE(isStringAtom(stringClass->construct(0, argv)));
    EXPECT_EQ(stringClass->construct(0, argv), core->emptyString()->toAtom());
}

TEST_F(BuiltinNativesTest, TheNamespaceConstantsAreStored)
{
    const Atom as3 = globalProperty("AS3");
    ASSERT_TRUE(isNamespaceAtom(as3));
    EXPECT_EQ(text(atomNamespace(as3)->uri()), "http://zephyl.razuvez/AS3/builtin");
}

} // namespace
} // namespace razuvez
