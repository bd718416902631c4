/*
 * Tests how an interpreted call builds its frame, runs and gives its result back, and how it
 * fails. Most tests register their methods with interpretedMethod, call loadCompiled once, and
 * then call by name through run or runError, so registration comes before the load. Two tests step
 * around that path: one calls the machine entry with raw slots, the other installs the
 * interpreter's invoker by hand.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "InterpreterFixture.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/exec/InterpreterInvokers.h"
#include "vm/exec/NativeCallThunks.h"

namespace razuvez {
namespace {

class InterpreterFrameTest : public InterpreterFixture {
protected:
    // Returns local n.
    static CodeBuilder localValue(uint32_t n)
    {
        // Local 0 holds the receiver, so parameter k is local k, and a rest or arguments array
        // takes the local after the last parameter.
        CodeBuilder code;
        code.op(OP_getlocal, {n}).op(OP_returnvalue);
        return code;
    }
};

TEST_F(InterpreterFrameTest, MissingArgumentsTakeTheirDeclaredDefaults)
{
    // The single default belongs to the last parameter, so the method accepts one or two
    // arguments: with {1} local 2 reads 7, with {1, 9} it reads 9.
    interpretedMethod("second", {"", "int"}, "", localValue(2), 0, {abc.intValue(7)});
    loadCompiled();
    EXPECT_EQ(run("second", {intAtom(1)}), intAtom(7));
    EXPECT_EQ(run("second", {intAtom(1), intAtom(9)}), intAtom(9));
    // No argument leaves the required first parameter unset, and three are one more than declared;
    // both counts raise 1063.
    EXPECT_EQ(runError("second", {}), 1063);
    EXPECT_EQ(runError("second", {intAtom(1), intAtom(2), intAtom(3)}), 1063);
}

TEST_F(InterpreterFrameTest, RestAndArgumentsArraysFollowTheParameters)
{
    // Both methods declare one parameter, so local 2 is the array in each. The rest array holds
    // what exceeds the parameters, 3 - 1 = 2 values, while the arguments array counts the declared
    // one too and has length 1.
    interpretedMethod("rest", {""}, "", localValue(2), abcasm::MethodFlag::NeedRest);
    interpretedMethod("arguments", {""}, "", localValue(2), abcasm::MethodFlag::NeedArguments);
    loadCompiled();
    const Atom rest = run("rest", {intAtom(1), intAtom(2), intAtom(3)});
    ASSERT_TRUE(isObjectAtom(rest));
    EXPECT_EQ(atomObject(rest)->asArrayObject()->getLength(), 2u);
    const Atom arguments = run("arguments", {intAtom(1)});
    ASSERT_TRUE(isObjectAtom(arguments));
    EXPECT_EQ(atomObject(arguments)->asArrayObject()->getLength(), 1u);
}

TEST_F(InterpreterFrameTest, TypedParametersAndResultsAreCoerced)
{
    // The parameter is untyped, so 3.75 reaches the body unchanged and the declared int result is
    // what turns it into 3. In intParameter the result is untyped instead, so "12" must become 12
    // on the way in.
    CodeBuilder code;
    code.op(OP_getlocal1).op(OP_returnvalue);
    interpretedMethod("toInt", {""}, "int", code);
    interpretedMethod("intParameter", {"int"}, "", localValue(1));
    loadCompiled();
    EXPECT_EQ(run("toInt", {number(3.75)}), intAtom(3));
    EXPECT_EQ(run("intParameter", {stringAtom("12")}), intAtom(12));
}

TEST_F(InterpreterFrameTest, AFrameAboveFourThousandBytesLivesOnTheScratchStack)
{
    CodeBuilder code;
    // Using local 599 forces a frame of at least 600 locals, which at eight bytes an atom take
    // 4800 bytes. Passing the value through the last local shows that the far end can be written
    // and read.
    code.op(OP_getlocal1).op(OP_setlocal, {599}).op(OP_getlocal, {599}).op(OP_returnvalue);
    interpretedMethod("far", {""}, "", code);
    loadCompiled();
    EXPECT_EQ(run("far", {intAtom(5)}), intAtom(5));
}

TEST_F(InterpreterFrameTest, LookupswitchTakesTheLastCaseAtTheCountAndTheDefaultBeyond)
{
    CodeBuilder code;
    Label fallback = code.newLabel();
    Label zero = code.newLabel();
    Label one = code.newLabel();
    // The instruction encodes the number of cases less one, here 1. Index 1 therefore equals the
    // encoded count and must still pick the last case; 2 and -1 both go to the default.
    code.op(OP_getlocal1).lookupswitch(fallback, {zero, one});
    code.bind(zero).pushbyte(10).op(OP_returnvalue);
    code.bind(one).pushbyte(11).op(OP_returnvalue);
    code.bind(fallback).pushbyte(-1).op(OP_returnvalue);
    interpretedMethod("pick", {"int"}, "", code);
    loadCompiled();
    const struct {
        int index;
        int result;
    } cases[] = {{0, 10}, {1, 11}, {2, -1}, {-1, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(run("pick", {intAtom(c.index)}), intAtom(c.result)) << c.index;
}

// A loop counting its argument down; the interrupt is taken at its backward
// branch, never on straight code.
TEST_F(InterpreterFrameTest, PendingInterruptsAreTakenAtBackwardBranchesOnly)
{
    CodeBuilder loop;
    Label top = loop.newLabel();
    Label done = loop.newLabel();
    // The test stands at the top, so an argument of 3 runs the body three times and takes the
    // closing jump backward three times.
    loop.bind(top).op(OP_label).op(OP_getlocal1).pushbyte(0).branch(OP_ifle, done).op(OP_declocal_i, {1}).branch(OP_jump, top);
    loop.bind(done).op(OP_returnvoid);
    interpretedMethod("loop", {"int"}, "", loop);
    CodeBuilder straight;
    Label skip = straight.newLabel();
    // This jump goes forward over the nop, so the method does branch, but never backward.
    straight.branch(OP_jump, skip).op(OP_nop).bind(skip).op(OP_returnvoid);
    interpretedMethod("straight", {}, "", straight);
    loadCompiled();

    // Raised before both calls: it must stay pending through "straight" and be taken in "loop",
    // and once only, although that branches back three times.
    core->raiseInterrupt(VmCore::kScriptTimeout);
    run("straight", {});
    EXPECT_TRUE(core->interrupts.empty());
    run("loop", {intAtom(3)});
    ASSERT_EQ(core->interrupts.size(), 1u);
    EXPECT_EQ(core->interrupts[0].reason, VmCore::kScriptTimeout);
}

// Compiled code and thunks call the machine entry with unboxed values: an
// interpreted method boxes them, runs, and answers in its result's machine
// form.
TEST_F(InterpreterFrameTest, TheMachineEntryBoxesArgumentsAndUnboxesTheResult)
{
    CodeBuilder code;
    code.op(OP_getlocal1).op(OP_getlocal2).op(OP_add).op(OP_returnvalue);
    interpretedMethod("addInt", {"int", "int"}, "int", code);
    interpretedMethod("addNumber", {"Number", "Number"}, "Number", code);
    loadCompiled();

    MethodEnv* ints = envFor("addInt");
    // Slot 0 is the receiver and the arguments follow. The cast through uint32_t puts -5 in the
    // low 32 bits with the upper half zero; the sum is read back from the low 32 bits as well, -5
    // + 12 = 7.
    uint64_t intSlots[3] = {nullObjectAtom, uint64_t(uint32_t(-5)), 12};
    const uintptr_t sum = reinterpret_cast<NativeThunk>(const_cast<void*>(ints->implEntry()))(ints, 2, intSlots);
    EXPECT_EQ(int32_t(sum), 7);
    EXPECT_NE(ints->method()->machineEntry(), nullptr);

    MethodEnv* doubles = envFor("addNumber");
    uint64_t doubleSlots[3] = {nullObjectAtom, 0, 0};
    const double a = 0.25, b = 1e300;
    // A double travels as its bit pattern, so it is copied into the slot; an assignment would
    // convert the value to an integer.
    std::memcpy(&doubleSlots[1], &a, sizeof a);
    std::memcpy(&doubleSlots[2], &b, sizeof b);
    // A Number result needs the thunk type that returns a double, where the int method above
    // answers in an integer.
    auto entry = reinterpret_cast<NativeFprThunk>(const_cast<void*>(doubles->implEntry()));
    EXPECT_EQ(entry(doubles, 2, doubleSlots), 0.25 + 1e300);
    EXPECT_EQ(entry(doubles, 2, doubleSlots), 0.25 + 1e300) << "the second call goes straight to the entry";
}

TEST_F(InterpreterFrameTest, NoBodyRaises1001AndAnEmptyBody1020AtEachCall)
{
    bytecodeMethod("bodiless");
    abcasm::MethodSpec spec;
    spec.name = "empty";
    const uint32_t empty = abc.addMethod(spec);
    abc.addBody(empty);
    // This method does not go through interpretedMethod, so its name has to be entered here for
    // the lookup by name.
    methodIndex["empty"] = empty;
    loadCompiled();
    // The second round checks that a failed first call does not let a later one through or change
    // its error.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(runError("bodiless", {}), 1001);
        EXPECT_EQ(runError("empty", {}), 1020);
    }
}

using InterpreterFrameDeathTest = InterpreterFrameTest;

// Only code that escaped verification can reach an opcode without an
// action; the interpreter stops in order instead of jumping anywhere.
TEST_F(InterpreterFrameDeathTest, AnOpcodeWithoutAnActionStopsWithAMessage)
{
    CodeBuilder code;
    code.raw({0x3F}).op(OP_returnvoid);
    interpretedMethod("bad", {}, "", code);
    loadCompiled();
    MethodEnv* env = envFor("bad");
    MethodInfo* method = env->method();
    // The signature is resolved and the invoker installed by hand, so the call skips the
    // verification a first call would do and the raw byte reaches the interpreter.
    method->resolveSignature(toplevel);
    method->setEntries(&InterpreterInvokers::invokeUntyped, nullptr);
    EXPECT_DEATH(invoke(env, {}), "opcode 0x3F without an action");
}

} // namespace
} // namespace razuvez

namespace razuvez {
namespace {

TEST_F(InterpreterFrameTest, TheVerboseTraceShowsTheFrameBeforeEachInstruction)
{
    CodeBuilder code;
    code.op(OP_getlocal1).pushbyte(2).op(OP_add).op(OP_returnvalue);
    interpretedMethod("traced", {""}, "", code);
    loadCompiled();
    core->config().verboseFlags |= VmCore::kVerboseInterp;
    captureConsole();
    EXPECT_EQ(run("traced", {intAtom(40)}), intAtom(42));
    // Each instruction prints its frame first, locals in brackets and operand stack in
    // parentheses, then its byte offset. The operand of pushbyte takes a byte of its own, so add
    // stands at 3, and its two operands 40 and 2 have become 42 in the next frame.
    const std::string expected = "interp Object/traced\n"
                                 "                          [null 40] {} ()\n  0:getlocal1\n"
                                 "                          [null 40] {} (40)\n  1:pushbyte 2\n"
                                 "                          [null 40] {} (40 2)\n  3:add\n"
                                 "                          [null 40] {} (42)\n  4:returnvalue\n"
                                 "exit Object/traced\n";
    EXPECT_EQ(console(), expected);
}

} // namespace
} // namespace razuvez
