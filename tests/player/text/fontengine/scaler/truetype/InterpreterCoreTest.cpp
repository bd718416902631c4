/*
 * Exercises the interpreter's stack, arithmetic, control flow, definitions and table access by
 * running short byte streams and comparing the returned error and the cells left on the stack. One
 * table holds the cases that need just a program and starting cells; the separate tests cover what
 * a row cannot express, such as storage contents, result flags, changed scales and two runs on one
 * harness. The limits probed here, among them 32 storage cells, 16 functions, 10 CVT entries and
 * the run budgets, are set in the InterpreterHarness constructor, so a change there moves the
 * expected errors.
 */
#include <gtest/gtest.h>

#include <vector>

#include "player/text/fontengine/scaler/truetype/InterpreterHarness.h"

namespace fontengine::test {
namespace interpreter_core_test {

// Opcodes named as in the published instruction set.
enum CoreOp : uint8_t {
    SVTCA_X = 0x01, SLOOP = 0x17, ELSE = 0x1B, JMPR = 0x1C, DUP = 0x20, POP = 0x21, CLEAR = 0x22,
    SWAP = 0x23, DEPTH = 0x24, CINDEX = 0x25, MINDEX = 0x26, ADVANCE = 0x28, LOOPCALL = 0x2A, CALL = 0x2B,
    FDEF = 0x2C, ENDF = 0x2D, NPUSHB = 0x40, NPUSHW = 0x41, WS = 0x42, RS = 0x43, WCVTP = 0x44, RCVT = 0x45,
    MPPEM = 0x4B, IF = 0x58, EIF = 0x59, ADD = 0x60, SUB = 0x61, DIV = 0x62, MUL = 0x63, FLOOR = 0x66,
    CEILING = 0x67, ODD = 0x56, EVEN = 0x57, WCVTF = 0x70, JROT = 0x78, JROF = 0x79, GETINFO = 0x88,
    IDEF = 0x89, ROLL = 0x8A, INSTCTRL = 0x8E, PUSHB1 = 0xB0, PUSHB2 = 0xB1, PUSHB3 = 0xB2, PUSHW1 = 0xB8,
};

// One row: cells go on the stack before program runs, and error and stack are what must be found
// afterwards. Both lists run from the deepest cell to the top, so {1, 2} has 2 on top. An error of
// 0 means that the run ended normally.
struct CoreCase {
    const char* name;
    std::vector<uint8_t> program;
    // Decides which instructions are allowed: the same FDEF passes in a font program and gives
    // kFdefInGlyphProgram in a glyph program.
    uint8_t kind;
    std::vector<int32_t> cells;
    uint16_t error;
    std::vector<int32_t> stack;
};

// Jump offsets count from the jump instruction itself. PUSHW1 0xFF 0xFD pushes -3, so JMPR at
// offset 3 lands on offset 0 again until the jump budget is spent; 0xFFF0 is -16 and would land at
// -13. JROF at offset 3 with a distance of 3 goes to offset 6, past PUSHB1 9. A target past the
// end finishes the run without an error.
TEST(InterpreterCore, ProgramsAsTables)
{
    // Arithmetic rows are in 26.6: DIV gives 64 * 64 / 128 = 32, MUL gives 96 * 128 / 64 = 192,
    // and ODD rounds 95 to 64, one pixel, hence 1. WCVTF turns 128 units into 128 * 12 * 64 / 1024
    // = 96. CVT bounds differ by direction: index 255 reads 0 although 10 entries exist, but a
    // write fails at 10. In a skipped block NPUSHB without its count is an error, while PUSHB3
    // with missing data is not.
    const CoreCase cases[] = {
        {"fdef bodies are skipped in the font program", {PUSHB1, 0, FDEF, SVTCA_X, ENDF}, kFontProgram, {}, 0, {}},
        {"other instructions stop the font program", {PUSHB1, 0, FDEF, SVTCA_X, ENDF, SVTCA_X}, kFontProgram, {},
         kNotAllowedInFontProgram, {}},
        {"a skipped block with a cut counted push", {PUSHB1, 0, IF, NPUSHB}, kGlyphProgram, {}, kCutPushData, {}},
        {"a skipped block that reaches the end", {PUSHB1, 0, IF, DUP}, kGlyphProgram, {}, kMissingEif, {}},
        {"inline data past the end ends quietly", {PUSHB1, 0, IF, PUSHB3, 1}, kGlyphProgram, {}, 0, {}},
        {"else branch", {PUSHB1, 0, IF, PUSHB1, 1, ELSE, PUSHB1, 2, EIF}, kGlyphProgram, {}, 0, {2}},
        {"nested skipped if", {PUSHB1, 0, IF, IF, ELSE, EIF, PUSHB1, 5, ELSE, PUSHB1, 7, EIF}, kGlyphProgram, {}, 0,
         {7}},
        {"true condition then else", {PUSHB1, 1, IF, PUSHB1, 1, ELSE, PUSHB1, 2, EIF}, kGlyphProgram, {}, 0, {1}},
        {"endless jump back", {PUSHW1, 0xFF, 0xFD, JMPR}, kGlyphProgram, {}, kTooManyJumps, {}},
        {"jump before the start", {PUSHW1, 0xFF, 0xF0, JMPR}, kGlyphProgram, {}, kJumpBeforeStart, {}},
        {"jump past the end ends the run", {PUSHB1, 50, JMPR, PUSHB1, 1}, kGlyphProgram, {}, 0, {}},
        {"JROF pops both cells and jumps", {PUSHB2, 3, 0, JROF, PUSHB1, 9, PUSHB1, 3}, kGlyphProgram, {}, 0, {3}},
        {"JROT falls through on false", {PUSHB2, 4, 0, JROT, PUSHB1, 9}, kGlyphProgram, {}, 0, {9}},
        {"swap needs two cells", {SWAP}, kGlyphProgram, {5}, kStackUnderflow, {5}},
        {"swap", {SWAP}, kGlyphProgram, {1, 2}, 0, {2, 1}},
        {"depth and clear", {DEPTH, CLEAR, DEPTH}, kGlyphProgram, {7, 8}, 0, {0}},
        {"cindex copies the k-th cell", {PUSHB1, 3, CINDEX}, kGlyphProgram, {1, 2, 3}, 0, {1, 2, 3, 1}},
        {"mindex moves it", {PUSHB1, 3, MINDEX}, kGlyphProgram, {1, 2, 3}, 0, {2, 3, 1}},
        {"cindex beyond the depth", {PUSHB1, 4, CINDEX}, kGlyphProgram, {1, 2, 3}, kStackUnderflow, {1, 2, 3}},
        {"roll brings the third cell up", {ROLL}, kGlyphProgram, {1, 2, 3}, 0, {2, 3, 1}},
        {"pushed words are sign-extended", {NPUSHW, 1, 0xFF, 0x38, NPUSHB, 1, 0xFF}, kGlyphProgram, {}, 0,
         {-200, 255}},
        {"cut push data", {PUSHB3, 1}, kGlyphProgram, {}, kCutPushData, {}},
        {"divide keeps 26.6", {DIV}, kGlyphProgram, {64, 128}, 0, {32}},
        {"divide through the wide helper", {DIV}, kGlyphProgram, {0x2000001, 64}, 0, {0x2000001}},
        {"divide saturates", {DIV}, kGlyphProgram, {0x7FFFFFFF, 1}, 0, {0x7FFFFFFF}},
        {"divide by -1", {DIV}, kGlyphProgram, {64, -1}, 0, {-4096}},
        {"divide by zero", {DIV}, kGlyphProgram, {64, 0}, kDivideByZero, {64, 0}},
        {"multiply 26.6", {MUL}, kGlyphProgram, {96, 128}, 0, {192}},
        {"multiply wide", {MUL}, kGlyphProgram, {100000, -64000}, 0, {-100000000}},
        {"floor and ceiling", {FLOOR, SWAP, CEILING}, kGlyphProgram, {65, -65}, 0, {-128, 128}},
        {"odd and even after rounding", {ODD, SWAP, EVEN}, kGlyphProgram, {64, 95}, 0, {1, 0}},
        {"wrapping add and sub", {ADD, PUSHB1, 1, SUB}, kGlyphProgram, {0x7FFFFFFF, 1}, 0, {0x7FFFFFFF}},
        {"storage", {PUSHB2, 3, 42, WS, PUSHB1, 3, RS}, kGlyphProgram, {}, 0, {42}},
        {"storage beyond the maximum", {PUSHB1, 32, RS}, kGlyphProgram, {}, kBadStorageIndex, {}},
        {"cvt read below 256 past the entries", {PUSHB1, 255, RCVT}, kGlyphProgram, {}, 0, {0}},
        {"cvt read at 256", {PUSHW1, 1, 0, RCVT}, kGlyphProgram, {}, kBadCvtIndex, {}},
        {"cvt write past the entries", {PUSHB2, 10, 64, WCVTP}, kGlyphProgram, {}, kBadCvtIndex, {}},
        {"cvt write and read", {PUSHB2, 9, 64, WCVTP, PUSHB1, 9, RCVT}, kGlyphProgram, {}, 0, {64}},
        {"cvt write in font units", {PUSHB2, 1, 128, WCVTF, PUSHB1, 1, RCVT}, kGlyphProgram, {}, 0, {96}},
        {"getinfo version", {PUSHB1, 1, GETINFO}, kGlyphProgram, {}, 0, {37}},
        {"getinfo rotation and stretch", {PUSHB1, 6, GETINFO}, kGlyphProgram, {}, 0, {0}},
        {"pixels per em", {MPPEM}, kGlyphProgram, {}, 0, {12}},
        {"advance outside a glyph program", {ADVANCE}, kPreProgram, {}, kAdvanceOutsideGlyphProgram, {}},
        {"instruction control in the pre-program", {PUSHB2, 4, 3, INSTCTRL}, kPreProgram, {}, 0, {}},
        {"fdef in a glyph program", {PUSHB1, 0, FDEF, ENDF}, kGlyphProgram, {}, kFdefInGlyphProgram, {}},
        {"fdef without endf", {PUSHB1, 0, FDEF, DUP}, kPreProgram, {}, kMissingEndf, {}},
        {"call of an undefined function", {PUSHB1, 3, CALL}, kPreProgram, {}, kUndefinedFunction, {}},
        {"call beyond the definitions", {PUSHB1, 16, CALL}, kPreProgram, {}, kBadFunction, {}},
        {"defined and called", {PUSHB1, 2, FDEF, PUSHB1, 7, ENDF, PUSHB1, 2, CALL}, kPreProgram, {}, 0, {7}},
        {"loopcall", {PUSHB1, 2, FDEF, PUSHB1, 7, ENDF, PUSHB2, 3, 2, LOOPCALL}, kPreProgram, {}, 0, {7, 7, 7}},
        {"idef runs for its opcode", {PUSHB1, 0x91, IDEF, PUSHB1, 6, ENDF, 0x91}, kPreProgram, {}, 0, {6}},
        {"an unassigned opcode without idef", {0x91}, kPreProgram, {}, kUndefinedInstruction, {}},
        {"idef opcode out of range", {PUSHW1, 1, 0, IDEF, ENDF}, kPreProgram, {}, kBadIdefOpcode, {}},
        {"nround is undefined", {0x6C}, kGlyphProgram, {64}, kUndefinedInstruction, {64}},
        {"debug is undefined", {0x4F}, kGlyphProgram, {1}, kUndefinedInstruction, {1}},
    };
    for (const CoreCase& c : cases) {
        // A fresh harness for each row keeps storage, CVT values and definitions from reaching the
        // next one.
        InterpreterHarness h;
        EXPECT_EQ(h.run(c.program, c.kind, c.cells), c.error) << c.name;
        // The stack is compared after failures too: DIV by zero leaves both operands in place,
        // while CINDEX beyond the depth has already consumed its k of 4.
        EXPECT_EQ(h.stackCells(), c.stack) << c.name;
    }
}

// The increment stands before the nested call, so storage[0] counts the bodies entered. With a
// call depth budget of 100, ninety-nine bodies run and the hundredth CALL is refused.
TEST(InterpreterCore, ASelfCallingFunctionStopsAtTheHundredthCall)
{
    InterpreterHarness h;
    // f0: storage[0] += 1, then call f0 again.
    const std::vector<uint8_t> program = {PUSHB1, 0,   FDEF,   PUSHB2, 0, 0, RS, PUSHB1, 1, ADD, WS,
                                          PUSHB1, 0,   CALL,   ENDF,   PUSHB1, 0, CALL};
    EXPECT_EQ(h.run(program, kPreProgram), kCallsTooDeep);
    EXPECT_EQ(h.storage[0], 99);
}

TEST(InterpreterCore, TheInstructionBudgetEndsARun)
{
    InterpreterHarness h;
    // The body has eight stack instructions and is asked to run two million times, at least 16
    // million instructions against a budget of 10 million. It contains no jump or nested call, so
    // those budgets do not end it first. The starting cell 1 gives DUP something to copy, and
    // 2000000 becomes the LOOPCALL count.
    const std::vector<uint8_t> program = {PUSHB1, 0, FDEF, DUP, POP, DUP, POP, DUP, POP, DUP, POP, ENDF,
                                          PUSHB1, 0, LOOPCALL};
    EXPECT_EQ(h.run(program, kPreProgram, {1, 2000000}), kInstructionBudget);
    EXPECT_EQ(h.gs.resultFlags & kProgramFailedFlag, kProgramFailedFlag);
}

TEST(InterpreterCore, InstructionControlOnlyWhereWritable)
{
    InterpreterHarness h;
    // Value 4 for selector 3 and value 1 for selector 1 occupy separate bits, so both survive as 4
    // + 1 = 5.
    h.run({PUSHB2, 4, 3, INSTCTRL, PUSHB2, 1, 1, INSTCTRL}, kPreProgram);
    EXPECT_EQ(h.global.live.instructionControl, 5);
    EXPECT_EQ(h.gs.resultFlags & kGridFittingInhibitedFlag, kGridFittingInhibitedFlag);
    // The live value sits in the global state and outlasts a run. Clearing it by hand lets the 0
    // found below show that the glyph program wrote nothing.
    h.global.live.instructionControl = 0;
    h.run({PUSHB2, 1, 1, INSTCTRL}, kGlyphProgram);
    EXPECT_EQ(h.global.live.instructionControl, 0);
    EXPECT_EQ(h.gs.resultFlags, 0);
}

TEST(InterpreterCore, ANonSquareInstanceKeepsTheCvtInTheLargerAxisUnits)
{
    InterpreterHarness h;
    h.setScales(20 << 16, 10 << 16);
    h.cvt[2] = 128;
    enum : uint8_t { SVTCA_Y = 0x00 };
    h.run({PUSHB1, 2, RCVT, SVTCA_Y, PUSHB1, 2, RCVT, MPPEM}, kGlyphProgram);
    // The CVT is in x units, so 128 reads as 128 along x and as 128 * 10 / 20 = 64 along y.
    // setScales leaves pixelsPerEm at 12, which MPPEM halves to 6 in the same way.
    EXPECT_EQ(h.stackCells(), (std::vector<int32_t>{128, 64, 6}));
    // Writes along y are divided back into x units, whatever was cached.
    h.run({SVTCA_Y, PUSHB2, 3, 64, WCVTP}, kGlyphProgram);
    EXPECT_EQ(h.cvt[3], 128);
}

TEST(InterpreterCore, ErrorsOfGlyphProgramsFlagTheGlyph)
{
    InterpreterHarness h;
    EXPECT_EQ(h.run({POP}, kGlyphProgram), kStackUnderflow);
    // Compared as a whole, not masked: a glyph program sets its own failure flag and not
    // kProgramFailedFlag, which the pre-program above reports.
    EXPECT_EQ(h.gs.resultFlags, kGlyphProgramFailedFlag);
}

} // namespace interpreter_core_test
} // namespace fontengine::test
