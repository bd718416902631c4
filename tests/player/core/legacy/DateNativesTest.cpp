// The Date natives of class 103 as a movie's script reaches them through
// ASnative: constructing on a plain object, the methods on a Date in the
// test's time zone, UTC, arguments up to the first undefined one, and
// receivers that are no Date.

#include "../PlayerFixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "FixedWallClock.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "vm/builtins/date/TimeZoneScope.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

// Calls Date natives through real function objects and checks what they answer. A test picks a
// method by number, and a fresh native function is made for it and called with a receiver and
// arguments. Constructing goes the same way with the construct flag set, and turns the receiver
// itself into a Date. Tests that read local time or text set a time zone first, since the expected
// values depend on it.
constexpr uint32_t kDateClass = 103;

class DateNativesTest : public PlayerFixture {
protected:
    void TearDown() override
    {
        // The held values were made with the fixture's player, so they are let go before the
        // fixture's own teardown.
        for (ScriptAtom& slot : m_kept)
            slot.clear();
        PlayerFixture::TearDown();
    }

    // Counts the value in a slot that lasts until teardown, so an object the test knows by a local
    // atom or raw pointer stays alive across later calls.
    ScriptObject* held(ScriptAtom value)
    {
        m_kept.emplace_back(ScriptAtom::undefined());
        m_kept.back().assign(value);
        return value.asObject();
    }

    // The native function of a Date method, as ASnative(103, method) makes it.
    ScriptObject* method(uint32_t index)
    {
        ScriptAtom function = ScriptAtom::undefined();
        NativeClassIdTable::newNativeFunction(*player, kDateClass, index, false, function);
        return held(function);
    }

    ScriptAtom call(uint32_t index, ScriptAtom receiver, std::vector<ScriptAtom> arguments = {}, bool construct = false)
    {
        return method(index)->call(receiver, arguments.data(), int32_t(arguments.size()), construct);
    }

    ScriptAtom newDate(std::vector<ScriptAtom> arguments)
    {
        const ScriptAtom date = ScriptAtom::newObject(*player);
        held(date);
        // The constructor answers undefined: the Date is the receiver, changed in place, which is
        // why the object made above is what gets returned.
        EXPECT_EQ(call(256, date, arguments, true), ScriptAtom::undefined());
        return date;
    }

    ScriptAtom number(double value) { return ScriptAtom::fromDouble(*player, value); }

    double numberOf(ScriptAtom value) { return value.toNumber(*player); }

    static std::string textOf(ScriptAtom value)
    {
        char* copy = value.toUtf8Copy();
        std::string text(copy);
        TVgc::systemFree(copy);
        return text;
    }

private:
    std::vector<ScriptAtom> m_kept;
};

TEST_F(DateNativesTest, ANewDateAnswersInTheLocalZone)
{
    const razuvez::TimeZoneScope zone("Europe/Berlin");
    // Months count from 0, so 2 is March; 09:05 in Berlin is 08:05 UTC, or 1393920300 seconds.
    const ScriptAtom date = newDate({number(2014), number(2), number(4), number(9), number(5)});
    EXPECT_EQ(date.asObject()->kind(), ScriptObject::kDateKind);
    EXPECT_EQ(textOf(call(19, date)), "Tue Mar 4 09:05:00 GMT+0100 2014");
    EXPECT_EQ(numberOf(call(16, date)), 1393920300000.0);
    EXPECT_EQ(numberOf(call(5, date)), 9);
    EXPECT_EQ(numberOf(call(133, date)), 8);
    EXPECT_EQ(numberOf(call(18, date)), -60);
    // The setter keeps the local clock time, not the time of day in UTC: 09:05 in July is 07:05
    // UTC, as Berlin is then two hours ahead.
    EXPECT_EQ(numberOf(call(10, date, {number(6)})), 1404457500000.0) << "4 July 09:05 summer time";
    EXPECT_EQ(textOf(call(19, date)), "Fri Jul 4 09:05:00 GMT+0200 2014");
}

TEST_F(DateNativesTest, ArgumentsStopAtTheFirstUndefinedOne)
{
    const razuvez::TimeZoneScope zone("America/New_York");
    // Only the year counts, so it is read as one time value.
    const ScriptAtom date = newDate({number(2014), ScriptAtom::undefined(), number(5)});
    EXPECT_EQ(numberOf(call(16, date)), 2014);
    // Month 12 runs over into the next year, giving 1 January 2001 at 00:00 UTC; the New York zone
    // has no part in it.
    EXPECT_EQ(numberOf(call(257, ScriptAtom::undefined(), {number(2000), number(12), number(1)})), 978307200000.0);
    EXPECT_EQ(call(257, ScriptAtom::undefined(), {number(2000), ScriptAtom::undefined(), number(1)}),
              ScriptAtom::undefined())
        << "UTC needs two fields";
}

TEST_F(DateNativesTest, ConstructingNeedsAPlainObjectOrADate)
{
    const razuvez::TimeZoneScope zone("UTC");
    const ScriptAtom array = ScriptAtom::newArray(*player);
    held(array);
    call(256, array, {number(5)}, true);
    EXPECT_EQ(array.asObject()->kind(), ScriptObject::kArrayKind);
    const ScriptAtom function = ScriptAtom::fromObject(method(16));
    call(256, function, {number(5)}, true);
    EXPECT_EQ(function.asObject()->kind(), ScriptObject::kObjectKind);

    // An existing Date takes the new time value in its own block.
    const ScriptAtom date = newDate({number(5)});
    void* block = date.asObject()->nativeData();
    call(256, date, {number(7)}, true);
    EXPECT_EQ(date.asObject()->nativeData(), block);
    EXPECT_EQ(numberOf(call(16, date)), 7);
}

TEST_F(DateNativesTest, MethodsOnAnythingButADateDoNothing)
{
    const ScriptAtom plain = ScriptAtom::newObject(*player);
    held(plain);
    // The atoms are compared directly, so undefined is told apart from the NaN that a Date with an
    // invalid time answers.
    for (const uint32_t index : {0u, 16u, 17u, 19u, 137u})
        EXPECT_EQ(call(index, plain, {number(1)}), ScriptAtom::undefined()) << index;
    EXPECT_EQ(call(16, ScriptAtom::undefined()), ScriptAtom::undefined());
    EXPECT_EQ(call(16, number(3)), ScriptAtom::undefined());
}

TEST_F(DateNativesTest, CalledAsAFunctionDateGivesTheTextOfNow)
{
    const razuvez::TimeZoneScope zone("America/New_York");
    // 1393920300 seconds is 08:05 UTC, so 03:05 in New York; the text and the Date built without
    // arguments both read this clock.
    const FixedWallClock clock(timeval{1393920300, 0});
    EXPECT_EQ(textOf(call(256, ScriptAtom::undefined())), "Tue Mar 4 03:05:00 GMT-0500 2014");
    const ScriptAtom now = newDate({});
    EXPECT_EQ(numberOf(call(16, now)), 1393920300000.0);
}

TEST_F(DateNativesTest, SettersStoreTheClippedTime)
{
    const razuvez::TimeZoneScope zone("UTC");
    const ScriptAtom date = newDate({number(0)});
    // 8.64e15 milliseconds is the last valid time. One more is still exact in a double, so the NaN
    // below comes from clipping and not from rounding.
    EXPECT_EQ(numberOf(call(17, date, {number(8.64e15)})), 8.64e15);
    EXPECT_TRUE(std::isnan(numberOf(call(17, date, {number(8.64e15 + 1)}))));
    EXPECT_TRUE(std::isnan(numberOf(call(0, date))));
    EXPECT_EQ(textOf(call(19, date)), "Invalid Date");
}

} // namespace
} // namespace coreplayer
