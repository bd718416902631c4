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
    kAtomOffsetBefore = 9,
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

    // A cluster's atom is delivered after the glyph of the next cluster,
    // which usually starts where the atom ends: its x is the prediction.
    void predictRightFromGlyph(int32_t x)
    {
        right = x;
        middle = (left + right) / 2;
    }

    void unpack(uint64_t packed)
    {
        level = int32_t(packed & 0xFF);
        wordStartAfter = int32_t((packed >> 8) & 0xFF);
        wordStartBefore = int32_t((packed >> 16) & 0xFF);
    }

    // The next atom starts where this one ends and goes on through the text
    // in the same direction (backwards in right-to-left runs).
    void advanceAfterAtom()
    {
        const int32_t step = offsetAfter >= offsetBefore ? 1 : -1;
        left = right;
        wordStartBefore = wordStartAfter;
        offsetBefore = offsetAfter;
        offsetAfter = offsetAfter + step;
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
bool emit(RecordingSink& r, uint8_t code, std::initializer_list<uint64_t> operands = {})
{
    if (r.failed)
        return false;
    const int32_t count = int32_t(operands.size());
    if (!growOperands(r, r.operandsUsed + count) || !growCodes(r, r.codesUsed + 2)) {
        r.failed = true;
        return false;
    }
    for (uint64_t operand : operands)
        r.recording->operands[r.operandsUsed++] = operand;
    r.recording->codes[r.codesUsed++] = code;
    return true;
}

uint64_t asOperand(int32_t value) { return uint64_t(int64_t(value)); }
int32_t fromOperand(uint64_t operand) { return int32_t(int64_t(operand)); }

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

void recordGlyph(LineSink* sink, FontObject* font, uint32_t glyph, int32_t size, const uint8_t* clientArea, int32_t x,
                 int32_t y, int32_t rotation)
{
    RecordingSink& r = self(sink);
    if (font != r.current.font && emit(r, kFont, {uint64_t(reinterpret_cast<uintptr_t>(font))}))
        r.current.font = font;
    if (size != r.current.size && emit(r, kSize, {asOperand(size)}))
        r.current.size = size;
    recordPlacementState(r, clientArea, y, rotation);
    bool emitted = glyph < kWideGlyphStart ? emit(r, uint8_t(kFirstGlyph + glyph), {asOperand(x)})
                                           : emit(r, kWideGlyph, {uint64_t(glyph), asOperand(x)});
    if (emitted)
        r.current.predictRightFromGlyph(x);
}

void recordInlineObject(LineSink* sink, uint32_t code, const uint8_t* clientArea, int32_t x, int32_t y,
                        int32_t rotation)
{
    RecordingSink& r = self(sink);
    recordPlacementState(r, clientArea, y, rotation);
    emit(r, kInlineObject, {asOperand(x), uint64_t(code)});
}

void recordGroupBegin(LineSink* sink, int32_t first, int32_t x, int32_t y, int32_t rotation, int32_t seventh,
                      int32_t eighth)
{
    RecordingSink& r = self(sink);
    recordPlacementState(r, nullptr, y, rotation);
    emit(r, kGroupBegin, {asOperand(x), asOperand(seventh), asOperand(eighth), asOperand(first)});
}

void recordGroupEnd(LineSink* sink) { emit(self(sink), kGroupEnd); }

void recordBoundaryMark(LineSink* sink, int32_t flag) { emit(self(sink), flag ? kMarkInLigature : kMarkCluster); }

void recordAtom(LineSink* sink, int32_t left, int32_t middle, int32_t right, int32_t offsetBefore,
                int32_t offsetAfter, int32_t wordStartBefore, int32_t wordStartAfter, int32_t level)
{
    RecordingSink& r = self(sink);
    CurrentValues& c = r.current;
    if (left != c.left && emit(r, kAtomLeft, {asOperand(left)}))
        c.left = left;
    if (right != c.right && emit(r, kAtomRight, {asOperand(right)})) {
        c.right = right;
        c.middle = (c.left + c.right) / 2;
    }
    if (middle != c.middle && emit(r, kAtomMiddle, {asOperand(middle)}))
        c.middle = middle;
    if (offsetBefore != c.offsetBefore && emit(r, kAtomOffsetBefore, {asOperand(offsetBefore)}))
        c.offsetBefore = offsetBefore;
    if (offsetAfter != c.offsetAfter && emit(r, kAtomOffsetAfter, {asOperand(offsetAfter)}))
        c.offsetAfter = offsetAfter;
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
    CurrentValues c;
    auto deliverAtom = [&] {
        if (ops.atom)
            ops.atom(sink, c.left, c.middle, c.right, c.offsetBefore, c.offsetAfter, c.wordStartBefore,
                       c.wordStartAfter, c.level);
        c.advanceAfterAtom();
    };
    for (;; ++codes) {
        const uint8_t code = *codes;
        // Most of a line is a glyph followed by the previous cluster's atom
        // and a boundary mark: they skip the switch.
        if (code >= kFirstGlyph) {
            const int32_t x = fromOperand(*operand++);
            if (ops.glyph)
                ops.glyph(sink, c.font, uint32_t(code - kFirstGlyph), c.size, c.clientArea, x, c.y, c.rotation);
            c.predictRightFromGlyph(x);
            if (codes[1] == kAtomPacked) {
                c.unpack(*operand++);
                ++codes;
            }
            if (codes[1] != kAtom)
                continue;
            deliverAtom();
            ++codes;
            if (codes[1] != kMarkCluster)
                continue;
            if (ops.boundaryMark)
                ops.boundaryMark(sink, 0);
            ++codes;
            continue;
        }
        switch (code) {
        case kEnd:
            return;
        case kFont:
            c.font = reinterpret_cast<FontObject*>(uintptr_t(*operand++));
            break;
        case kSize:
            c.size = fromOperand(*operand++);
            break;
        case kY:
            c.y = fromOperand(*operand++);
            break;
        case kRotation:
            c.rotation = fromOperand(*operand++);
            break;
        case kClientArea:
            c.clientArea = reinterpret_cast<uint8_t*>(uintptr_t(*operand++));
            break;
        case kAtomLeft:
            c.left = fromOperand(*operand++);
            break;
        case kAtomMiddle:
            c.middle = fromOperand(*operand++);
            break;
        case kAtomRight:
            c.right = fromOperand(*operand++);
            c.middle = (c.left + c.right) / 2;
            break;
        case kAtomOffsetBefore:
            c.offsetBefore = fromOperand(*operand++);
            break;
        case kAtomOffsetAfter:
            c.offsetAfter = fromOperand(*operand++);
            break;
        case kAtomPacked:
            c.unpack(*operand++);
            break;
        case kInlineObject: {
            const int32_t x = fromOperand(operand[0]);
            const uint32_t object = uint32_t(operand[1]);
            operand += 2;
            if (ops.inlineObject)
                ops.inlineObject(sink, object, c.clientArea, x, c.y, c.rotation);
            break;
        }
        case kGroupBegin: {
            const int32_t x = fromOperand(operand[0]);
            const int32_t seventh = fromOperand(operand[1]);
            const int32_t eighth = fromOperand(operand[2]);
            const int32_t first = fromOperand(operand[3]);
            operand += 4;
            if (ops.groupBegin)
                ops.groupBegin(sink, first, x, c.y, c.rotation, seventh, eighth);
            break;
        }
        case kGroupEnd:
            if (ops.groupEnd)
                ops.groupEnd(sink);
            break;
        case kAtom:
            deliverAtom();
            break;
        case kMarkCluster:
        case kMarkInLigature:
            if (ops.boundaryMark)
                ops.boundaryMark(sink, code == kMarkInLigature ? 1 : 0);
            break;
        case kWideGlyph: {
            const uint32_t glyph = uint32_t(operand[0]);
            const int32_t x = fromOperand(operand[1]);
            operand += 2;
            if (ops.glyph)
                ops.glyph(sink, c.font, glyph, c.size, c.clientArea, x, c.y, c.rotation);
            c.predictRightFromGlyph(x);
            break;
        }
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
