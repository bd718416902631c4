/*
 * Reads one CFF DICT into a CffFont, with the same loop for Top, Font and Private DICTs. Operands
 * collect on a stack until an operator arrives; it is offered to both operator functions, and then
 * the stack is emptied. The two functions have no operator number in common, so at most one of
 * them acts. Fields whose operator is absent keep the value they had before the call. The DICT
 * that gives privateOffset must be parsed before the Private DICT, because subrsOffset is built on
 * it.
 */
#include "player/text/fontengine/scaler/cff/CffDictParser.h"

#include <algorithm>

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/scaler/cff/CffFont.h"
#include "player/text/fontengine/scaler/cff/CffRealNumber.h"
#include "player/text/fontengine/scaler/cff/OperandStack.h"

namespace fontengine {
namespace {

// Puts two-byte operators in one number space with the single-byte ones: 12 30 becomes 1230, well
// clear of the single bytes, which end at 21.
constexpr int32_t escape(int32_t b1) { return 1200 + b1; }

// Operands are differences, each from the value before: -15 15 500 15 is stored as -15, 0, 500,
// 515. Operands past N are ignored, which keeps the zone table in BlueZones within its size. With
// pairs set, an odd last operand is dropped too.
template <int32_t N>
void readArray(OperandStack& stack, CffArray<N>& array, bool pairs)
{
    int32_t n = stack.count() < N ? stack.count() : N;
    if (pairs)
        n &= ~1;
    int32_t sum = 0;
    for (int32_t i = 0; i < n; ++i) {
        // Added as unsigned so that extreme operands wrap; signed overflow would be undefined.
        sum = int32_t(uint32_t(sum) + uint32_t(stack.fixedAt(i)));
        array.values[i] = sum;
    }
    array.count = n;
}

uint64_t offsetAt(CffFont* font, OperandStack& stack, int32_t index)
{
    // Offsets count from the start of the CFF table. The cast stops sign extension, so an operand
    // of -1 adds 0xFFFFFFFF and does not step back before the table.
    return font->tableStart + uint32_t(stack.integerAt(index));
}

// Top DICT and Font DICT operators.
void applyTopOperator(CffFont* font, OperandStack& s, int32_t op)
{
    switch (op) {
    case 0: font->version = s.integerAt(0); break;
    case 1: font->notice = s.integerAt(0); break;
    case 2: font->fullName = s.integerAt(0); break;
    case 3: font->familyName = s.integerAt(0); break;
    case 4: font->weight = s.integerAt(0); break;
    case 5:
        for (int32_t i = 0; i < 4; ++i)
            font->fontBBox[i] = s.fixedAt(i);
        break;
    case 13: font->uniqueID = s.integerAt(0); break;
    case 17: font->charStringsOffset = offsetAt(font, s, 0); break;
    case 18:
        font->privateSize = uint32_t(s.integerAt(0));
        font->privateOffset = offsetAt(font, s, 1);
        break;
    case escape(0): font->copyright = s.integerAt(0); break;
    case escape(1): font->isFixedPitch = s.integerAt(0); break;
    case escape(2): font->italicAngle = s.fixedAt(0); break;
    case escape(3): font->underlinePosition = s.fixedAt(0); break;
    case escape(4): font->underlineThickness = s.fixedAt(0); break;
    case escape(6): {
        const int32_t type = s.integerAt(0);
        // Latches the error but lets the parse go on; only a false from readToken ends the loop.
        if (type != 2 && type != 3)
            latchError(font->error, cfferror::kCharstringType);
        break;
    }
    case escape(7):
        for (int32_t i = 0; i < 6; ++i)
            font->fontMatrix[i] = s.fractAt(i);
        break;
    case escape(8): font->strokeWidth = s.fixedAt(0); break;
    case escape(21): font->postScript = s.integerAt(0); break;
    case escape(22): font->baseFontName = s.integerAt(0); break;
    case escape(30):
        font->registry = s.integerAt(0);
        font->ordering = s.integerAt(1);
        font->supplement = s.integerAt(2);
        font->isCID = 1;
        break;
    case escape(31): font->cidFontVersion = s.fixedAt(0); break;
    case escape(32): font->cidFontRevision = s.integerAt(0); break;
    case escape(33):
        if (s.integerAt(0) != 0)
            latchError(font->error, cfferror::kCidFontType);
        break;
    case escape(34): font->cidCount = s.integerAt(0); break;
    case escape(35): font->uidBase = s.integerAt(0); break;
    case escape(36): font->fdArrayOffset = offsetAt(font, s, 0); break;
    case escape(37): font->fdSelectOffset = offsetAt(font, s, 0); break;
    case escape(38): font->priv.fontName = s.integerAt(0); break;
    default: break;
    }
}

void applyPrivateOperator(CffFont* font, OperandStack& s, int32_t op)
{
    CffPrivate& p = font->priv;
    switch (op) {
    case 6: readArray(s, p.blueValues, true); break;
    case 7: readArray(s, p.otherBlues, true); break;
    case 8: readArray(s, p.familyBlues, true); break;
    case 9: readArray(s, p.familyOtherBlues, true); break;
    case 10: p.stdHW = s.fixedAt(0); break;
    case 11: p.stdVW = s.fixedAt(0); break;
    // Relative to the Private DICT, unlike the offsets that go through offsetAt.
    case 19: font->subrsOffset = font->privateOffset + uint32_t(s.integerAt(0)); break;
    case 20: p.defaultWidthX = s.fixedAt(0); break;
    case 21: p.nominalWidthX = s.fixedAt(0); break;
    case escape(5): p.paintType = s.integerAt(0); break;
    case escape(9): {
        const int32_t scale = s.fixedAt(0);
        // A negative value is skipped and the earlier blueScale stays, since setOvershoot compares
        // the scale with it and divides by it.
        if (scale >= 0)
            p.blueScale = scale;
        break;
    }
    case escape(10): p.blueShift = s.fixedAt(0); break;
    case escape(11): p.blueFuzz = s.fixedAt(0); break;
    case escape(12): readArray(s, p.stemSnapH, false); break;
    case escape(13): readArray(s, p.stemSnapV, false); break;
    case escape(16):
        if (s.integerAt(0) != -1)
            latchError(font->error, cfferror::kOperator16);
        break;
    case escape(17): p.languageGroup = s.integerAt(0); break;
    default: break;
    }
}

// The refused operators; false when the parse must stop.
bool acceptOperator(CffFont* font, int32_t op)
{
    // Checked before either operator function runs, so a refused operator changes no field of the
    // font but its error.
    if (op == escape(20) || op == escape(39)) {
        latchError(font->error, cfferror::kRefusedOperator);
        return false;
    }
    if (op == escape(24)) {
        latchError(font->error, cfferror::kMultipleMaster);
        return false;
    }
    return true;
}

// Reads one token; false when the parse must stop.
bool readToken(CffFont* font, CffStream& stream, uint64_t end, OperandStack& stack)
{
    const int32_t b0 = int32_t(stream.readU8());
    // One byte covers -107 to 107, and two bytes cover 108 to 1131 with either sign: 139 is 0, 247
    // 0 is 108, and 254 255 is -1131.
    if (b0 >= 32 && b0 <= 246) {
        stack.pushInteger(b0 - 139);
    } else if (b0 >= 247 && b0 <= 250) {
        stack.pushInteger((b0 - 247) * 256 + int32_t(stream.readU8()) + 108);
    } else if (b0 >= 251 && b0 <= 254) {
        stack.pushInteger(-(b0 - 251) * 256 - int32_t(stream.readU8()) - 108);
    } else if (b0 == 28) {
        // The int16_t cast restores the sign: 0xFFFF is -1, not 65535.
        stack.pushInteger(int16_t(stream.readU16()));
    } else if (b0 == 29) {
        stack.pushInteger(int32_t(stream.readU32()));
    } else if (b0 == 30) {
        readCffRealNumber(stream, end, stack);
    } else if ((b0 >= 22 && b0 <= 27) || b0 == 31 || b0 == 255) {
        latchError(font->error, cfferror::kReservedOperator);
        return false;
    } else {
        int32_t op = b0;
        if (b0 == 12) {
            const int32_t b1 = int32_t(stream.readU8());
            if (b1 > 41 || (b1 >= 25 && b1 <= 29)) {
                latchError(font->error, cfferror::kReservedEscape);
                return false;
            }
            op = escape(b1);
        }
        if (!acceptOperator(font, op))
            return false;
        applyTopOperator(font, stack, op);
        applyPrivateOperator(font, stack, op);
        // Also done for operators that neither function handles, or their operands would shift the
        // indexes of the next operator.
        stack.clear();
    }
    return true;
}

} // namespace

void parseCffDict(CffFont* font, uint64_t start, uint64_t length)
{
    OperandStack* stack = OperandStack::create(font->client, font->error);
    if (!stack) {
        latchError(font->error, cfferror::kStackAllocation);
        return;
    }
    CffStream stream(font->stream.reader(), font->error);
    stream.setPosition(start);
    const uint64_t end = start + length;
    // Reads past the table only latch errors and give zeros, so a DICT whose
    // length runs past the table ends with it rather than spinning through
    // the length the font claims.
    const uint64_t tableEnd = uint64_t(std::max<int64_t>(font->stream.reader()->length(font->error), 0));
    // No token starts at or after this point, but one that starts before it may still read beyond
    // it.
    const uint64_t stop = std::min(end, tableEnd);
    while (stream.position() < stop)
        if (!readToken(font, stream, end, *stack))
            break;
    // Every way out of the loop leads here, so the stack is released even when readToken gave up.
    stack->destroy();
    // Catches a last token that crosses the end: if the final byte is 28, its two operand bytes
    // put the position at end + 2. A DICT claiming more than the table holds counts as cut as
    // well, though the loop stopped in time.
    if (stream.position() > end || end > tableEnd)
        latchError(font->error, cfferror::kCutOperand);
}

} // namespace fontengine
