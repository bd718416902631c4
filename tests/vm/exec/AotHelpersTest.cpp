/*
 * Calls the runtime helpers behind compiled code straight from C++ and checks their results
 * against tables of fixed values. The base fixture supplies the running frame, its link, the pool
 * and the core, and each test passes one of these as the helper's first argument where it needs
 * one. The tests cover comparison, conversion between numbers and atoms, pool lookups, run-time
 * names, array creation and the helpers that raise. For the raising ones, verifyErrorOf runs a
 * lambda and yields the id of the error it ended in.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "vm/abc/PoolObject.h"
#include "vm/core/Multiname.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotHelpers.h"
#include "vm/exec/RunningFrameFixture.h"

namespace razuvez {
namespace {

// The helpers that convert and compare, called under the frame of a running
// compiled method.
class AotHelpersTest : public RunningFrameFixture {
protected:
    // Lets the tables hold plain doubles, while the comparison helpers take atoms.
    Atom number(double value) { return core->atomFromDouble(value); }
};

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST_F(AotHelpersTest, ComparisonsWithNaNAreFalseBothWays)
{
    // The first three rows rule out deriving one comparison by negating the opposite one: 1 > NaN
    // is false, so its negation would wrongly report 1 <= NaN as true. The row 2, 2 is true both
    // ways.
    const struct {
        double a, b;
        int32_t lessEquals, greaterEquals;
    } cases[] = {
        {kNaN, 1, 0, 0}, {1, kNaN, 0, 0}, {kNaN, kNaN, 0, 0}, {1, 2, 1, 0}, {2, 1, 0, 1}, {2, 2, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(aotLessEquals(link(), number(c.a), number(c.b)), c.lessEquals) << c.a << " <= " << c.b;
        EXPECT_EQ(aotGreaterEquals(link(), number(c.a), number(c.b)), c.greaterEquals) << c.a << " >= " << c.b;
    }
}

TEST_F(AotHelpersTest, NumbersAreTrueOnlyAwayFromZero)
{
    // Negative zero equals zero and so is false. The row 1e-300 catches any narrowing on the way,
    // since it turns into 0 both as an integer and as a float.
    const struct {
        double value;
        int32_t truth;
    } cases[] = {{0.0, 0}, {-0.0, 0}, {kNaN, 0}, {1e-300, 1}, {-1, 1}, {INFINITY, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(aotNumberToBoolean(c.value), c.truth) << c.value;
}

TEST_F(AotHelpersTest, UnsignedValuesBecomeAtomsWithoutSignExtension)
{
    // Read as signed 32-bit values, these two would become -1 and -2147483648. The helper must
    // widen them as unsigned.
    EXPECT_EQ(aotIntToAtom(link(), 4294967295u), intAtom(4294967295));
    EXPECT_EQ(aotIntToAtom(link(), 0x80000000u), intAtom(0x80000000));
}

TEST_F(AotHelpersTest, NumberAtomsTruncateTowardZeroAndSaturate)
{
    // Each value is cut toward zero and then clamped to the target's range, and NaN gives 0. So
    // -3.9 is -3 as int but 0 as uint, while 4294967295.5 clamps to 2147483647 as int and
    // truncates to exactly the largest uint. The smallest int is written as a subtraction because
    // 2147483648 does not fit an int literal.
    const struct {
        double value;
        int32_t asInt;
        uint32_t asUint;
    } cases[] = {
        {3.9, 3, 3},
        {-3.9, -3, 0},
        {kNaN, 0, 0},
        {1e20, 2147483647, 4294967295u},
        {-1e20, -2147483647 - 1, 0},
        {4294967295.5, 2147483647, 4294967295u},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(aotNumberAtomToInt(link(), boxDouble(gc, c.value)), c.asInt) << c.value;
        EXPECT_EQ(aotNumberAtomToUint(link(), boxDouble(gc, c.value)), c.asUint) << c.value;
        EXPECT_EQ(aotTruncateToUint(c.value), c.asUint) << c.value;
    }
    // The helper also accepts an atom that already holds an integer, sign included.
    EXPECT_EQ(aotNumberAtomToInt(link(), intAtom(-5)), -5);
    // Null words read as 0.
    EXPECT_EQ(aotNumberAtomToInt(link(), nullObjectAtom), 0);
}

TEST_F(AotHelpersTest, PoolStringZeroIsTheEmptyString)
{
    EXPECT_EQ(aotPoolString(pool, 0), core->emptyString());
    EXPECT_EQ(frame->string(0), core->emptyString());
}

TEST_F(AotHelpersTest, ARecordLeadsToThePoolThisCoreMadeFromIt)
{
    ASSERT_NE(pool->record(), nullptr);
    EXPECT_EQ(aotPoolForRecord(pool, pool->record()), pool);
    // This record has no pool in the core, so the lookup answers null and does not fall back on
    // the pool it was asked through.
    const CompiledAbcRecord& neverLoaded = recordFor(abc.bytes());
    EXPECT_EQ(aotPoolForRecord(pool, &neverLoaded), nullptr);
}

TEST_F(AotHelpersTest, ARunTimeNameIsTheAtomInternedAsAString)
{
    // The template contributes its namespace and flags only. Its name must not show up in the
    // result.
    const Multiname templateName = frame->publicName("unused");
    Multiname runtime = templateName;
    runtime.setFlags(templateName.flags() | Multiname::kRuntimeName);
    Multiname out;
    aotMakeRuntimeMultiname(core, &runtime, intAtom(1), &out);
    EXPECT_EQ(out.name(), core->internCString("1"));
    EXPECT_FALSE(out.isRuntimeName());
    EXPECT_EQ(out.singleNamespace(), templateName.singleNamespace());
}

TEST_F(AotHelpersTest, XmlTextEscapesMarkupCharactersOfAStringTrimmed)
{
    // The outer blanks go and the inner ones stay, while each markup character becomes its entity.
    const Atom value = core->internCString("  a < b & c > d ")->toAtom();
    EXPECT_EQ(text(aotEscapeXmlText(link(), value)), "a &lt; b &amp; c &gt; d");
}

TEST_F(AotHelpersTest, UndefinedBecomesNullAndNothingElseChanges)
{
    EXPECT_EQ(aotUndefinedToNull(link(), undefinedAtom), nullObjectAtom);
    // Zero, false and the null string are kept as they are, so the helper tests for undefined
    // itself and not for a falsy or null-like value.
    for (Atom a : {nullObjectAtom, intAtom(0), falseAtom, nullStringAtom})
        EXPECT_EQ(aotUndefinedToNull(link(), a), a);
}

TEST_F(AotHelpersTest, NewArrayHoldsTheValuesInOrder)
{
    const Atom values[3] = {intAtom(1), stringAtom("two"), nullObjectAtom};
    ArrayObject* array = hold(aotNewArray(link(), 3, values));
    ASSERT_EQ(array->getLength(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(array->getByIndex(i), values[i]) << i;
}

TEST_F(AotHelpersTest, CallingOrConstructingANonObjectRaises)
{
    // The two operations have separate ids: 1006 for calling something that is no function, 1007
    // for constructing from something that is no class.
    Atom args[1] = {nullObjectAtom};
    EXPECT_EQ(verifyErrorOf([&] { aotCall(link(), intAtom(1), 1, args); }), 1006);
    EXPECT_EQ(verifyErrorOf([&] { aotConstruct(link(), undefinedAtom, 1, args); }), 1007);
}

TEST_F(AotHelpersTest, NullAndUndefinedRaiseTheirOwnErrors)
{
    // The qualifier is needed, as the new local hides the fixture's method of the same name within
    // its own initialiser.
    MethodEnv* env = this->env();
    EXPECT_EQ(verifyErrorOf([&] { aotThrowNullOrUndefined(env, nullObjectAtom); }), 1009);
    EXPECT_EQ(verifyErrorOf([&] { aotThrowNullOrUndefined(env, undefinedAtom); }), 1010);
    // A value that is neither null nor undefined still ends in 1009, so 1010 goes to undefined
    // alone among these three.
    EXPECT_EQ(verifyErrorOf([&] { aotThrowNullOrUndefined(env, intAtom(3)); }), 1009);
    EXPECT_EQ(verifyErrorOf([&] { aotThrowNullReference(env); }), 1009);
    EXPECT_EQ(verifyErrorOf([&] { aotLookupVTableMethod(link(), 0, nullObjectAtom); }), 1009);
    EXPECT_EQ(verifyErrorOf([&] { aotLookupVTableMethod(link(), 0, undefinedAtom); }), 1010);
}

} // namespace
} // namespace razuvez
