// The older engine's ColorTransform values: the constructor's argument
// counts, the accessors, rgb read and written without masking, concat, and
// the conversion into a display object's 16-bit colour transform.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OlderDisplayFixture.h"
#include "player/core/legacy/display/OlderColorNatives.h"
#include "player/geom/ColorTransform.h"

namespace coreplayer {
namespace {

using ColorNatives = OlderColorNatives;

// Checks the older ColorTransform natives by building values with make(), changing them by
// accessor index or concat, and reading the whole state back as one line of text. Reads use odd
// indices and each write uses the even index just above its read, so 108 writes what 107 reads.
// The constructor takes alpha last in each group of four, while members() shows it first, so
// expected strings are in a different order from the arguments.
class OlderColorTransformTest : public OlderDisplayFixture {
protected:
    ScriptAtom make(std::vector<ScriptAtom> arguments = {})
    {
        ScriptObject* object = newObject();
        call(ColorNatives::dispatchColorTransform, object->toAtom(), ColorNatives::kConstruct, std::move(arguments),
             true);
        return object->toAtom();
    }
    // Lets a test list bare numbers. The copying form takes an atom, so that test has to spell out
    // the vector type to reach the other overload.
    ScriptAtom make(const std::vector<double>& values)
    {
        std::vector<ScriptAtom> arguments;
        for (double value : values)
            arguments.push_back(numberAtom(value));
        return make(std::move(arguments));
    }
    // alphaMultiplier, red, green, blue multipliers, then the offsets in
    // the same order, as the accessors read them.
    std::string members(ScriptAtom object)
    {
        std::string out;
        // Nine reads, 101 to 117 in steps of two: four multipliers, four offsets and last the
        // combined rgb value.
        for (uint64_t index = 101; index <= 117; index += 2)
            out += (index > 101 ? " " : "") + shown(call(ColorNatives::dispatchColorTransform, object, index));
        return out;
    }
    void write(ScriptAtom object, uint64_t index, double value)
    {
        call(ColorNatives::dispatchColorTransform, object, index, {numberAtom(value)});
    }
};

TEST_F(OlderColorTransformTest, TheConstructorTakesEightNumbersOrACopy)
{
    EXPECT_EQ(members(make()), "1 1 1 1 0 0 0 0 0");
    const ScriptAtom eight = make({2, 2, 2, 1, 10, 20, 30, 0});
    // The last figure packs the colour offsets: 10 x 65536 + 20 x 256 + 30 = 660510.
    EXPECT_EQ(members(eight), "1 2 2 2 0 10 20 30 660510");
    EXPECT_EQ(members(make({2, 2})), "1 1 1 1 0 0 0 0 0") << "two arguments keep the defaults";
    // The eighth number is the alpha offset, so 5 appears fifth in the text and the ninth
    // argument, 99, leaves no trace.
    EXPECT_EQ(members(make({1, 1, 1, 1, 0, 0, 0, 5, 99})), "1 1 1 1 5 0 0 0 0") << "past eight, ignored";
    EXPECT_EQ(members(make(std::vector<ScriptAtom>{eight})), members(eight));
    EXPECT_EQ(eight.asObject()->kind(), ColorNatives::kColorTransformKind);

    // A second construction keeps the values; without isConstruct nothing is made.
    call(ColorNatives::dispatchColorTransform, eight, ColorNatives::kConstruct, {}, true);
    EXPECT_EQ(members(eight), "1 2 2 2 0 10 20 30 660510");
    ScriptObject* plain = newObject();
    call(ColorNatives::dispatchColorTransform, plain->toAtom(), ColorNatives::kConstruct);
    // Without native data the accessors have nothing to read, so the one below answers undefined.
    EXPECT_EQ(plain->nativeData(), nullptr);
    EXPECT_TRUE(call(ColorNatives::dispatchColorTransform, plain->toAtom(), 103).isUndefined());
}

TEST_F(OlderColorTransformTest, RgbSetsTheOffsetsAndReadsThemBackUnmasked)
{
    const ScriptAtom colour = make({1, 1, 1, 0.5, 0, 0, 0, 0});
    write(colour, ColorNatives::kRgbWrite, 0x336699);
    // 0x336699 splits into 51, 102 and 153. Writing rgb also zeroes the red, green and blue
    // multipliers, while the alpha multiplier keeps its 0.5.
    EXPECT_EQ(members(colour), "0.5 0 0 0 0 51 102 153 3368601");
    // 300 does not fit in eight bits. The read shifts it whole, giving 19687065; masking to a byte
    // would have left 0x2C in the red place.
    write(colour, 112, 300);
    EXPECT_EQ(call(ColorNatives::dispatchColorTransform, colour, ColorNatives::kRgbRead).toNumber(*player),
              double(300 << 16 | 0x66 << 8 | 0x99));
    write(colour, 108, 1.5);
    EXPECT_EQ(shown(call(ColorNatives::dispatchColorTransform, colour, 107)), "1.5");
}

TEST_F(OlderColorTransformTest, ConcatUsesTheMultiplierBeforeItChanges)
{
    const ScriptAtom first = make({2, 1, 1, 1, 0, 0, 0, 0});
    const ScriptAtom second = make({0.5, 1, 1, 1, 10, 0, 0, 0});
    // The new red offset is the old multiplier times the other offset plus the old offset, 2 x 10
    // + 0 = 20, and the multiplier becomes 2 x 0.5 = 1. Updating the multiplier first would give
    // an offset of 10.
    call(ColorNatives::dispatchColorTransform, first, ColorNatives::kConcat, {second});
    EXPECT_EQ(shown(call(ColorNatives::dispatchColorTransform, first, 103)), "1");
    EXPECT_EQ(shown(call(ColorNatives::dispatchColorTransform, first, 111)), "20");
    call(ColorNatives::dispatchColorTransform, first, ColorNatives::kConcat, {newObject()->toAtom()});
    EXPECT_EQ(shown(call(ColorNatives::dispatchColorTransform, first, 111)), "20") << "a plain object changes nothing";
}

TEST_F(OlderColorTransformTest, TheDisplayObjectsTransformIsCutTo16Bits)
{
    // Each component tests one conversion: 0.5 x 256 = 128 fits, 128 x 256 = 32768 is one past the
    // 16-bit maximum, -10.7 loses its fraction, and 70000 keeps its low 16 bits, 4464.
    const ScriptAtom colour = make({0.5, 128, 1, 1, -10.7, 70000, 0, 0});
    ColorTransform transform;
    ASSERT_TRUE(ColorNatives::toColorTransform(colour.asObject(), transform));
    EXPECT_EQ(transform.red.multiplier, 128);
    EXPECT_EQ(transform.green.multiplier, -32768) << "128 x 256 wraps";
    EXPECT_EQ(transform.red.offset, -10) << "toward zero";
    EXPECT_EQ(transform.green.offset, int16_t(70000 & 0xffff));
    EXPECT_EQ(transform.flags, 3);
    // An object that is no ColorTransform is reported by the return value.
    EXPECT_FALSE(ColorNatives::toColorTransform(newObject(), transform));
}

} // namespace
} // namespace coreplayer
