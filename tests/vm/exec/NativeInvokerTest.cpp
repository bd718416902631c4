/*
 * Calls C++ handlers through their method's invoker, atoms in and an atom out, and checks
 * conversions, argument counts, rest values and defaults. SetUp binds each handler to a name and
 * loads the block; a test then takes an environment from envFor and calls it with invoke, or with
 * errorOf when it expects an error. Handlers report through file-level variables that outlive a
 * test, so a test must make its call or set the variable before it reads one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "NativeInvokeFixture.h"
#include "vm/core/String.h"
#include "vm/exec/NativeInvoker.h"

namespace razuvez {
namespace {

// The sum is made in uint32_t because signed overflow is undefined in C++; INT32_MAX + 1 thus
// wraps to INT32_MIN.
int32_t addInts(Atom, int32_t a, int32_t b, MethodEnv*) { return int32_t(uint32_t(a) + uint32_t(b)); }

double numberResult = 0;
double returnNumber(Atom, MethodEnv*) { return numberResult; }

VmObject* passedObject = nullptr;
Atom takeObject(Atom, VmObject* object, MethodEnv*)
{
    passedObject = object;
    return undefinedAtom;
}

std::vector<Atom> restSeen;
int32_t firstSeen = 0;
const char* scratchTopSeen = nullptr;
// takeRest is handed no collector, so SetUp must store it here before the handler first runs.
TVgc::GC* collectorOfRestCall = nullptr;
int32_t takeRest(Atom, int32_t first, Atom* extras, int32_t count, MethodEnv*)
{
    firstSeen = first;
    // The atoms are copied out because the memory of a long list is given back when the call ends.
    restSeen.assign(extras, extras + count);
    scratchTopSeen = collectorOfRestCall->scratchStack().mark().top;
    return count;
}

double scaleWithDefault(Atom, double x, int32_t factor, MethodEnv*) { return x * factor; }

bool isPositive(Atom, double x, MethodEnv*) { return x > 0; }

String* echoString(Atom, String* s, MethodEnv*) { return s; }

// The cast drops the signature, so the compiler can't check a handler against the types named in
// nativeMethod; the two must be kept in step by hand.
template <typename F>
void (*invokerHandler(F f))()
{
    return reinterpret_cast<void (*)()>(f);
}

class NativeInvokerTest : public NativeInvokeFixture {
protected:
    void SetUp() override
    {
        NativeInvokeFixture::SetUp();
        addClass("A", "Object", {});
        addClass("SubA", "A", {});
        addClass("B", "Object", {});
        nativeMethod("add", {"int", "int"}, "int", invokerHandler(&addInts));
        // A "Number" result makes nativeMethod pick aotInvokeFpr; the other methods here get
        // aotInvokeGpr.
        nativeMethod("number", {}, "Number", invokerHandler(&returnNumber));
        nativeMethod("takeA", {"A"}, "", invokerHandler(&takeObject));
        nativeMethod("rest", {"int"}, "int", invokerHandler(&takeRest), abcasm::MethodFlag::NeedRest);
        // One default for two parameters belongs to the last: firstDefault is 2 - 1 = 1, so the
        // factor may be left out and the Number may not.
        nativeMethod("scale", {"Number", "int"}, "Number", invokerHandler(&scaleWithDefault), 0,
                     {abcasm::ConstantValue{abc.intConstant(3), abcasm::ValueKind::Int}});
        nativeMethod("positive", {"Number"}, "Boolean", invokerHandler(&isPositive));
        nativeMethod("echo", {"String"}, "String", invokerHandler(&echoString));
        // Loading turns the block into bytes and closes the binding table, so classes and methods
        // must be added above.
        loadNative();
        collectorOfRestCall = gc;
    }
};

TEST_F(NativeInvokerTest, IntParametersConvertWhatTheyAreGiven)
{
    MethodEnv* env = envFor("add");
    EXPECT_EQ(invoke(env, {intAtom(40), intAtom(2)}), intAtom(42));
    EXPECT_EQ(invoke(env, {stringAtom("41"), intAtom(1)}), intAtom(42));
    // 7.9 is cut to 7 and true counts as 1, which makes 8.
    EXPECT_EQ(invoke(env, {core->atomFromDouble(7.9), trueAtom}), intAtom(8));
    EXPECT_EQ(invoke(env, {intAtom(INT32_MAX), intAtom(1)}), intAtom(INT32_MIN));
}

TEST_F(NativeInvokerTest, NumberResultIsAnIntegerAtomOnlyForInt32ValuesOtherThanMinusZero)
{
    MethodEnv* env = envFor("number");
    numberResult = 3.0;
    EXPECT_EQ(invoke(env, {}), intAtom(3));
    numberResult = -0.0;
    const Atom negativeZero = invoke(env, {});
    ASSERT_TRUE(isDoubleAtom(negativeZero));
    // The sign bit is tested because -0.0 compares equal to 0.0.
    EXPECT_TRUE(std::signbit(atomDouble(negativeZero)));
    numberResult = 0.5;
    const Atom half = invoke(env, {});
    ASSERT_TRUE(isDoubleAtom(half));
    EXPECT_EQ(atomDouble(half), 0.5);
}

TEST_F(NativeInvokerTest, ClassParameterTakesSubclassesAndNullAndRefusesUnrelatedClasses)
{
    MethodEnv* env = envFor("takeA");
    VmObject* sub = instanceOf("SubA");
    invoke(env, {sub->toAtom()});
    EXPECT_EQ(passedObject, sub);
    invoke(env, {undefinedAtom});
    EXPECT_EQ(passedObject, nullptr);

    // The last call left null here; a known object makes a run of the handler visible.
    passedObject = sub;
    EXPECT_EQ(errorOf(env, {instanceOf("B")->toAtom()}), 1034);
    EXPECT_EQ(errorOf(env, {intAtom(1)}), 1034);
    EXPECT_EQ(passedObject, sub) << "the handler ran after a refused argument";
}

TEST_F(NativeInvokerTest, WrongArgumentCountRaises1063BeforeTheHandlerRuns)
{
    attachDebugger();
    MethodEnv* env = envFor("add");
    EXPECT_EQ(errorOf(env, {intAtom(1), intAtom(2), intAtom(3)}), 1063);
    EXPECT_NE(lastMessage().find("Expected 2, got 3."), std::string::npos) << lastMessage();
    EXPECT_EQ(errorOf(env, {intAtom(1)}), 1063);
    // One argument is the least this method takes, since its first parameter has no default.
    EXPECT_EQ(errorOf(envFor("scale"), {}), 1063);
}

TEST_F(NativeInvokerTest, RestParameterPassesExtraAtomsUnchangedAfterTheDeclaredSlots)
{
    MethodEnv* env = envFor("rest");
    const Atom extras[] = {stringAtom("x"), core->atomFromDouble(2.5), undefinedAtom};
    // "7" fills the declared int and is converted; the three atoms after it are compared word for
    // word.
    EXPECT_EQ(invoke(env, {stringAtom("7"), extras[0], extras[1], extras[2]}), intAtom(3));
    EXPECT_EQ(firstSeen, 7);
    EXPECT_EQ(restSeen, std::vector<Atom>(std::begin(extras), std::end(extras)));
    EXPECT_EQ(invoke(env, {intAtom(1)}), intAtom(0));
}

TEST_F(NativeInvokerTest, LargeArgumentListsTakeTheScratchStackAndGiveItBack)
{
    MethodEnv* env = envFor("rest");
    std::vector<Atom> args(600, intAtom(5));
    const char* before = gc->scratchStack().mark().top;
    // Of 600 arguments the first fills the declared parameter, which leaves 599 extras.
    EXPECT_EQ(invoke(env, args), intAtom(599));
    EXPECT_NE(scratchTopSeen, before);
    EXPECT_EQ(gc->scratchStack().mark().top, before);
    EXPECT_EQ(restSeen.size(), 599u);

    invoke(env, std::vector<Atom>(10, intAtom(5)));
    EXPECT_EQ(scratchTopSeen, before) << "a small list stays on the machine stack";
}

TEST_F(NativeInvokerTest, OmittedOptionalParameterGetsItsDefault)
{
    MethodEnv* env = envFor("scale");
    // 2 times the default 3 is 6.0, which comes back as an integer atom.
    EXPECT_EQ(invoke(env, {intAtom(2)}), intAtom(6));
    EXPECT_EQ(invoke(env, {intAtom(2), intAtom(5)}), intAtom(10));
}

TEST_F(NativeInvokerTest, BooleanAndStringResultsBecomeTheirAtoms)
{
    EXPECT_EQ(invoke(envFor("positive"), {stringAtom("2")}), trueAtom);
    EXPECT_EQ(invoke(envFor("positive"), {intAtom(-1)}), falseAtom);
    MethodEnv* echo = envFor("echo");
    const Atom s = invoke(echo, {intAtom(12)});
    ASSERT_TRUE(isStringAtom(s));
    EXPECT_EQ(text(atomString(s)), "12");
    // The null keeps to the declared type: the result is the null string atom, not the null object
    // atom that went in.
    EXPECT_EQ(invoke(echo, {nullObjectAtom}), nullStringAtom);
}

} // namespace
} // namespace razuvez
