#include "player/text/fontengine/layout/LineRecording.h"

#include <climits>
#include <cstring>
#include <initializer_list>

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/LineWalk.h"

namespace fontengine {
namespace {

constexpr ErrorModule kLineWalkModule = ErrorModule(34);
constexpr int32_t kRecordingFailed = makeErrorCode(0x0496, kLineWalkModule, ErrorKind::kAllocation);
constexpr int32_t kCodesFailed = makeErrorCode(0x0374, kLineWalkModule, ErrorKind::kAllocation);
constexpr int32_t kOperandsFailed = makeErrorCode(0x03A0, kLineWalkModule, ErrorKind::kAllocation);
constexpr int32_t kClientAreaFailed = makeErrorCode(0x03D3, kLineWalkModule, ErrorKind::kAllocation);

constexpr int32_t kClientAreaBytes = 32;

enum Code : uint8_t {
    kEnd = 0,
    kFont = 1,
    kSize = 2,
    kY = 3,
    kRotation = 4,
    kClientArea = 5,
    kAtomLeft = 6,
    kAtomMiddle = 7,
    kAtomRight = 8,
    kAtomOffsets = 9,
    kAtomOffsetAfter = 10,
    kAtomPacked = 11,
    kInlineObject = 12,
    kGroupBegin = 13,
    kGroupEnd = 14,
    kAtom = 15,
    kMarkCluster = 16,
    kMarkInLigature = 17,
    kWideGlyph = 18,
    kFirstGlyph = 19,
};

constexpr uint32_t kWideGlyphStart = 256 - kFirstGlyph;

// A glyph's x operand keeps x in its low 32 bits. Most glyphs are followed by
// the atom their x predicts and a cluster's boundary mark: the bits above say
// so, and carry that atom's word starts and level, so such a glyph records
// one code and one operand and replays without further codes.
constexpr int kPackedShift = 32;
constexpr uint64_t kAtomFollows = uint64_t(1) << 56;
constexpr uint64_t kMarkFollows = uint64_t(1) << 57;

int32_t operandCount(uint8_t code)
{
    if (code == kInlineObject || code == kWideGlyph)
        return 2;
    if (code == kGroupBegin)
        return 4;
    if (code >= kGroupEnd && code <= kMarkInLigature)
        return 0;
    return code == kEnd ? 0 : 1;
}

int32_t halfway(int32_t left, int32_t right) { return (left + right) / 2; }

// Edges and gaps wrap rather than overflow: recording and replay only need
// to reach the same values.
int32_t wrappingDifference(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }

// An atom's text offsets go on in the direction they went (backwards in
// right-to-left runs).
int32_t offsetAfterNext(int32_t offsetBefore, int32_t offsetAfter)
{
    return offsetAfter >= offsetBefore ? offsetAfter + 1 : offsetAfter - 1;
}

int32_t unpackedLevel(uint64_t packed) { return int32_t(packed & 0xFF); }
int32_t unpackedWordStartAfter(uint64_t packed) { return int32_t((packed >> 8) & 0xFF); }
int32_t unpackedWordStartBefore(uint64_t packed) { return int32_t((packed >> 16) & 0xFF); }

// The values replay keeps between codes; recording predicts from the same.
struct CurrentValues {
    FontObject* font = nullptr;
    int32_t size = 0;
    int32_t y = 0;
    int32_t rotation = 0;
    uint8_t* clientArea = nullptr;
    int32_t left = 0;
    int32_t middle = 0;
    int32_t right = 0;
    int32_t offsetBefore = 0;
    int32_t offsetAfter = 0;
    int32_t wordStartBefore = 1;
    int32_t wordStartAfter = 0;
    int32_t level = 0;
    // The last glyph's x, and how far the atom's right edge last fell short
    // of it: justified lines space every glyph away from its atom's edge by
    // the same gap.
    int32_t glyphX = 0;
    int32_t gap = 0;

    // A cluster's atom is delivered after the glyph of the next cluster,
    // which usually starts where the atom ends, or the last gap after it:
    // that is the prediction.
    void predictRightFromGlyph(int32_t x)
    {
        glyphX = x;
        right = wrappingDifference(x, gap);
        middle = halfway(left, right);
    }

    // A right edge written out corrects the prediction and the gap.
    void setRight(int32_t value)
    {
        right = value;
        middle = halfway(left, right);
        gap = wrappingDifference(glyphX, value);
    }

    // The next atom starts where this one ends.
    void advanceAfterAtom()
    {
        left = right;
        wordStartBefore = wordStartAfter;
        const int32_t after = offsetAfter;
        offsetAfter = offsetAfterNext(offsetBefore, after);
        offsetBefore = after;
    }
};

uint64_t packAtom(int32_t wordStartBefore, int32_t wordStartAfter, int32_t level)
{
    return uint64_t(uint8_t(level)) | uint64_t(uint8_t(wordStartAfter)) << 8 | uint64_t(uint8_t(wordStartBefore)) << 16;
}

struct RecordingSink : LineSink {
    FontEngineClientCallbacks* client;
    LayoutBuffer* buffer;
    LineRecording* recording;
    int32_t lineLength;
    int32_t codesUsed = 0;
    int32_t codesCapacity = 0;
    int32_t operandsUsed = 0;
    int32_t operandsCapacity = 0;
    bool failed = false;
    CurrentValues current;
    // The last glyph waits for what follows it before its code is written.
    bool held = false;
    uint32_t heldGlyph = 0;
    int32_t heldX = 0;
    uint64_t heldFollowers = 0;
};

RecordingSink& self(LineSink* sink) { return *static_cast<RecordingSink*>(sink); }

// Arrays start at about what a line of this length takes and then double,
// so that a line costs a few reallocations; the recording is trimmed to what
// it uses when it ends.
int32_t grownCapacity(int32_t capacity, int32_t needed, int64_t first)
{
    int64_t grown = capacity ? int64_t(capacity) * 2 : first;
    if (grown < needed)
        grown = needed;
    return grown > INT32_MAX ? INT32_MAX : int32_t(grown);
}

bool growCodes(RecordingSink& r, int32_t needed)
{
    if (needed <= r.codesCapacity)
        return true;
    int32_t capacity = grownCapacity(r.codesCapacity, needed, (16 * int64_t(r.lineLength) - 16) / 10 + 8);
    auto* codes = static_cast<uint8_t*>(r.client->reallocate(r.client, r.recording->codes, uint64_t(capacity)));
    if (!codes) {
        r.buffer->recordError(kCodesFailed);
        return false;
    }
    r.recording->codes = codes;
    r.codesCapacity = capacity;
    return true;
}

bool growOperands(RecordingSink& r, int32_t needed)
{
    if (needed <= r.operandsCapacity)
        return true;
    int32_t capacity = grownCapacity(r.operandsCapacity, needed, int64_t(r.lineLength) + 8);
    auto* operands = static_cast<uint64_t*>(
        r.client->reallocate(r.client, r.recording->operands, sizeof(uint64_t) * uint64_t(capacity)));
    if (!operands) {
        r.buffer->recordError(kOperandsFailed);
        return false;
    }
    r.recording->operands = operands;
    r.operandsCapacity = capacity;
    return true;
}

// A trim that fails keeps the larger block.
template <typename T>
void trim(RecordingSink& r, T*& array, int32_t used, int32_t capacity)
{
    if (!array || used <= 0 || used == capacity)
        return;
    if (auto* trimmed = static_cast<T*>(r.client->reallocate(r.client, array, sizeof(T) * uint64_t(used))))
        array = trimmed;
}

// A code goes in only with all its operands, and a byte always stays free
// for the closing 0, so a failed growth leaves a recording replay can read.
// Growth is out of line: a line's codes seldom outgrow the first arrays.
[[gnu::noinline]] bool growFor(RecordingSink& r, int32_t count)
{
    if (!growOperands(r, r.operandsUsed + count) || !growCodes(r, r.codesUsed + 2)) {
        r.failed = true;
        return false;
    }
    return true;
}

inline bool emit(RecordingSink& r, uint8_t code, std::initializer_list<uint64_t> operands = {})
{
    if (r.failed)
        return false;
    const int32_t count = int32_t(operands.size());
    if ((r.operandsUsed + count > r.operandsCapacity || r.codesUsed + 2 > r.codesCapacity) && !growFor(r, count))
        return false;
    for (uint64_t operand : operands)
        r.recording->operands[r.operandsUsed++] = operand;
    r.recording->codes[r.codesUsed++] = code;
    return true;
}

uint64_t asOperand(int32_t value) { return uint64_t(int64_t(value)); }
int32_t fromOperand(uint64_t operand) { return int32_t(int64_t(operand)); }
uint64_t packOffsets(int32_t before, int32_t after)
{
    return uint64_t(uint32_t(before)) | uint64_t(uint32_t(after)) << 32;
}

void recordPlacementState(RecordingSink& r, const uint8_t* clientArea, int32_t y, int32_t rotation)
{
    CurrentValues& c = r.current;
    if (y != c.y && emit(r, kY, {asOperand(y)}))
        c.y = y;
    if (rotation != c.rotation && emit(r, kRotation, {asOperand(rotation)}))
        c.rotation = rotation;
    if (!clientArea || (c.clientArea && std::memcmp(clientArea, c.clientArea, kClientAreaBytes) == 0))
        return;
    if (r.failed)
        return;
    auto* copy = static_cast<uint8_t*>(r.client->allocate(r.client, kClientAreaBytes));
    if (!copy) {
        r.buffer->recordError(kClientAreaFailed);
        r.failed = true;
        return;
    }
    std::memcpy(copy, clientArea, kClientAreaBytes);
    if (emit(r, kClientArea, {uint64_t(reinterpret_cast<uintptr_t>(copy))}))
        c.clientArea = copy;
    else
        r.client->free(r.client, copy);
}

// Writes the waiting glyph with what has joined it.
void releaseGlyph(RecordingSink& r)
{
    if (!r.held)
        return;
    r.held = false;
    const uint64_t x = uint64_t(uint32_t(r.heldX)) | r.heldFollowers;
    const bool emitted = r.heldGlyph < kWideGlyphStart ? emit(r, uint8_t(kFirstGlyph + r.heldGlyph), {x})
                                                       : emit(r, kWideGlyph, {uint64_t(r.heldGlyph), x});
    // A joined atom has already moved the current values on.
    if (emitted && !(r.heldFollowers & kAtomFollows))
        r.current.predictRightFromGlyph(r.heldX);
}

void recordGlyph(LineSink* sink, FontObject* font, uint32_t glyph, int32_t size, const uint8_t* clientArea, int32_t x,
                 int32_t y, int32_t rotation)
{
    RecordingSink& r = self(sink);
    releaseGlyph(r);
    if (font != r.current.font && emit(r, kFont, {uint64_t(reinterpret_cast<uintptr_t>(font))}))
        r.current.font = font;
    if (size != r.current.size && emit(r, kSize, {asOperand(size)}))
        r.current.size = size;
    recordPlacementState(r, clientArea, y, rotation);
    r.held = true;
    r.heldGlyph = glyph;
    r.heldX = x;
    r.heldFollowers = 0;
}

void recordInlineObject(LineSink* sink, uint32_t code, const uint8_t* clientArea, int32_t x, int32_t y,
                        int32_t rotation)
{
    RecordingSink& r = self(sink);
    releaseGlyph(r);
    recordPlacementState(r, clientArea, y, rotation);
    emit(r, kInlineObject, {asOperand(x), uint64_t(code)});
}

void recordGroupBegin(LineSink* sink, int32_t first, int32_t x, int32_t y, int32_t rotation, int32_t seventh,
                      int32_t eighth)
{
    RecordingSink& r = self(sink);
    releaseGlyph(r);
    recordPlacementState(r, nullptr, y, rotation);
    emit(r, kGroupBegin, {asOperand(x), asOperand(seventh), asOperand(eighth), asOperand(first)});
}

void recordGroupEnd(LineSink* sink)
{
    RecordingSink& r = self(sink);
    releaseGlyph(r);
    emit(r, kGroupEnd);
}

void recordBoundaryMark(LineSink* sink, int32_t flag)
{
    RecordingSink& r = self(sink);
    if (r.held && flag == 0) {
        r.heldFollowers |= kMarkFollows;
        releaseGlyph(r);
        return;
    }
    releaseGlyph(r);
    emit(r, flag ? kMarkInLigature : kMarkCluster);
}

// Offsets jump where a run of the other direction begins, and the offset
// after is then seldom the predicted one: the jump's code carries it in the
// high half of its operand.
void recordOffsets(RecordingSink& r, int32_t offsetBefore, int32_t offsetAfter)
{
    CurrentValues& c = r.current;
    if (offsetBefore != c.offsetBefore) {
        if (emit(r, kAtomOffsets, {packOffsets(offsetBefore, offsetAfter)})) {
            c.offsetBefore = offsetBefore;
            c.offsetAfter = offsetAfter;
        }
    } else if (offsetAfter != c.offsetAfter && emit(r, kAtomOffsetAfter, {asOperand(offsetAfter)})) {
        c.offsetAfter = offsetAfter;
    }
}

// The atom right after a glyph joins it when the glyph's x is its right edge
// and its middle is halfway: its left and text offsets, when not predicted,
// are written before the glyph's code.
bool joinAtomToGlyph(RecordingSink& r, int32_t left, int32_t middle, int32_t right, int32_t offsetBefore,
                     int32_t offsetAfter, int32_t wordStartBefore, int32_t wordStartAfter, int32_t level)
{
    if (!r.held || r.heldFollowers != 0 || right != wrappingDifference(r.heldX, r.current.gap) || middle != halfway(left, right))
        return false;
    CurrentValues& c = r.current;
    if (left != c.left && emit(r, kAtomLeft, {asOperand(left)}))
        c.left = left;
    recordOffsets(r, offsetBefore, offsetAfter);
    c.predictRightFromGlyph(r.heldX);
    c.wordStartBefore = wordStartBefore;
    c.wordStartAfter = wordStartAfter;
    c.level = level;
    c.advanceAfterAtom();
    r.heldFollowers = kAtomFollows | packAtom(wordStartBefore, wordStartAfter, level) << kPackedShift;
    return true;
}

void recordAtom(LineSink* sink, int32_t left, int32_t middle, int32_t right, int32_t offsetBefore,
                int32_t offsetAfter, int32_t wordStartBefore, int32_t wordStartAfter, int32_t level)
{
    RecordingSink& r = self(sink);
    if (joinAtomToGlyph(r, left, middle, right, offsetBefore, offsetAfter, wordStartBefore, wordStartAfter, level))
        return;
    releaseGlyph(r);
    CurrentValues& c = r.current;
    if (left != c.left && emit(r, kAtomLeft, {asOperand(left)}))
        c.left = left;
    if (right != c.right && emit(r, kAtomRight, {asOperand(right)}))
        c.setRight(right);
    if (middle != c.middle && emit(r, kAtomMiddle, {asOperand(middle)}))
        c.middle = middle;
    recordOffsets(r, offsetBefore, offsetAfter);
    if ((wordStartBefore != c.wordStartBefore || wordStartAfter != c.wordStartAfter || level != c.level) &&
        emit(r, kAtomPacked, {packAtom(wordStartBefore, wordStartAfter, level)})) {
        c.wordStartBefore = wordStartBefore;
        c.wordStartAfter = wordStartAfter;
        c.level = level;
    }
    if (emit(r, kAtom))
        c.advanceAfterAtom();
}

void finishCodes(RecordingSink& r)
{
    releaseGlyph(r);
    if (r.codesCapacity == 0 && !growCodes(r, 1))
        return;
    r.recording->codes[r.codesUsed++] = kEnd;
    trim(r, r.recording->codes, r.codesUsed, r.codesCapacity);
    trim(r, r.recording->operands, r.operandsUsed, r.operandsCapacity);
}

} // namespace

LineRecording* recordLine(LayoutBuffer* buffer, int32_t start, int32_t visibleEnd, int32_t end,
                          const int32_t callerValues[2])
{
    FontEngineClientCallbacks* client = buffer->client();
    auto* recording = static_cast<LineRecording*>(client->allocate(client, sizeof(LineRecording)));
    if (!recording) {
        buffer->recordError(kRecordingFailed);
        return nullptr;
    }
    *recording = LineRecording{{callerValues[0], callerValues[1]}, nullptr, nullptr};
    RecordingSink sink;
    static_cast<LineSink&>(sink) = LineSink{&recordGlyph,      &recordInlineObject, &recordGroupBegin,
                                            &recordGroupEnd,   &recordBoundaryMark, &recordAtom};
    sink.client = client;
    sink.buffer = buffer;
    sink.recording = recording;
    sink.lineLength = end - start;
    walkLine(buffer, start, visibleEnd, end, &sink);
    finishCodes(sink);
    return recording;
}

void replayLine(const LineRecording* recording, LineSink* sink)
{
    const uint8_t* codes = recording->codes;
    const uint64_t* operand = recording->operands;
    if (!codes)
        return;
    // The operations are read once: a sink's table stays as it is while it is replayed to.
    const LineSink ops = *sink;
    // The current values live in locals rather than in a CurrentValues, which
    // the compiler would keep in memory and update a pair of fields at a time,
    // so that the next read of one field waits for the whole store.
    const CurrentValues start;
    FontObject* font = start.font;
    int32_t size = start.size;
    int32_t y = start.y;
    int32_t rotation = start.rotation;
    uint8_t* clientArea = start.clientArea;
    int32_t left = start.left;
    int32_t middle = start.middle;
    int32_t right = start.right;
    int32_t offsetBefore = start.offsetBefore;
    int32_t offsetAfter = start.offsetAfter;
    int32_t wordStartBefore = start.wordStartBefore;
    int32_t wordStartAfter = start.wordStartAfter;
    int32_t level = start.level;
    int32_t glyphX = start.glyphX;
    int32_t gap = start.gap;
    // No lambda holds the locals by reference: one called from two places is
    // compiled out of line, and every value it touches then goes through
    // memory. A glyph delivers its atom and its mark itself and goes on, so
    // that the common path leaves the switch alone.
    for (;; ++codes) {
        const uint8_t code = *codes;
        if (code >= kFirstGlyph || code == kWideGlyph) [[likely]] {
            uint32_t glyph;
            uint64_t followers;
            if (code >= kFirstGlyph) [[likely]] {
                glyph = uint32_t(code - kFirstGlyph);
                followers = *operand++;
            } else {
                glyph = uint32_t(operand[0]);
                followers = operand[1];
                operand += 2;
            }
            glyphX = fromOperand(followers);
            if (ops.glyph)
                ops.glyph(sink, font, glyph, size, clientArea, glyphX, y, rotation);
            right = wrappingDifference(glyphX, gap);
            middle = halfway(left, right);
            if (followers & kAtomFollows) [[likely]] {
                const uint64_t packed = followers >> kPackedShift;
                level = unpackedLevel(packed);
                wordStartAfter = unpackedWordStartAfter(packed);
                wordStartBefore = unpackedWordStartBefore(packed);
                if (ops.atom)
                    ops.atom(sink, left, middle, right, offsetBefore, offsetAfter, wordStartBefore, wordStartAfter,
                             level);
                left = right;
                wordStartBefore = wordStartAfter;
                const int32_t after = offsetAfter;
                offsetAfter = offsetAfterNext(offsetBefore, after);
                offsetBefore = after;
            }
            if ((followers & kMarkFollows) && ops.boundaryMark) [[likely]]
                ops.boundaryMark(sink, 0);
            continue;
        }
        switch (code) {
        case kEnd:
            return;
        case kAtom: {
            if (ops.atom)
                ops.atom(sink, left, middle, right, offsetBefore, offsetAfter, wordStartBefore, wordStartAfter,
                         level);
            left = right;
            wordStartBefore = wordStartAfter;
            const int32_t after = offsetAfter;
            offsetAfter = offsetAfterNext(offsetBefore, after);
            offsetBefore = after;
            break;
        }
        case kFont:
            font = reinterpret_cast<FontObject*>(uintptr_t(*operand++));
            break;
        case kSize:
            size = fromOperand(*operand++);
            break;
        case kY:
            y = fromOperand(*operand++);
            break;
        case kRotation:
            rotation = fromOperand(*operand++);
            break;
        case kClientArea:
            clientArea = reinterpret_cast<uint8_t*>(uintptr_t(*operand++));
            break;
        case kAtomLeft:
            left = fromOperand(*operand++);
            break;
        case kAtomMiddle:
            middle = fromOperand(*operand++);
            break;
        case kAtomRight:
            right = fromOperand(*operand++);
            middle = halfway(left, right);
            gap = wrappingDifference(glyphX, right);
            break;
        case kAtomOffsets:
            offsetBefore = fromOperand(*operand);
            offsetAfter = fromOperand(*operand++ >> 32);
            break;
        case kAtomOffsetAfter:
            offsetAfter = fromOperand(*operand++);
            break;
        case kAtomPacked:
            level = unpackedLevel(*operand);
            wordStartAfter = unpackedWordStartAfter(*operand);
            wordStartBefore = unpackedWordStartBefore(*operand++);
            break;
        case kInlineObject: {
            const int32_t x = fromOperand(operand[0]);
            const uint32_t object = uint32_t(operand[1]);
            operand += 2;
            if (ops.inlineObject)
                ops.inlineObject(sink, object, clientArea, x, y, rotation);
            break;
        }
        case kGroupBegin: {
            const int32_t x = fromOperand(operand[0]);
            const int32_t seventh = fromOperand(operand[1]);
            const int32_t eighth = fromOperand(operand[2]);
            const int32_t first = fromOperand(operand[3]);
            operand += 4;
            if (ops.groupBegin)
                ops.groupBegin(sink, first, x, y, rotation, seventh, eighth);
            break;
        }
        case kGroupEnd:
            if (ops.groupEnd)
                ops.groupEnd(sink);
            break;
        case kMarkCluster:
        case kMarkInLigature:
            if (ops.boundaryMark)
                ops.boundaryMark(sink, code == kMarkInLigature ? 1 : 0);
            break;
        }
    }
}

void freeRecording(FontEngineClientCallbacks* client, LineRecording* recording)
{
    if (!recording)
        return;
    if (const uint8_t* codes = recording->codes) {
        const uint64_t* operand = recording->operands;
        for (; *codes != kEnd; ++codes) {
            if (*codes == kClientArea)
                client->free(client, reinterpret_cast<void*>(uintptr_t(*operand)));
            operand += operandCount(*codes);
        }
    }
    client->free(client, recording->codes);
    client->free(client, recording->operands);
    client->free(client, recording);
}

} // namespace fontengine
