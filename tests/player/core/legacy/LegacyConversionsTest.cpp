/*
 * Checks how the older engine's values turn into numbers, text, booleans, integers, rectangles and
 * float arrays, mostly through tables of input and expected result. Results depend on two pieces
 * of shared state: the action context that runCode puts on the player's chain, with its SWF
 * version and legacy rules, and the movie's undefinedAsText flag. A test that sets neither sees
 * the conversions as they are while no action runs. Objects made on the way stay in held, and
 * TearDown clears them and pops a remaining context before the base fixture takes the player down.
 */
#include "../PlayerFixture.h"

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/util/CStrings.h"
#include "player/swf/ActionContext.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

// A player that keeps its log lines.
class ConversionLogPlayer : public CorePlayer {
public:
    using CorePlayer::CorePlayer;
    // Messages are joined with nothing between them, so an expected log has to contain the newline
    // that ends each message.
    void logLine(const char* text) override { lines += text; }
    std::string lines;
};

// Gives the tests short forms of the conversions and looks after the two things they leave behind,
// the made objects and the pushed context.
class LegacyConversionsTest : public PlayerFixture {
protected:
    // The rectangle test casts player to ConversionLogPlayer, which holds only because the player
    // is made here.
    CorePlayer* makePlayer() override { return new ConversionLogPlayer(globals.get(), gc, nullptr); }

    void TearDown() override
    {
        // The slots and the context belong to the player's world, so they have to go before the
        // base TearDown ends it.
        for (ScriptAtom& slot : held)
            slot.clear();
        held.clear();
        // Only a context still on the chain is popped. A test that pops its own must set context
        // to null, or the chain would be popped once too often.
        if (context)
            player->actionLists().contexts.pop(false);
        PlayerFixture::TearDown();
    }

    // Code of that version runs from now on, under the legacy rules or not.
    void runCode(int32_t version, bool legacyRules)
    {
        ActionContextChain& chain = player->actionLists().contexts;
        // The context is made and pushed by the first call only. Later calls change the version
        // and rules of that same object, so a single pop undoes any number of calls.
        if (!context) {
            context = new (gc, ActionContext::kAllocFlags) ActionContext(chain, 0);
            chain.push(context);
        }
        // The version is narrowed to eight bits, so only 0 to 255 arrive unchanged.
        context->setSwfVersion(uint8_t(version));
        context->setLegacyRules(legacyRules);
    }

    ScriptObject* newObject()
    {
        // The caller gets a bare pointer; the slot in held is what keeps a reference to the object
        // until TearDown.
        ScriptObject* object = ScriptObject::create(*player, 0);
        held.emplace_back(ScriptAtom::undefined());
        held.back().setObject(object);
        return object;
    }
    ScriptAtom text(const char* chars) { return ScriptAtom::fromUtf8(*player, chars, 6); }
    ScriptAtom number(double x) { return ScriptAtom::fromDouble(*player, x); }
    double toNumber(ScriptAtom value, uint32_t flags = 0) { return LegacyConversions::valueToNumber(*player, value, flags); }
    std::string toText(ScriptAtom value)
    {
        // The returned characters belong to the caller, so they are copied first and then given
        // back with systemFree. A null result is not expected here, because a std::string cannot
        // be built from null.
        char* chars = LegacyConversions::valueToCString(*player, value);
        std::string result = chars;
        TVgc::systemFree(chars);
        return result;
    }
    // Takes over the buffer: copies the characters, then frees them. Null becomes "(null)", so
    // that a refusal, such as radix 37, can stand in a table of expected texts.
    static std::string taken(char* chars)
    {
        if (!chars)
            return "(null)";
        std::string result = chars;
        TVgc::systemFree(chars);
        return result;
    }

    // Null while no context of this test is on the chain; runCode and TearDown both decide by it.
    ActionContext* context = nullptr;
    // One slot per object made by newObject, plus the array that the last test adds by hand.
    std::vector<ScriptAtom> held;
};

// Fifteen significant digits hide the rounding of doubles: 0.1 + 0.2 is stored as
// 0.30000000000000004 and prints as 0.3. On the large side 1e14 is still written out and 1e15
// takes an exponent; on the small side 0.00001 is written out and 0.000001 becomes 1e-6, with no
// padding zero in the exponent. Negative zero loses its sign.
TEST_F(LegacyConversionsTest, NumbersPrintWithFifteenDigitsAndTheEnginesLayouts)
{
    // 9.9999999999999999e20 lies closer to 1e21 than to any other double, so it is the same value
    // as the 1e21 row.
    const std::pair<double, const char*> cases[] = {
        {2147483647, "2147483647"},
        {-2147483648.0, "-2147483648"},
        {2147483648.0, "2147483648"},
        {1e15, "1e+15"},
        {1e14, "100000000000000"},
        {123456789.125, "123456789.125"},
        {0.000001, "1e-6"},
        {0.00001, "0.00001"},
        {0.0001, "0.0001"},
        {1.5e-7, "1.5e-7"},
        {9.9999999999999999e20, "1e+21"},
        {-9.9999999999999999e20, "-1e+21"},
        {1e21, "1e+21"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.3"},
        {0.5, "0.5"},
        {-0.5, "-0.5"},
        {12.5, "12.5"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {-0.0, "0"},
        {NAN, "NaN"},
        {INFINITY, "Infinity"},
        {-INFINITY, "-Infinity"},
        {5e-324, "4.94065645841247e-324"},
    };
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(taken(LegacyConversions::numberToText(x)), expected) << x;
}

// A leading zero means octal except in SWF 5 code: 017 is 1 * 8 + 7 = 15, but 17 there. 019 has a
// digit outside octal and is decimal 19 everywhere. Hexadecimal is unknown to SWF 5 code, and a
// minus sign before 0x gives NaN in each column although -017 works. The legacy rules keep a
// leading number, so 12abc is 12, and turn text without one into 0.
TEST_F(LegacyConversionsTest, TextBecomesANumberByTheRunningCodesRules)
{
    // One input with its result in three states of the player; a NaN column means that the
    // conversion fails in that state.
    struct Case {
        const char* text;
        double plain;   // no action runs
        double legacy;  // SWF 6 under the legacy rules
        double swf5;    // SWF 5 code
    };
    const Case cases[] = {
        {"0x1A", 26, 26, NAN},
        {"0X1a", 26, 26, NAN},
        {"-0x1A", NAN, NAN, NAN},
        {"017", 15, 15, 17},
        {"-017", -15, -15, -17},
        {"019", 19, 19, 19},
        {"0", 0, 0, 0},
        {" 12", 12, 12, 12},
        {"12abc", NAN, 12, NAN},
        {"abc", NAN, 0, NAN},
        {"", NAN, 0, NAN},
        {"1.5e3", 1500, 1500, 1500},
        {"-.5", -0.5, -0.5, -0.5},
        {"1e999", INFINITY, INFINITY, INFINITY},
    };
    // NaN compares unequal to itself, so an expected NaN has to be matched with isnan.
    auto same = [](double a, double b) { return std::isnan(a) ? std::isnan(b) : a == b; };
    for (const Case& c : cases) {
        // This check needs an empty chain, which the pop at the end of the previous pass provides.
        EXPECT_TRUE(same(toNumber(text(c.text)), c.plain)) << c.text;
        runCode(6, true);
        EXPECT_TRUE(same(toNumber(text(c.text)), c.legacy)) << c.text;
        // The strict flag overrides the legacy rules of the running context, so the result is that
        // of the plain column: 12abc is NaN again.
        EXPECT_TRUE(same(toNumber(text(c.text), LegacyConversions::kStrict), c.plain)) << "strict " << c.text;
        // No second context is pushed: the one already running changes to SWF 5 without the legacy
        // rules.
        runCode(5, false);
        EXPECT_TRUE(same(toNumber(text(c.text)), c.swf5)) << "SWF 5 " << c.text;
        // Without this pop and the reset of the pointer, the next text's plain check would run
        // under SWF 5 code.
        player->actionLists().contexts.pop(false);
        context = nullptr;
    }
}

// Undefined is 0 at first and NaN under kStrict, while null is 0. Setting undefinedAsText makes
// undefined NaN without the strict flag as well.
TEST_F(LegacyConversionsTest, UndefinedIsZeroOnlyWithoutCaseSensitiveNames)
{
    EXPECT_EQ(toNumber(ScriptAtom::undefined()), 0);
    EXPECT_EQ(toNumber(ScriptAtom::null()), 0);
    EXPECT_TRUE(std::isnan(toNumber(ScriptAtom::undefined(), LegacyConversions::kStrict)));
    movie.undefinedAsText = true;
    EXPECT_TRUE(std::isnan(toNumber(ScriptAtom::undefined())));
    // undefinedAsText is still set, so the 0 comes from the context's legacy rules and not from
    // the state the test began with.
    runCode(7, true);
    EXPECT_EQ(toNumber(ScriptAtom::undefined()), 0) << "the legacy rules fail to 0";
}

// The made objects cover the ways an object gets its text: a default by type, a wrapped primitive
// value, or the result of its toString member.
TEST_F(LegacyConversionsTest, ValuesBecomeTextBooleansAndIntegers)
{
    ScriptObject* plain = newObject();
    ScriptObject* function = newObject();
    function->setCallHandler([](NativeCallInfo*) {});
    ScriptObject* string = newObject();
    // An object that carries a primitive value prints as that value and not as [type Object].
    string->setPrimitiveValue(text("wrapped"));
    ScriptObject* printable = newObject();
    // The member refers to the function object, not to its present handler, so the handler set on
    // the following line is the one that answers when printable is turned into text.
    printable->setVariable(player->internAtom("toString"), function->toAtom(), 0);
    function->setCallHandler([](NativeCallInfo* call) { call->result = ScriptAtom::fromUtf8(*call->player, "mine", 6); });

    EXPECT_EQ(toText(ScriptAtom::fromBool(true)), "true");
    EXPECT_EQ(toText(ScriptAtom::undefined()), "");
    EXPECT_EQ(toText(ScriptAtom::null()), "null");
    EXPECT_EQ(toText(ScriptAtom::fromInt(-42)), "-42");
    EXPECT_EQ(toText(number(0.25)), "0.25");
    EXPECT_EQ(toText(plain->toAtom()), "[type Object]");
    EXPECT_EQ(toText(string->toAtom()), "wrapped");
    EXPECT_EQ(toText(printable->toAtom()), "mine");
    // The handler is replaced once more before the function itself is printed; having a handler
    // still makes its text [type Function].
    function->setCallHandler([](NativeCallInfo*) {});
    EXPECT_EQ(toText(function->toAtom()), "[type Function]");
    movie.undefinedAsText = true;
    EXPECT_EQ(toText(ScriptAtom::undefined()), "undefined");
    // Under the legacy rules of SWF 6 code booleans print as digits; before this call true printed
    // as a word.
    runCode(6, true);
    EXPECT_EQ(toText(ScriptAtom::fromBool(true)), "1");
    EXPECT_EQ(toText(ScriptAtom::fromBool(false)), "0");

    // The fraction is cut toward zero, then the value is taken modulo 2^32 and read as signed:
    // 4294967301 is 2^32 + 5 and gives 5, and 2147483648 gives INT32_MIN. NaN and the infinities
    // give 0, but a finite value too large for 32 bits, like 1e20, still gives its low bits.
    const std::pair<double, int32_t> integers[] = {
        {-1, -1},         {2147483648.0, INT32_MIN}, {4294967301.0, 5}, {-4294967297.0, -1},
        {1.9, 1},         {-1.9, -1},                {NAN, 0},          {INFINITY, 0},
        {1e20, 1661992960},
    };
    for (const auto& [x, expected] : integers)
        EXPECT_EQ(LegacyConversions::valueToInteger(*player, number(x)), expected) << x;
}

// With undefinedAsText off, text is true when its number is neither 0 nor NaN, so "0" and "abc"
// are false. With it on, text is true when it is not empty. Numbers, null and objects give the
// same answer either way.
TEST_F(LegacyConversionsTest, BooleansOfTextDependOnCaseSensitiveNames)
{
    struct Case {
        ScriptAtom value;
        bool caseInsensitive;
        bool caseSensitive;
    };
    ScriptObject* object = newObject();
    const Case cases[] = {
        {text("0"), false, true},      {text("abc"), false, true}, {text("2"), true, true},
        {text(""), false, false},      {number(NAN), false, false}, {number(0.5), true, true},
        {ScriptAtom::null(), false, false}, {object->toAtom(), true, true},
    };
    for (const Case& c : cases) {
        // Both states are set in each pass, because the flag is left on by the pass before.
        movie.undefinedAsText = false;
        EXPECT_EQ(LegacyConversions::valueToBoolean(*player, c.value), c.caseInsensitive) << toText(c.value);
        movie.undefinedAsText = true;
        EXPECT_EQ(LegacyConversions::valueToBoolean(*player, c.value), c.caseSensitive) << toText(c.value);
    }
}

// Undefined and null equal each other, but here null does not equal 0, and undefined equals
// neither empty text nor an object. Booleans and texts meet numbers as numbers, so true equals
// both 1 and "1". Two texts compare by their characters, case included, and two objects by
// identity.
TEST_F(LegacyConversionsTest, LooseEqualityConvertsAcrossKinds)
{
    ScriptObject* object = newObject();
    ScriptObject* other = newObject();
    struct Case {
        ScriptAtom a;
        ScriptAtom b;
        bool equal;
    };
    // The row with internAtom sets an interned string against one made separately from the same
    // letter: equality must not depend on both being the same string object.
    const Case cases[] = {
        {ScriptAtom::undefined(), ScriptAtom::null(), true},
        {ScriptAtom::fromInt(1), text("1"), true},
        {ScriptAtom::fromBool(true), ScriptAtom::fromInt(1), true},
        {ScriptAtom::fromBool(true), text("1"), true},
        {ScriptAtom::fromInt(3), number(3.0000001), false},
        {number(NAN), number(NAN), false},
        {text("a"), player->internAtom("a"), true},
        {text("a"), text("A"), false},
        {object->toAtom(), object->toAtom(), true},
        {object->toAtom(), other->toAtom(), false},
        {ScriptAtom::null(), ScriptAtom::fromInt(0), false},
        {ScriptAtom::undefined(), text(""), false},
        {object->toAtom(), ScriptAtom::undefined(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LegacyConversions::looselyEquals(*player, c.a, c.b), c.equal) << toText(c.a) << " == " << toText(c.b);
        // The operands are swapped to show that the answer does not depend on which side gets
        // converted.
        EXPECT_EQ(LegacyConversions::looselyEquals(*player, c.b, c.a), c.equal) << toText(c.b) << " == " << toText(c.a);
    }
}

TEST_F(LegacyConversionsTest, SafeToRectNeedsFourNumbersAndNamesTheOneThatIsAnObject)
{
    // Reporting is switched on before the refusal below, whose message the test reads from the
    // player's log.
    globals->logSettings.errorReporting = true;
    ScriptObject* rect = newObject();
    const std::pair<const char*, int32_t> fields[] = {{"x", 10}, {"y", 20}, {"width", 30}, {"height", 40}};
    for (const auto& [name, n] : fields)
        rect->setVariable(player->internAtom(name), ScriptAtom::fromInt(n), 0);
    // The rectangle is stored as edges, not sizes: xmax is 10 + 30 = 40 and ymax is 20 + 40 = 60.
    SRECT out;
    ASSERT_TRUE(LegacyConversions::safeToRect(*player, rect->toAtom(), out));
    EXPECT_EQ(out.xmin, 10);
    EXPECT_EQ(out.ymin, 20);
    EXPECT_EQ(out.xmax, 40);
    EXPECT_EQ(out.ymax, 60);

    // An object in place of a number is refused without asking its valueOf, and the message names
    // the field at fault.
    rect->setVariable(player->internAtom("width"), newObject()->toAtom(), 0);
    EXPECT_FALSE(LegacyConversions::safeToRect(*player, rect->toAtom(), out));
    EXPECT_EQ(static_cast<ConversionLogPlayer*>(player)->lines,
              "SafeToRect(): 'width' must be numeric. Object.valueOf() is not supported.\n");

    // Three of the four fields are absent here, which is refused as well; only the return value is
    // checked.
    ScriptObject* partial = newObject();
    partial->setVariable(player->internAtom("x"), ScriptAtom::fromInt(1), 0);
    EXPECT_FALSE(LegacyConversions::safeToRect(*player, partial->toAtom(), out));
}

// Each number is first converted to 32 bits by itself and the edge is added afterwards, so both
// steps can wrap without the rectangle being refused.
TEST_F(LegacyConversionsTest, SafeToRectTakesNumbersOutsideTheIntegersAsTheIntegerConversionDoes)
{
    struct Case {
        double x, width;
        int32_t xmin, xmax;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // 2.5 and -7.9 become 2 and -7, which makes the right edge -5; adding before cutting would
    // also give -5, from -5.4. The order shows for 4294967299 and 1e300, which become 3 and 0.
    // 2147483647 + 1 wraps to the lowest integer, and 3e9 is read as the signed value of the same
    // 32 bits.
    const Case cases[] = {
        {nan, 10, 0, 10},
        {-inf, inf, 0, 0},
        {2.5, -7.9, 2, -5},
        {4294967296.0 + 3, 1e300, 3, 3},
        {2147483647, 1, 2147483647, int32_t(0x80000000u)},
        {-2147483648.0, -1, int32_t(0x80000000u), 2147483647},
        {3e9, 0, int32_t(3000000000u), int32_t(3000000000u)},
    };
    for (const Case& c : cases) {
        ScriptObject* rect = newObject();
        rect->setVariable(player->internAtom("x"), number(c.x), 0);
        rect->setVariable(player->internAtom("y"), ScriptAtom::fromInt(0), 0);
        rect->setVariable(player->internAtom("width"), number(c.width), 0);
        // y and height stay 0, so that only the horizontal edges vary between the rows.
        rect->setVariable(player->internAtom("height"), ScriptAtom::fromInt(0), 0);
        SRECT out;
        ASSERT_TRUE(LegacyConversions::safeToRect(*player, rect->toAtom(), out)) << c.x << ", " << c.width;
        EXPECT_EQ(out.xmin, c.xmin) << c.x << ", " << c.width;
        EXPECT_EQ(out.xmax, c.xmax) << c.x << ", " << c.width;
    }
}

TEST_F(LegacyConversionsTest, IntegerTextInEveryRadix)
{
    // The radix may run from 2 to 36; just outside, 1 and 37 yield null, which taken turns into
    // "(null)". Negative values print a sign and then the magnitude, so -5 in base 2 is -101, and
    // INT32_MIN works although its magnitude does not fit a signed 32-bit integer.
    const std::tuple<int32_t, int32_t, const char*> formats[] = {
        {255, 16, "ff"}, {-5, 2, "-101"}, {0, 10, "0"}, {INT32_MIN, 10, "-2147483648"}, {35, 36, "z"},
        {7, 1, "(null)"}, {7, 37, "(null)"},
    };
    for (const auto& [value, radix, expected] : formats)
        EXPECT_EQ(taken(LegacyConversions::formatIntegerRadix(value, radix)), expected) << value << " radix " << radix;

    // strict decides about characters after the number: "12x" fails when it is set and gives 12
    // when it is not. ok is the expected return value.
    struct Parse {
        const char* text;
        int32_t radix;
        bool strict;
        bool ok;
        int32_t value;
    };
    // At least one digit valid in the radix is needed, so "", "+" and "8" in base 8 fail even
    // without strict. Overflow is no failure: 4294967297 wraps to 1. "Zz" in base 36 is 35 * 36 +
    // 35 = 1295.
    const Parse parses[] = {
        {" \t-ff", 16, true, true, -255}, {"4294967297", 10, true, true, 1}, {"12x", 10, true, false, 0},
        {"12x", 10, false, true, 12},     {"", 10, false, false, 0},          {"+", 10, false, false, 0},
        {"Zz", 36, true, true, 1295},     {"8", 8, false, false, 0},          {"1", 37, false, false, 0},
    };
    for (const Parse& p : parses) {
        int32_t out = 0;
        EXPECT_EQ(parseIntegerRadix(p.text, p.radix, p.strict, out), p.ok) << p.text;
        // After a failed parse the test asks nothing of the output value.
        if (p.ok)
            EXPECT_EQ(out, p.value) << p.text;
    }
}

TEST_F(LegacyConversionsTest, TheEnginesNumberFunctions)
{
    // The result is a double and does not wrap at 32 bits: ten f digits give 2^40 - 1. Parsing
    // stops at the first character that is no digit, so "  +7z!" in base 36 is 7 * 36 + 35 = 287.
    // No digit at all, or a radix outside 2 to 36, gives NaN.
    const std::tuple<const char*, int32_t, double> radixParses[] = {
        {"-ff", 16, -255}, {"g", 16, NAN}, {"12", 37, NAN}, {"12", 1, NAN}, {"  +7z!", 36, 287},
        {"ffffffffff", 16, 1099511627775.0},
    };
    for (const auto& [chars, radix, expected] : radixParses) {
        const double x = LegacyConversions::parseIntRadix(chars, radix);
        EXPECT_TRUE(std::isnan(expected) ? std::isnan(x) : x == expected) << chars << " radix " << radix;
    }
    // Octal text starts with 0 and has only octal digits after it. "0" alone counts, while "7"
    // lacks the leading zero.
    const std::pair<const char*, bool> octal[] = {
        {"0", true}, {"0777", true}, {"08", false}, {"0a", false}, {"", false}, {"7", false},
    };
    for (const auto& [chars, expected] : octal)
        EXPECT_EQ(LegacyConversions::isOctalText(chars), expected) << chars;
    // A leading space and minus sign are passed over, and no digit has to follow the prefix. An
    // extra character before it, as in "00x", rules it out.
    const std::pair<const char*, bool> hex[] = {{" -0x1", true}, {"0X", true}, {"x1", false}, {"00x", false}};
    for (const auto& [chars, expected] : hex)
        EXPECT_EQ(LegacyConversions::hasHexPrefix(chars), expected) << chars;
    // A number is true when it is not 0; the words yes and true are taken in capitals too.
    const std::pair<const char*, bool> settings[] = {
        {"1", true}, {"0", false}, {"2.5", true}, {"YES", true}, {"True", true}, {"no", false}, {"", false},
    };
    for (const auto& [chars, expected] : settings)
        EXPECT_EQ(LegacyConversions::parseBooleanSetting(chars), expected) << chars;
}

// A filter's matrix read from an array: each element through the number
// conversion, as single-precision floats, zeros past the array's length;
// a value that is no array leaves the floats as they were.
TEST_F(LegacyConversionsTest, NumberArraysFillTheirCountAndPadWithZeros)
{
    ScriptObject* function = newObject();
    // This becomes the valueOf of an object in the array, so the fourth element reaches the floats
    // by calling script code.
    function->setCallHandler([](NativeCallInfo* call) { call->result = ScriptAtom::fromInt(7, *call->player); });
    ScriptObject* counted = newObject();
    counted->setVariable(player->internAtom("valueOf"), function->toAtom(), 0);
    held.emplace_back(ScriptAtom::undefined());
    held.back().assign(ScriptAtom::newArray(*player));
    // Later calls read the array through held.back(), so nothing may be added to held before they
    // are done; newObject is therefore not called again until the last loop.
    ScriptObject* array = held.back().asObject();
    array->push(number(0.1), 0);
    array->push(text("2.5"), 0);
    array->push(ScriptAtom::fromBool(true), 0);
    array->push(counted->toAtom(), 0);

    // The floats start at -1 so that written padding can be told from untouched memory: four
    // elements are converted and the other sixteen must become 0.
    std::vector<float> out(20, -1.0f);
    ASSERT_TRUE(LegacyConversions::readNumberArray(*player, held.back(), out.data(), 20));
    std::vector<float> expected(20, 0.0f);
    expected[0] = 0.1f;
    expected[1] = 2.5f;
    expected[2] = 1.0f;
    expected[3] = 7.0f;
    EXPECT_EQ(out, expected);
    EXPECT_DOUBLE_EQ(double(out[0]), 0.10000000149011612) << "rounded to single precision";

    std::vector<float> two(2, -1.0f);
    ASSERT_TRUE(LegacyConversions::readNumberArray(*player, held.back(), two.data(), 2));
    EXPECT_EQ(two, (std::vector<float>{0.1f, 2.5f})) << "a shorter count reads only its elements";

    // A hole inside the length converts as undefined does for this code.
    array->setLength(6, true);
    // With this flag undefined converts to NaN, which tells the hole at index 4 from the zero
    // padding used past the array's length.
    movie.undefinedAsText = true;
    ASSERT_TRUE(LegacyConversions::readNumberArray(*player, held.back(), out.data(), 6));
    EXPECT_TRUE(std::isnan(out[4]));

    // Text that looks like a list is refused too: only an array object is read, and a refusal must
    // leave each float at -1.
    for (ScriptAtom refused : {newObject()->toAtom(), number(3), text("1,2"), ScriptAtom::null(),
                               ScriptAtom::undefined()}) {
        std::vector<float> kept(3, -1.0f);
        EXPECT_FALSE(LegacyConversions::readNumberArray(*player, refused, kept.data(), 3));
        EXPECT_EQ(kept, (std::vector<float>(3, -1.0f)));
    }
}

} // namespace
} // namespace coreplayer
