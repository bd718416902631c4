// The Number and Boolean natives of classes 106 and 107: their objects'
// values and texts (a Number's text by radix), the conversions called as
// functions, and receivers of another kind.

#include "../PlayerFixture.h"

#include <string>
#include <vector>

#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/NumberNatives.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/util/NumberText15.h"
#include "player/core/util/ZephylString16.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {
namespace {

// Runs the natives on real objects and compares results as text. Values a test still needs are
// held in m_kept.
class NumberNativesTest : public PlayerFixture {
protected:
    void TearDown() override
    {
        // The slots are released while the player still exists, before the base TearDown.
        for (ScriptAtom& slot : m_kept)
            slot.clear();
        m_kept.clear();
        PlayerFixture::TearDown();
    }

    ScriptAtom kept(ScriptAtom value)
    {
        m_kept.emplace_back(ScriptAtom::undefined());
        m_kept.back().assign(value);
        return value;
    }

    ScriptAtom text(const std::string& units) { return ScriptAtom::fromStringChars(ZephylString16::fromCString(*player, units.c_str(), 7)); }
    ScriptAtom number(double x) { return ScriptAtom::fromDouble(*player, x); }

    // Makes a fresh native function for each call and runs it on the receiver. The function is
    // kept but the result is not, so a caller that needs an object for longer must keep it.
    ScriptAtom call(uint32_t classId, uint32_t method, ScriptAtom receiver, std::vector<ScriptAtom> arguments,
                    bool construct = false)
    {
        ScriptAtom function = ScriptAtom::undefined();
        NativeClassIdTable::newNativeFunction(*player, classId, method, false, function);
        kept(function);
        return function.asObject()->call(receiver, arguments.data(), int32_t(arguments.size()), construct);
    }

    // Makes a plain object and runs the class's constructor on it with the construct flag. The
    // answer is that receiver, not what the constructor returned.
    ScriptAtom made(uint32_t classId, std::vector<ScriptAtom> arguments)
    {
        const ScriptAtom object = kept(ScriptAtom::newObject(*player));
        call(classId, NumberNatives::kConstructor, object, std::move(arguments), true);
        return object;
    }

    // Text is put in quotes, so the text "255" and the number 255 do not compare as equal.
    std::string shown(ScriptAtom value)
    {
        if (value.isUndefined())
            return "(none)";
        if (value.valueKind() == ScriptAtom::kBooleanKind)
            return value == ScriptAtom::fromBool(true) ? "true" : "false";
        if (value.isText()) {
            char* copy = value.toUtf8Copy();
            std::string out = copy ? copy : "";
            // The copy belongs to the caller and is released with systemFree once std::string has
            // taken its bytes.
            TVgc::systemFree(copy);
            return "\"" + out + "\"";
        }
        char digits[kNumberText15Size];
        return formatNumber15(value.toNumber(*player), digits);
    }

private:
    std::vector<ScriptAtom> m_kept;
};

TEST_F(NumberNativesTest, NumbersWriteThemselvesByRadix)
{
    // An empty radix list means a call without arguments, which writes decimal.
    struct Case {
        double value;
        std::vector<double> radix;
        std::string text;
    };
    // 255 is 15 * 16 + 15, so "ff". Radix 1 and 37 lie outside 2 to 36 and fall back to decimal.
    // Another radix drops the fraction, 2.5 giving "10" in binary, and clamps to 32-bit signed
    // range: 1e10 becomes 2147483647, "zik0zj" in base 36, and -3e10 becomes -2147483648, a one
    // with 31 zeros.
    const Case cases[] = {
        {255, {16}, "\"ff\""},  {255, {37}, "\"255\""}, {255, {1}, "\"255\""},  {2.5, {2}, "\"10\""},
        {255, {10}, "\"255\""}, {-255, {16}, "\"-ff\""}, {0, {2}, "\"0\""},     {2.5, {}, "\"2.5\""},
        {1e10, {36}, "\"zik0zj\""}, {-3e10, {2}, "\"-10000000000000000000000000000000\""},
    };
    for (const Case& c : cases) {
        std::vector<ScriptAtom> arguments;
        for (const double r : c.radix)
            arguments.push_back(number(r));
        const ScriptAtom object = made(106, {number(c.value)});
        EXPECT_EQ(shown(call(106, NumberNatives::kText, object, arguments)), c.text) << c.value;
        EXPECT_EQ(shown(call(106, NumberNatives::kValue, object, {})), shown(number(c.value)));
    }
}

TEST_F(NumberNativesTest, ConversionsCalledAsFunctions)
{
    struct Case {
        uint32_t classId;
        int32_t version;
        std::vector<ScriptAtom> arguments;
        std::string result;
    };
    // Without an argument Number gives 0 but Boolean gives undefined. Text turns to a Boolean by
    // version: in SWF 7 any length above zero is true, so "0" is true; in SWF 6 its number
    // decides, so "0" is false and "2" is true.
    const Case cases[] = {
        {106, 7, {}, "0"},
        {106, 7, {text("12")}, "12"},
        {107, 7, {}, "(none)"},
        {107, 7, {text("0")}, "true"},
        {107, 6, {text("0")}, "false"},
        {107, 6, {text("2")}, "true"},
        {107, 7, {text("")}, "false"},
        {107, 7, {number(0)}, "false"},
        {107, 7, {ScriptAtom::null()}, "false"},
    };
    for (const Case& c : cases) {
        // Both movie settings change together before the call, since the natives convert by the
        // movie's rules.
        movie.version = c.version;
        movie.undefinedAsText = c.version >= 7;
        EXPECT_EQ(shown(call(c.classId, NumberNatives::kConstructor, ScriptAtom::undefined(), c.arguments)), c.result)
            << c.classId << " " << c.version;
    }
}

TEST_F(NumberNativesTest, BooleanObjectsKeepTheirTruthEvenWhenFalse)
{
    const ScriptAtom yes = made(107, {number(1)});
    // Constructed without an argument, the object still holds false; contrast the plain object
    // below, which has no value and answers undefined.
    const ScriptAtom no = made(107, {});
    EXPECT_EQ(yes.asObject()->kind(), NumberNatives::kBooleanKind);
    EXPECT_EQ(shown(call(107, NumberNatives::kValue, yes, {})), "true");
    EXPECT_EQ(shown(call(107, NumberNatives::kText, no, {})), "\"false\"");
    EXPECT_EQ(shown(call(107, NumberNatives::kValue, no, {})), "false");
    const ScriptAtom plain = kept(ScriptAtom::newObject(*player));
    EXPECT_EQ(shown(call(107, NumberNatives::kValue, plain, {})), "(none)");
    EXPECT_EQ(shown(call(106, NumberNatives::kText, plain, {})), "(none)");
    // Being a wrapper is not enough: the Number native refuses a Boolean object too.
    EXPECT_EQ(shown(call(106, NumberNatives::kValue, yes, {})), "(none)");
}

} // namespace
} // namespace coreplayer
