/*
 * Executes TrueType font, CVT and glyph programs by table dispatch. runProgram sets the stream
 * bounds and calls the handler of each opcode with the position after it; the handler returns
 * where to continue. Handlers check the stack before popping, and a failure latches gs.error,
 * which ends the loop at each call level. Function calls re-enter runProgram on the same state, so
 * stack and budgets are shared while the stream bounds are saved and restored. CVT values are kept
 * in the units of the larger axis and converted by the factor of the current projection.
 */
#include "player/text/fontengine/scaler/truetype/TrueTypeInterpreter.h"

#include <array>

#include "player/text/fontengine/font/FixedPoint.h"
#include "player/text/fontengine/scaler/ScalerArithmetic.h"
#include "player/text/fontengine/scaler/truetype/InstructionArithmetic.h"
#include "player/text/fontengine/scaler/truetype/InstructionSequences.h"
#include "player/text/fontengine/scaler/truetype/InterpreterGeometry.h"
#include "player/text/fontengine/scaler/truetype/RoundFunctions.h"
#include "player/text/fontengine/scaler/truetype/UnitScaler.h"

namespace fontengine {
namespace {

// Names just the opcodes that the scanning code and the font program check need. kPushB and kPushW
// are the first of eight opcodes each.
enum Opcode : uint8_t {
    kElse = 0x1B, kJumpRelative = 0x1C, kLoopCall = 0x2A, kCall = 0x2B, kFdef = 0x2C, kEndf = 0x2D,
    kNpushB = 0x40, kNpushW = 0x41, kIf = 0x58, kEif = 0x59, kIdef = 0x89, kPushB = 0xB0, kPushW = 0xB8,
};

constexpr int32_t kOne16 = 0x10000;

// Entries are byte counts, except for the two counted pushes, whose 21 and 22 lie above the
// largest real count of 16 and are handled before the table is used. Zero means no inline data,
// and runProgram relies on this to recognise pushes: every push opcode has a nonzero entry.
constexpr std::array<uint8_t, 256> makeInlineData()
{
    std::array<uint8_t, 256> table{};
    table[kNpushB] = 21;
    table[kNpushW] = 22;
    for (int n = 0; n < 8; ++n) {
        // The third opcode of each group, n = 2, carries 3 bytes or 3 words, which is 6 bytes.
        table[kPushB + n] = uint8_t(n + 1);
        table[kPushW + n] = uint8_t(2 * (n + 1));
    }
    return table;
}

constexpr std::array<uint8_t, 256> kInlineData = makeInlineData();

// The position after one instruction and its inline data; null (with 4382
// latched) when a counted push has no count byte.
const uint8_t* skipInstruction(LocalGraphicsState& gs, const uint8_t* pc)
{
    // The result may lie beyond streamEnd when the data is cut short, so callers compare with <
    // before they read from it.
    const uint8_t opcode = *pc++;
    if (opcode == kNpushB || opcode == kNpushW) {
        if (pc >= gs.streamEnd) {
            failInstruction(gs, kCutPushData);
            return nullptr;
        }
        const uint32_t count = *pc++;
        return pc + (opcode == kNpushB ? count : 2 * count);
    }
    return pc + kInlineData[opcode];
}

// --- control flow

// Skips to the ELSE (when stopAtElse) or the EIF that matches the IF whose
// block starts at pc, and returns the position after it.
const uint8_t* skipConditionalBlock(LocalGraphicsState& gs, const uint8_t* pc, bool stopAtElse)
{
    // Nesting counts the IFs still open. In IF, IF, ELSE, EIF, ELSE the inner ELSE is met at depth
    // 2 and passed over; the last one is at depth 1 and matches.
    int32_t nesting = 1;
    while (pc < gs.streamEnd) {
        const uint8_t opcode = *pc;
        // Whole instructions are skipped, so a pushed data byte of 0x58 or 0x59 is not taken for
        // an IF or EIF.
        const uint8_t* next = skipInstruction(gs, pc);
        if (!next)
            return gs.streamEnd;
        if (opcode == kIf)
            ++nesting;
        else if (opcode == kEif && --nesting == 0)
            return next;
        else if (opcode == kElse && nesting == 1 && stopAtElse)
            return next;
        pc = next;
    }
    // Inline data that carried the scan past the end ends the run quietly.
    return pc == gs.streamEnd ? failInstruction(gs, kMissingEif) : gs.streamEnd;
}

const uint8_t* ifThen(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 1))
        return gs.streamEnd;
    // The condition is popped before any sequence is looked at, so the stack is the same whichever
    // way the branch goes.
    int32_t condition = popCell(gs);
    switch (recognisedIfSequence(gs, pc)) {
    case RecognisedIf::kConditionFalse: condition = 0; break;
    case RecognisedIf::kSkipBlock: return skipConditionalBlock(gs, pc, true);
    case RecognisedIf::kNone: break;
    }
    return condition ? pc : skipConditionalBlock(gs, pc, true);
}

const uint8_t* elseBranch(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    // An ELSE is executed only at the end of a branch that was taken, so the other branch is
    // skipped up to its EIF.
    return skipConditionalBlock(gs, pc, false);
}

// Reaching an EIF needs no action: the skipping code does all the matching.
const uint8_t* endIf(LocalGraphicsState&, const uint8_t* pc, uint8_t) { return pc; }

const uint8_t* jumpTo(LocalGraphicsState& gs, const uint8_t* opcodeAt, int32_t offset)
{
    // A budget of n allows n - 1 jumps, which puts an end to backward loops.
    if (gs.jumpBudget-- <= 1)
        return failInstruction(gs, kTooManyJumps);
    // Offsets count from the jump opcode itself, not from the byte after it. The sum is formed in
    // 64 bits, so an extreme offset cannot wrap into the stream.
    const int64_t target = (opcodeAt - gs.streamStart) + int64_t(offset);
    if (target < 0)
        return failInstruction(gs, kJumpBeforeStart);
    // A jump to the end or past it finishes the program without an error, unlike one before the
    // start.
    if (target >= gs.streamEnd - gs.streamStart)
        return gs.streamEnd;
    return gs.streamStart + target;
}

const uint8_t* jumpRelative(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 1))
        return gs.streamEnd;
    return jumpTo(gs, pc - 1, popCell(gs));
}

// JROT (0x78) jumps on a true condition, JROF (0x79) on a false one.
const uint8_t* jumpOnCondition(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    if (!haveCells(gs, 2))
        return gs.streamEnd;
    // The condition lies on top and the offset below it. Both are popped even when no jump
    // follows.
    const bool condition = popCell(gs) != 0;
    const int32_t offset = popCell(gs);
    return condition == (opcode == 0x78) ? jumpTo(gs, pc - 1, offset) : pc;
}

// Runs a definition's body with the same state; the stream bounds and the
// call depth come back afterwards.
void runDefinition(LocalGraphicsState& gs, const FunctionDefinition& definition)
{
    // A program id above kFontProgram is taken as a slot without a definition.
    if (definition.programId > kFontProgram) {
        failInstruction(gs, kUndefinedFunction);
        return;
    }
    if (gs.callDepthBudget <= 1) {
        failInstruction(gs, kCallsTooDeep);
        return;
    }
    // Definitions hold offsets, so the program's base is looked up at each call.
    const uint8_t* base = gs.global->programs[definition.programId];
    const uint8_t* savedStart = gs.streamStart;
    const uint8_t* savedEnd = gs.streamEnd;
    --gs.callDepthBudget;
    // The length leaves out the ENDF, so the body ends by reaching its own streamEnd. This also
    // confines jumps to the body.
    runProgram(gs, base + definition.start, base + definition.start + definition.length);
    ++gs.callDepthBudget;
    // runProgram has replaced both bounds. The caller's loop still tests its own end, and its
    // handlers need the matching streamEnd to stop or to check inline data.
    gs.streamStart = savedStart;
    gs.streamEnd = savedEnd;
}

const FunctionDefinition* functionNumbered(LocalGraphicsState& gs, int32_t number)
{
    // The cast makes a negative number huge, so one comparison covers both ends of the range.
    if (uint32_t(number) >= gs.global->maxp->maxFunctionDefs) {
        failInstruction(gs, kBadFunction);
        return nullptr;
    }
    return &functionDefinitions(gs)[number];
}

const uint8_t* callFunction(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 1))
        return gs.streamEnd;
    const FunctionDefinition* definition = functionNumbered(gs, popCell(gs));
    if (definition)
        runDefinition(gs, *definition);
    return gs.error ? gs.streamEnd : pc;
}

const uint8_t* loopCallFunction(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 2))
        return gs.streamEnd;
    const FunctionDefinition* definition = functionNumbered(gs, popCell(gs));
    const int32_t count = popCell(gs);
    // A count of zero or less runs nothing, though the function number has been checked by then.
    // An error in one round stops the rest.
    for (int32_t i = 0; definition && i < count && !gs.error; ++i)
        runDefinition(gs, *definition);
    return gs.error ? gs.streamEnd : pc;
}

// The body from pc to its ENDF; false (4356 latched) without one.
bool findDefinitionBody(LocalGraphicsState& gs, const uint8_t* pc, const uint8_t** endf)
{
    // Stepping by whole instructions keeps a data byte of 0x2D from ending the body early.
    // Definitions do not nest: the first ENDF closes the body.
    while (pc < gs.streamEnd) {
        if (*pc == kEndf) {
            *endf = pc;
            return true;
        }
        pc = skipInstruction(gs, pc);
        if (!pc)
            return false;
    }
    failInstruction(gs, kMissingEndf);
    return false;
}

FunctionDefinition definitionAt(const LocalGraphicsState& gs, const uint8_t* body, const uint8_t* endf)
{
    FunctionDefinition d{};
    const uint8_t kind = gs.global->programKind;
    // The offset is taken from the start of the running program, the same base that runDefinition
    // adds back through programId.
    d.start = int32_t(body - gs.global->programs[kind]);
    d.length = uint16_t(endf - body);
    d.programId = kind;
    return d;
}

const uint8_t* defineFunction(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 1))
        return gs.streamEnd;
    const int32_t number = popCell(gs);
    // Glyph programs cannot define functions; the table is filled by the programs that run before
    // them.
    if (inGlyphProgram(gs))
        return failInstruction(gs, kFdefInGlyphProgram);
    if (number < 0 || number >= gs.global->maxp->maxFunctionDefs)
        return failInstruction(gs, kBadFunction);
    const uint8_t* endf = nullptr;
    if (!findDefinitionBody(gs, pc, &endf))
        return gs.streamEnd;
    // Stored only once the ENDF is found. A number defined before is simply replaced.
    functionDefinitions(gs)[number] = definitionAt(gs, pc, endf);
    // Execution resumes after the ENDF, so the body does not run at definition time.
    return endf + 1;
}

const uint8_t* defineInstruction(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 1))
        return gs.streamEnd;
    const int32_t opcode = popCell(gs);
    if (inGlyphProgram(gs))
        return failInstruction(gs, kIdefInGlyphProgram);
    if (uint32_t(opcode) >= 256)
        return failInstruction(gs, kBadIdefOpcode);
    FunctionDefinition* definitions = instructionDefinitions(gs);
    int32_t& count = gs.global->instructionDefinitionCount;
    int32_t slot = 0;
    // The definitions form a packed list searched by opcode. A repeated IDEF finds its old slot
    // and so succeeds even when the list is full.
    while (slot < count && definitions[slot].opcode != opcode)
        ++slot;
    if (slot == count && count >= gs.global->maxp->maxInstructionDefs)
        return failInstruction(gs, kTooManyIdefs);
    const uint8_t* endf = nullptr;
    if (!findDefinitionBody(gs, pc, &endf))
        return gs.streamEnd;
    definitions[slot] = definitionAt(gs, pc, endf);
    definitions[slot].opcode = uint8_t(opcode);
    // The count grows last, so an IDEF without an ENDF leaves no half-made entry.
    if (slot == count)
        ++count;
    return endf + 1;
}

const uint8_t* undefinedInstruction(LocalGraphicsState& gs, const uint8_t*, uint8_t)
{
    return failInstruction(gs, kUndefinedInstruction);
}

// An unassigned opcode runs the font's definition for it, if any.
const uint8_t* callInstructionDefinition(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    const FunctionDefinition* definitions = instructionDefinitions(gs);
    // Each opcode has at most one entry, because defineInstruction reuses slots, so the first
    // match is the definition.
    for (int32_t i = 0; i < gs.global->instructionDefinitionCount; ++i) {
        if (definitions[i].opcode == opcode) {
            runDefinition(gs, definitions[i]);
            return gs.error ? gs.streamEnd : pc;
        }
    }
    return failInstruction(gs, kUndefinedInstruction);
}

// --- the stack

const uint8_t* duplicateTop(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    // The two numbers are cells taken and cells left in their place: one becomes two, so room for
    // one more is checked as well.
    if (!haveCells(gs, 1, 2))
        return gs.streamEnd;
    pushCell(gs, gs.stackPointer[-1]);
    return pc;
}

const uint8_t* popTop(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 1))
        return gs.streamEnd;
    popCell(gs);
    return pc;
}

const uint8_t* clearStack(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    gs.stackPointer = gs.global->stackBase;
    return pc;
}

const uint8_t* swapTop(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 2, 2))
        return gs.streamEnd;
    const int32_t top = gs.stackPointer[-1];
    gs.stackPointer[-1] = gs.stackPointer[-2];
    gs.stackPointer[-2] = top;
    return pc;
}

const uint8_t* pushDepth(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 0, 1))
        return gs.streamEnd;
    // The depth is read before the push and does not count the new cell.
    pushCell(gs, stackDepth(gs));
    return pc;
}

// CINDEX (0x25) copies, MINDEX (0x26) moves the k-th cell to the top.
const uint8_t* indexCell(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    if (!haveCells(gs, 1))
        return gs.streamEnd;
    const int32_t k = popCell(gs);
    const int64_t depth = stackDepth(gs);
    // k was popped first, so k = 1 names the cell now on top.
    if (!(k <= depth && -int64_t(k) <= gs.global->stackEnd - gs.stackPointer))
        return failInstruction(gs, kStackUnderflow);
    int32_t* cell = gs.stackPointer - k;
    if (cell < gs.global->stackBase || cell >= gs.global->stackEnd)
        return failInstruction(gs, kBadStackIndex);
    const int32_t value = *cell;
    if (opcode == 0x25) {
        if (!haveCells(gs, 0, 1))
            return gs.streamEnd;
        pushCell(gs, value);
    } else if (k > 0) {
        // Closes the gap from below: with 10 20 30 and k = 3, MINDEX leaves 20 30 10, while CINDEX
        // gives 10 20 30 10. MINDEX with k of zero or less changes nothing.
        for (int32_t* c = cell; c + 1 < gs.stackPointer; ++c)
            *c = c[1];
        gs.stackPointer[-1] = value;
    }
    return pc;
}

const uint8_t* rollTop(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 3, 3))
        return gs.streamEnd;
    int32_t* s = gs.stackPointer;
    // The third cell comes to the top: a b c becomes b c a.
    const int32_t third = s[-3];
    s[-3] = s[-2];
    s[-2] = s[-1];
    s[-1] = third;
    return pc;
}

const uint8_t* pushData(LocalGraphicsState& gs, const uint8_t* pc, int32_t count, bool words)
{
    if (!haveCells(gs, 0, count))
        return gs.streamEnd;
    // The whole operand is checked before the first push, so cut data leaves no partial result on
    // the stack.
    if (gs.streamEnd - pc < (words ? 2 * count : count))
        return failInstruction(gs, kCutPushData);
    for (int32_t i = 0; i < count; ++i) {
        if (words) {
            // Words are big-endian and signed, bytes unsigned: FF FE pushes -2 as a word, and FE
            // pushes 254 as a byte.
            pushCell(gs, int16_t(pc[0] << 8 | pc[1]));
            pc += 2;
        } else {
            pushCell(gs, *pc++);
        }
    }
    return pc;
}

const uint8_t* countedPush(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    if (pc >= gs.streamEnd)
        return failInstruction(gs, kCutPushData);
    // A count of zero is valid and pushes nothing.
    const int32_t count = *pc;
    return pushData(gs, pc + 1, count, opcode == kNpushW);
}

const uint8_t* fixedPush(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    const bool words = opcode >= kPushW;
    // The low three bits hold the count less one: 0xB2 pushes three bytes and 0xB9 two words.
    return pushData(gs, pc, (opcode & 7) + 1, words);
}

// --- arithmetic and logic

template <class Operation>
const uint8_t* binaryOperation(LocalGraphicsState& gs, const uint8_t* pc, Operation operation)
{
    if (!haveCells(gs, 2, 1))
        return gs.streamEnd;
    // The top cell is the second operand, so SUB yields e1 - e2 and DIV yields e1 / e2.
    const int32_t e2 = popCell(gs);
    const int32_t e1 = popCell(gs);
    pushCell(gs, operation(e1, e2));
    return pc;
}

template <class Operation>
const uint8_t* unaryOperation(LocalGraphicsState& gs, const uint8_t* pc, Operation operation)
{
    if (!haveCells(gs, 1, 1))
        return gs.streamEnd;
    // Works in place: the depth does not change, so there is no pop and push.
    gs.stackPointer[-1] = operation(gs.stackPointer[-1]);
    return pc;
}

const uint8_t* compare(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    return binaryOperation(gs, pc, [opcode](int32_t a, int32_t b) -> int32_t {
        switch (opcode) {
        case 0x50: return a < b;
        case 0x51: return a <= b;
        case 0x52: return a > b;
        case 0x53: return a >= b;
        case 0x54: return a == b;
        default: return a != b;
        }
    });
}

// ODD (0x56) and EVEN (0x57) look at the value rounded to the grid.
const uint8_t* oddOrEven(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    return unaryOperation(gs, pc, [opcode](int32_t v) -> int32_t {
        // In 26.6 the bit worth 64 is the lowest whole-pixel bit. 70 rounds to 64 and is odd; 150
        // rounds to 128 and is even.
        const bool odd = (roundToGrid(v, 0) & 64) != 0;
        return opcode == 0x56 ? odd : !odd;
    });
}

const uint8_t* logicalAnd(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    return binaryOperation(gs, pc, [](int32_t a, int32_t b) -> int32_t { return a && b; });
}

const uint8_t* logicalOr(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    return binaryOperation(gs, pc, [](int32_t a, int32_t b) -> int32_t { return a || b; });
}

const uint8_t* logicalNot(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    return unaryOperation(gs, pc, [](int32_t v) -> int32_t { return !v; });
}

const uint8_t* addOrSubtract(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    return binaryOperation(gs, pc, [opcode](int32_t a, int32_t b) {
        // Unsigned arithmetic makes an overflow wrap around, where signed overflow would be
        // undefined.
        return int32_t(opcode == 0x60 ? uint32_t(a) + uint32_t(b) : uint32_t(a) - uint32_t(b));
    });
}

const uint8_t* divide(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 2, 1))
        return gs.streamEnd;
    // The divisor is looked at before anything is popped, because binaryOperation pops and divides
    // in one go.
    if (gs.stackPointer[-1] == 0)
        return failInstruction(gs, kDivideByZero);
    return binaryOperation(gs, pc, [](int32_t a, int32_t b) {
        // Dividends up to 2^25 in magnitude are divided directly, truncating toward zero: 128 /
        // 32, or 2.0 / 0.5, gives 256, which is 4.0. Larger ones go through div26Dot6.
        if (a >= -0x2000000 && a <= 0x2000000)
            return int32_t(int64_t(a) * 64 / b);
        return div26Dot6(a, b);
    });
}

const uint8_t* multiply(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    return binaryOperation(gs, pc, mul26Dot6);
}

const uint8_t* unaryArithmetic(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    return unaryOperation(gs, pc, [opcode](int32_t v) {
        switch (opcode) {
        // Negating through unsigned gives the most negative value back unchanged instead of
        // overflowing.
        case 0x64: return v < 0 ? int32_t(0u - uint32_t(v)) : v;
        case 0x65: return int32_t(0u - uint32_t(v));
        // Masking floors toward negative infinity: -10 becomes -64. The ceiling adds 63 first, so
        // 65 becomes 128 and -10 becomes 0.
        case 0x66: return v & -64;
        default: return int32_t((uint32_t(v) + 63) & ~63u);
        }
    });
}

const uint8_t* maximumOrMinimum(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    return binaryOperation(gs, pc, [opcode](int32_t a, int32_t b) {
        return opcode == 0x8B ? (a > b ? a : b) : (a < b ? a : b);
    });
}

// --- storage and the CVT

bool validStorage(LocalGraphicsState& gs, int32_t location)
{
    // As an unsigned number a negative location is too large, so it fails the same test.
    if (uint32_t(location) < gs.global->maxp->maxStorage)
        return true;
    failInstruction(gs, kBadStorageIndex);
    return false;
}

bool validCvt(LocalGraphicsState& gs, int32_t index)
{
    if (index >= 0 && index < gs.global->cvtEntries)
        return true;
    failInstruction(gs, kBadCvtIndex);
    return false;
}

const uint8_t* writeStorage(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 2))
        return gs.streamEnd;
    const int32_t value = popCell(gs);
    const int32_t location = popCell(gs);
    if (validStorage(gs, location)) {
        gs.global->storage[location] = value;
        // Each write to storage or to the CVT in these handlers raises this flag; a new writer has
        // to do so too.
        gs.global->cachedStateWritten = 1;
    }
    return gs.error ? gs.streamEnd : pc;
}

const uint8_t* readStorage(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 1, 1))
        return gs.streamEnd;
    const int32_t location = popCell(gs);
    if (!validStorage(gs, location))
        return gs.streamEnd;
    // A neutralised location reads as zero, whatever is stored there.
    pushCell(gs, storageReadNeutralised(gs, location) ? 0 : gs.global->storage[location]);
    return pc;
}

// Values reach the CVT in the units of its larger axis.
const uint8_t* writeCvtPixels(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 2))
        return gs.streamEnd;
    int32_t value = popCell(gs);
    const int32_t index = popCell(gs);
    if (!validCvt(gs, index))
        return gs.streamEnd;
    // Divides by the projection's factor so that reading multiplies it back: 3 pixels along an
    // axis of factor 0.5 are stored as 6 and read as 3. Zero needs no conversion and skips the
    // division.
    if (!gs.global->square && value != 0)
        value = fixedDiv16(value, projectionCvtFactor(gs));
    gs.global->scaledCvt[index] = value;
    gs.global->cachedStateWritten = 1;
    return pc;
}

const uint8_t* writeCvtFontUnits(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 2))
        return gs.streamEnd;
    const int32_t value = popCell(gs);
    const int32_t index = popCell(gs);
    if (!validCvt(gs, index))
        return gs.streamEnd;
    // A neutralised write stops the program and reports grid fitting as inhibited, rather than
    // just being ignored.
    if (cvtWriteNeutralised(gs, pc, index)) {
        gs.resultFlags |= kGridFittingInhibitedFlag;
        return failInstruction(gs, kBadCvtIndex);
    }
    // Font units go straight through the larger axis's scaler, so no projection factor is applied
    // here.
    gs.global->scaledCvt[index] = scaleUnits(gs.global->cvtUnitScaler, value);
    gs.global->cachedStateWritten = 1;
    return pc;
}

const uint8_t* readCvt(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 1, 1))
        return gs.streamEnd;
    const int32_t index = popCell(gs);
    // An index past the table but below 256 is let through; readCvtPlain answers 0 for it. A
    // negative index has to be refused here, because the readers test only the upper limit.
    if (index < 0 || (index >= gs.global->cvtEntries && index >= 256))
        return failInstruction(gs, kBadCvtIndex);
    // The call goes through the state's pointer, so this handler does not itself choose between
    // plain and scaled reading.
    pushCell(gs, gs.readCvt(gs, index));
    return pc;
}

// --- graphics-state setters

const uint8_t* setReferencePoint(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    if (!haveCells(gs, 1))
        return gs.streamEnd;
    const int32_t point = popCell(gs);
    (opcode == 0x10 ? gs.rp0 : opcode == 0x11 ? gs.rp1 : gs.rp2) = point;
    return pc;
}

const uint8_t* setZonePointer(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    if (!haveCells(gs, 1))
        return gs.streamEnd;
    const int32_t zone = popCell(gs);
    if (zone != 0 && zone != 1)
        return failInstruction(gs, kBadZone);
    PointZone* z = gs.zones[zone];
    // 0x16 matches all three tests and sets the zone pointers together.
    if (opcode == 0x13 || opcode == 0x16)
        gs.zp0 = z;
    if (opcode == 0x14 || opcode == 0x16)
        gs.zp1 = z;
    if (opcode == 0x15 || opcode == 0x16)
        gs.zp2 = z;
    // Cleared on each zone change, as setParameter does for the single width; a new setter for
    // either has to do the same.
    gs.fastAxis = 0;
    return pc;
}

const uint8_t* setLoop(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 1))
        return gs.streamEnd;
    // Stored as the count less one, so SLOOP with 1 stores 0. Unsigned arithmetic keeps the
    // subtraction defined for the lowest value.
    gs.loop = int32_t(uint32_t(popCell(gs)) - 1);
    return pc;
}

const uint8_t* setParameter(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    if (!haveCells(gs, 1))
        return gs.streamEnd;
    const int32_t value = popCell(gs);
    GraphicsParameters& p = gs.global->live;
    switch (opcode) {
    case 0x1A: p.minimumDistance = value; break;
    case 0x1D: p.controlValueCutIn = value; break;
    case 0x1E:
        p.singleWidthCutIn = value;
        gs.fastAxis = 0;
        break;
    case 0x1F:
        p.singleWidthUnits = int16_t(value);
        // The scaled value is computed once here and read by singleWidthPlain and
        // singleWidthScaled, so it has to be refreshed with the units.
        p.singleWidthValue = scaleUnits(gs.global->cvtUnitScaler, p.singleWidthUnits);
        gs.fastAxis = 0;
        break;
    case 0x5E: p.deltaBase = int16_t(value); break;
    case 0x5F: p.deltaShift = int16_t(value); break;
    case 0x85: {
        // The value is merged over the old scan type in the upper half. With scan type 0, 0x10005
        // sets scanControl to 5 and scanType to 1; a value within 0..0xFFFF leaves the type as it
        // was.
        const uint32_t word = (uint32_t(uint16_t(p.scanType)) << 16) | uint32_t(value);
        p.scanControl = int16_t(word & 0xFFFF);
        p.scanType = int16_t(word >> 16);
        break;
    }
    case 0x8D: p.scanType = int16_t(value); break;
    }
    return pc;
}

const uint8_t* setAutoFlip(LocalGraphicsState& gs, const uint8_t* pc, uint8_t opcode)
{
    gs.global->live.autoFlip = opcode == 0x4D;
    return pc;
}

const uint8_t* setInstructionControl(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 2))
        return gs.streamEnd;
    const int32_t selector = popCell(gs);
    const int32_t value = popCell(gs);
    int32_t& control = gs.global->live.instructionControl;
    if (gs.global->instructControlWritable) {
        // The selector picks the bit to clear before the value is merged in, so selector 1 with
        // value 0 turns bit 0 off and with value 1 turns it on.
        if (selector == 1)
            control &= ~1;
        else if (selector == 2)
            control &= ~2;
        control |= value;
    }
    // Tested even when the control is not writable, so a bit set earlier still inhibits grid
    // fitting.
    if (control & 1)
        gs.resultFlags |= kGridFittingInhibitedFlag;
    return pc;
}

// --- information

const uint8_t* pushPixelsPerEm(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 0, 1))
        return gs.streamEnd;
    int32_t ppem = gs.global->pixelsPerEm;
    // pixelsPerEm belongs to the larger axis: 16 along a projection of factor 0.5 reads as 8.
    if (!gs.global->square)
        ppem = fixedMul16(ppem, projectionCvtFactor(gs));
    pushCell(gs, ppem);
    return pc;
}

const uint8_t* pushPointSize(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 0, 1))
        return gs.streamEnd;
    pushCell(gs, gs.global->pointSize);
    return pc;
}

const uint8_t* getInformation(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!haveCells(gs, 1, 1))
        return gs.streamEnd;
    const int32_t selector = popCell(gs);
    // applyTransformation sets these bits: 1 for a matrix with both entries of its first row
    // nonzero, 2 for unequal scales. Selector 5 at unequal scales gives 37 | 0x200 = 549.
    const uint8_t bits = gs.global->getInfoTransformBits;
    int32_t result = 0;
    if (selector & 1)
        result = 37;
    if ((selector & 2) && (bits & 1))
        result |= 0x100;
    if ((selector & 4) && (bits & 2))
        result |= 0x200;
    pushCell(gs, result);
    return pc;
}

// The advance width in pixels: the distance between the first two
// phantom points of the glyph zone.
const uint8_t* pushAdvanceWidth(LocalGraphicsState& gs, const uint8_t* pc, uint8_t)
{
    if (!inGlyphProgram(gs))
        return failInstruction(gs, kAdvanceOutsideGlyphProgram);
    if (!haveCells(gs, 0, 1))
        return gs.streamEnd;
    const PointZone* zone = gs.zones[1];
    // The phantom points are taken as the last eight of the zone. A zone with fewer points yields
    // an advance of 0.
    const int32_t first = zone->pointCount - 8;
    pushCell(gs, first >= 0 ? zone->x[first + 1] - zone->x[first] : 0);
    return pc;
}

constexpr std::array<InstructionHandler, 256> makeHandlers()
{
    std::array<InstructionHandler, 256> h{};
    // Every entry gets a handler, so dispatch needs no null test. ENDF keeps this default:
    // findDefinitionBody steps past it, so one that is executed has no FDEF or IDEF before it.
    for (auto& handler : h)
        handler = undefinedInstruction;
    // Opcodes that are variants of one instruction share a handler, which receives the opcode as
    // its last argument.
    h[0x00] = h[0x01] = setVectorsToAxis;
    h[0x02] = h[0x03] = setProjectionToAxis;
    h[0x04] = h[0x05] = setFreedomToAxis;
    h[0x06] = h[0x07] = setProjectionToLine;
    h[0x08] = h[0x09] = setFreedomToLine;
    h[0x0A] = setProjectionFromStack;
    h[0x0B] = setFreedomFromStack;
    h[0x0C] = h[0x0D] = getVector;
    h[0x0E] = setFreedomToProjection;
    h[0x0F] = intersectLines;
    h[0x10] = h[0x11] = h[0x12] = setReferencePoint;
    h[0x13] = h[0x14] = h[0x15] = h[0x16] = setZonePointer;
    h[0x17] = setLoop;
    h[0x18] = h[0x19] = h[0x3D] = h[0x7A] = h[0x7C] = h[0x7D] = setRoundState;
    h[0x1A] = h[0x1D] = h[0x1E] = h[0x1F] = h[0x5E] = h[0x5F] = h[0x85] = h[0x8D] = setParameter;
    h[0x1B] = elseBranch;
    h[0x1C] = jumpRelative;
    h[0x20] = duplicateTop;
    h[0x21] = popTop;
    h[0x22] = clearStack;
    h[0x23] = swapTop;
    h[0x24] = pushDepth;
    h[0x25] = h[0x26] = indexCell;
    h[0x27] = alignPoints;
    h[0x28] = pushAdvanceWidth;
    h[0x29] = untouchPoint;
    h[0x2A] = loopCallFunction;
    h[0x2B] = callFunction;
    h[0x2C] = defineFunction;
    h[0x2E] = h[0x2F] = moveDirectAbsolute;
    h[0x30] = h[0x31] = interpolateUntouched;
    h[0x32] = h[0x33] = shiftPoints;
    h[0x34] = h[0x35] = shiftContour;
    h[0x36] = h[0x37] = shiftZone;
    h[0x38] = shiftByPixels;
    h[0x39] = interpolatePoints;
    h[0x3A] = h[0x3B] = moveStackIndirectRelative;
    h[0x3C] = alignToReference;
    h[0x3E] = h[0x3F] = moveIndirectAbsolute;
    h[0x40] = h[0x41] = countedPush;
    h[0x42] = writeStorage;
    h[0x43] = readStorage;
    h[0x44] = writeCvtPixels;
    h[0x45] = readCvt;
    h[0x46] = h[0x47] = getCoordinate;
    h[0x48] = setCoordinate;
    h[0x49] = h[0x4A] = measureDistance;
    h[0x4B] = pushPixelsPerEm;
    h[0x4C] = pushPointSize;
    h[0x4D] = h[0x4E] = setAutoFlip;
    for (int op = 0x50; op <= 0x55; ++op)
        h[op] = compare;
    h[0x56] = h[0x57] = oddOrEven;
    h[0x58] = ifThen;
    h[0x59] = endIf;
    h[0x5A] = logicalAnd;
    h[0x5B] = logicalOr;
    h[0x5C] = logicalNot;
    h[0x5D] = h[0x71] = h[0x72] = deltaPoints;
    h[0x60] = h[0x61] = addOrSubtract;
    h[0x62] = divide;
    h[0x63] = multiply;
    h[0x64] = h[0x65] = h[0x66] = h[0x67] = unaryArithmetic;
    h[0x68] = h[0x69] = h[0x6A] = h[0x6B] = roundValue;
    h[0x70] = writeCvtFontUnits;
    h[0x73] = h[0x74] = h[0x75] = deltaCvt;
    h[0x76] = h[0x77] = setSuperRound;
    h[0x78] = h[0x79] = jumpOnCondition;
    h[0x80] = flipPoints;
    h[0x81] = h[0x82] = flipRange;
    // Only these two and 0x8F to 0xAF look up an IDEF. A definition for an opcode with its own
    // handler is recorded but does not replace that handler.
    h[0x83] = h[0x84] = callInstructionDefinition;
    h[0x86] = h[0x87] = setDualProjectionToLine;
    h[0x88] = getInformation;
    h[0x89] = defineInstruction;
    h[0x8A] = rollTop;
    h[0x8B] = h[0x8C] = maximumOrMinimum;
    h[0x8E] = setInstructionControl;
    for (int op = 0x8F; op <= 0xAF; ++op)
        h[op] = callInstructionDefinition;
    for (int op = 0xB0; op <= 0xBF; ++op)
        h[op] = fixedPush;
    for (int op = 0xC0; op <= 0xDF; ++op)
        h[op] = moveDirectRelative;
    for (int op = 0xE0; op <= 0xFF; ++op)
        h[op] = moveIndirectRelative;
    return h;
}

constexpr std::array<InstructionHandler, 256> kHandlers = makeHandlers();

int32_t axisFactorSquared(int32_t component, int32_t factor)
{
    // A 2.14 component squared has 28 fraction bits; shifting them out leaves the 16.16 of the
    // factor. 0x4000 with factor 0x10000 gives 0x10000.
    return int32_t((int64_t(component) * component * fixedMul16(factor, factor)) >> 28);
}

} // namespace

uint8_t inlineDataBytes(uint8_t opcode) { return kInlineData[opcode]; }

uint16_t runProgram(LocalGraphicsState& gs, const uint8_t* start, const uint8_t* end)
{
    // Handlers find their limits in the state, so the bounds are set before the first dispatch.
    // This overwrites the caller's bounds, which runDefinition saves for that reason.
    gs.streamStart = start;
    gs.streamEnd = end;
    const bool fontProgram = gs.global->programKind == kFontProgram;
    for (const uint8_t* pc = start; pc < end && !gs.error;) {
        // The budget lives in the state and is not reset here, so called functions draw on the
        // same amount. A budget of n runs n - 1 instructions.
        if (gs.instructionBudget-- == 1) {
            failInstruction(gs, kInstructionBudget);
            break;
        }
        const uint8_t opcode = *pc;
        // A font program may only push, define functions and define instructions. Pushes are
        // recognised by their nonzero inline data entry.
        if (fontProgram && opcode != kFdef && opcode != kIdef && !kInlineData[opcode]) {
            failInstruction(gs, kNotAllowedInFontProgram);
            break;
        }
        // A handler stops the program by returning streamEnd or by latching an error; any position
        // at or past end finishes the loop.
        pc = kHandlers[opcode](gs, pc + 1, opcode);
    }
    if (gs.error)
        gs.resultFlags |= gs.global->programKind == kGlyphProgram ? kGlyphProgramFailedFlag : kProgramFailedFlag;
    return gs.error;
}

int32_t projectionCvtFactor(LocalGraphicsState& gs)
{
    // Zero means not computed yet, so code that changes the projection or the axis factors has to
    // clear cvtFactor.
    if (gs.cvtFactor)
        return gs.cvtFactor;
    const int32_t fx = gs.global->cvtAxisFactor[0], fy = gs.global->cvtAxisFactor[1];
    int32_t factor;
    if (gs.projection.y == 0) {
        factor = fx;
    } else if (gs.projection.x == 0) {
        factor = fy;
    } else {
        // For a slanted projection the factor is the length of the vector after each component is
        // scaled by its axis. At 45 degrees with factors 0.5 and 1 the sum is 0.125 + 0.5, and its
        // root is about 0.79.
        const int64_t sum = int64_t(axisFactorSquared(gs.projection.x, fx)) + axisFactorSquared(gs.projection.y, fy);
        // The shift gives the radicand 32 fraction bits, so that its root has 16. The cap removes
        // rounding excess, since no axis factor exceeds 1.
        factor = sum > kOne16 ? kOne16 : squareRoot64(uint64_t(sum) << 16);
    }
    gs.cvtFactor = factor;
    return factor;
}

int32_t readCvtPlain(LocalGraphicsState& gs, int32_t index)
{
    // Only the upper limit is tested; callers have to rule out negative indexes.
    return index < gs.global->cvtEntries ? gs.global->scaledCvt[index] : 0;
}

int32_t readCvtScaled(LocalGraphicsState& gs, int32_t index)
{
    // The reverse of the division in writeCvtPixels, turning larger-axis units into pixels along
    // the projection.
    return fixedMul16(readCvtPlain(gs, index), projectionCvtFactor(gs));
}

void addCvtPlain(LocalGraphicsState& gs, int32_t index, int32_t amount)
{
    gs.global->scaledCvt[index] += amount;
    gs.global->cachedStateWritten = 1;
}

void addCvtScaled(LocalGraphicsState& gs, int32_t index, int32_t amount)
{
    // The amount is in pixels along the projection, so it is divided by the factor before it joins
    // the stored value: adding 1 at factor 0.5 stores 2 more. The caller has to have checked the
    // index.
    gs.global->scaledCvt[index] += fixedDiv16(amount, projectionCvtFactor(gs));
    gs.global->cachedStateWritten = 1;
}

int32_t singleWidthPlain(LocalGraphicsState& gs) { return gs.global->live.singleWidthValue; }

int32_t singleWidthScaled(LocalGraphicsState& gs)
{
    // The single width is scaled with the CVT's unit scaler, so it needs the same conversion as a
    // CVT entry when the axes differ.
    return fixedMul16(gs.global->live.singleWidthValue, projectionCvtFactor(gs));
}

} // namespace fontengine
