/*
 * Runs the script-visible Date class in a started core: its constructor, static methods, setters,
 * accessors, text methods, prototype and debug form. The helpers catch script errors with
 * raisedText, so an error comes back as text and is compared like any other result. Methods are
 * reached by two routes, the bindings of the receiver's traits and the function properties of
 * Date.prototype, and several tests require both to agree. The zone is set before the core starts
 * and stays until after it has ended, because the expected local texts depend on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TimeZoneScope.h"
#include "vm/builtins/BuiltinCoreFixture.h"
#include "vm/builtins/date/DateClass.h"
#include "vm/builtins/date/DateMath.h"
#include "vm/builtins/date/DateObject.h"
#include "vm/core/StringOutputBuffer.h"
#include "vm/core/TextWriter.h"

namespace razuvez {
namespace {

// Date in a started core, in a zone eight hours west of Greenwich with
// daylight saving (the edge lists' local times are that zone's).
class DateClassTest : public DebuggedBuiltinCoreFixture {
protected:
    // The zone scope opens before the core and TearDown closes it after the core, so the core's
    // whole life lies inside it.
    void SetUp() override
    {
        zone.emplace(kPacificZone);
        DebuggedBuiltinCoreFixture::SetUp();
    }
    void TearDown() override
    {
        DebuggedBuiltinCoreFixture::TearDown();
        zone.reset();
    }

    DateClass* dateClass() { return DateClass::of(toplevel); }
    // Values the test keeps in its own containers live only while held.
    Atom held(Atom value)
    {
        heldObjects->holdWord(value);
        return value;
    }
    Atom number(double value) { return held(core->atomFromDouble(value)); }
    Atom str(const char* s) { return held(core->newStringFromUtf8CString(s)->toAtom()); }

    // new Date(args...): its result, or what it raised.
    Atom newDate(std::vector<Atom> args)
    {
        // Slot 0 of argv is the receiver, which construct gets as null here; the count passed
        // along leaves that slot out.
        std::vector<Atom> argv{nullObjectAtom};
        argv.insert(argv.end(), args.begin(), args.end());
        Atom result = undefinedAtom;
        const std::string raised =
            raisedText([&] { result = dateClass()->construct(int32_t(args.size()), argv.data()); });
        // A raised error fails the test at this point, so this helper suits arguments that are
        // expected to construct, including those giving an invalid date.
        EXPECT_EQ(raised, "");
        return held(result);
    }
    double timeOf(Atom date) { return DateObject::fromAtom(date)->time(); }

    // receiver.<ns>::method(args...) as a number or a text, or what it raised.
    std::string call(Atom receiver, const char* ns, const char* method, std::vector<Atom> args = {})
    {
        // An empty ns means the public name. Otherwise the namespace is itself read from a global
        // property, as with AS3, and qualifies the method's name.
        const Multiname name = *ns ? Multiname(atomNamespace(globalProperty(ns)), core->internCString(method))
                                   : publicName(method);
        std::vector<Atom> argv{receiver};
        argv.insert(argv.end(), args.begin(), args.end());
        // The binding is looked up in the receiver's own traits, so this finds declared methods
        // and not functions on the prototype. For the class object as receiver it finds the static
        // ones, such as UTC.
        DispatchTable* table = toplevel->toDispatchTable(receiver);
        const Binding binding = toplevel->getBinding(table->traits(), name);
        Atom result = undefinedAtom;
        const std::string raised = raisedText([&] {
            result = toplevel->callByBinding(receiver, &name, int32_t(args.size()), argv.data(), table, binding);
        });
        return raised.empty() ? text(core->convertToString(result)) : raised;
    }
    std::string as3(Atom receiver, const char* method, std::vector<Atom> args = {})
    {
        return call(receiver, "AS3", method, std::move(args));
    }
    // Date.prototype[name].call(receiver, args...).
    std::string prototypeCall(const char* name, Atom receiver, std::vector<Atom> args = {})
    {
        // Reads the function as a property of the prototype object and calls it with the chosen
        // receiver, which may even be something other than a Date.
        const Atom function = property(dateClass()->prototype()->toAtom(), name);
        std::vector<Atom> argv{receiver};
        argv.insert(argv.end(), args.begin(), args.end());
        Atom result = undefinedAtom;
        const std::string raised =
            raisedText([&] { result = atomObject(function)->call(int32_t(args.size()), argv.data()); });
        return raised.empty() ? text(core->convertToString(result)) : raised;
    }
    std::string set(Atom object, const char* name, Atom value)
    {
        // Gives an empty string when the setter raised nothing, which is why the tests compare
        // with "".
        return raisedText([&] { toplevel->setPublicProperty(object, core->internCString(name), value); });
    }

    // Optional so that SetUp and TearDown decide when the zone begins and ends, not the fixture's
    // construction.
    std::optional<TimeZoneScope> zone;
};

TEST_F(DateClassTest, ConstructorForms)
{
    // A clock reading on either side brackets the time of the argument-less form, so no tolerance
    // is needed.
    const double before = DateMath::currentTime();
    const double now = timeOf(newDate({}));
    EXPECT_GE(now, before);
    EXPECT_LE(now, DateMath::currentTime());
    // One argument is a time or a text: null gives 0, 1.9 loses its fraction, and one millisecond
    // past 8.64e15 gives NaN. Two or more are local fields, with the date defaulting to 1 and the
    // rest to 0. Year 0 becomes 1900, and midnight in this zone is 8:00 UTC, or 7:00 during
    // daylight saving as in September 275760. In the row of eight arguments hour 2 becomes 10 UTC
    // and the last argument, 6, has no effect.
    const struct {
        std::vector<Atom> args;
        double expected;
    } cases[] = {
        {{nullObjectAtom}, 0},
        {{undefinedAtom}, NAN},
        {{number(1.9)}, 1},
        {{number(8.64e15)}, 8.64e15},
        {{number(8.64e15 + 1)}, NAN},
        {{str("Thu Jan 1 00:00:00 1970 UTC")}, 0},
        {{str("not a date")}, NAN},
        {{intAtom(0), intAtom(0)}, DateMath::composeTime(true, 1900, 0, 1, 8, 0, 0, 0)},
        {{intAtom(99), intAtom(11), intAtom(31)}, DateMath::composeTime(true, 1999, 11, 31, 8, 0, 0, 0)},
        {{intAtom(2000), intAtom(0)}, DateMath::composeTime(true, 2000, 0, 1, 8, 0, 0, 0)},
        {{intAtom(2000), intAtom(0), intAtom(1), intAtom(2), intAtom(3), intAtom(4), intAtom(5), intAtom(6)},
         DateMath::composeTime(true, 2000, 0, 1, 10, 3, 4, 5)},
        // Many fields are not clipped.
        {{intAtom(275760), intAtom(8), intAtom(14)}, DateMath::composeTime(true, 275760, 8, 14, 7, 0, 0, 0)},
    };
    for (const auto& c : cases) {
        const double t = timeOf(newDate(c.args));
        // NaN is unequal to itself, so a pair of NaNs has to be accepted separately.
        EXPECT_TRUE((std::isnan(t) && std::isnan(c.expected)) || t == c.expected) << t << " expected " << c.expected;
    }
    const Atom earlier = newDate({number(1234)});
    EXPECT_EQ(timeOf(newDate({earlier})), 1234);
    EXPECT_EQ(as3(newDate({undefinedAtom}), "toString"), "Invalid Date");
}

TEST_F(DateClassTest, ClassMembers)
{
    const Atom date = dateClass()->toAtom();
    EXPECT_EQ(text(core->convertToString(property(date, "length"))), "7");
    // Fields left out count as date 1 and time zero, so the two-argument call equals the one that
    // spells them out.
    EXPECT_EQ(call(date, "", "UTC", {intAtom(2000), intAtom(0)}),
              call(date, "", "UTC", {intAtom(2000), intAtom(0), intAtom(1), intAtom(0), intAtom(0), intAtom(0), intAtom(0)}));
    // The eighth argument, 9, changes nothing: the result is still the first instant of 2000 in
    // UTC.
    EXPECT_EQ(call(date, "", "UTC", {intAtom(2000), intAtom(0), intAtom(1), intAtom(0), intAtom(0), intAtom(0), intAtom(0), intAtom(9)}),
              "946684800000");
    // This is 8.64e15 plus the 86400000 milliseconds of one day, so UTC returns a value past the
    // limit without clipping it.
    EXPECT_EQ(call(date, "", "UTC", {intAtom(275760), intAtom(8), intAtom(14)}), "8640000086400000");
    EXPECT_EQ(call(date, "", "UTC", {intAtom(2000)}),
              "ArgumentError: Error #1063: Argument count mismatch on Date$/UTC. Expected 2, got 1.");
    EXPECT_EQ(call(date, "", "parse", {undefinedAtom}), "NaN");
    EXPECT_EQ(call(date, "", "parse", {str("Jan 1 2000 UTC")}), "946684800000");
    // Calling the class ignores its argument: the text of now.
    std::vector<Atom> argv{nullObjectAtom, intAtom(2000)};
    const Atom called = dateClass()->call(1, argv.data());
    ASSERT_TRUE(isStringAtom(called));
    // The text carries whole seconds, so reading it back can lose up to 999 ms; the margin of 2000
    // covers that and the time spent between the calls.
    const double calledTime = DateObject::fromAtom(newDate({called}))->time();
    EXPECT_LE(std::fabs(calledTime - DateMath::currentTime()), 2000);
}

TEST_F(DateClassTest, SettersCountTheArgumentsPassed)
{
    // Month 5 is June, so this is a local daylight-saving time, 10:20:30.400 on June 15.
    const double base = DateMath::composeTime(false, 2000, 5, 15, 10, 20, 30, 400);
    // Leaving an argument out keeps that field, while passing undefined or NaN for it makes the
    // date invalid. Extra arguments differ by method: a fourth NaN spoils setFullYear although a
    // fourth 7 does nothing, and a fifth NaN does not disturb setHours. Month 12 carries into
    // January 2001, where the text shows the winter offset.
    const struct {
        const char* method;
        std::vector<Atom> args;
        const char* expected;
    } cases[] = {
        {"setMinutes", {intAtom(5)}, "Thu Jun 15 10:05:30 GMT-0700 2000"},
        {"setMinutes", {intAtom(5), undefinedAtom}, "Invalid Date"},
        {"setHours", {number(NAN)}, "Invalid Date"},
        {"setHours", {undefinedAtom}, "Invalid Date"},
        {"setUTCHours", {}, "Thu Jun 15 10:20:30 GMT-0700 2000"},
        {"setFullYear", {intAtom(2000), intAtom(0), intAtom(1), number(NAN)}, "Invalid Date"},
        {"setFullYear", {intAtom(2001), intAtom(0), intAtom(1), intAtom(7)}, "Mon Jan 1 10:20:30 GMT-0800 2001"},
        {"setHours", {intAtom(1), intAtom(2), intAtom(3), intAtom(4), number(NAN)}, "Thu Jun 15 01:02:03 GMT-0700 2000"},
        {"setUTCDate", {intAtom(1)}, "Thu Jun 1 10:20:30 GMT-0700 2000"},
        {"setMonth", {intAtom(12)}, "Mon Jan 15 10:20:30 GMT-0800 2001"},
    };
    for (const auto& c : cases) {
        for (bool throughPrototype : {false, true}) {
            // Each route gets a fresh date, because a setter changes the object it is called on.
            const Atom d = newDate({number(base)});
            const std::string result =
                throughPrototype ? prototypeCall(c.method, d, c.args) : as3(d, c.method, c.args);
            EXPECT_EQ(as3(d, "toString"), c.expected) << c.method << " " << c.args.size() << " " << throughPrototype;
            // A setter returns the new time as a number, so the result must match the stored time,
            // with NaN for an invalid date.
            EXPECT_EQ(result, text(core->convertToString(number(timeOf(d))))) << c.method;
        }
    }
}

TEST_F(DateClassTest, SettersOnAnInvalidDate)
{
    // A month or an hour has no date to build on and leaves the date invalid. A year starts over
    // from January 1 at midnight, local or UTC; the UTC form therefore shows as 16:00 on December
    // 31 here. setTime replaces the whole value, so the old one does not matter.
    const struct {
        const char* method;
        Atom value;
        const char* expected;
    } cases[] = {
        {"setMonth", intAtom(5), "Invalid Date"},
        {"setHours", intAtom(1), "Invalid Date"},
        {"setFullYear", intAtom(2000), "Sat Jan 1 00:00:00 GMT-0800 2000"},
        {"setUTCFullYear", intAtom(2000), "Fri Dec 31 16:00:00 GMT-0800 1999"},
        {"setTime", intAtom(0), "Wed Dec 31 16:00:00 GMT-0800 1969"},
    };
    for (const auto& c : cases) {
        const Atom d = newDate({undefinedAtom});
        as3(d, c.method, {c.value});
        EXPECT_EQ(as3(d, "toString"), c.expected) << c.method;
    }
    // The constructor leaves many-field dates unclipped, so this one holds a time past the limit.
    // Writing that same time back through setTime clips it to NaN.
    const Atom beyond = newDate({intAtom(275760), intAtom(8), intAtom(14)});
    as3(beyond, "setTime", {number(timeOf(beyond))});
    EXPECT_TRUE(std::isnan(timeOf(beyond)));
}

TEST_F(DateClassTest, AccessorsAreTheAs3Methods)
{
    // February 29, 2000 at midnight UTC is February 28, 16:00 in this zone. With the year set to
    // 1999 the local date stays February 28 while UTC reads March 1, so an accessor mixing up
    // local and UTC would give a different day or month.
    const Atom d = newDate({number(951782400000.0)});
    EXPECT_EQ(set(d, "fullYear", intAtom(1999)), "");
    const Atom e = newDate({number(951782400000.0)});
    as3(e, "setFullYear", {intAtom(1999)});
    EXPECT_EQ(timeOf(d), timeOf(e));
    EXPECT_EQ(text(core->convertToString(property(d, "day"))), as3(d, "getDay"));
    EXPECT_EQ(text(core->convertToString(property(d, "dayUTC"))), as3(d, "getUTCDay"));
    EXPECT_EQ(text(core->convertToString(property(d, "monthUTC"))), as3(d, "getUTCMonth"));
    // The offset counts minutes from local time to UTC, so a zone to the west gives a positive
    // number: 8 * 60 = 480.
    EXPECT_EQ(text(core->convertToString(property(d, "timezoneOffset"))), "480");
    EXPECT_EQ(set(d, "millisecondsUTC", intAtom(7)), "");
    EXPECT_EQ(as3(d, "getUTCMilliseconds"), "7");
    EXPECT_EQ(set(d, "time", intAtom(0)), "");
    EXPECT_EQ(timeOf(d), 0);
    EXPECT_EQ(text(core->convertToString(property(d, "time"))), "0");
}

TEST_F(DateClassTest, TextMethodsAndGetters)
{
    // Time 0 is still December 31, 1969 in this zone, so the local and UTC getters must differ
    // even in the year.
    const Atom d = newDate({intAtom(0)});
    const struct {
        const char* method;
        const char* expected;
    } cases[] = {
        {"toString", "Wed Dec 31 16:00:00 GMT-0800 1969"},
        {"toDateString", "Wed Dec 31 1969"},
        {"toTimeString", "16:00:00 GMT-0800"},
        {"toLocaleString", "Wed Dec 31 1969 04:00:00 PM"},
        {"toLocaleDateString", "Wed Dec 31 1969"},
        {"toLocaleTimeString", "04:00:00 PM"},
        {"toUTCString", "Thu Jan 1 00:00:00 1970 UTC"},
        {"valueOf", "0"},
        {"getFullYear", "1969"},
        {"getUTCFullYear", "1970"},
        {"getHours", "16"},
        {"getDay", "3"},
        {"getTimezoneOffset", "480"},
        {"getTime", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(as3(d, c.method), c.expected) << c.method;
        EXPECT_EQ(prototypeCall(c.method, d), c.expected) << c.method;
    }
    // The argument 3 has no influence; toJSON gives the same text as toString.
    EXPECT_EQ(prototypeCall("toJSON", d, {intAtom(3)}), as3(d, "toString"));
}

TEST_F(DateClassTest, PrototypeIsAnInvalidDateWithHiddenFunctions)
{
    VmObject* prototype = dateClass()->prototype();
    const Atom proto = prototype->toAtom();
    // Date.prototype is itself a date whose time is NaN, so its methods accept it as receiver and
    // do not raise an error.
    EXPECT_EQ(prototypeCall("getTime", proto), "NaN");
    EXPECT_EQ(prototypeCall("toString", proto), "Invalid Date");
    const Atom plain = builtinClass(ClassClosure::kObjectClassId)->constructObject()->toAtom();
    // Searching backwards from position 0 can match only at the start, so this compares the
    // beginning of the message and leaves the rest open.
    EXPECT_EQ(prototypeCall("getTime", plain).rfind("TypeError: Error #1034: Type Coercion failed: cannot convert ", 0), 0u);
    EXPECT_EQ(prototype->nextIndex(0), 0) << "Date.prototype enumerates nothing";
    // These functions can still be read by name although the enumeration above finds nothing.
    for (const char* name : {"setTime", "toJSON", "getUTCMilliseconds", "setUTCMilliseconds", "valueOf"})
        EXPECT_TRUE(isObjectAtom(property(proto, name))) << name;
}

TEST_F(DateClassTest, DebugFormIsTheTextAndTheAtom)
{
    const Atom d = newDate({intAtom(0)});
    StringOutputBuffer buffer(gc);
    TextWriter writer(&buffer);
    writer.writeValue(d);
    StringOutputBuffer hex(gc);
    TextWriter hexWriter(&hex);
    // The atom's value is not known in advance, so the expected digits come from writing the same
    // atom with writeHex.
    hexWriter.writeHex(d);
    EXPECT_EQ(std::string(buffer.text(), size_t(buffer.length())),
              "<Wed Dec 31 16:00:00 GMT-0800 1969>@" + std::string(hex.text(), size_t(hex.length())));
}

} // namespace
} // namespace razuvez
