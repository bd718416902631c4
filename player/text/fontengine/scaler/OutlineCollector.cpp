/*
 * Acts as the sink for a glyph's path: the producer calls one handler per element, and the table
 * picked by the curve mode decides whether the element is stored as it is or converted first.
 * Stored elements pass through store, which widens the box, writes the words and counts the
 * element in the outline. The order is initOutlineCollector once, then resetOutlineCollector, the
 * elements and finishOutline for each glyph, and freeOutlineCollector at the end.
 */
#include "player/text/fontengine/scaler/OutlineCollector.h"

#include <algorithm>
#include <cstring>

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/scaler/CurveConversion.h"

namespace fontengine {
namespace {

constexpr int32_t kBufferGrowFailed = 0x00722E0E;
constexpr int32_t kFlatteningFailed = 0x01512E0F;
// The longest element, a cubic, takes 1 + 2 * 3 = 7 words, so 8 free words are enough for an
// element of any type.
constexpr int64_t kWordsPerElement = 8;

OutlineCollector* collectorOf(OutlineSink* sink)
{
    return static_cast<OutlineCollector*>(sink);
}

void widen(FixedBox& box, FixedPoint16 p)
{
    box.xMin = std::min(box.xMin, p.x);
    box.yMin = std::min(box.yMin, p.y);
    box.xMax = std::max(box.xMax, p.x);
    box.yMax = std::max(box.yMax, p.y);
}

// One element's words, written in the caller's buffer while every element
// so far had room there, in the overflow array from the first that did not.
template <int WordCount>
void writeWords(OutlineCollector* c, const int32_t (&words)[WordCount])
{
    // The flag stays set until the next reset. If a later, shorter element went back to the
    // buffer, it would land ahead of words already in the overflow, because finishing puts the
    // overflow last. With room for 10 words, a first move takes 3 and leaves 7, so the next
    // element already overflows. A null buffer has no room and overflows at once.
    if (!c->overflowing && c->bufferEnd - c->cursor < kWordsPerElement)
        c->overflowing = 1;
    if (c->overflowing) {
        // A failed append is not checked here; it latches into the error word, which store reads
        // before it answers.
        for (int32_t word : words)
            c->overflow.append(word);
        return;
    }
    for (int i = 0; i < WordCount; ++i)
        c->cursor[i] = words[i];
    c->cursor += WordCount;
}

template <int32_t Type>
constexpr int kPointCount = Type == PathElement::kQuadratic ? 2 : Type == PathElement::kCubic ? 3 : 1;

template <int32_t Type>
constexpr int32_t GlyphOutline::*kElementCount = Type == PathElement::kMove      ? &GlyphOutline::moveCount
                                               : Type == PathElement::kLine      ? &GlyphOutline::lineCount
                                               : Type == PathElement::kQuadratic ? &GlyphOutline::quadCount
                                                                                 : &GlyphOutline::cubicCount;

// A handler per element type: the sink's handler table says what kind of
// element each call brings.
template <int32_t Type>
int32_t store(OutlineSink* sink, const PathElement& e)
{
    OutlineCollector* c = collectorOf(sink);
    const FixedPoint16 points[3] = {e.pt1, e.pt2, e.pt3};
    // The type comes first, then x and y of each point: a line to (1.0, 2.0) becomes 2, 0x10000,
    // 0x20000. The start point pt0 is not written, so a reader has to carry it over from the
    // element before.
    int32_t words[1 + 2 * kPointCount<Type>] = {Type};
    for (int i = 0; i < kPointCount<Type>; ++i) {
        words[1 + 2 * i] = points[i].x;
        words[2 + 2 * i] = points[i].y;
        // A move alone draws nothing and leaves the box as it is. Control points of curves do
        // count, so the box encloses a curve but can be larger than it.
        if (Type != PathElement::kMove)
            widen(c->box, points[i]);
    }
    writeWords(c, words);
    // Counts go by the type stored, not the type received: a quadratic raised in cubic mode adds
    // to cubicCount.
    ++(c->outline->*kElementCount<Type>);
    return !hasError(c->error);
}

int32_t splitThenStore(OutlineSink* sink, const PathElement& e)
{
    return splitCubicToQuadratics(sink, e);
}

int32_t raiseThenStore(OutlineSink* sink, const PathElement& e)
{
    return store<PathElement::kCubic>(sink, raiseQuadraticToCubic(e));
}

int32_t flattenCubicToLines(OutlineSink* sink, const PathElement& e)
{
    if (flattenCubic(sink, e, 0))
        return 1;
    latchError(collectorOf(sink)->error, kFlatteningFailed);
    return 0;
}

int32_t raiseThenFlatten(OutlineSink* sink, const PathElement& e)
{
    return flattenCubicToLines(sink, raiseQuadraticToCubic(e));
}

constexpr auto storeMove = store<PathElement::kMove>;
constexpr auto storeLine = store<PathElement::kLine>;
// The entries follow the field order of OutlineSinkHandlers: move, line, quadratic, cubic. A curve
// type that the mode keeps goes straight to store; the other one passes through a conversion.
constexpr OutlineSinkHandlers kQuadraticHandlers = {storeMove, storeLine, store<PathElement::kQuadratic>,
                                                    splitThenStore};
constexpr OutlineSinkHandlers kCubicHandlers = {storeMove, storeLine, raiseThenStore, store<PathElement::kCubic>};
constexpr OutlineSinkHandlers kLineHandlers = {storeMove, storeLine, raiseThenFlatten, flattenCubicToLines};

const OutlineSinkHandlers* handlersFor(int32_t curveMode)
{
    switch (curveMode) {
    case OutlineCollector::kCubic: return &kCubicHandlers;
    case OutlineCollector::kLines: return &kLineHandlers;
    // An unknown mode is treated as quadratic.
    default: return &kQuadraticHandlers;
    }
}

} // namespace

// Leaves the outline pointer unset, and store writes through it, so a reset must come before the
// first element.
void initOutlineCollector(OutlineCollector* collector, FontEngineClientCallbacks* client, int32_t* error)
{
    collector->handlers = &kQuadraticHandlers;
    collector->client = client;
    collector->error = error;
    collector->overflow.init(client, error);
}

void resetOutlineCollector(OutlineCollector* collector, GlyphOutline* outline, int32_t curveMode)
{
    collector->handlers = handlersFor(curveMode);
    collector->outline = outline;
    collector->bufferStart = outline->words;
    collector->bufferCapacity = outline->capacity;
    collector->cursor = outline->words;
    // Whole words only: a capacity that is no multiple of 4 ends before its tail.
    collector->bufferEnd = outline->words ? outline->words + outline->capacity / 4 : nullptr;
    collector->overflowing = 0;
    // Only the count drops; the overflow memory is reused for the next glyph.
    collector->overflow.clear();
    // An inverted box, so that the first point widened into it sets all four sides.
    collector->box = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    collector->momentum = 0;
    outline->moveCount = outline->lineCount = outline->quadCount = outline->cubicCount = 0;
}

// The outline must be the one given to the last reset, since the words used are measured from that
// buffer's start. With 20 words in the buffer and 7 in the overflow, the buffer becomes 27 words
// or 108 bytes, and the overflow is copied to index 20. Nothing is returned, so callers learn of a
// failure from the error word.
void finishOutline(OutlineCollector* collector, FontEngineClientCallbacks* output, GlyphOutline* outline)
{
    const uint64_t used = uint64_t(collector->cursor - collector->bufferStart);
    const uint64_t extra = collector->overflow.count();
    const uint64_t total = used + extra;
    if (extra != 0) {
        void* words = output->reallocate(output, outline->words, total * 4);
        if (!words) {
            latchError(collector->error, kBufferGrowFailed);
            return;
        }
        // The block may have moved, which leaves the collector's own cursor and bounds pointing at
        // the old one until the next reset.
        outline->words = static_cast<int32_t*>(words);
        outline->capacity = total * 4;
        std::memcpy(outline->words + used, collector->overflow.data(), extra * 4);
    }
    outline->wordCount = int32_t(total);
}

void freeOutlineCollector(OutlineCollector* collector)
{
    // The overflow is all the collector owns; the outline's words stay with the caller.
    collector->overflow.release();
}

} // namespace fontengine
