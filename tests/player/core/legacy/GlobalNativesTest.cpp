// The global functions of class 100 and Math of class 200: escape and
// unescape by version, parseInt's prefixes and radixes, parseFloat's
// prefix, the XML escape, Math at its edges and random from the player's
// generator, and the ASCII-only case changes of class 102.

#include "../PlayerFixture.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/codepage/CodePage.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/globals/GlobalFunctionNatives.h"
#include "player/core/legacy/globals/MathNatives.h"
#include "player/core/util/NumberText15.h"
#include "player/core/util/TRandomFast.h"
#include "player/core/util/ZephylString16.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

// Builds native functions from a class id and a method number, calls them with prepared script
// values and compares a printed form of each answer with the expected text. Most tests are tables
// whose loop sets the movie version or the system code page before the call, because the expected
// answer depends on it. call() makes and runs the function, and shown() turns the answer into one
// string, so that undefined, booleans, strings and numbers can share one result column. The
// code-page test changes settings outside its own fixture calls and puts them back at its end.
class GlobalNativesTest : public PlayerFixture {
protected:
    // The text goes through c_str(), so it would end at a zero byte inside units; the rows spell
    // such a byte as %00 instead.
    ScriptAtom text(const std::string& units) { return ScriptAtom::fromStringChars(ZephylString16::fromCString(*player, units.c_str(), 7)); }
    ScriptAtom number(double x) { return ScriptAtom::fromDouble(*player, x); }

    ScriptAtom call(uint32_t classId, uint32_t method, std::vector<ScriptAtom> arguments)
    {
        ScriptAtom function = ScriptAtom::undefined();
        NativeClassIdTable::newNativeFunction(*player, classId, method, false, function);
        // This slot holds the new function for the length of the call and is cleared by hand once
        // the result has been taken.
        ScriptAtom held = ScriptAtom::undefined();
        held.assign(function);
        const ScriptAtom result = function.asObject()->call(ScriptAtom::undefined(), arguments.data(), int32_t(arguments.size()), false);
        held.clear();
        return result;
    }

    // Strings come back in quotes, which keeps the text "NaN" apart from the number NaN, and an
    // empty string apart from undefined. Whatever is not undefined, a boolean or text falls
    // through to the number conversion at the end.
    std::string shown(ScriptAtom value)
    {
        if (value.isUndefined())
            return "(none)";
        if (value.valueKind() == ScriptAtom::kBooleanKind)
            return value == ScriptAtom::fromBool(true) ? "true" : "false";
        if (value.isText()) {
            // The copy belongs to the caller and must go back through systemFree, so its
            // characters move into out first. A null copy reads as an empty string.
            char* copy = value.toUtf8Copy();
            std::string out = copy ? copy : "";
            TVgc::systemFree(copy);
            return "\"" + out + "\"";
        }
        char digits[kNumberText15Size];
        // The returned std::string is complete before the local digits buffer goes out of scope.
        return formatNumber15(value.toNumber(*player), digits);
    }
};

TEST_F(GlobalNativesTest, EscapesAndUnescapesBytes)
{
    struct Case {
        int32_t version;
        GlobalFunctionNatives::Method method;
        std::string input;
        std::string result;
    };
    // The malformed rows show how much a bad escape swallows. In "a%Gxb" the first digit is bad,
    // so % and G go and "axb" stays; in "a%4xb" the second is bad, so %, 4 and x go and "ab"
    // stays. A zero byte depends on the version: 9 leaves %00 as written, while 8 ends the text
    // there.
    const Case cases[] = {
        {7, GlobalFunctionNatives::kEscape, " ", "\"%20\""},
        {7, GlobalFunctionNatives::kEscape, "a+b", "\"a%2Bb\""},
        {7, GlobalFunctionNatives::kEscape, "\xc3\xa9", "\"%C3%A9\""},
        {7, GlobalFunctionNatives::kUnescape, "a+b%41", "\"a bA\""},
        {7, GlobalFunctionNatives::kUnescape, "ab%", "\"ab\""},
        {7, GlobalFunctionNatives::kUnescape, "a%Gxb", "\"axb\""},
        {7, GlobalFunctionNatives::kUnescape, "a%G", "\"a\""},
        {7, GlobalFunctionNatives::kUnescape, "a%4xb", "\"ab\""},
        {7, GlobalFunctionNatives::kUnescape, "%C3%A9", "\"\xc3\xa9\""},
        {9, GlobalFunctionNatives::kUnescape, "a%00b", "\"a%00b\""},
        {8, GlobalFunctionNatives::kUnescape, "a%00b", "\"a\""},
        {7, GlobalFunctionNatives::kXmlEscape, "<a&'\">", "\"&lt;a&amp;&apos;&quot;&gt;\""},
    };
    for (const Case& c : cases) {
        // The version has to be set before the call, since the two %00 rows differ in nothing
        // else.
        movie.version = c.version;
        EXPECT_EQ(shown(call(100, c.method, {text(c.input)})), c.result) << c.input << " " << c.version;
    }
    // With no argument, escape answers undefined and not an empty string.
    EXPECT_EQ(shown(call(100, GlobalFunctionNatives::kEscape, {})), "(none)");
}

void answerSpacedText(NativeCallInfo* call)
{
    // The space shows that the text was escaped after toString gave it: "a b" must arrive as
    // "a%20b".
    call->result = ScriptAtom::fromUtf8(*call->player, "a b", 7);
}

TEST_F(GlobalNativesTest, AnObjectArgumentIsReadThroughItsToString)
{
    ScriptObject* spoken = ScriptObject::create(*player, 0);
    ScriptObject* plain = ScriptObject::create(*player, 0);
    // The slots keep both objects alive across the calls. The toString function gets none, because
    // it becomes a variable of spoken.
    ScriptAtom held[2] = {ScriptAtom::undefined(), ScriptAtom::undefined()};
    held[0].setObject(spoken);
    held[1].setObject(plain);
    ScriptObject* toString = ScriptObject::create(*player, 0);
    toString->setCallHandler(answerSpacedText);
    spoken->setVariable(player->internAtom("toString"), toString->toAtom(), 0);
    EXPECT_EQ(shown(call(100, GlobalFunctionNatives::kEscape, {spoken->toAtom()})), "\"a%20b\"");
    // An object without a toString of its own reads as "[type Object]", whose brackets and space
    // become %5B, %5D and %20.
    EXPECT_EQ(shown(call(100, GlobalFunctionNatives::kEscape, {plain->toAtom()})), "\"%5Btype%20Object%5D\"");
    for (ScriptAtom& slot : held)
        slot.clear();
}

// From 6, with the code-page setting, escape writes the system code page's
// bytes and unescape reads them back (Windows Latin-1 when the system code
// page is a single-byte one).
TEST_F(GlobalNativesTest, TheCodePageSettingEscapesInTheSystemCodePage)
{
    struct Case {
        const char* codePage;
        int32_t version;
        GlobalFunctionNatives::Method method;
        std::string input;
        std::string result;
    };
    // The same character gives %92%86 in Shift_JIS for version 7 but its three UTF-8 bytes for
    // version 5, where the setting has no effect. The ISO-8859-1 row reads %80 as the euro sign,
    // as Windows-1252 does. One result is split into two literals because a following "a" would
    // otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"SHIFT_JIS", 7, GlobalFunctionNatives::kEscape, "\xe4\xb8\xad", "\"%92%86\""},
        {"SHIFT_JIS", 7, GlobalFunctionNatives::kUnescape, "%92%86a", "\"\xe4\xb8\xad" "a\""},
        {"SHIFT_JIS", 5, GlobalFunctionNatives::kEscape, "\xe4\xb8\xad", "\"%E4%B8%AD\""},
        {"CP1252", 7, GlobalFunctionNatives::kEscape, "\xc3\xa9", "\"%E9\""},
        {"ISO-8859-1", 7, GlobalFunctionNatives::kUnescape, "%80%E9", "\"\xe2\x82\xac\xc3\xa9\""},
        {"UTF-8", 7, GlobalFunctionNatives::kUnescape, "%C3%A9", "\"\xc3\xa9\""},
    };
    player->versions().useCodePage = true;
    for (const Case& c : cases) {
        host::setSystemCodePageName(c.codePage);
        movie.version = c.version;
        EXPECT_EQ(shown(call(100, c.method, {text(c.input)})), c.result) << c.codePage << " " << c.input;
    }
    // The code page name is set through a free function and not on the player, so it would outlast
    // this test. The checks above are EXPECTs, which carry on after a failure, so this reset is
    // still reached.
    host::setSystemCodePageName(nullptr);
    player->versions().useCodePage = false;
}

TEST_F(GlobalNativesTest, ParsesNumberPrefixes)
{
    struct Case {
        std::string text;
        // An empty list leaves the second argument out altogether, which is not the same as
        // passing a radix.
        std::vector<double> radix;
        std::string result;
    };
    // A leading 0 means octal only if the digits allow it: "012" is 1*8+2 = 10, but "019" stays
    // 19. The 0x prefix is skipped even with radix 10, after which "1A" stops at the A and gives
    // 1. A sign before 0x gives NaN, as does a radix outside 2 to 36.
    const Case cases[] = {
        {"0x1A", {}, "26"},   {"-0x1A", {}, "NaN"},   {"012", {}, "10"},      {"019", {}, "19"},
        {" 42xx", {}, "42"},  {"0x1A", {10}, "1"},    {"ff", {16}, "255"},    {"255", {1}, "NaN"},
        {"255", {37}, "NaN"}, {"-12", {}, "-12"},     {"z", {36}, "35"},      {"", {}, "NaN"},
        {"0", {}, "0"},       {"+7", {}, "7"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptAtom> arguments{text(c.text)};
        for (const double r : c.radix)
            arguments.push_back(number(r));
        EXPECT_EQ(shown(call(100, GlobalFunctionNatives::kParseInt, arguments)), c.result) << c.text;
    }
    // parseFloat keeps the longest prefix that is a number: "1e" loses its exponent mark because
    // no digit follows, and "." has no digit at all, so it is NaN.
    const std::pair<const char*, const char*> floats[] = {
        {" 3.5e2xyz", "350"}, {"-.5", "-0.5"}, {"1e", "1"}, {"abc", "NaN"}, {"+2.", "2"}, {".", "NaN"},
    };
    for (const auto& [input, result] : floats)
        EXPECT_EQ(shown(call(100, GlobalFunctionNatives::kParseFloat, {text(input)})), result) << input;
}

TEST_F(GlobalNativesTest, MathAtItsEdges)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        MathNatives::Method method;
        std::vector<double> arguments;
        std::string result;
    };
    // min and max start from Infinity and -Infinity, which is what they answer without arguments,
    // yet a single argument gives NaN. The round rows fit floor(x + 0.5): -2.5 goes to -2 and 2.5
    // to 3. 1e308 * 10 overflows to infinity, so isFinite is false.
    const Case cases[] = {
        {MathNatives::kMin, {1}, "NaN"},           {MathNatives::kMin, {}, "Infinity"},
        {MathNatives::kMax, {}, "-Infinity"},      {MathNatives::kMin, {2, -1}, "-1"},
        {MathNatives::kMax, {2, nan}, "NaN"},      {MathNatives::kRound, {-0.5}, "0"},
        {MathNatives::kRound, {2.5}, "3"},         {MathNatives::kRound, {-2.5}, "-2"},
        {MathNatives::kIsFinite, {nan}, "false"},  {MathNatives::kIsFinite, {1e308 * 10}, "false"},
        {MathNatives::kIsFinite, {2}, "true"},     {MathNatives::kIsNaN, {}, "true"},
        {MathNatives::kAtan2, {1, 0}, "1.5707963267949"}, {MathNatives::kPow, {2, 10}, "1024"},
        {MathNatives::kSqrt, {-1}, "NaN"},         {MathNatives::kAbs, {}, "NaN"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptAtom> arguments;
        for (const double x : c.arguments)
            arguments.push_back(number(x));
        EXPECT_EQ(shown(call(200, c.method, arguments)), c.result) << int(c.method);
    }
    // The bare method number 42 still gives a function that can be called, and it answers NaN, not
    // undefined.
    EXPECT_EQ(shown(call(200, 42, {number(1)})), "NaN");
}

TEST_F(GlobalNativesTest, CaseChangesTouchAsciiLettersOnly)
{
    struct Case {
        uint32_t method;
        const char* input;
        const char* result;
    };
    // Methods 1 and 7 both lower the case. The accented letters keep their bytes while the t
    // between them changes.
    const Case cases[] = {
        {0, "Mixed \xc3\xa9t\xc3\xa9 z9", "\"MIXED \xc3\xa9T\xc3\xa9 Z9\""},
        {1, "MIXED \xc3\x89T\xc3\x89", "\"mixed \xc3\x89t\xc3\x89\""},
        {7, "ABC", "\"abc\""},
    };
    for (const Case& c : cases) {
        ScriptAtom function = ScriptAtom::undefined();
        NativeClassIdTable::newNativeFunction(*player, 102, c.method, false, function);
        ScriptAtom held = ScriptAtom::undefined();
        held.assign(function);
        // The string is passed as this and there are no arguments, so the call() helper, which
        // passes undefined as this, does not fit here.
        EXPECT_EQ(shown(function.asObject()->call(text(c.input), nullptr, 0, false)), c.result) << c.input;
        held.clear();
    }
}

TEST_F(GlobalNativesTest, RandomReadsThePlayersGenerator)
{
    TRandomFast& generator = globals->random();
    generator.next();
    for (int32_t i = 0; i < 20; ++i) {
        // Stepping a copy predicts the next number without moving the player's generator. The
        // native then moves the real one, so each round needs a fresh copy.
        TRandomFast copy = generator;
        // The divisor is 2^31, a power of two, so the division loses no bits and the result can be
        // compared exactly.
        const double expected = double(copy.next()) / 2147483648.0;
        const double x = call(200, MathNatives::kRandom, {}).toNumber(*player);
        EXPECT_EQ(x, expected);
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
    }
}

} // namespace
} // namespace coreplayer
