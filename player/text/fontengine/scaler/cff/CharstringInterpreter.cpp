/*
 * Turns a Type 2 charstring into calls on a path with a token loop: numbers pile up on the operand
 * stack, and a drawing or hint operator reads them by index and then clears the stack. Each step
 * first lets readNumbers take a batch of integers, then handles one token with full checks.
 * Subroutine calls move to the next buffer in m_buffers and leave the remaining operands for the
 * callee. Stems gather in arrays held by the font, and the path gets those arrays and the hint
 * mask by reference, so it sees them change during the run. Failures latch in the font's error
 * word, which the loop tests before the next token.
 */
#include "player/text/fontengine/scaler/cff/CharstringInterpreter.h"

#include "player/text/fontengine/font/FontEngineError.h"

namespace fontengine {
namespace {

enum Operator : uint32_t {
    kHstem = 1, kVstem = 3, kVmoveto = 4, kRlineto = 5, kHlineto = 6, kVlineto = 7, kRrcurveto = 8,
    kCallsubr = 10, kReturn = 11, kEscape = 12, kEndchar = 14, kHstemhm = 18, kHintmask = 19, kCntrmask = 20,
    kRmoveto = 21, kHmoveto = 22, kVstemhm = 23, kRcurveline = 24, kRlinecurve = 25, kVvcurveto = 26,
    kHhcurveto = 27, kShortInteger = 28, kCallgsubr = 29, kVhcurveto = 30, kHvcurveto = 31, kFixedNumber = 255,
};

enum EscapeOperator : uint32_t { kHflex = 34, kFlex = 35, kHflex1 = 36, kFlex1 = 37 };

// How each of a flex's twelve coordinates (x1, y1 .. x6, y6) is made.
enum FlexCoordinate : int8_t {
    kDelta,    // the previous value on its axis plus the next operand
    kKeep,     // the previous value on its axis
    kStart,    // the value at the flex's start
    kEitherWay // flex1's last operand: on the axis that moved the most
};

// The number of kDelta entries must match the operand count that applyEscape passes to flex. Here
// it is 7: y1, y3 and y4 keep their axis value, and y5 and y6 return to the start.
constexpr int8_t kHflexRule[12] = {kDelta, kKeep, kDelta, kDelta, kDelta, kKeep,
                                   kDelta, kKeep, kDelta, kStart, kDelta, kStart};
// Twelve deltas use the first twelve operands; a thirteenth, the flex depth, is not read and goes
// when the stack is cleared.
constexpr int8_t kFlexRule[12] = {kDelta, kDelta, kDelta, kDelta, kDelta, kDelta,
                                  kDelta, kDelta, kDelta, kDelta, kDelta, kDelta};
constexpr int8_t kHflex1Rule[12] = {kDelta, kDelta, kDelta, kDelta, kDelta, kKeep,
                                    kDelta, kKeep, kDelta, kDelta, kDelta, kStart};
// Ten deltas plus the one operand that the last two slots share make the 11 operands of flex1.
constexpr int8_t kFlex1Rule[12] = {kDelta, kDelta, kDelta, kDelta, kDelta, kDelta,
                                   kDelta, kDelta, kDelta, kDelta, kEitherWay, kEitherWay};

// The sum is made unsigned because signed overflow is undefined in C++; coordinates that run out
// of range wrap instead.
int32_t add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }

} // namespace

void runCharstring(CffFont* font, CharstringBuffer& glyph, CharstringPath& path, int32_t* width)
{
    CharstringInterpreter interpreter(font, path);
    interpreter.run(glyph, width);
}

CharstringInterpreter::CharstringInterpreter(CffFont* font, CharstringPath& path)
    : m_font(font), m_error(font->error), m_path(path), m_hStems(font->horizontalStems),
      m_vStems(font->verticalStems), m_width(font->priv.defaultWidthX)
{
    // The arrays outlive the run, so the stems of an earlier glyph must go before the path gets to
    // see them.
    m_hStems.clear();
    m_vStems.clear();
    m_path.attachHints(m_hStems, m_vStems, m_mask);
}

void CharstringInterpreter::run(CharstringBuffer& glyph, int32_t* width)
{
    // The stack is made at the first run and kept in the font for later glyphs, which is why it is
    // cleared before use below.
    if (!m_font->runStack)
        m_font->runStack = OperandStack::create(m_font->client, m_error);
    m_stack = m_font->runStack;
    if (!m_stack) {
        latchError(m_error, charstringerror::kStackAllocation);
    } else {
        m_stack->clear();
        // This copies the caller's open buffer, lock record included. The caller still releases
        // it, so the release loop below stops at depth 1.
        m_buffers[0] = glyph;
        while (!hasError(m_error) && step()) {
        }
    }
    // An error or an endchar inside a subroutine leaves its buffer and those of its callers open;
    // they are released here, deepest first.
    for (; m_depth >= 1; --m_depth)
        m_buffers[m_depth].release();
    *width = m_width;
}

// Numbers are most of a charstring's tokens: this loop reads them with the
// cursor in a register for as long as the bytes left, the stack's room and
// the token budget leave no doubt. It reads while three bytes are left, the
// most an integer takes, so one check per token covers its bytes. Anything
// else, a number in the last two bytes and the last token of the budget go
// through step's careful path, with the same outcome.
inline void CharstringInterpreter::readNumbers()
{
    CharstringBuffer& buffer = m_buffers[m_depth];
    const uint8_t* p = buffer.cursor;
    // With 5 bytes left, last is p + 3, so a token may start at offset 0, 1 or 2, and the longest
    // one from offset 2 ends on the final byte. With fewer than 3 left, last equals p and nothing
    // is read.
    const uint8_t* const last = buffer.end - p >= 3 ? buffer.end - 2 : p;
    // step compares the count with the budget by ==, so a batch must never jump over it. The batch
    // may reach kTokenBudget - 1 at most, and step's own increment then lands on the limit
    // exactly.
    const int64_t budgetLeft = kTokenBudget - 1 - m_tokens;
    const int32_t room = m_stack->room();
    const int32_t limit = budgetLeft < room ? int32_t(budgetLeft) : room;
    m_tokens += m_stack->pushIntegers(limit, [&p, last](int32_t& value) {
        if (p >= last)
            return false;
        const int32_t b0 = p[0];
        if (b0 >= 32 && b0 <= 246) {
            // One byte covers -107 (byte 32) to 107 (byte 246), with byte 139 as zero.
            value = b0 - 139;
            p += 1;
        } else if (b0 >= 247 && b0 <= 250) {
            // Two bytes go on from there: 247, 0 is 108 and 250, 255 is 3 * 256 + 255 + 108 =
            // 1131.
            value = (b0 - 247) * 256 + p[1] + 108;
            p += 2;
        } else if (b0 >= 251 && b0 <= 254) {
            // The negative mirror of the range above: 251, 0 is -108 and 254, 255 is -1131.
            value = -(b0 - 251) * 256 - p[1] - 108;
            p += 2;
        } else if (b0 == kShortInteger) {
            // The cast to int16_t restores the sign: bytes 0xFF, 0x38 make 65336, which becomes
            // -200.
            value = int16_t(p[1] << 8 | p[2]);
            p += 3;
        } else {
            // Operators and the 255 form stop the batch with p still on their first byte, so that
            // step reads the token from its start.
            return false;
        }
        return true;
    });
    buffer.cursor = p;
}

// False once the glyph has ended.
inline bool CharstringInterpreter::step()
{
    readNumbers();
    if (++m_tokens == kTokenBudget) {
        latchError(m_error, charstringerror::kTokenBudget);
        return false;
    }
    CharstringBuffer& buffer = m_buffers[m_depth];
    // Running out of bytes is no error: the glyph itself then ends as with endchar, and a
    // subroutine returns to its caller.
    if (buffer.atEnd()) {
        if (m_depth == 0)
            return endChar();
        endSubroutine();
        return true;
    }
    const uint32_t b0 = *buffer.cursor++;
    // Of the byte values below 32, only 28 starts a number.
    if (b0 < 32 && b0 != kShortInteger)
        return applyOperator(b0);
    readNumber(b0);
    return true;
}

// The careful reading of a number that readNumbers left: one cut short by
// the end of its buffer latches and pushes what it read.
void CharstringInterpreter::readNumber(uint32_t b0)
{
    CharstringBuffer& buffer = m_buffers[m_depth];
    if (b0 >= 32 && b0 <= 246) {
        m_stack->pushInteger(int32_t(b0) - 139);
    } else if (b0 >= 247 && b0 <= 250) {
        m_stack->pushInteger((int32_t(b0) - 247) * 256 + int32_t(buffer.readByte()) + 108);
    } else if (b0 >= 251 && b0 <= 254) {
        m_stack->pushInteger(-(int32_t(b0) - 251) * 256 - int32_t(buffer.readByte()) - 108);
    } else if (b0 == kShortInteger) {
        // The high byte is read in a statement of its own, because C++ does not fix the order in
        // which the two sides of | are evaluated.
        const uint32_t high = buffer.readByte();
        m_stack->pushInteger(int16_t(high << 8 | buffer.readByte()));
    } else {
        // Only 255 is left here, since step has sent the operators elsewhere.
        pushFixedNumber();
    }
}

void CharstringInterpreter::pushFixedNumber()
{
    uint32_t value = 0;
    // Four big-endian bytes form a 16.16 value: 00 01 80 00 is 1.5.
    for (int i = 0; i < 4; ++i)
        value = value << 8 | m_buffers[m_depth].readByte();
    m_stack->pushFixed(int32_t(value));
}

int32_t CharstringInterpreter::operand(int32_t index)
{
    // The index can be negative, as when rmoveto finds one operand and asks for count - 2 = -1.
    // The 0 returned is only a filler, so callers test the error word before they draw with it.
    if (index < 0 || index >= m_stack->count()) {
        latchError(m_error, charstringerror::kMissingOperand);
        return 0;
    }
    return m_stack->fixedBelowCount(index);
}

// For operators that have checked their operands are there.
int32_t CharstringInterpreter::present(int32_t index) const { return m_stack->fixedBelowCount(index); }

// Whether the operator's group of operands starting at `first` is whole;
// when it is not, the run fails for a missing operand.
bool CharstringInterpreter::haveOperands(int32_t first, int32_t groupSize)
{
    // An operator draws its whole groups before a short one fails: rlineto with 5 operands draws
    // two lines, then finds 4 + 2 > 5 and latches.
    if (first + groupSize <= m_stack->count())
        return true;
    latchError(m_error, charstringerror::kMissingOperand);
    return false;
}

// The bottom operand at `index`, when there is one, is the advance width;
// only the first operator that may carry it gets to set it.
void CharstringInterpreter::takeWidth(int32_t index)
{
    // The operand is a difference from nominalWidthX: a nominal width of 500 and an operand of -20
    // give 480. Callers pass -1 when they found no extra operand; the flag below is set even then,
    // so a later surplus operand cannot change the width.
    if (!m_haveWidth && index >= 0)
        m_width = add(m_font->priv.nominalWidthX, operand(index));
    m_haveWidth = true;
}

void CharstringInterpreter::addStems(GrowArray<StemHint>& stems)
{
    const int32_t count = m_stack->count();
    // Stem operands come in pairs, so an odd count means that the bottom one is the width.
    const int32_t first = count & 1;
    takeWidth(first ? 0 : -1);
    // Each edge is relative to the one before it, starting from 0 in every call: operands 10 20 30
    // 5 give the stems 10 to 30 and 60 to 65. A negative second operand is kept as it is and
    // leaves max below min.
    int32_t sum = 0;
    for (int32_t i = first; i + 1 < count; i += 2) {
        StemHint stem;
        stem.min = add(sum, present(i));
        stem.max = add(stem.min, present(i + 1));
        sum = stem.max;
        stems.append(stem);
    }
}

// Hint and counter masks: one bit per stem, horizontal stems first.
void CharstringInterpreter::readMask(bool counterMask)
{
    if (m_stack->count() >= 2 && m_mask.isValid)
        return;
    // Operands still on the stack are vertical stems whose operator was left out. They must be
    // added first, because the mask's length follows from the number of stems.
    addStems(m_vStems);
    const uint64_t bits = m_hStems.count() + m_vStems.count();
    if (bits > uint64_t(HintMask::kMaxBits)) {
        latchError(m_error, charstringerror::kTooManyStems);
        return;
    }
    // Rounded up to whole bytes: 12 stems need (12 + 7) / 8 = 2.
    const int32_t byteCount = int32_t((bits + 7) / 8);
    HintMask read;
    read.isValid = 1;
    read.isNew = 1;
    read.bitCount = int32_t(bits);
    read.byteCount = byteCount;
    for (int32_t i = 0; i < byteCount; ++i)
        read.bytes[i] = uint8_t(m_buffers[m_depth].readByte());
    // A counter mask goes to the path at once and leaves the current hint mask alone. A hint mask
    // replaces m_mask, where isNew makes the path build another map and isValid shuts out later
    // stem operators.
    if (counterMask)
        m_path.applyCounterMask(read);
    else
        m_mask = read;
}

void CharstringInterpreter::callSubroutine(bool global)
{
    // m_buffers has kMaxDepth + 1 entries, so this check also keeps the index m_depth + 1 within
    // the array.
    if (m_depth == kMaxDepth) {
        latchError(m_error, charstringerror::kTooDeep);
        return;
    }
    // Only the subroutine number is popped; what lies below it stays as the callee's operands.
    const int32_t number = m_stack->popInteger();
    CharstringBuffer& callee = m_buffers[m_depth + 1];
    const TableRange* glyphLock = &m_buffers[0].range;
    const int32_t failed = global ? openGlobalSubroutine(m_font, number, callee, glyphLock)
                                  : openLocalSubroutine(m_font, number, callee, glyphLock);
    if (failed) {
        latchError(m_error, global ? charstringerror::kGlobalSubroutine : charstringerror::kLocalSubroutine);
        return;
    }
    // The depth grows only once the callee is open, so run's release loop never touches a buffer
    // that failed to open.
    ++m_depth;
}

void CharstringInterpreter::endSubroutine()
{
    if (m_depth == 0) {
        latchError(m_error, charstringerror::kReturnAtTop);
        return;
    }
    // The caller's buffer kept its cursor just after the call operator, so reading goes on from
    // there.
    m_buffers[m_depth--].release();
}

// Always false: the glyph ends here, well or not.
bool CharstringInterpreter::endChar()
{
    // One operand is the width alone; five are the width plus the four of the accented form.
    const int32_t count = m_stack->count();
    if (count == 1 || count == 5)
        takeWidth(0);
    m_path.closeOpenPath();
    // Accented characters are not composed: two or more operands fail the run, though only after
    // the open contour has been closed.
    if (count >= 2)
        latchError(m_error, charstringerror::kAccentedEndchar);
    return false;
}

bool CharstringInterpreter::applyOperator(uint32_t op)
{
    switch (op) {
    case kHstem:
    case kHstemhm:
        // Once a mask has been read, stem operators add nothing, as its bits were counted over the
        // stems known at that point.
        if (!m_mask.isValid)
            addStems(m_hStems);
        break;
    case kVstem:
    case kVstemhm:
        if (!m_mask.isValid)
            addStems(m_vStems);
        break;
    case kHintmask: readMask(false); break;
    case kCntrmask: readMask(true); break;
    case kRmoveto: rmoveto(); break;
    case kHmoveto: hvmoveto(true); break;
    case kVmoveto: hvmoveto(false); break;
    case kRlineto: rlineto(0, m_stack->count()); break;
    case kHlineto: alternatingLines(true); break;
    case kVlineto: alternatingLines(false); break;
    case kRrcurveto: rrcurveto(0, m_stack->count()); break;
    case kRcurveline: rcurveline(); break;
    case kRlinecurve: rlinecurve(); break;
    case kVvcurveto: vvhhcurveto(false); break;
    case kHhcurveto: vvhhcurveto(true); break;
    case kVhcurveto: alternatingCurves(false); break;
    case kHvcurveto: alternatingCurves(true); break;
    case kCallsubr: callSubroutine(false); return true;
    case kCallgsubr: callSubroutine(true); return true;
    case kReturn: endSubroutine(); return true;
    case kEndchar: return endChar();
    case kEscape: return applyEscape(m_buffers[m_depth].readByte());
    default: break;
    }
    // Every case that breaks ends here, unknown operators included. Calls and returns leave
    // earlier, so that operands survive the change of buffer.
    m_stack->clear();
    return true;
}

bool CharstringInterpreter::applyEscape(uint32_t op)
{
    switch (op) {
    case kHflex: flex(kHflexRule, 7); break;
    case kFlex: flex(kFlexRule, 12); break;
    case kHflex1: flex(kHflex1Rule, 9); break;
    case kFlex1: flex(kFlex1Rule, 11); break;
    default: break;
    }
    m_stack->clear();
    return true;
}

void CharstringInterpreter::move(int32_t dx, int32_t dy)
{
    m_x = add(m_x, dx);
    m_y = add(m_y, dy);
    m_path.moveTo(m_x, m_y);
}

void CharstringInterpreter::line(int32_t dx, int32_t dy)
{
    m_x = add(m_x, dx);
    m_y = add(m_y, dy);
    m_path.lineTo(m_x, m_y);
}

void CharstringInterpreter::curve(int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t dx3, int32_t dy3)
{
    const int32_t x1 = add(m_x, dx1), y1 = add(m_y, dy1);
    const int32_t x2 = add(x1, dx2), y2 = add(y1, dy2);
    m_x = add(x2, dx3);
    m_y = add(y2, dy3);
    m_path.curveTo(x1, y1, x2, y2, m_x, m_y);
}

void CharstringInterpreter::rmoveto()
{
    // The deltas are taken from the top of the stack and the width from the bottom: with three
    // operands the width is at 0, dx at 1 and dy at 2.
    const int32_t count = m_stack->count();
    takeWidth(count > 2 ? 0 : -1);
    const int32_t dy = operand(count - 1);
    const int32_t dx = operand(count - 2);
    if (!hasError(m_error))
        move(dx, dy);
}

void CharstringInterpreter::hvmoveto(bool horizontal)
{
    const int32_t count = m_stack->count();
    takeWidth(count > 1 ? 0 : -1);
    const int32_t d = operand(count - 1);
    if (!hasError(m_error))
        move(horizontal ? d : 0, horizontal ? 0 : d);
}

void CharstringInterpreter::rlineto(int32_t from, int32_t to)
{
    for (int32_t i = from; i < to && !hasError(m_error) && haveOperands(i, 2); i += 2)
        line(present(i), present(i + 1));
}

void CharstringInterpreter::alternatingLines(bool horizontal)
{
    const int32_t count = m_stack->count();
    // The axis flips after each operand: hlineto with 10 20 30 goes 10 across, 20 up and 30
    // across.
    for (int32_t i = 0; i < count; ++i, horizontal = !horizontal) {
        const int32_t d = present(i);
        line(horizontal ? d : 0, horizontal ? 0 : d);
    }
}

void CharstringInterpreter::rrcurveto(int32_t from, int32_t to)
{
    for (int32_t i = from; i < to && !hasError(m_error) && haveOperands(i, 6); i += 6)
        curve(present(i), present(i + 1), present(i + 2), present(i + 3), present(i + 4), present(i + 5));
}

void CharstringInterpreter::rcurveline()
{
    const int32_t count = m_stack->count();
    int32_t i = 0;
    // Whole curves come first: 14 operands give i = 12, two curves and a line from operands 12 and
    // 13. The line's bound is i + 2, not count, so that a missing line latches an error instead of
    // being passed over.
    while (count - i >= 6)
        i += 6;
    rrcurveto(0, i);
    rlineto(i, i + 2);
}

void CharstringInterpreter::rlinecurve()
{
    const int32_t count = m_stack->count();
    int32_t i = 0;
    // This holds back the last six operands for the curve: 10 operands give i = 4, two lines and a
    // curve.
    while (count - i > 6)
        i += 2;
    rlineto(0, i);
    // On an empty stack the bound i + 6 makes rrcurveto look for its operands and latch; with
    // count as the bound its loop would end without an error.
    rrcurveto(i, count - i >= 6 ? count : i + 6);
}

// vvcurveto and hhcurveto: curves that start and end on one axis; an odd
// leading operand bends the first curve's start off it.
void CharstringInterpreter::vvhhcurveto(bool horizontal)
{
    const int32_t count = m_stack->count();
    int32_t i = 0;
    int32_t across = 0;
    if (count & 1)
        across = present(i++);
    // The body runs at least once, so an operator without operands fails in haveOperands.
    do {
        if (!haveOperands(i, 4) || hasError(m_error))
            return;
        const int32_t a = present(i), bx = present(i + 1), by = present(i + 2), c = present(i + 3);
        if (horizontal)
            curve(a, across, bx, by, c, 0);
        else
            curve(across, a, bx, by, 0, c);
        across = 0;
        i += 4;
    } while (i < count);
}

// vhcurveto and hvcurveto: curves whose tangents alternate between the axes;
// a fifth operand in the last group ends that curve off the axis.
void CharstringInterpreter::alternatingCurves(bool horizontal)
{
    const int32_t count = m_stack->count();
    int32_t i = 0;
    do {
        if (!haveOperands(i, 4) || hasError(m_error))
            return;
        const int32_t a = present(i), bx = present(i + 1), by = present(i + 2), c = present(i + 3);
        // With 9 operands the second curve starts at i = 4, where 5 are left, and takes operand 8
        // as its extra. The loop condition i + 1 < count then stops at i = 8 instead of seeing
        // that operand as a new group.
        const int32_t last = count - i == 5 ? present(i + 4) : 0;
        if (horizontal)
            curve(a, 0, bx, by, last, c);
        else
            curve(0, a, bx, by, c, last);
        // A curve that leaves along one axis arrives along the other, so the next one starts on
        // that other axis.
        horizontal = !horizontal;
        i += 4;
    } while (i + 1 < count);
}

void CharstringInterpreter::flex(const int8_t* rule, int32_t operandCount)
{
    if (operandCount > m_stack->count()) {
        latchError(m_error, charstringerror::kMissingOperand);
        return;
    }
    const int32_t x0 = m_x, y0 = m_y;
    int32_t p[12];
    int32_t next = 0;
    int32_t previous[2] = {x0, y0};
    // The last point is left out of this loop because flex1 can choose its axis only once the
    // fifth point is known.
    for (int32_t k = 0; k < 10; ++k) {
        const int32_t axis = k & 1;
        if (rule[k] == kDelta)
            previous[axis] = add(previous[axis], operand(next++));
        else if (rule[k] == kStart)
            previous[axis] = axis ? y0 : x0;
        p[k] = previous[axis];
    }
    if (rule[10] == kEitherWay) {
        const int32_t d6 = operand(next);
        // The fifth point's distance from the start decides. From (0, 0) to (50, 3) the x move is
        // larger, so an operand of 10 ends the flex at (60, 0). A tie counts as a move along y.
        const bool alongX = magnitude(int64_t(p[9]) - y0) < magnitude(int64_t(p[8]) - x0);
        p[10] = alongX ? add(p[8], d6) : x0;
        p[11] = alongX ? y0 : add(p[9], d6);
    } else {
        p[10] = add(p[8], operand(next++));
        p[11] = rule[11] == kStart ? y0 : add(p[9], operand(next));
    }
    m_path.curveTo(p[0], p[1], p[2], p[3], p[4], p[5]);
    m_path.curveTo(p[6], p[7], p[8], p[9], p[10], p[11]);
    m_x = p[10];
    m_y = p[11];
}

} // namespace fontengine
