#include "player/text/fontengine/scaler/ScanConverter.h"

#include <algorithm>

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/scaler/CurveConversion.h"

namespace fontengine {
namespace {

constexpr int32_t kLineOverflow = 0x017C2F11;
constexpr int32_t kLineAtLimit = 0x01822F11;
constexpr int32_t kQuadraticNotFlat = 0x02892F0F;
constexpr int32_t kCubicNotFlat = 0x02952F0F;
constexpr int32_t kLastCell = 0x7FFF;
// A bitmap larger than this on a side or in area is no glyph.
constexpr int64_t kMaxSide = 0x8000;
constexpr int64_t kMaxArea = int64_t(1) << 26;
constexpr ErrorOrigin kOrigin{ErrorModule::kScanConverter, 0};

enum Direction : int32_t { kNone = 0, kUp = 1, kDown = 2 };

ScanConverter* converterOf(OutlineSink* sink)
{
    return static_cast<ScanConverter*>(sink);
}

int32_t floorPixel(int64_t v)
{
    return int32_t(v >> 16);
}

bool filedBefore(const ScanConverter::FiledPiece& a, const ScanConverter::FiledPiece& b)
{
    if (a.column != b.column)
        return a.column < b.column;
    return a.piece.yLow != b.piece.yLow ? a.piece.yLow < b.piece.yLow : a.piece.xLow < b.piece.xLow;
}

GrowArray<ScanConverter::FiledPiece>* bucketFor(ScanConverter* c, int32_t row)
{
    // Emptied buckets of earlier glyphs serve any rows: the first row filed
    // anchors the table in its middle, so that it rarely grows at the front.
    if (!c->rowsAnchored) {
        c->topRow = int32_t(std::max<int64_t>(int64_t(row) - int64_t(c->rows.count() / 2), INT32_MIN));
        c->rowsAnchored = 1;
    }
    while (row < c->topRow) {
        GrowArray<ScanConverter::FiledPiece> bucket;
        bucket.init(c->client, c->error);
        // An empty bucket at the end keeps its memory by moving to the front.
        const uint64_t count = c->rows.count();
        if (count > 0 && c->rows[count - 1].count() == 0) {
            bucket = c->rows[count - 1];
            c->rows.remove(count - 1);
        }
        if (!c->rows.insert(0, bucket))
            return nullptr;
        --c->topRow;
    }
    while (int64_t(row) - c->topRow >= int64_t(c->rows.count())) {
        GrowArray<ScanConverter::FiledPiece> bucket;
        bucket.init(c->client, c->error);
        if (!c->rows.append(bucket))
            return nullptr;
    }
    return &c->rows[uint64_t(row - c->topRow)];
}

[[gnu::always_inline]] inline void filePoint(ScanConverter* c, int64_t index)
{
    const ScanConverter::Piece piece = c->pieceAt(index);
    if (piece.direction == 0)
        return;
    const int32_t row = floorPixel(piece.yLow);
    const uint64_t slotInTable = uint64_t(int64_t(row) - c->topRow);
    GrowArray<ScanConverter::FiledPiece>* bucket =
        c->rowsAnchored && slotInTable < c->rows.count() ? &c->rows[slotInTable] : bucketFor(c, row);
    if (!bucket)
        return;
    const ScanConverter::FiledPiece filed{piece, ScanConverter::pieceColumn(piece)};
    // A contour mostly files its pieces of a row in order, so a piece rarely
    // passes more than a few others on its way from the end; ties stay
    // behind the pieces filed before them.
    if (!bucket->append(filed))
        return;
    ScanConverter::FiledPiece* pieces = bucket->data();
    uint64_t slot = bucket->count() - 1;
    for (; slot > 0 && filedBefore(filed, pieces[slot - 1]); --slot)
        pieces[slot] = pieces[slot - 1];
    pieces[slot] = filed;
}

// The pending point now has a successor: file it, and the newest point
// becomes pending.
void fileStep(ScanConverter* c)
{
    if (c->firstPointFiled)
        filePoint(c, c->pendingIndex);
    c->firstPointFiled = 1;
    c->pendingIndex = int64_t(c->points.count()) - 1;
}

void addPoint(ScanConverter* c, FixedPoint16 p)
{
    c->points.append(p);
}

[[gnu::always_inline]] inline void addAndFile(ScanConverter* c, FixedPoint16 p)
{
    addPoint(c, p);
    fileStep(c);
}

void widen(FixedBox& box, FixedPoint16 p)
{
    box.xMin = std::min(box.xMin, p.x);
    box.yMin = std::min(box.yMin, p.y);
    box.xMax = std::max(box.xMax, p.x);
    box.yMax = std::max(box.yMax, p.y);
}

// Cuts the line at every column and row boundary, in the frame where it runs
// towards larger x and y; an end on a boundary belongs to the cell before it.
bool cutLine(ScanConverter* c, FixedPoint16 from, FixedPoint16 to)
{
    const int64_t sx = to.x < from.x ? -1 : 1;
    const int64_t sy = to.y < from.y ? -1 : 1;
    const int64_t x0 = sx * from.x, y0 = sy * from.y, x1 = sx * to.x, y1 = sy * to.y;
    const int64_t dx = x1 - x0, dy = y1 - y0;
    if (dx > INT32_MAX || dy > INT32_MAX) {
        latchError(c->error, kLineOverflow);
        return false;
    }
    const int64_t endColumn = (x1 - 1) >> 16;
    const int64_t endRow = (y1 - 1) >> 16;
    if (endColumn == kLastCell || endRow == kLastCell) {
        latchError(c->error, kLineAtLimit);
        return false;
    }
    int64_t column = x0 >> 16;
    int64_t row = y0 >> 16;
    while ((column < endColumn || row < endRow) && !hasError(c->error)) {
        const int64_t bx = (column + 1) << 16;
        const int64_t by = (row + 1) << 16;
        int order = column < endColumn ? (row < endRow ? 0 : -1) : 1;
        if (order == 0) {
            const int64_t columnFirst = (bx - x0) * dy;
            const int64_t rowFirst = (by - y0) * dx;
            order = columnFirst < rowFirst ? -1 : columnFirst > rowFirst ? 1 : 0;
        }
        int64_t x = bx;
        int64_t y = by;
        if (order < 0)
            y = std::clamp(y0 + (bx - x0) * dy / dx, row << 16, by);
        else if (order > 0)
            x = std::clamp(x0 + (by - y0) * dx / dy, column << 16, bx);
        if (order <= 0)
            ++column;
        if (order >= 0)
            ++row;
        addAndFile(c, {int32_t(sx * x), int32_t(sy * y)});
    }
    return !hasError(c->error);
}

int32_t moveTo(OutlineSink* sink, const PathElement& e)
{
    ScanConverter* c = converterOf(sink);
    c->contourStart = e.pt1;
    if (int64_t(c->points.count()) > c->contourFirstIndex)
        addPoint(c, c->current);
    c->contourFirstIndex = int64_t(c->points.count());
    c->contourStartPending = 1;
    c->current = e.pt1;
    c->direction = kNone;
    return !hasError(c->error);
}

int32_t lineTo(OutlineSink* sink, const PathElement& e)
{
    ScanConverter* c = converterOf(sink);
    const FixedPoint16 p = e.pt1;
    widen(c->box, p);
    if (p.y == c->current.y) {
        c->current = p;
        c->direction = kNone;
        return !hasError(c->error);
    }
    const int32_t direction = p.y > c->current.y ? kUp : kDown;
    if (direction != c->direction) {
        if (c->contourStartPending) {
            addPoint(c, c->current);
            c->contourStartPending = 0;
        }
        addAndFile(c, c->current);
        c->direction = direction;
    }
    if (cutLine(c, c->current, p))
        addAndFile(c, p);
    c->current = p;
    return !hasError(c->error);
}

int32_t cubicTo(OutlineSink* sink, const PathElement& e)
{
    ScanConverter* c = converterOf(sink);
    PathElement cubic = e;
    cubic.pt0 = c->current;
    if (flattenCubic(sink, cubic, 0))
        return !hasError(c->error);
    latchError(c->error, kCubicNotFlat);
    return 0;
}

int32_t quadTo(OutlineSink* sink, const PathElement& e)
{
    ScanConverter* c = converterOf(sink);
    PathElement quadratic = e;
    quadratic.pt0 = c->current;
    if (flattenCubic(sink, raiseQuadraticToCubic(quadratic), 0))
        return !hasError(c->error);
    latchError(c->error, kQuadraticNotFlat);
    return 0;
}

constexpr OutlineSinkHandlers kHandlers = {moveTo, lineTo, quadTo, cubicTo};

} // namespace

ScanConverter::Piece ScanConverter::pieceAt(int64_t index) const
{
    const FixedPoint16* at = &points[uint64_t(index)];
    const FixedPoint16 p = at[0];
    const FixedPoint16 next = at[1];
    if (next.y > p.y)
        return {p.x, p.y, next.x, next.y, 1};
    if (index > 0 && at[-1].y > p.y)
        return {p.x, p.y, at[-1].x, at[-1].y, -1};
    return {p.x, p.y, p.x, p.y, 0};
}

int32_t ScanConverter::pieceColumn(const Piece& piece)
{
    const int32_t column = piece.xLow >> 16;
    return piece.xHigh < piece.xLow && (piece.xLow & 0xFFFF) == 0 ? column - 1 : column;
}

void initScanConverter(ScanConverter* converter, FontEngineClientCallbacks* client, int32_t* error)
{
    converter->handlers = &kHandlers;
    converter->client = client;
    converter->error = error;
    converter->points.init(client, error);
    converter->rows.init(client, error);
    converter->cellPieces.init(client, error);
    converter->active.init(client, error);
    converter->leftWinding.init(client, error);
    converter->rightWinding.init(client, error);
    resetScanConverter(converter);
}

void resetScanConverter(ScanConverter* c)
{
    for (uint64_t i = 0; i < c->rows.count(); ++i)
        c->rows[i].clear();
    c->points.clear();
    c->box = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    c->momentum = 0;
    c->pixelXMin = c->pixelYMin = c->pixelXMax = c->pixelYMax = 0;
    c->current = {};
    c->contourStart = {};
    c->pendingIndex = 0;
    c->contourFirstIndex = 0;
    c->firstPointFiled = 0;
    c->direction = kNone;
    c->contourStartPending = 1;
    c->topRow = 0;
    c->rowsAnchored = 0;
}

void closeScanConverter(ScanConverter* c)
{
    if (c->firstPointFiled)
        addAndFile(c, c->current);
    const FixedBox& box = c->box;
    if (box.xMax < box.xMin || box.yMax < box.yMin) {
        c->pixelXMin = c->pixelYMin = c->pixelXMax = c->pixelYMax = 0;
        return;
    }
    c->pixelXMin = floorPixel(box.xMin);
    c->pixelYMin = floorPixel(box.yMin);
    c->pixelXMax = int32_t((int64_t(box.xMax) + 0xFFFF) >> 16);
    c->pixelYMax = int32_t((int64_t(box.yMax) + 0xFFFF) >> 16);
}

uint64_t scanConverterByteCount(ScanConverter* c)
{
    if (hasError(c->error))
        return 0;
    const int64_t width = int64_t(c->pixelXMax) - c->pixelXMin;
    const int64_t height = int64_t(c->pixelYMax) - c->pixelYMin;
    if (width > kMaxSide || height > kMaxSide || width * height > kMaxArea) {
        raiseError(c->error, kOrigin, ErrorKind::kOutOfRange);
        return 0;
    }
    return uint64_t(width * height);
}

void freeScanConverter(ScanConverter* c)
{
    for (uint64_t i = 0; i < c->rows.count(); ++i)
        c->rows[i].release();
    c->rows.release();
    c->points.release();
    c->cellPieces.release();
    c->active.release();
    c->leftWinding.release();
    c->rightWinding.release();
}

} // namespace fontengine
