/*
 * Tests JSON.parse and JSON.stringify when they call back into compiled movie code. Native
 * functions stand behind the methods of a declared class, Callbacks; SetUp loads that block, runs
 * its script initialiser to create the class, and constructs one instance. The tests read the
 * methods off this instance as function values and pass them as reviver or replacer. dropB leaves
 * a trace in the instance's calls property, which the first test reads afterwards.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/CompiledBlock.h"
#include "vm/core/String.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {
namespace {

// A movie's block whose methods serve as reviver and replacer functions.
constexpr const char* kCallbacksDecl = R"(
package {
    public dynamic class Callbacks {
        public function Callbacks();
        public function dropB(key:String, value:*):*;
        public function tenfold(key:String, value:*):*;
        public function throwing(key:String, value:*):*;
    }
}
)";

Atom callbacksConstructor(VmObject* self, MethodEnv* env)
{
    ClassClosure::runBaseInitialiser(env, self->toAtom());
    return undefinedAtom;
}

Atom callbacksClassInit(VmObject*, MethodEnv*) { return undefinedAtom; }

// Drops the member b and notes, in order, the names it was called with.
Atom dropB(VmObject* self, String* key, Atom value, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The class does not declare calls; it can be set because the class is dynamic. On the first
    // call it is still undefined, so the trace starts from the empty string.
    const Multiname calls = frame.publicName("calls");
    const Atom before = frame.getProperty(calls, self->toAtom());
    String* seen = before == undefinedAtom ? frame.core()->emptyString() : atomString(before);
    seen = frame.core()->concatStrings(seen, frame.core()->concatStrings(key, frame.core()->internLatin1("|")));
    frame.setProperty(calls, self->toAtom(), seen->toAtom());
    // Undefined tells JSON.parse to leave the member out; any other answer becomes its value.
    return key->equalsLatin1("b") ? undefinedAtom : value;
}

// Numbers times ten; everything else as it is.
Atom tenfold(VmObject*, String*, Atom value, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Only values held as int atoms are multiplied. Arrays and objects must be handed back
    // untouched, since stringify goes on into whatever the replacer returns.
    if (isIntAtom(value))
        return intAtom(atomInt(value) * 10);
    return value;
}

Atom throwing(VmObject*, String*, Atom, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The error leaves the function from here, so there is no return value.
    frame.throwError(Toplevel::kRangeErrorClass, 1506);
}

Atom callbacksScriptInit(VmObject* global, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The global object has to be on the scope stack before getLex, which resolves Object through
    // the scopes.
    frame.pushScope(global->toAtom());
    const Atom object = frame.getLex(frame.publicName("Object"));
    frame.initProperty(frame.publicName("Callbacks"), global->toAtom(), frame.newClass(0, object));
    return undefinedAtom;
}

class JsonCallbackTest : public DebuggedBuiltinCoreFixture {
protected:
    void SetUp() override
    {
        DebuggedBuiltinCoreFixture::SetUp();
        // Each key is the class name and a method. The three special ones differ only slightly:
        // iinit is the constructor, cinit the class initialiser and init the script initialiser.
        const std::map<std::string, const void*> code = {
            {"Callbacks_iinit", reinterpret_cast<const void*>(&callbacksConstructor)},
            {"Callbacks_cinit", reinterpret_cast<const void*>(&callbacksClassInit)},
            {"Callbacks_dropB", reinterpret_cast<const void*>(&dropB)},
            {"Callbacks_tenfold", reinterpret_cast<const void*>(&tenfold)},
            {"Callbacks_throwing", reinterpret_cast<const void*>(&throwing)},
            {"Callbacks_init", reinterpret_cast<const void*>(&callbacksScriptInit)},
        };
        VmObject* global = nullptr;
        // Loading runs inside raisedText, so an error in the block appears as readable text and
        // stops the setup.
        ASSERT_EQ(raisedText([&] { global = m_block.load(toplevel, "Callbacks.decl", kCallbacksDecl, code); }), "");
        ASSERT_NE(global, nullptr);
        const Atom callbacksClass = property(hold(global)->toAtom(), "Callbacks");
        // Slot 0 carries the receiver and is not counted, so a construction without arguments
        // passes 0 together with an array of one.
        Atom argv[1] = {callbacksClass};
        callbacks = hold(atomObject(atomObject(callbacksClass)->construct(0, argv)));
    }

    Atom str(const char* utf8) { return core->newStringFromUtf8CString(utf8)->toAtom(); }
    Atom json() { return builtinClass(builtin::classes::JSON)->toAtom(); }

    // JSON.<method>(args...) as text, or what it raised.
    std::string call(const char* method, std::vector<Atom> args)
    {
        std::vector<Atom> argv{json()};
        argv.insert(argv.end(), args.begin(), args.end());
        Atom result = undefinedAtom;
        const std::string raised = raisedText([&] {
            // The count is that of args, not argv, because argv also contains JSON as receiver in
            // front.
            result = atomObject(property(json(), method))->call(int32_t(args.size()), argv.data());
        });
        return raised.empty() ? text(core->convertToString(result)) : raised;
    }

    Atom parsed(const char* text)
    {
        Atom argv[2] = {json(), str(text)};
        // Nothing catches an error here, so this is meant for valid text only; call() is the
        // variant that turns errors into text.
        return atomObject(property(json(), "parse"))->call(1, argv);
    }

    CompiledBlock m_block;
    VmObject* callbacks = nullptr;
};

TEST_F(JsonCallbackTest, TheReviverDeletesWhatItAnswersUndefinedForAndSeesTheRootLast)
{
    // Calls parse directly instead of through call(), because the resulting object is needed and
    // not its text.
    Atom argv[3] = {json(), str("{\"a\": 1, \"b\": 2}"), property(callbacks->toAtom(), "dropB")};
    const Atom result = atomObject(property(json(), "parse"))->call(2, argv);
    EXPECT_EQ(call("stringify", {result}), "{\"a\":1}");
    const std::string calls = text(core->convertToString(property(callbacks->toAtom(), "calls")));
    // The trace grows from a| to a|b| to a|b||, the last bar belonging to the root's empty name.
    // Only length and ending are checked, which leaves the order of a and b open.
    EXPECT_EQ(calls.size(), std::string("a|b||").size()) << calls;
    EXPECT_TRUE(calls.ends_with("||")) << "the root comes last, named by the empty string: " << calls;
}

TEST_F(JsonCallbackTest, AReplacerFunctionSeesEveryValueAndErrorsTravelOn)
{
    // The replacer sees the array, 1, the inner object and 2; the numbers become 10 and 20, and
    // the containers pass through.
    EXPECT_EQ(call("stringify", {parsed("[1, {\"x\": 2}]"), property(callbacks->toAtom(), "tenfold")}),
              "[10,{\"x\":20}]");
    // The callback's own error must come out of stringify, and below out of parse, with its class
    // and number intact.
    EXPECT_NE(call("stringify", {parsed("[1]"), property(callbacks->toAtom(), "throwing")}).find("RangeError: Error #1506"),
              std::string::npos);
    EXPECT_NE(call("parse", {str("[1]"), property(callbacks->toAtom(), "throwing")}).find("RangeError: Error #1506"),
              std::string::npos);
}

} // namespace
} // namespace razuvez
