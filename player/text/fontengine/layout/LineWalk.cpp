/*
 * Delivers one line of laid-out elements to a sink in visual order, moving a pen by each element's
 * spacing and advance. walkLineWithState sets the trailing flags, then walkLevelRun reverses runs
 * by level and passes single elements to deliverElement. Glyphs, inline objects and groups go out
 * at once, but atoms, the stretches between cluster boundaries, go through the shared WalkState
 * and come out later, because an atom's right edge depends on the next atom. A group's content is
 * walked with a fresh state. The closing flush sends the last atom and empties the zero-width
 * list, so no path may skip it.
 */
#include "player/text/fontengine/layout/LineWalk.h"

#include "player/text/fontengine/font/FixedPoint.h"
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/TextAnalysis.h"
#include "player/text/fontengine/layout/opentype/LookupEngine.h"

namespace fontengine {
namespace {

constexpr ErrorModule kLineWalkModule = ErrorModule(34);
constexpr int32_t kUnmappedCharacter = makeErrorCode(0x01EA, kLineWalkModule, ErrorKind::kInvalidArgument);
constexpr int32_t kZeroWidthNodeFailed = makeErrorCode(0x0112, kLineWalkModule, ErrorKind::kAllocation);
constexpr int32_t kCaretValuesFailed = makeErrorCode(0x0064, kLineWalkModule, ErrorKind::kAllocation);
constexpr int32_t kCaretPositionsFailed = makeErrorCode(0x006F, kLineWalkModule, ErrorKind::kAllocation);

// Before and after mean left and right on the line, not in the text. In a right-to-left run
// offsetBefore therefore comes from the later text boundary.
struct Atom {
    int32_t left = 0;
    int32_t middle = 0;
    int32_t right = 0;
    int32_t offsetBefore = 0;
    int32_t offsetAfter = 0;
    int32_t wordStartBefore = 0;
    int32_t wordStartAfter = 0;
    int32_t level = 0;
};

// Lives in client memory from keepZeroWidthAtom until deliverZeroWidthAtoms frees it. The stored
// left, middle and right may be left over from an earlier atom and are overwritten on delivery.
struct ZeroWidthAtom {
    Atom atom;
    ZeroWidthAtom* next;
};

struct WalkState {
    FontEngineClientCallbacks* client = nullptr;
    LayoutBuffer* buffer = nullptr;
    LineSink* sink = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    // pending is the last closed atom with width, held back until its right edge is settled. It is
    // meaningful only while hasPending is set.
    bool hasPending = false;
    Atom pending;
    // Written only by flushPendingAtom. It places zero-width atoms that no wider atom follows, and
    // stays 0 if no atom had width.
    int32_t lastPendingRight = 0;
    // Set once the current atom has received an extent with width. Until then current.left and
    // current.right must not be relied on.
    bool open = false;
    Atom current;
    // Both ends are null when the list is empty, and appending at the last node keeps the closing
    // order.
    ZeroWidthAtom* zeroWidthFirst = nullptr;
    ZeroWidthAtom* zeroWidthLast = nullptr;
};

int32_t textOffsetOf(uint64_t word) { return int32_t(word & boundary_bits::kTextOffsetMask); }
int32_t wordStartOf(uint64_t word) { return (word & boundary_bits::kWordStart) ? 1 : 0; }
bool isClusterStart(uint64_t word) { return (word & boundary_bits::kClusterStart) != 0; }

int32_t rotationOf(const LayoutElement& element)
{
    return int32_t((element.flags & element_flags::kRotationMask) >> element_flags::kRotationShift);
}

void deliverAtom(WalkState& state, const Atom& a)
{
    if (state.sink->atom)
        state.sink->atom(state.sink, a.left, a.middle, a.right, a.offsetBefore, a.offsetAfter, a.wordStartBefore,
                         a.wordStartAfter, a.level);
}

// Atoms without width are shown where the next atom with width begins, in
// the order they were closed.
void deliverZeroWidthAtoms(WalkState& state, int32_t x)
{
    // Nodes are unlinked and freed even when the sink has no atom entry, so this loop is also the
    // list's cleanup.
    while (ZeroWidthAtom* node = state.zeroWidthFirst) {
        Atom a = node->atom;
        a.left = a.middle = a.right = x;
        deliverAtom(state, a);
        state.zeroWidthFirst = node->next;
        state.client->free(state.client, node);
    }
    state.zeroWidthLast = nullptr;
}

// Sends the held atom with its own right edge, as no neighbour will move it. Needed before a group
// begins and at the end of the line.
void flushPendingAtom(WalkState& state)
{
    if (state.hasPending) {
        state.lastPendingRight = state.pending.right;
        deliverAtom(state, state.pending);
    }
    state.hasPending = false;
}

void keepZeroWidthAtom(WalkState& state)
{
    ZeroWidthAtom* node = constructInClientMemory<ZeroWidthAtom>(state.client, ZeroWidthAtom{state.current, nullptr});
    if (!node) {
        // The buffer's word, so that the text engine hears of the lost atom.
        state.buffer->recordError(kZeroWidthNodeFailed);
        // The walk goes on after a failed allocation, and only this atom is dropped.
        return;
    }
    if (state.zeroWidthLast)
        state.zeroWidthLast->next = node;
    else
        state.zeroWidthFirst = node;
    state.zeroWidthLast = node;
}

void closeAtom(WalkState& state, uint64_t word)
{
    Atom& a = state.current;
    // Taken from the atom's own edges before they are moved to meet a neighbour. With a pending
    // atom 0 to 100 and this one 104 to 200, the middle is 152 and the shared edge 102, so the
    // sink gets 0, 50, 102 and later 102, 152, 200.
    a.middle = (a.left + a.right) / 2;
    a.offsetAfter = textOffsetOf(word);
    a.wordStartAfter = wordStartOf(word);
    if (state.open && a.left != a.right) {
        // Touching atoms meet half-way between their edges.
        int32_t edge = a.left;
        if (state.hasPending) {
            edge = (edge + state.pending.right) / 2;
            state.pending.right = edge;
            deliverAtom(state, state.pending);
        }
        // Must come after the pending atom and before this one is stored, so that the zero-width
        // atoms closed between the two also reach the sink between them.
        deliverZeroWidthAtoms(state, edge);
        a.left = edge;
        state.pending = a;
        state.hasPending = true;
    } else {
        keepZeroWidthAtom(state);
    }
    state.open = false;
}

void addExtent(WalkState& state, int32_t left, int32_t right, int32_t level)
{
    Atom& a = state.current;
    // An extent without width does not open the atom, so a cluster made only of such elements ends
    // up in the zero-width list. Its level is stored all the same.
    if (left != right) {
        if (!state.open) {
            a.left = left;
            a.right = right;
            state.open = true;
        } else {
            a.left = left < a.left ? left : a.left;
            a.right = right > a.right ? right : a.right;
        }
    }
    a.level = level;
}

void startAtomAt(WalkState& state, uint64_t word)
{
    state.current.offsetBefore = textOffsetOf(word);
    state.current.wordStartBefore = wordStartOf(word);
}

void markBoundary(WalkState& state, int32_t flag)
{
    if (state.sink->boundaryMark)
        state.sink->boundaryMark(state.sink, flag);
}

struct ElementBox {
    int32_t gx;
    int32_t gy;
    int32_t left;
    int32_t right;
};

// The inside carets of a ligature: the font's when it has exactly as many as
// the parts need, else equal parts of the glyph's box. False after an error.
bool ligatureCarets(WalkState& state, int32_t i, const ElementBox& box, int32_t parts, int32_t* positions)
{
    const LayoutElement& element = state.buffer->element(i);
    FontEngineClientCallbacks* client = state.client;
    auto* values = static_cast<int32_t*>(client->allocate(client, sizeof(int32_t) * uint64_t(parts)));
    if (!values) {
        state.buffer->recordError(kCaretValuesFailed);
        return false;
    }
    auto* font = static_cast<FontObject*>(element.fontOrGroupBox);
    const int32_t found =
        font ? getLigatureCarets(state.buffer->errorWord(), font, element.code, values, parts - 1) : 0;
    // A font that reports too few or too many carets is ignored entirely, and the unitsPerEm test
    // keeps a zero divisor out of the scaling below.
    const bool fromFont = found == parts - 1 && font && font->unitsPerEm != 0;
    const int32_t boxLeft = box.gx - state.buffer->placement(i).leftExtent;
    const int32_t boxRight = box.gx + element.rightExtent;
    // Position j - 1 is the border between part j and the next. Without font carets, a box from 0
    // to 900 with three parts gives 300 and 600.
    for (int32_t j = 1; j < parts; ++j)
        positions[j - 1] = fromFont ? box.gx + fixedMulDiv(values[j - 1], element.fontSize, int32_t(font->unitsPerEm))
                                    : boxLeft + fixedMulDiv(boxRight - boxLeft, j, parts);
    client->free(client, values);
    // An error already in the buffer's word counts too, and makes walkLigature give up even if the
    // carets were computed.
    return state.buffer->error() == 0;
}

// Each part of a ligature with content is an atom of its own.
bool walkLigature(WalkState& state, int32_t i, const ElementBox& box, int32_t level)
{
    // inner[0] holds the number n of inside boundaries. Then come n pairs of a content flag and a
    // boundary word, and last the content flag of the final part. With n = 2 the flags are at 1, 3
    // and 5 and the words at 2 and 4.
    const int32_t* inner = state.buffer->placement(i).innerBoundaries;
    const int32_t n = inner[0];
    int32_t parts = inner[2 * n + 1] ? 1 : 0;
    for (int32_t j = 0; j < n; ++j)
        parts += inner[1 + 2 * j] ? 1 : 0;
    int32_t* carets = nullptr;
    int32_t caretCount = 0;
    if (parts > 1) {
        FontEngineClientCallbacks* client = state.client;
        carets = static_cast<int32_t*>(client->allocate(client, sizeof(int32_t) * uint64_t(parts)));
        if (!carets) {
            state.buffer->recordError(kCaretPositionsFailed);
            return false;
        }
        if (!ligatureCarets(state, i, box, parts, carets)) {
            client->free(client, carets);
            return false;
        }
        caretCount = parts - 1;
    }
    int32_t left = box.left;
    int32_t used = 0;
    for (int32_t j = 0; j < n; ++j) {
        // Going through uint32_t keeps a set top bit from being sign-extended into the upper half
        // of the 64-bit word.
        const uint64_t word = uint32_t(inner[2 + 2 * j]);
        if (inner[1 + 2 * j]) {
            // Only parts with content use up a caret. The last of them finds none left and runs to
            // the box's right edge, as with flags 1 and 0, where parts is 1 and no carets were
            // allocated.
            const int32_t caret = used < caretCount ? carets[used++] : box.right;
            addExtent(state, left, caret, level);
            closeAtom(state, word);
            markBoundary(state, 1);
            left = caret;
        } else {
            // Without content the atom has no extent, so it joins the zero-width list and gets no
            // mark.
            closeAtom(state, word);
        }
        startAtomAt(state, word);
    }
    // The final part is left open here, and deliverElement closes it at the cluster's trailing
    // boundary.
    if (inner[2 * n + 1])
        addExtent(state, left, box.right, level);
    if (carets)
        state.client->free(state.client, carets);
    return true;
}

void walkLineWithState(LayoutBuffer* buffer, int32_t start, int32_t visibleEnd, int32_t end, LineSink* sink);

void walkGroup(WalkState& state, int32_t i, const ElementBox& box)
{
    LineSink* sink = state.sink;
    // Atoms before the group have to reach the sink before groupBegin. The group's own extent is
    // still in current, so its atom follows after groupEnd.
    flushPendingAtom(state);
    int32_t groupBox[8] = {};
    state.buffer->getGroupBox(i, reinterpret_cast<uint8_t*>(groupBox));
    sink->groupBegin(sink, 0, box.gx, box.gy, rotationOf(state.buffer->element(i)), groupBox[6], groupBox[7]);
    // The nested walk starts its own pen at 0, so what it delivers is relative to the position
    // given to groupBegin.
    if (LayoutBuffer* sub = state.buffer->subBuffer(i))
        walkLineWithState(sub, 0, sub->count(), sub->count(), sink);
    if (sink->groupEnd)
        sink->groupEnd(sink);
}

void deliverElement(WalkState& state, int32_t i, int32_t level)
{
    LayoutBuffer* buffer = state.buffer;
    const LayoutElement& element = buffer->element(i);
    const ElementPlacement& place = buffer->placement(i);
    const bool even = (level & 1) == 0;
    // Picks the boundary on the element's left side. Element 4 has boundary 4 on the left at an
    // even level, but boundary 5 at an odd one.
    const uint64_t leading = buffer->boundary(even ? i : i + 1);
    if (isClusterStart(leading)) {
        startAtomAt(state, leading);
        state.open = false;
    }
    const int32_t before = element.spaceBefore;
    const int32_t after = element.spaceAfter;
    ElementBox box;
    // With the pen at 100, a space before of 10, a space after of 5, a right extent of 50 and no
    // offset or left extent, gx is 110 and the box runs from 100 to 165. The spacing thus belongs
    // to the atom.
    box.gx = state.x + before + place.xOffset;
    box.gy = state.y + place.yOffset + place.verticalBaselineOffset;
    box.left = box.gx - place.leftExtent - before;
    box.right = box.gx + element.rightExtent + after;
    LineSink* sink = state.sink;
    bool advance = true;
    switch (element.kind()) {
    case kElementCharacter:
        buffer->recordError(kUnmappedCharacter);
        break;
    case kElementGroup:
        addExtent(state, box.left, box.right, level);
        if (sink->groupBegin)
            walkGroup(state, i, box);
        break;
    case kElementInlineObject:
        addExtent(state, box.left, box.right, level);
        if (sink->inlineObject)
            sink->inlineObject(sink, element.code, element.clientArea, box.gx, box.gy, rotationOf(element));
        break;
    default:
        if (sink->glyph)
            sink->glyph(sink, static_cast<FontObject*>(element.fontOrGroupBox), element.code, element.fontSize,
                        element.clientArea, box.gx, box.gy, rotationOf(element));
        // Without these two entries the carets would reach nobody, so the ligature work and its
        // allocations are skipped.
        if (!sink->boundaryMark && !sink->atom)
            break;
        if (buffer->innerBoundaryCount(i) == 0)
            addExtent(state, box.left, box.right, level);
        else
            advance = walkLigature(state, i, box, level);
        break;
    }
    // After a failed ligature the pen stays where it is, but the trailing boundary below is still
    // handled.
    if (advance) {
        state.x += before + element.advance + after;
        state.y += place.yAdvance;
    }
    const uint64_t trailing = buffer->boundary(even ? i + 1 : i);
    if (isClusterStart(trailing)) {
        closeAtom(state, trailing);
        markBoundary(state, 0);
    }
}

// Walks from from up to but not including to, downwards at odd levels. Stretches of a higher level
// are walked by a recursive call one level up, which turns the direction round.
void walkLevelRun(WalkState& state, int32_t from, int32_t to, int32_t level)
{
    const int32_t step = (level & 1) ? -1 : 1;
    for (int32_t i = from; i != to;) {
        if (state.buffer->effectiveLevel(i) > level) {
            int32_t e = i;
            while (e != to && state.buffer->effectiveLevel(e) > level)
                e += step;
            // At level 0 with elements 2 to 4 at level 1, i is 2 and e is 5, so the call gets 4
            // and 1 and delivers 4, 3, 2. The loop then goes on at 5.
            walkLevelRun(state, e - step, i - step, level + 1);
            i = e;
            continue;
        }
        deliverElement(state, i, level);
        i += step;
    }
}

// Adds up the same three amounts by which deliverElement moves the pen, and must stay in step with
// it.
int32_t widthOf(const LayoutBuffer* buffer, int32_t from, int32_t to)
{
    int32_t width = 0;
    for (int32_t i = from; i < to; ++i)
        width += buffer->element(i).spaceBefore + buffer->element(i).advance + buffer->element(i).spaceAfter;
    return width;
}

void walkLineWithState(LayoutBuffer* buffer, int32_t start, int32_t visibleEnd, int32_t end, LineSink* sink)
{
    WalkState state;
    state.client = buffer->client();
    state.buffer = buffer;
    state.sink = sink;
    const bool rightToLeft =
        start < end && (buffer->element(start).flags & element_flags::kParagraphDirection) != 0;
    // Writes to the elements' flags, so walking a line changes the buffer. It must precede the
    // level runs, which depend on the direction that trailing elements take.
    markTrailingElements(buffer, start, visibleEnd, end);
    if (start != end)
        markBoundary(state, 0);
    if (rightToLeft) {
        // Trailing spaces of a right-to-left line hang off its left side.
        state.x = -widthOf(buffer, visibleEnd, end);
        // Starting at minus the trailing width puts the visible part at 0. Two trailing spaces of
        // 250 start at -500.
        walkLevelRun(state, visibleEnd, end, 0);
        walkLevelRun(state, start, visibleEnd, 0);
    } else {
        walkLevelRun(state, start, visibleEnd, 0);
        walkLevelRun(state, visibleEnd, end, 0);
    }
    flushPendingAtom(state);
    deliverZeroWidthAtoms(state, state.lastPendingRight);
}

} // namespace

void walkLine(LayoutBuffer* buffer, int32_t start, int32_t visibleEnd, int32_t end, LineSink* sink)
{
    walkLineWithState(buffer, start, visibleEnd, end, sink);
}

} // namespace fontengine
