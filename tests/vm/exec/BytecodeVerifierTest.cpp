/*
 * Assembles small method bodies, loads them and calls them, to check which ones the verifier
 * accepts and which error it raises for the others. Verification takes place at a method's first
 * call, so a bad body loads without trouble and fails only when it is run. The largest test is a
 * table of malformed bodies with their expected ids. The rest look at the message, at the scope a
 * class method needs, at a body with a loop and a handler, and at the trace printed on failure.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "InterpreterFixture.h"

namespace razuvez {
namespace {

// This and the next two helpers change a single limit and leave the others at their defaults, so a
// refusal can be traced to that one limit.
abcasm::BodyLimits stackLimit(uint32_t n)
{
    abcasm::BodyLimits limits;
    limits.maxStack = n;
    return limits;
}

abcasm::BodyLimits scopeLimit(uint32_t n)
{
    abcasm::BodyLimits limits;
    limits.maxScopeDepth = n;
    return limits;
}

abcasm::BodyLimits locals(uint32_t n)
{
    abcasm::BodyLimits limits;
    limits.localCount = n;
    return limits;
}

// One malformed body and the error id it must raise. The text is printed when the expectation
// fails.
struct Refusal {
    const char* what;
    int32_t id;
    // Gets the ABC builder as well as the code, because a body may need a pool entry, as the dxns
    // case does for its string.
    std::function<void(abcasm::CodeBuilder&, abcasm::AbcBuilder&)> write;
    abcasm::BodyLimits limits = {};
    uint8_t flags = 0;
};

class BytecodeVerifierTest : public InterpreterFixture {};

// Each body is refused at the method's first call, with the refusal's id.
TEST_F(BytecodeVerifierTest, RefusesEachMalformedBody)
{
    using abcasm::Label;
    // Bytes given to raw go in unchecked, which is how broken encodings are made. In the pushint
    // case the high bit of 0x81 announces a further operand byte, but the code ends there. In the
    // switch case the count 4 calls for five case offsets of three bytes, and only one follows. An
    // index of 999 simply lies beyond the small tables of this file.
    const Refusal refusals[] = {
        {"an opcode that is not in the instruction set", 1011, [](CodeBuilder& c, auto&) { c.raw({0x3F}); }},
        {"an operand past the end of the code", 1012, [](CodeBuilder& c, auto&) { c.raw({OP_pushint, 0x81}); }},
        {"a case table past the end of the code", 1012,
         [](CodeBuilder& c, auto&) { c.pushbyte(0).raw({OP_lookupswitch, 0, 0, 0, 4, 0, 0, 0}); }},
        {"dxns without its flag", 1015,
         [](CodeBuilder& c, auto& abc) { c.op(OP_dxns, {abc.string("urn:x")}).op(OP_returnvoid); }},
        {"a scope beyond the scope limit", 1017,
         [](CodeBuilder& c, auto&) {
             // The first pushscope fills the one scope allowed, and the second one is refused.
             c.op(OP_getlocal0).op(OP_pushscope).op(OP_getlocal0).op(OP_pushscope).op(OP_returnvoid);
         },
         scopeLimit(1)},
        {"popscope on no scope", 1018, [](CodeBuilder& c, auto&) { c.op(OP_popscope).op(OP_returnvoid); }},
        {"getscopeobject beyond the scopes", 1019,
         [](CodeBuilder& c, auto&) { c.op(OP_getscopeobject, {0}).op(OP_returnvalue); }},
        {"code that falls off the end", 1020, [](CodeBuilder& c, auto&) { c.op(OP_pushnull); }},
        {"a branch into an instruction's operand", 1021,
         [](CodeBuilder& c, auto&) {
             // The three bytes 1, 0, 0 are a little-endian offset of 1, counted from the end of
             // the branch. There stands pushbyte 5, two bytes long, so the target is its operand
             // and not an instruction.
             c.op(OP_pushtrue).raw({OP_iftrue, 1, 0, 0}).pushbyte(5).op(OP_pop).op(OP_returnvoid);
         }},
        {"a push beyond the stack limit", 1023,
         [](CodeBuilder& c, auto&) { c.pushbyte(1).pushbyte(2).op(OP_returnvoid); }, stackLimit(1)},
        {"a pop from an empty stack", 1024, [](CodeBuilder& c, auto&) { c.op(OP_pop).op(OP_returnvoid); }},
        {"a register beyond the locals", 1025,
         [](CodeBuilder& c, auto&) { c.op(OP_getlocal, {9}).op(OP_returnvalue); }, locals(2)},
        {"newfunction beyond the methods", 1027,
         [](CodeBuilder& c, auto&) { c.op(OP_newfunction, {999}).op(OP_returnvalue); }},
        {"two paths with different stack depths", 1030,
         [](CodeBuilder& c, auto&) {
             // The branch consumes the boolean and reaches the join with an empty stack, while the
             // other path arrives with one value on it.
             Label join = c.newLabel();
             c.op(OP_pushtrue).branch(OP_iftrue, join).pushbyte(1).bind(join).op(OP_returnvoid);
         }},
        {"two paths with different scope depths", 1031,
         [](CodeBuilder& c, auto&) {
             // Both paths have an empty stack here, but only the one that falls through has pushed
             // a scope.
             Label join = c.newLabel();
             c.op(OP_pushtrue).branch(OP_iftrue, join).op(OP_getlocal0).op(OP_pushscope).bind(join).op(OP_returnvoid);
         }},
        {"a string index beyond the pool", 1032,
         [](CodeBuilder& c, auto&) { c.op(OP_pushstring, {999}).op(OP_returnvalue); }},
        {"a handler target inside its range", 1054,
         [](CodeBuilder& c, auto&) {
             // The instructions themselves are valid. The fault lies only in the handler, whose
             // target falls between the start and the end of the range it protects.
             Label from = c.newLabel(), target = c.newLabel(), to = c.newLabel();
             c.bind(from).op(OP_nop).bind(target).op(OP_returnvoid).bind(to).op(OP_returnvoid);
             c.handler(from, to, target);
         }},
        {"newclass beyond the classes", 1060,
         [](CodeBuilder& c, auto&) { c.op(OP_pushnull).op(OP_newclass, {999}).op(OP_returnvalue); }},
        {"callmethod with disp_id 0", 1072,
         [](CodeBuilder& c, auto&) { c.op(OP_getlocal0).op(OP_callmethod, {0, 0}).op(OP_returnvalue); }},
        {"callmethod on a receiver of a known type", 1051,
         [](CodeBuilder& c, auto&) { c.op(OP_getlocal0).op(OP_callmethod, {1, 0}).op(OP_returnvalue); }},
        {"a frame of 2^27 values", 1107, [](CodeBuilder& c, auto&) { c.op(OP_returnvoid); },
         stackLimit(1u << 27)},
        {"callstatic of a method without an environment", 1107,
         [](CodeBuilder& c, auto&) { c.op(OP_getlocal0).op(OP_callstatic, {0, 0}).op(OP_returnvalue); }},
        {"newactivation without its flag", 1113,
         [](CodeBuilder& c, auto&) { c.op(OP_newactivation).op(OP_returnvalue); }},
        {"newcatch without an exception table", 1113,
         [](CodeBuilder& c, auto&) { c.op(OP_newcatch, {0}).op(OP_returnvalue); }},
        {"setglobalslot without a global scope", 1114,
         [](CodeBuilder& c, auto&) { c.pushbyte(1).op(OP_setglobalslot, {1}).op(OP_returnvoid); }},
        {"hasnext2 with one register twice", 1124,
         [](CodeBuilder& c, auto&) { c.op(OP_hasnext2, {1, 1}).op(OP_returnvalue); }, locals(3)},
    };
    // Names are refused0, refused1 and so on, in table order, so that index i finds both the
    // method and its expected id below.
    std::vector<std::string> names;
    for (const Refusal& r : refusals) {
        CodeBuilder code;
        // All bodies are written before the single load, since they share one ABC file and may
        // still add to its pools.
        r.write(code, abc);
        names.push_back("refused" + std::to_string(names.size()));
        interpretedMethod(names.back(), {}, "", code, r.flags, {}, r.limits);
    }
    loadCompiled();
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(runError(names[i], {}), refusals[i].id) << refusals[i].what;
}

TEST_F(BytecodeVerifierTest, ARefusalNamesTheMethodOpcodeAndOffset)
{
    attachDebugger();
    CodeBuilder code;
    // The nop takes offset 0, which puts the illegal byte at offset 1. The message gives the
    // opcode in decimal, so 0x3F appears as 63.
    code.op(OP_nop).raw({0x3F});
    interpretedMethod("illegal", {}, "", code);
    loadCompiled();
    EXPECT_EQ(runError("illegal", {}), 1011);
    EXPECT_NE(lastMessage().find("illegal"), std::string::npos) << lastMessage();
    EXPECT_NE(lastMessage().find("63 at offset 1"), std::string::npos) << lastMessage();
}

// A method of a class is verified against the scope its class was made in.
TEST_F(BytecodeVerifierTest, AMethodOfAClassWithoutScopeIsRefused)
{
    CodeBuilder code;
    code.op(OP_returnvoid);
    interpretedMethod("unscoped", {}, "", code);
    loadCompiled();
    // Has to come before the first call, which is when the body is verified. The environment used
    // was not made through the class and so brings no class scope.
    methodNamed("unscoped")->makeMethodOf(resolved("Array"));
    EXPECT_EQ(runError("unscoped", {}), 1101);
}

TEST_F(BytecodeVerifierTest, AcceptsEveryPathOfAWellFormedBody)
{
    CodeBuilder code;
    Label loop = code.newLabel();
    Label done = code.newLabel();
    Label from = code.newLabel();
    Label to = code.newLabel();
    Label handler = code.newLabel();
    // For the argument 4 the loop counts register 1 down through 3, 2 and 1 to 0, and then leaves
    // by the ifle. The jump back reaches the loop label with one scope and an empty stack, the
    // same state as on first entry, as the verifier demands.
    code.bind(from).pushbyte(5).op(OP_pushscope).bind(loop).op(OP_label).op(OP_getlocal1).pushbyte(0).branch(OP_ifle, done);
    code.op(OP_declocal_i, {1}).branch(OP_jump, loop).bind(done).op(OP_popscope).op(OP_getlocal1).bind(to);
    // The handler can return at once, because it starts with the caught exception as the only
    // value on the stack.
    code.op(OP_returnvalue).bind(handler).op(OP_returnvalue);
    code.handler(from, to, handler);
    interpretedMethod("countDown", {"int"}, "", code);
    loadCompiled();
    EXPECT_EQ(run("countDown", {intAtom(4)}), intAtom(0));
    // The flag shows that the call went through verification and that it succeeded.
    EXPECT_TRUE(methodNamed("countDown")->flags() & MethodInfo::kVerified);
}

// A quiet verification that fails runs again verbosely: the method's trace
// reaches the console, then the error's message, before the error is raised.
TEST_F(BytecodeVerifierTest, AFailureRerunsVerboselyBeforeItsError)
{
    CodeBuilder code;
    // The instructions lie at offsets 0, 2, 3 and 4. The pop at 2 takes the pushed value, so the
    // one at 3 finds the stack empty.
    code.pushbyte(1).op(OP_pop).op(OP_pop).op(OP_returnvoid);
    interpretedMethod("popsTwice", {}, "", code);
    loadCompiled();
    // Capturing starts just before the first call, which triggers the verification whose output is
    // examined.
    captureConsole();
    EXPECT_EQ(runError("popsTwice", {}), 1024);
    const std::string& out = console();
    const size_t header = out.find("\ntypecheck Object/popsTwice\n");
    // The state shown before the failing pop has the same empty stack as the one before offset 0.
    const size_t failing = out.find("[Object!] {} ()\n  3:pop\n");
    const size_t message = out.find("VerifyError: ");
    // The positions must be found before they are compared. A missing text gives npos, the largest
    // value, and would turn the order checks below into nonsense.
    ASSERT_NE(header, std::string::npos) << out;
    EXPECT_NE(out.find("[Object!] {} ()\n  0:pushbyte 1\n"), std::string::npos) << out;
    ASSERT_NE(failing, std::string::npos) << out;
    ASSERT_NE(message, std::string::npos) << out;
    EXPECT_LT(header, failing);
    EXPECT_LT(failing, message);
    EXPECT_EQ(out.find("VerifyError: ", message + 1), std::string::npos) << "the message is written once";
}

} // namespace
} // namespace razuvez
