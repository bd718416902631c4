// The String natives of class 251: the constructor, the positions of
// charAt, slice, substring and substr, indexOf and lastIndexOf at the
// edges, split by the calling movie's version (SWF 5 cuts only at one-unit
// separators), charCodeAt and fromCharCode by version, and toString's
// refusal of other objects.

#include "../PlayerFixture.h"

#include <cmath>
#include <string>
#include <vector>

#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/string/StringNatives.h"
#include "player/core/util/NumberText15.h"
#include "player/core/util/StringRep16.h"
#include "player/core/util/ZephylString16.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

// Runs each native directly through StringNatives::dispatch and compares results as printed text,
// which lets one table mix texts, numbers, arrays and missing results.
class StringNativesTest : public PlayerFixture {
protected:
    ScriptAtom text(const std::string& units) { return ScriptAtom::fromStringChars(ZephylString16::fromCString(*player, units.c_str(), 7)); }
    ScriptAtom number(double x) { return ScriptAtom::fromDouble(*player, x); }

    // Builds the call record a native expects. The arguments are taken by value, so info.args
    // points into a vector that lives until dispatch has returned. Without a caller the movie is
    // null, which the version tests replace with a real one.
    ScriptAtom call(StringNatives::Method method, ScriptAtom receiver, std::vector<ScriptAtom> arguments,
                    ScriptPlayer* caller = nullptr, bool construct = false)
    {
        NativeCallInfo info{};
        info.player = player;
        info.movie = caller;
        info.argc = int32_t(arguments.size());
        info.args = arguments.data();
        info.isConstruct = construct;
        // Set beforehand, so a native that writes no result is seen as undefined, which shown()
        // prints as (none).
        info.result = ScriptAtom::undefined();
        info.thisValue = receiver;
        info.methodIndex = uint64_t(method);
        StringNatives::dispatch(&info);
        return info.result;
    }

    static std::string utf8(ScriptAtom value)
    {
        char* copy = value.toUtf8Copy();
        std::string out = copy ? copy : "";
        // The copy belongs to the caller and comes from the system allocator, so it must go back
        // there and not to free or delete.
        TVgc::systemFree(copy);
        return out;
    }

    // Texts get quotes and arrays get brackets, so the text "2" and the number 2 print
    // differently. The order of the tests matters: whatever is neither undefined, text nor object
    // is printed as a number.
    std::string shown(ScriptAtom value)
    {
        if (value.isUndefined())
            return "(none)";
        if (value.isText())
            return "\"" + utf8(value) + "\"";
        // Every object is taken for an array and its elements go through shown() again, giving for
        // example ["a","b"] for two texts.
        if (ScriptObject* array = value.asObject()) {
            std::string out = "[";
            for (int32_t i = 0, n = array->getLength(); i < n; ++i)
                out += (i ? "," : "") + shown(array->getAt(i));
            return out + "]";
        }
        char digits[kNumberText15Size];
        // The std::string is built in the return expression, while the digits buffer is still
        // alive.
        return formatNumber15(value.toNumber(*player), digits);
    }

    // A movie of that version, as a calling movie.
    ScriptPlayer* movieOf(uint8_t version)
    {
        auto* made = new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player);
        // The first eight bytes of an uncompressed SWF: the signature FWS, the version, and the
        // file length 21 in little-endian order. They are enough for the player to know its
        // version.
        const uint8_t header[8] = {'F', 'W', 'S', version, 21, 0, 0, 0};
        made->receiveBytes(header, 8, false);
        EXPECT_EQ(made->swfVersion(), version);
        return made;
    }
};

TEST_F(StringNativesTest, MethodsFollowTheirEdgeRules)
{
    struct Case {
        const char* what;
        StringNatives::Method method;
        const char* self;
        std::vector<ScriptAtom> arguments;
        std::string result;
    };
    const ScriptAtom undefined = ScriptAtom::undefined();
    // In "hello" substring swaps its ends, so (4, 1) reads 1 to 4 and gives "ell", but a start
    // past the end gives an empty text even with a smaller second argument. A negative start
    // counts as 0 for substring and from the end for substr and slice: substr(-2, 1) takes one
    // unit at 3, an "l". slice does not swap, so (3, 1) is empty, and without arguments it returns
    // undefined.
    const Case cases[] = {
        {"substring(9, 2)", StringNatives::kSubstring, "hello", {number(9), number(2)}, "\"\""},
        {"substring(4, 1)", StringNatives::kSubstring, "hello", {number(4), number(1)}, "\"ell\""},
        {"substring(-3)", StringNatives::kSubstring, "hello", {number(-3)}, "\"hello\""},
        {"substr(-2, 1)", StringNatives::kSubstr, "hello", {number(-2), number(1)}, "\"l\""},
        {"substr(1)", StringNatives::kSubstr, "hello", {number(1)}, "\"ello\""},
        {"slice(-2)", StringNatives::kSlice, "hello", {number(-2)}, "\"lo\""},
        {"slice(3, 1)", StringNatives::kSlice, "hello", {number(3), number(1)}, "\"\""},
        {"slice()", StringNatives::kSlice, "hello", {}, "(none)"},
        {"charAt(-1)", StringNatives::kCharAt, "hello", {number(-1)}, "\"\""},
        {"charAt(1)", StringNatives::kCharAt, "hello", {number(1)}, "\"e\""},
        {"charAt(5)", StringNatives::kCharAt, "hello", {number(5)}, "\"\""},
        {"charCodeAt(1)", StringNatives::kCharCodeAt, "hello", {number(1)}, "101"},
        {"charCodeAt(9)", StringNatives::kCharCodeAt, "hello", {number(9)}, "NaN"},
        {"indexOf('l')", StringNatives::kIndexOf, "hello", {text("l")}, "2"},
        {"indexOf('l', 3)", StringNatives::kIndexOf, "hello", {text("l"), number(3)}, "3"},
        {"indexOf('', 5)", StringNatives::kIndexOf, "hello", {text(""), number(5)}, "5"},
        {"indexOf('', 6)", StringNatives::kIndexOf, "hello", {text(""), number(6)}, "-1"},
        {"indexOf('z')", StringNatives::kIndexOf, "hello", {text("z")}, "-1"},
        {"lastIndexOf('l')", StringNatives::kLastIndexOf, "hello", {text("l")}, "3"},
        {"lastIndexOf('l', 2)", StringNatives::kLastIndexOf, "hello", {text("l"), number(2)}, "2"},
        {"lastIndexOf('h', -1)", StringNatives::kLastIndexOf, "hello", {text("h"), number(-1)}, "-1"},
        {"concat(1, 'x')", StringNatives::kConcat, "a", {number(1), text("x")}, "\"a1x\""},
        {"toUpperCase()", StringNatives::kToUpperCase, "MiXed", {}, "\"MIXED\""},
        {"toLowerCase()", StringNatives::kToLowerCase, "MiXed", {}, "\"mixed\""},
        {"split(', ')", StringNatives::kSplit, "a, b, c", {text(", ")}, "[\"a\",\"b\",\"c\"]"},
        {"split('')", StringNatives::kSplit, "abc", {text("")}, "[\"a\",\"b\",\"c\"]"},
        {"split('', 2)", StringNatives::kSplit, "abc", {text(""), number(2)}, "[\"a\",\"b\"]"},
        {"split(',', 0)", StringNatives::kSplit, "a,b", {text(","), number(0)}, "[]"},
        {"split()", StringNatives::kSplit, "a,b", {}, "[\"a,b\"]"},
        {"split(undefined)", StringNatives::kSplit, "a,b", {undefined}, "[\"a,b\"]"},
        {"split(',') trailing", StringNatives::kSplit, "a,", {text(",")}, "[\"a\",\"\"]"},
        {"''.split(',')", StringNatives::kSplit, "", {text(",")}, "[\"\"]"},
        {"''.split('')", StringNatives::kSplit, "", {text("")}, "[]"},
    };
    // These calls pass no calling movie; the rules that depend on its version have their own test
    // below.
    for (const Case& c : cases)
        EXPECT_EQ(shown(call(c.method, text(c.self), c.arguments)), c.result) << c.what;
}

TEST_F(StringNativesTest, VersionsDecideSplitCharCodesAndEmptyTexts)
{
    struct Case {
        uint8_t version;
        StringNatives::Method method;
        const char* self;
        std::vector<ScriptAtom> arguments;
        std::string result;
    };
    // Version 5 does not cut at the two-unit separator ", " and version 6 does. With no separator
    // given, version 5 cuts at commas, where the table above keeps "a,b" whole. A position without
    // a unit has the code 0 in version 5 and NaN from 6.
    const Case cases[] = {
        {5, StringNatives::kSplit, "a, b", {text(", ")}, "[\"a, b\"]"},
        {6, StringNatives::kSplit, "a, b", {text(", ")}, "[\"a\",\"b\"]"},
        {5, StringNatives::kSplit, "a,b", {}, "[\"a\",\"b\"]"},
        {5, StringNatives::kSplit, "ab", {text("")}, "[\"ab\"]"},
        {5, StringNatives::kCharCodeAt, "", {number(0)}, "0"},
        {6, StringNatives::kCharCodeAt, "", {number(0)}, "NaN"},
        {6, StringNatives::kFromCharCode, "", {number(72), number(105)}, "\"Hi\""},
    };
    for (const Case& c : cases) {
        // The fixture's movie and the calling movie both get the version of the row, so the two
        // never disagree during a call.
        movie.version = c.version;
        ScriptPlayer* caller = movieOf(c.version);
        EXPECT_EQ(shown(call(c.method, text(c.self), c.arguments, caller)), c.result)
            << int(c.version) << " " << c.self;
        // Each row makes its own caller and has to release it, as nothing else here does.
        caller->release();
    }
}

TEST_F(StringNativesTest, StringObjectsHoldTheirText)
{
    const ScriptAtom self = ScriptAtom::newObject(*player);
    // The construct call turns the plain object into a string object in place; its kind changes,
    // and length becomes a variable with the value 3.
    call(StringNatives::kConstructor, self, {text("abc")}, nullptr, true);
    EXPECT_EQ(self.asObject()->kind(), StringNatives::kStringKind);
    EXPECT_EQ(shown(self.asObject()->getVariableByName("length")->value), "3");
    EXPECT_EQ(shown(call(StringNatives::kToString, self, {})), "\"abc\"");
    // Other methods read the text held by the object: position 2 of "abc" is "c".
    EXPECT_EQ(shown(call(StringNatives::kCharAt, self, {number(2)})), "\"c\"");
    // Without the construct flag the same native just converts, and 12 comes back as a text.
    EXPECT_EQ(shown(call(StringNatives::kConstructor, ScriptAtom::undefined(), {number(12)})), "\"12\"");
    const ScriptAtom plain = ScriptAtom::newObject(*player);
    // toString does not convert a plain object; it leaves the result undefined.
    EXPECT_EQ(shown(call(StringNatives::kToString, plain, {})), "(none)");
}

} // namespace
} // namespace coreplayer
