/*
 * Calls native functions through the thunks that unpack arguments for compiled methods. The
 * functions are registered in SetUp under a signature and flags, and they either return something
 * computed from their parameters or note them in the shared Received record. Most tests use
 * invoke, which takes atoms. Others call the thunk entry points directly with raw argument words.
 * Together they cover defaults, argument counts, rest and arguments values, coercion of null, and
 * number results.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "vm/core/StringUtf8View.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledCodeFixture.h"
#include "vm/exec/NativeCallThunks.h"

namespace razuvez {
namespace {

// What the last compiled method received.
struct Received {
    // One record serves all tests, so SetUp has to reset it to keep a test from seeing an earlier
    // call. The count starts at -1 to tell a method that never ran from one that received zero
    // extra values.
    int calls = 0;
    std::vector<Atom> declared;
    std::vector<Atom> extra;
    int32_t extraCount = -1;

    static Received& last()
    {
        static Received r;
        return r;
    }
};

// Gives each parameter its own decimal place, so that 1 and 2 yield 102 and a swapped pair would
// yield 201.
Atom pairOfInts(Atom, int32_t a, int32_t b, MethodEnv*) { return intAtom(a * 100 + b); }

Atom withRest(Atom, int32_t a, const Atom* values, int32_t count, MethodEnv*)
{
    Received& r = Received::last();
    ++r.calls;
    r.declared = {intAtom(a)};
    // The values are copied during the call, so the tests can compare them after the method has
    // returned.
    r.extra.assign(values, values + count);
    r.extraCount = count;
    return undefinedAtom;
}

Atom withArguments(Atom, int32_t a, String* s, const Atom* values, int32_t count, MethodEnv*)
{
    Received& r = Received::last();
    ++r.calls;
    // A null String pointer cannot be asked for its atom, so it is noted as the null string.
    r.declared = {intAtom(a), s ? s->toAtom() : nullStringAtom};
    // The receiver comes first and is not counted.
    r.extra.assign(values, values + count + 1);
    r.extraCount = count;
    return undefinedAtom;
}

// The rest values outlive a collection made while the method runs.
Atom restAfterCollection(Atom, const Atom* values, int32_t count, MethodEnv* env)
{
    // Collects before the first value is read. Values that nothing kept alive would be gone by the
    // time they are joined.
    env->core()->gc()->collect();
    std::string joined;
    for (int32_t i = 0; i < count; ++i)
        joined += StringUtf8View(atomString(values[i])).c_str();
    return env->core()->newStringFromUtf8CString(joined.c_str())->toAtom();
}

// Notes the parameter and also returns it, so a test can check the coerced value on either side of
// the call.
Atom objectParameter(Atom, Atom o, MethodEnv*)
{
    Received::last().declared = {o};
    return o;
}

Atom oneInt(Atom, int32_t a, MethodEnv*) { return intAtom(a); }

double twoAndAHalf(Atom, MethodEnv*) { return 2.5; }

class CompiledCallThunkTest : public CompiledCodeFixture {
protected:
    void SetUp() override
    {
        CompiledCodeFixture::SetUp();
        // Clears what the previous test left in the shared record.
        Received::last() = Received{};
        const abcasm::ConstantValue five{abc.intConstant(5), abcasm::ValueKind::Int};
        const abcasm::ConstantValue undefined{0, abcasm::ValueKind::Undefined};
        // A single default belongs to the last parameter, so the first int stays required and b
        // falls back to 5.
        compiledMethod("pair", {"int", "int"}, "", &pairOfInts, 0, {five});
        compiledMethod("rest", {"int"}, "", &withRest, abcasm::MethodFlag::NeedRest);
        compiledMethod("arguments", {"int", "String"}, "", &withArguments, abcasm::MethodFlag::NeedArguments);
        compiledMethod("collecting", {}, "", &restAfterCollection, abcasm::MethodFlag::NeedRest);
        compiledMethod("object", {"Object"}, "", &objectParameter);
        compiledMethod("objectDefault", {"Object"}, "", &objectParameter, 0, {undefined});
        compiledMethod("strict", {"int"}, "", &oneInt);
        compiledMethod("ignoring", {"int"}, "", &oneInt, abcasm::MethodFlag::IgnoreRest);
        compiledMethod("number", {}, "Number", &twoAndAHalf);
        loadCompiled();
    }
};

TEST_F(CompiledCallThunkTest, OmittedOptionalParametersTakeTheirDefaults)
{
    MethodEnv* env = envFor("pair");
    // With b omitted the default gives 1 * 100 + 5.
    EXPECT_EQ(invoke(env, {intAtom(1)}), intAtom(105));
    EXPECT_EQ(invoke(env, {intAtom(1), intAtom(2)}), intAtom(102));
}

TEST_F(CompiledCallThunkTest, ArgumentCountsOutsideTheSignatureRaise1063)
{
    attachDebugger();
    // One argument is expected, although the method declares two, because the second is optional.
    // The receiver is not part of the count.
    EXPECT_EQ(errorOf(envFor("pair"), {}), 1063);
    EXPECT_NE(lastMessage().find("Expected 1, got 0"), std::string::npos) << lastMessage();
    EXPECT_EQ(errorOf(envFor("strict"), {intAtom(1), intAtom(2)}), 1063);
    EXPECT_NE(lastMessage().find("Expected 1, got 2"), std::string::npos) << lastMessage();
}

TEST_F(CompiledCallThunkTest, TheThunkItselfChecksTheCountWhenCalledDirectly)
{
    MethodEnv* env = envFor("strict");
    // The words start with the receiver, which the count leaves out. A declared int is passed as a
    // raw integer, the value beyond the signature as an atom. The count 2 exceeds the one
    // parameter and is refused by the thunk itself.
    uint64_t tooMany[3] = {nullObjectAtom, 1, intAtom(2)};
    EXPECT_EQ(verifyErrorOf([&] { aotInvokeGpr(env, 2, tooMany); }), 1063);
    uint64_t tooFew[1] = {nullObjectAtom};
    EXPECT_EQ(verifyErrorOf([&] { aotInvokeGpr(env, 0, tooFew); }), 1063);
    // The raw 7 reaches the int parameter unchanged, and the method returns it as an atom.
    uint64_t exact[2] = {nullObjectAtom, 7};
    EXPECT_EQ(aotInvokeGpr(env, 1, exact), intAtom(7));
}

TEST_F(CompiledCallThunkTest, ExtraValuesLandInTheRestArray)
{
    MethodEnv* env = envFor("rest");
    const Atom x = stringAtom("x");
    invoke(env, {intAtom(1), x, intAtom(3)});
    EXPECT_EQ(Received::last().declared, std::vector<Atom>{intAtom(1)});
    EXPECT_EQ(Received::last().extra, (std::vector<Atom>{x, intAtom(3)}));
    // Without extra values the method still runs and gets a count of 0.
    invoke(env, {intAtom(1)});
    EXPECT_EQ(Received::last().extraCount, 0);
    EXPECT_EQ(Received::last().calls, 2);
}

TEST_F(CompiledCallThunkTest, TheRestValuesSurviveACollectionDuringTheCall)
{
    const Atom result = invoke(envFor("collecting"), {stringAtom("ab"), stringAtom("cd"), stringAtom("ef")});
    EXPECT_EQ(std::string(StringUtf8View(atomString(result)).c_str()), "abcdef");
}

TEST_F(CompiledCallThunkTest, TheArgumentsValuesStartWithTheReceiverAndCountWithoutIt)
{
    MethodEnv* env = envFor("arguments");
    VmObject* receiver = objectOf("Object");
    const Atom s = stringAtom("s");
    invoke(env, {intAtom(7), s, intAtom(9)}, receiver->toAtom());
    EXPECT_EQ(Received::last().extraCount, 3);
    // Four words arrive for a count of 3: the receiver, then all the passed values, including
    // those that also went into declared parameters.
    EXPECT_EQ(Received::last().extra, (std::vector<Atom>{receiver->toAtom(), intAtom(7), s, intAtom(9)}));
    EXPECT_EQ(Received::last().declared, (std::vector<Atom>{intAtom(7), s}));
}

TEST_F(CompiledCallThunkTest, AnIgnoreRestMethodDropsExtraValues)
{
    EXPECT_EQ(invoke(envFor("ignoring"), {intAtom(4), intAtom(5), intAtom(6)}), intAtom(4));
}

TEST_F(CompiledCallThunkTest, UndefinedAndEveryTypedNullArriveAsNullForAnObjectParameter)
{
    const Atom s = stringAtom("s");
    // Undefined and the nulls of other types all arrive as the object null. The int 0 and a string
    // pass through unchanged, so the coercion does not go by falsiness.
    const struct {
        Atom passed;
        Atom arrives;
    } cases[] = {{undefinedAtom, nullObjectAtom}, {nullObjectAtom, nullObjectAtom}, {nullStringAtom, nullObjectAtom},
                 {nullNsAtom, nullObjectAtom},    {intAtom(0), intAtom(0)},          {s, s}};
    for (const auto& c : cases)
        EXPECT_EQ(invoke(envFor("object"), {c.passed}), c.arrives) << c.passed;
    // A default of undefined is coerced in the same way as a passed one, and the method sees the
    // object null.
    EXPECT_EQ(invoke(envFor("objectDefault"), {}), nullObjectAtom);
    EXPECT_EQ(Received::last().declared, std::vector<Atom>{nullObjectAtom});
}

TEST_F(CompiledCallThunkTest, TheGeneralThunkHandsANumberBackIntact)
{
    MethodEnv* env = envFor("number");
    uint64_t args[1] = {nullObjectAtom};
    using FprEntry = double (*)(MethodEnv*, int32_t, uint64_t*);
    // The same thunk is called as if it returned a double. Common calling conventions return
    // doubles and 64-bit integers in different registers, so the general thunk has to leave a
    // number result readable in both.
    const FprEntry asNumber = reinterpret_cast<FprEntry>(reinterpret_cast<void (*)()>(&aotInvokeGpr));
    EXPECT_EQ(asNumber(env, 0, args), 2.5);
    const uint64_t bits = aotInvokeGpr(env, 0, args);
    double value;
    // Copies the bit pattern. A numeric conversion of the integer would give a different value.
    std::memcpy(&value, &bits, sizeof value);
    EXPECT_EQ(value, 2.5);
    EXPECT_EQ(aotInvokeFpr(env, 0, args), 2.5);
}

} // namespace
} // namespace razuvez
