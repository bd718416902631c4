// The conversion functions of class 3, the property-flag setter of class 1
// and the native installer of class 4: conversions of exactly one value,
// primitives wrapped by the global classes, number text by radix on the
// receiver, flags set and cleared by names or on every variable (or a
// length emptied), and natives installed under names with version prefixes.

#include "../PlayerFixture.h"
#include "../KeptValues.h"

#include <optional>
#include <string>
#include <vector>

#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/NumberNatives.h"
#include "player/core/legacy/PropertyEntry.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/globals/ConversionNatives.h"
#include "player/core/legacy/globals/NativeInstaller.h"
#include "player/core/util/NumberText15.h"
#include "player/core/util/ZephylString16.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

// Drives native functions by class id and method number and compares what they return or leave
// behind with tables of expected results. A call makes a fresh function atom, keeps it, calls it
// and keeps the result; conversion results then become text, so that one string comparison covers
// every kind of value. Flag tests read the variable records of the target object instead. The kept
// values need the collector of the player fixture, so they are made after the base set-up and
// dropped before the base tear-down.
class RegistrationNativesTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        m_kept.emplace(gc);
        movie.version = 7;
        // The expected texts are written for a version 7 movie with this switch on, so both are
        // set before a test converts anything.
        movie.undefinedAsText = true;
        player->security().currentContext = player->defaultSecurityContext();
    }

    void TearDown() override
    {
        // The optional lets the kept values go here, while the player and its collector still
        // exist; as a plain member they would outlive the base tear-down.
        m_kept.reset();
        player->security().currentContext = nullptr;
        PlayerFixture::TearDown();
    }

    ScriptAtom kept(ScriptAtom value)
    {
        return m_kept->keep(value);
    }

    ScriptObject* object() { return kept(ScriptAtom::newObject(*player)).asObject(); }
    ScriptAtom text(const std::string& units) { return ScriptAtom::fromStringChars(ZephylString16::fromCString(*player, units.c_str(), 7)); }
    ScriptAtom number(double x) { return ScriptAtom::fromDouble(*player, x); }
    ScriptAtom name(const char* units) { return player->internAtom(units); }

    // Makes a new native function for each call, so no state on a function object passes from one
    // case to the next. Both the function and its result are kept, which lets a test hold a result
    // while later calls allocate.
    ScriptAtom call(uint32_t classId, uint32_t method, ScriptAtom receiver, std::vector<ScriptAtom> arguments)
    {
        ScriptAtom function = ScriptAtom::undefined();
        NativeClassIdTable::newNativeFunction(*player, classId, method, false, function);
        kept(function);
        return kept(function.asObject()->call(receiver, arguments.data(), int32_t(arguments.size()), false));
    }

    // Quotes text and leaves other values bare, so the text "undefined" and the undefined value
    // give different strings. String(undefined) is expected with quotes, String() without them. A
    // number is what remains after the other kinds are ruled out.
    std::string shown(ScriptAtom value)
    {
        value = value.seen();
        if (value.isUndefined())
            return "undefined";
        if (value == ScriptAtom::null())
            return "null";
        if (value.valueKind() == ScriptAtom::kBooleanKind)
            return value == ScriptAtom::fromBool(true) ? "true" : "false";
        if (value.isText()) {
            char* copy = value.toUtf8Copy();
            // The bytes are copied before the buffer is freed, and a null buffer counts as empty
            // text.
            std::string out = copy ? copy : "";
            TVgc::systemFree(copy);
            return "\"" + out + "\"";
        }
        if (value.asObject())
            return "object";
        char digits[kNumberText15Size];
        return formatNumber15(value.toNumber(*player), digits);
    }

    // Compares only the low 16 flag bits. A missing variable gives 0xdead instead of 0, so a case
    // that expects no flags cannot pass because the variable is absent.
    uint32_t flagsOf(ScriptObject* owner, const char* variable)
    {
        ScriptVariable* record = owner->getVariableByName(variable);
        return record ? record->flags() & 0xffff : 0xdead;
    }

private:
    std::optional<KeptValues> m_kept;
};

// With no argument or with two, the conversions give the undefined value and convert nothing. The
// table holds both counts next to the one-argument cases, and the receiver is undefined throughout
// because the value comes from the argument.
TEST_F(RegistrationNativesTest, ConversionsOfExactlyOneValue)
{
    struct Case {
        uint32_t method;
        std::vector<ScriptAtom> arguments;
        std::string expected;
    };
    const Case cases[] = {
        {ConversionNatives::kString, {number(5)}, "\"5\""},
        {ConversionNatives::kString, {ScriptAtom::undefined()}, "\"undefined\""},
        {ConversionNatives::kNumber, {text("12")}, "12"},
        {ConversionNatives::kNumber, {text("x")}, "NaN"},
        {ConversionNatives::kBoolean, {text("")}, "false"},
        {ConversionNatives::kBoolean, {number(2)}, "true"},
        {ConversionNatives::kString, {}, "undefined"},
        {ConversionNatives::kNumber, {number(1), number(2)}, "undefined"},
        {ConversionNatives::kObject, {ScriptAtom::null()}, "null"},
        {ConversionNatives::kObject, {ScriptAtom::undefined()}, "undefined"},
        {ConversionNatives::kObject, {}, "undefined"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(call(3, c.method, ScriptAtom::undefined(), c.arguments)), c.expected)
            << c.method << " with " << c.arguments.size();
}

// An object comes back as the same atom. A number needs a class found by name on the global
// object, so the same call is made before and after "Number" is set there: first it gives
// undefined, then an object of the number kind.
TEST_F(RegistrationNativesTest, APrimitiveIsWrappedByItsGlobalClass)
{
    ScriptObject* plain = object();
    EXPECT_EQ(call(3, ConversionNatives::kObject, ScriptAtom::undefined(), {plain->toAtom()}), plain->toAtom());
    EXPECT_EQ(shown(call(3, ConversionNatives::kObject, ScriptAtom::undefined(), {number(5)})), "undefined")
        << "no Number class on the global yet";

    ScriptObject* global = LegacyGlobalObject::current(*player);
    ASSERT_NE(global, nullptr);
    ScriptAtom numberClass = ScriptAtom::undefined();
    NativeClassIdTable::newNativeFunction(*player, 106, NumberNatives::kConstructor, true, numberClass);
    global->setVariable(name("Number"), numberClass, 0);
    const ScriptAtom wrapped = call(3, ConversionNatives::kObject, ScriptAtom::undefined(), {number(5)});
    ASSERT_NE(wrapped.asObject(), nullptr);
    EXPECT_EQ(wrapped.asObject()->kind(), NumberNatives::kNumberKind);
    // Reading the value back through class 106 shows that the 5 reached the wrapper, which the
    // kind alone would not.
    EXPECT_EQ(shown(call(106, NumberNatives::kValue, wrapped, {})), "5");
    // Running the constructor from inside the conversion must leave no value behind on the shared
    // stack.
    EXPECT_EQ(player->actionLists().contexts.values().used(), 0);
}

// The number is the receiver and the radix the only argument. With radix 2 the fraction goes
// first: 2.9 becomes 2, written "10". With 16, 255 is 15 * 16 + 15, "ff", and a minus sign stays
// in front of the digits. Radix 37 lies past the 36 digits and letters and gives decimal text, as
// does a missing radix, which keeps the fraction of 0.5.
TEST_F(RegistrationNativesTest, TheReceiversNumberInARadix)
{
    struct Case {
        double value;
        std::vector<ScriptAtom> radix;
        std::string expected;
    };
    const Case cases[] = {
        {255, {number(16)}, "\"ff\""}, {2.9, {number(2)}, "\"10\""},  {255, {number(10)}, "\"255\""},
        {255, {number(37)}, "\"255\""}, {0.5, {}, "\"0.5\""},          {-255, {number(16)}, "\"-ff\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(call(3, ConversionNatives::kRadixText, number(c.value), c.radix)), c.expected) << c.value;
}

TEST_F(RegistrationNativesTest, FlagsChangeOnTheNamedVariablesOrOnAll)
{
    struct Case {
        ScriptAtom names;
        double set;
        // A vector, because leaving the fourth argument out is a case of its own; an empty one
        // adds no argument.
        std::vector<double> clear;
        uint32_t a, b, c;
    };
    const uint32_t hidden = ScriptVariable::kDontEnum;
    // Variable a starts with kDontEnum, b and c with no flags. In the second row clearing 1 takes
    // kDontEnum off a and setting 4 leaves 4 on all three. In the last row a loses bit 1 and gains
    // bit 2, giving 2, while the bits above the low 16 do not show in the result.
    const Case cases[] = {
        {ScriptAtom::null(), 4, {}, hidden | 4, 4, 4},
        {ScriptAtom::null(), 4, {1}, 4, 4, 4},
        {text("a,c,missing"), 2, {}, hidden | 2, 0, 2},
        {text("b"), 0, {1}, hidden, 0, 0},
        {text("a"), 0x10002, {0x10001}, 2, 0, 0},
    };
    for (const Case& c : cases) {
        // A new object for each row, since flags set by one row would otherwise carry into the
        // next.
        ScriptObject* target = object();
        target->setVariable(name("a"), number(1), hidden);
        target->setVariable(name("b"), number(1), 0);
        target->setVariable(name("c"), number(1), 0);
        std::vector<ScriptAtom> arguments = {target->toAtom(), c.names, number(c.set)};
        for (const double clear : c.clear)
            arguments.push_back(number(clear));
        call(1, 0, ScriptAtom::undefined(), arguments);
        EXPECT_EQ(flagsOf(target, "a"), c.a) << shown(c.names) << " set " << c.set;
        EXPECT_EQ(flagsOf(target, "b"), c.b) << shown(c.names) << " set " << c.set;
        EXPECT_EQ(flagsOf(target, "c"), c.c) << shown(c.names) << " set " << c.set;
    }
}

// Null names with zero to set and zero to clear is a special request: the array of three elements
// ends with length 0 and no element 0.
TEST_F(RegistrationNativesTest, SettingAndClearingNothingEmptiesTheObject)
{
    ScriptObject* list = kept(ScriptAtom::newArray(*player)).asObject();
    for (const double n : {1, 2, 3})
        list->push(number(n), 0);
    call(1, 0, ScriptAtom::undefined(), {list->toAtom(), ScriptAtom::null(), number(0), number(0)});
    EXPECT_EQ(list->getLength(), 0);
    EXPECT_EQ(list->getElement(0), nullptr);

    // An object of a native kind keeps the bits it would clear.
    list->setVariable(name("x"), number(1), ScriptVariable::kDontEnum);
    call(1, 0, ScriptAtom::undefined(), {list->toAtom(), text("x"), number(4), number(1)});
    // The same clear mask of 1 takes kDontEnum off a plain object in the test above; here only the
    // set part, 4, has an effect.
    EXPECT_EQ(flagsOf(list, "x"), ScriptVariable::kDontEnum | 4);

    ScriptObject* plain = object();
    plain->setVariable(name("x"), number(1), 0);
    call(1, 0, ScriptAtom::undefined(), {plain->toAtom(), ScriptAtom::null()});
    EXPECT_EQ(flagsOf(plain, "x"), 0u) << "fewer than three arguments change nothing";
    // A call that is ignored must not create a length on a plain object either.
    EXPECT_EQ(plain->getVariableByName("length"), nullptr);
}

// The number in front of a name selects a visibility flag and is cut off. Two digits are read
// together, so "10a" gives the flag for 10 and not the result for 1. "1a" loses its prefix without
// gaining a flag, while "5a" is no prefix and stays whole.
TEST_F(RegistrationNativesTest, VersionPrefixesOfInstalledNames)
{
    struct Case {
        const char* name;
        const char* rest;
        uint32_t flags;
    };
    const Case cases[] = {
        {"6a", "a", ScriptVariable::kVisibleFrom6},  {"7a", "a", ScriptVariable::kVisibleFrom7},
        {"8a", "a", ScriptVariable::kVisibleFrom8},  {"9a", "a", ScriptVariable::kVisibleFrom9},
        {"10a", "a", ScriptVariable::kVisibleFrom10}, {"1a", "a", 0},
        {"5a", "5a", 0},                             {"a", "a", 0},
    };
    for (const Case& c : cases) {
        // The call moves this pointer past the prefix, so it works on a local copy and c.name
        // stays whole for the messages.
        const char* name = c.name;
        EXPECT_EQ(NativeInstaller::takeVersionPrefix(name), c.flags) << c.name;
        EXPECT_STREQ(name, c.rest) << c.name;
    }
}

TEST_F(RegistrationNativesTest, FunctionsAndAccessorsAreInstalledUnderTheirNames)
{
    ScriptObject* target = object();
    // The names take consecutive method numbers from the last argument on: "first" gets 3 and
    // "second" 4. The 6 in front of "first" goes into its flags and not into its name.
    call(4, 0, ScriptAtom::undefined(), {target->toAtom(), number(101), text("6first,second"), number(3)});
    const std::pair<const char*, std::pair<uintptr_t, uint32_t>> functions[] = {
        {"first", {3, ScriptVariable::kVisibleFrom6}}, {"second", {4, 0}}};
    for (const auto& [member, expected] : functions) {
        ScriptVariable* record = target->getVariableByName(member);
        ASSERT_NE(record, nullptr) << member;
        ScriptObject* function = record->value.asObject();
        ASSERT_NE(function, nullptr) << member;
        EXPECT_TRUE(function->isFunction());
        EXPECT_EQ(uintptr_t(function->nativeData()), expected.first) << member;
        EXPECT_EQ(record->flags() & 0xffff, expected.second) << member;
        EXPECT_EQ(function->getVariableByName("prototype"), nullptr) << member;
    }
    EXPECT_EQ(target->getVariableByName("6first"), nullptr);

    // Without a starting number the count begins at 0, and each name uses two numbers, getter then
    // setter: p has 0 and 1, q has 2 and 3.
    call(4, NativeInstaller::kAccessors, ScriptAtom::undefined(), {target->toAtom(), number(101), text("p,8q")});
    const std::pair<const char*, uintptr_t> accessors[] = {{"p", 0}, {"q", 2}};
    for (const auto& [member, getter] : accessors) {
        PropertyEntry* entry = target->findPropertyEntry(name(member));
        ASSERT_NE(entry, nullptr) << member;
        EXPECT_EQ(uintptr_t(entry->getter.asObject()->nativeData()), getter) << member;
        EXPECT_EQ(uintptr_t(entry->setter.asObject()->nativeData()), getter + 1) << member;
    }

    ScriptObject* untouched = object();
    // Names left out and names given as undefined are both tried on the same object, which must
    // still have no members after the two calls.
    call(4, 0, ScriptAtom::undefined(), {untouched->toAtom(), number(101)});
    call(4, 0, ScriptAtom::undefined(), {untouched->toAtom(), number(101), ScriptAtom::undefined()});
    EXPECT_EQ(untouched->liveCount(), 0u) << "without names nothing is installed";
}

} // namespace
} // namespace coreplayer
