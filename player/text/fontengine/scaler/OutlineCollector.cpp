#include "player/text/fontengine/scaler/OutlineCollector.h"

#include <algorithm>
#include <cstring>

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/scaler/CurveConversion.h"

namespace fontengine {
namespace {

constexpr int32_t kBufferGrowFailed = 0x00722E0E;
constexpr int32_t kFlatteningFailed = 0x01512E0F;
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

void writeWord(OutlineCollector* c, int32_t word)
{
    if (c->overflowing)
        c->overflow.append(word);
    else
        *c->cursor++ = word;
}

int32_t store(OutlineSink* sink, const PathElement& e)
{
    OutlineCollector* c = collectorOf(sink);
    if (!c->overflowing && c->bufferEnd - c->cursor < kWordsPerElement)
        c->overflowing = 1;
    const int pointCount = e.type == PathElement::kQuadratic ? 2 : e.type == PathElement::kCubic ? 3 : 1;
    const FixedPoint16 points[3] = {e.pt1, e.pt2, e.pt3};
    writeWord(c, e.type);
    for (int i = 0; i < pointCount; ++i) {
        writeWord(c, points[i].x);
        writeWord(c, points[i].y);
        if (e.type != PathElement::kMove)
            widen(c->box, points[i]);
    }
    GlyphOutline* outline = c->outline;
    switch (e.type) {
    case PathElement::kMove: ++outline->moveCount; break;
    case PathElement::kLine: ++outline->lineCount; break;
    case PathElement::kQuadratic: ++outline->quadCount; break;
    default: ++outline->cubicCount; break;
    }
    return !hasError(c->error);
}

int32_t splitThenStore(OutlineSink* sink, const PathElement& e)
{
    return splitCubicToQuadratics(sink, e);
}

int32_t raiseThenStore(OutlineSink* sink, const PathElement& e)
{
    return store(sink, raiseQuadraticToCubic(e));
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

constexpr OutlineSinkHandlers kQuadraticHandlers = {store, store, store, splitThenStore};
constexpr OutlineSinkHandlers kCubicHandlers = {store, store, raiseThenStore, store};
constexpr OutlineSinkHandlers kLineHandlers = {store, store, raiseThenFlatten, flattenCubicToLines};

const OutlineSinkHandlers* handlersFor(int32_t curveMode)
{
    switch (curveMode) {
    case OutlineCollector::kCubic: return &kCubicHandlers;
    case OutlineCollector::kLines: return &kLineHandlers;
    default: return &kQuadraticHandlers;
    }
}

} // namespace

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
    collector->overflow.clear();
    collector->box = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    collector->momentum = 0;
    outline->moveCount = outline->lineCount = outline->quadCount = outline->cubicCount = 0;
}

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
        outline->words = static_cast<int32_t*>(words);
        outline->capacity = total * 4;
        std::memcpy(outline->words + used, collector->overflow.data(), extra * 4);
    }
    outline->wordCount = int32_t(total);
}

void freeOutlineCollector(OutlineCollector* collector)
{
    collector->overflow.release();
}

} // namespace fontengine
