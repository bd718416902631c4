/*
 * Runs hand-assembled Type 2 charstrings and compares the outline, width, stem counts, hint mask
 * and error code they give. Each program becomes glyph 0 of a one-glyph font made by fontWith, and
 * test::CffRunner opens that font and runs the glyph. Programs hold relative moves, while expected
 * paths hold absolute points. Besides drawing, the tests pin down the limits on operands, call
 * depth, stems and total work, and that reader locks are given back after a failed run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "player/text/fontengine/scaler/cff/CffTableBuilder.h"
#include "player/text/fontengine/scaler/cff/CharstringTestSupport.h"

namespace fontengine {
namespace charstring_interpreter_test {

using Bytes = test::CffBytes;
using Strings = std::vector<std::string>;

// A one-byte number.
constexpr uint8_t n(int v) { return uint8_t(v + 139); }

// Distinct widths make the source of a result visible: a glyph without a width gives 500, one with
// a width operand w gives 100 + w.
constexpr int kDefaultWidth = 500;
constexpr int kNominalWidth = 100;

// Path lists the elements drawn before the program ended or failed, so an error case may have a
// partial outline. Width is in whole units and is scaled to 16.16 when compared.
struct ProgramCase {
    const char* name;
    Bytes program;
    std::vector<Bytes> subrs;
    Strings path;
    int32_t error;
    int width;
};

// The Private DICT reads 28 0x01F4 20, which is defaultWidthX 500, then 100 and operator 21,
// nominalWidthX. 500 needs the three-byte form, since one byte reaches only 107. The subrs are
// local, so programs call them with operator 10.
test::CffTableBuilder fontWith(const Bytes& program, const std::vector<Bytes>& subrs)
{
    test::CffTableBuilder builder;
    builder.charStrings = {program};
    builder.font.privateDict = {28, 0x01, 0xF4, 20, n(kNominalWidth), 21};
    builder.font.subrs = subrs;
    return builder;
}

// Subroutine numbers as the program writes them: the bias of a small
// INDEX (107) is added back when called.
constexpr uint8_t subr(int i) { return n(i - 107); }

// Covers the path operators, number forms, subroutine calls, width detection and failures, with
// coordinates small enough to add up by hand.
TEST(CharstringInterpreter, HandWrittenPrograms)
{
    // flex1 adds its first five deltas to decide what the last operand means. In "along x" the
    // sums are 50 and 5, so the final 5 goes to x, giving 55, and y returns to the start. With
    // equal sums of 5 and 5 it goes to y, giving 10, and x returns to 0. A width is an extra first
    // operand on the first stem, move or endchar: 5 1 2 rmoveto is width 100 + 5, then a move by 1
    // 2. An odd rlineto still draws its complete pairs before it fails.
    const ProgramCase cases[] = {
        {"no endchar ends at the last byte", {n(10), n(20), 21, n(10), n(10), 5}, {},
         {"M 10 20", "L 20 30", "Z"}, 0, kDefaultWidth},
        {"a subroutine without return returns at its end", {n(10), n(20), 21, subr(0), 10, n(10), n(0), 5, 14},
         {{n(10), n(10), 5}}, {"M 10 20", "L 20 30", "L 30 30", "Z"}, 0, kDefaultWidth},
        {"hlineto alternates from horizontal", {n(0), n(0), 21, n(5), n(6), n(7), 6}, {},
         {"M 0 0", "L 5 0", "L 5 6", "L 12 6", "Z"}, 0, kDefaultWidth},
        {"vhcurveto with a fifth operand", {n(0), n(0), 21, n(1), n(2), n(3), n(4), n(5), 30}, {},
         {"M 0 0", "C 0 1 2 4 6 9", "Z"}, 0, kDefaultWidth},
        {"hvcurveto over two groups", {n(0), n(0), 21, n(1), n(2), n(3), n(4), n(5), n(6), n(7), n(8), 31}, {},
         {"M 0 0", "C 1 0 3 3 3 7", "C 3 12 9 19 17 19", "Z"}, 0, kDefaultWidth},
        {"hhcurveto with a leading dy1", {n(0), n(0), 21, n(9), n(1), n(2), n(3), n(4), 27}, {},
         {"M 0 0", "C 1 9 3 12 7 12", "Z"}, 0, kDefaultWidth},
        {"vvcurveto with a leading dx1", {n(0), n(0), 21, n(9), n(1), n(2), n(3), n(4), 26}, {},
         {"M 0 0", "C 9 1 11 4 11 8", "Z"}, 0, kDefaultWidth},
        {"rcurveline", {n(0), n(0), 21, n(1), n(1), n(1), n(1), n(1), n(1), n(5), n(0), 24}, {},
         {"M 0 0", "C 1 1 2 2 3 3", "L 8 3", "Z"}, 0, kDefaultWidth},
        {"rlinecurve", {n(0), n(0), 21, n(5), n(0), n(1), n(1), n(1), n(1), n(1), n(1), 25}, {},
         {"M 0 0", "L 5 0", "C 6 1 7 2 8 3", "Z"}, 0, kDefaultWidth},
        {"a 16.16 number", {255, 0, 1, 0x80, 0, 22}, {}, {"M 1.500000 0", "Z"}, 0, kDefaultWidth},
        {"operand 28", {28, 0xFF, 0x38, n(0), 21}, {}, {"M -200 0", "Z"}, 0, kDefaultWidth},
        {"hflex", {n(0), n(0), 21, n(10), n(20), n(30), n(40), n(50), n(60), n(70), 12, 34}, {},
         {"M 0 0", "C 10 0 30 30 70 30", "C 120 30 180 0 250 0", "Z"}, 0, kDefaultWidth},
        {"flex ignores its depth", {n(0), n(0), 21, n(1), n(2), n(3), n(4), n(5), n(6), n(7), n(8), n(9), n(10), n(11), n(12), n(50), 12, 35}, {},
         {"M 0 0", "C 1 2 4 6 9 12", "C 16 20 25 30 36 42", "Z"}, 0, kDefaultWidth},
        {"hflex1", {n(0), n(0), 21, n(1), n(2), n(3), n(4), n(5), n(6), n(7), n(8), n(9), 12, 36}, {},
         {"M 0 0", "C 1 2 4 6 9 6", "C 15 6 22 14 31 0", "Z"}, 0, kDefaultWidth},
        {"flex1 along x", {n(0), n(0), 21, n(10), n(1), n(10), n(1), n(10), n(1), n(10), n(1), n(10), n(1), n(5), 12, 37}, {},
         {"M 0 0", "C 10 1 20 2 30 3", "C 40 4 50 5 55 0", "Z"}, 0, kDefaultWidth},
        {"flex1 with |dx| = |dy| ends on dy6", {n(0), n(0), 21, n(1), n(1), n(1), n(1), n(1), n(1), n(1), n(1), n(1), n(1), n(5), 12, 37}, {},
         {"M 0 0", "C 1 1 2 2 3 3", "C 4 4 5 5 0 10", "Z"}, 0, kDefaultWidth},
        {"endchar with four operands", {n(0), n(0), n(65), n(97), 14}, {}, {"Z"}, 0x054B2C0F, kDefaultWidth},
        {"an odd rlineto", {n(0), n(0), 21, n(1), n(2), n(3), 5}, {}, {"M 0 0", "L 1 2"}, 0x00BE3302, kDefaultWidth},
        {"return at depth 0", {n(0), n(0), 21, 11}, {}, {"M 0 0"}, 0x03412C0F, kDefaultWidth},
        {"a subroutine that calls itself", {subr(0), 10}, {{subr(0), 10}}, {}, 0x031F2C0F, kDefaultWidth},
        {"a missing subroutine", {subr(1), 10}, {{11}}, {}, 0x020D2D07, kDefaultWidth},
        {"a subroutine number that is not an integer", {255, 0, 0, 0x80, 0, 10}, {{11}}, {}, 0x00703302, kDefaultWidth},
        {"49 operands", Bytes(49, n(1)), {}, {}, 0x00463302, kDefaultWidth},
        {"a width on the first move", {n(5), n(1), n(2), 21, 14}, {}, {"M 1 2", "Z"}, 0, kNominalWidth + 5},
        {"a width on endchar", {n(7), 14}, {}, {"Z"}, 0, kNominalWidth + 7},
        {"no width after a move without one", {n(1), n(2), 21, n(7), 14}, {}, {"M 1 2", "Z"}, 0, kDefaultWidth},
        {"no width after even stems", {n(1), n(2), 1, n(5), n(1), n(2), 21, 14}, {}, {"M 1 2", "Z"}, 0, kDefaultWidth},
        {"a width on an hmoveto", {n(9), n(4), 22, 14}, {}, {"M 4 0", "Z"}, 0, kNominalWidth + 9},
    };
    for (const ProgramCase& c : cases) {
        test::CffRunner runner(fontWith(c.program, c.subrs).build());
        ASSERT_NE(runner.font, nullptr) << c.name;
        const auto result = runner.run(0);
        EXPECT_EQ(result.path.elements, c.path) << c.name;
        EXPECT_EQ(uint32_t(runner.error), uint32_t(c.error)) << c.name;
        // The width is compared in failing cases too, where it stays at the default.
        EXPECT_EQ(result.width, c.width << 16) << c.name;
        // The lock count must return to zero even when a run stops inside a subroutine.
        EXPECT_EQ(runner.reader->lockCount(), 0) << c.name;
    }
}

TEST(CharstringInterpreter, StemsAndHintMasks)
{
    // hStems and vStems count stems, which take two operands each, and maskBytes is one byte for
    // every eight stems, rounded up.
    struct StemCase {
        const char* name;
        Bytes program;
        uint64_t hStems, vStems;
        int32_t maskBytes;
        int width;
    };
    // An odd operand count on the first stem operator means the first operand is a width: 50 10 20
    // is width 150 and one stem. Once a mask has been read, a later hstem adds no stem and its odd
    // operand is no width. Operands waiting before hintmask become vertical stems, so one
    // horizontal and two vertical stems share one mask byte.
    const StemCase cases[] = {
        {"hstem with three operands", {n(50), n(10), n(20), 1, 14}, 1, 0, 0, kNominalWidth + 50},
        {"hstem after a hintmask", {n(10), n(20), 18, 19, 0x80, n(5), n(1), n(2), 1, 14}, 1, 0, 1, kDefaultWidth},
        {"hintmask adds its operands as vertical stems", {n(10), n(20), 18, n(1), n(2), n(3), n(4), 19, 0xC0, 14}, 1, 2, 1, kDefaultWidth},
        {"vstemhm then hstemhm", {n(1), n(2), 23, n(1), n(2), n(3), n(4), 18, 14}, 2, 1, 0, kDefaultWidth},
    };
    for (const StemCase& c : cases) {
        test::CffRunner runner(fontWith(c.program, {}).build());
        const auto result = runner.run(0);
        EXPECT_EQ(runner.error, 0) << c.name;
        EXPECT_EQ(result.hStems, c.hStems) << c.name;
        EXPECT_EQ(result.vStems, c.vStems) << c.name;
        EXPECT_EQ(result.mask.byteCount, c.maskBytes) << c.name;
        EXPECT_EQ(result.width, c.width << 16) << c.name;
    }
}

// 96 stems, as four hstem operators of 24 stems, then a hint mask and a move.
Bytes manyStems(int extraVerticalStems)
{
    Bytes program;
    // 48 operands is the most the stack takes, hence 24 stems per operator and four operators for
    // 96.
    for (int op = 0; op < 4; ++op) {
        program.insert(program.end(), 48, n(1));
        program.push_back(18);
    }
    for (int i = 0; i < extraVerticalStems; ++i)
        program.insert(program.end(), {n(1), n(1), 23});
    program.push_back(19);
    // Twelve bytes cover 96 stems. Read as program bytes, 0xF7 would begin a two-byte number, so a
    // mask of the wrong length would spoil the move that follows.
    program.insert(program.end(), 12, 0xF7);
    program.insert(program.end(), {n(3), n(4), 21, 14});
    return program;
}

TEST(CharstringInterpreter, NinetySixStemsAreTheMostAMaskCovers)
{
    test::CffRunner fits(fontWith(manyStems(0), {}).build());
    const auto result = fits.run(0);
    EXPECT_EQ(fits.error, 0);
    EXPECT_EQ(result.hStems, 96u);
    EXPECT_EQ(result.mask.byteCount, 12);
    EXPECT_EQ(result.mask.bytes[11], 0xF7);
    EXPECT_EQ(result.path.elements, (Strings{"M 3 4", "Z"}));

    // A 97th stem would need a thirteenth mask byte, so the run ends in an error.
    test::CffRunner tooMany(fontWith(manyStems(1), {}).build());
    tooMany.run(0);
    EXPECT_EQ(uint32_t(tooMany.error), 0x00742C0Fu);
}

// These operators compute nothing: after 1 2 3 add the stack is empty, it does not hold 1 and 5.
TEST(CharstringInterpreter, ArithmeticOperatorsOnlyClearTheStack)
{
    // and, not, abs, add, sub, div, neg, eq, drop, put, get, ifelse, random, mul, sqrt, dup, exch, index, roll
    const uint8_t escapes[] = {3, 4, 5, 9, 10, 11, 12, 14, 15, 18, 20, 21, 22, 23, 24, 26, 27, 28, 29, 30};
    for (uint8_t e : escapes) {
        // Left on the stack, the three operands would make the move take a width.
        test::CffRunner runner(fontWith({n(1), n(2), n(3), 12, e, n(1), n(2), 21, 14}, {}).build());
        const auto result = runner.run(0);
        EXPECT_EQ(runner.error, 0) << int(e);
        EXPECT_EQ(result.path.elements, (Strings{"M 1 2", "Z"})) << int(e);
        // A leftover operand taken as the width would change this, for example to 100 + 1.
        EXPECT_EQ(result.width, kDefaultWidth << 16) << int(e);
    }
}

// Nesting alone does not bound the work, so a separate limit on tokens must end the run.
TEST(CharstringInterpreter, AnEndlessSubroutineLoopStopsAtTheTokenBudget)
{
    // Each level calls the next fifty times: far more than the budget.
    std::vector<Bytes> subrs(10);
    // Subroutines 0 to 8 each call the next one fifty times, which would run the last one 50 to
    // the ninth power times. The chain is ten calls deep and has to stay within the nesting limit,
    // or the run would end with 0x031F2C0F, as for the subroutine that calls itself.
    for (int level = 0; level < 9; ++level)
        for (int k = 0; k < 50; ++k)
            subrs[size_t(level)].insert(subrs[size_t(level)].end(), {subr(level + 1), 10});
    subrs[9] = Bytes(50, 0);
    test::CffRunner runner(fontWith({subr(0), 10}, subrs).build());
    runner.run(0);
    EXPECT_EQ(uint32_t(runner.error), 0x026A2C0Fu);
    EXPECT_EQ(runner.reader->lockCount(), 0);
}

TEST(CharstringInterpreter, AllocationFailureOfTheOperandStack)
{
    test::CffRunner runner(fontWith({n(1), n(2), 21, 14}, {}).build());
    ASSERT_NE(runner.font, nullptr);
    // Requests made while opening the font are already counted, so the one that fails is the first
    // made by the run, which is for the operand stack.
    runner.client.failRequest(runner.client.requests() + 1);
    runner.run(0);
    EXPECT_EQ(uint32_t(runner.error), 0x02412C01u);
}

} // namespace charstring_interpreter_test
} // namespace fontengine
