/*
 * Collects a glyph's path as pieces of lines, which renderCoverage later turns into pixels. Lines
 * go through cutLine and filePiece into the piece array, while curves are handed to flattenCubic
 * together with the sink. The current point links one element to the next, and lineTo widens the
 * box. After initScanConverter, each glyph needs its elements, then closeScanConverter to fix the
 * pixel box, then the byte count and the rendering; resetScanConverter prepares the next glyph.
 */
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
// At one byte per pixel this is 64 MiB, for example 8192 by 8192.
constexpr int64_t kMaxArea = int64_t(1) << 26;
constexpr ErrorOrigin kOrigin{ErrorModule::kScanConverter, 0};

ScanConverter* converterOf(OutlineSink* sink)
{
    return static_cast<ScanConverter*>(sink);
}

int32_t floorPixel(int64_t v)
{
    return int32_t(v >> 16);
}

// Files the piece between two points of a line that runs up (+1) or down
// (-1): its column is that of its lower end, or the one on the left when the
// piece leaves a column boundary towards smaller x.
[[gnu::always_inline]] inline void filePiece(ScanConverter* c, FixedPoint16 low, FixedPoint16 high, int32_t direction)
{
    // For a piece from x = 2.0 at its low end to 1.5 at its high end, the shift gives column 2,
    // but the piece lies in column 1.
    int32_t column = low.x >> 16;
    if (high.x < low.x && (low.x & 0xFFFF) == 0)
        --column;
    c->pieces.append({low.x, low.y, high.x, high.y, direction, column});
}

void widen(FixedBox& box, FixedPoint16 p)
{
    box.xMin = std::min(box.xMin, p.x);
    box.yMin = std::min(box.yMin, p.y);
    box.xMax = std::max(box.xMax, p.x);
    box.yMax = std::max(box.yMax, p.y);
}

// Cuts the line at every column and row boundary, in the frame where it runs
// towards larger x and y, and files the pieces between the cuts; an end on a
// boundary belongs to the cell before it. Pieces without height are left
// out: they cover nothing.
void cutLine(ScanConverter* c, FixedPoint16 from, FixedPoint16 to)
{
    // Mirroring by sign leaves one case to handle, with dx and dy never negative. A line from x =
    // 3.0 to 1.5 runs from -3.0 to -1.5 here, is cut at -2.0, and the cut is mirrored back to 2.0.
    const int64_t sx = to.x < from.x ? -1 : 1;
    const int64_t sy = to.y < from.y ? -1 : 1;
    const int64_t x0 = sx * from.x, y0 = sy * from.y, x1 = sx * to.x, y1 = sy * to.y;
    const int64_t dx = x1 - x0, dy = y1 - y0;
    if (dx > INT32_MAX || dy > INT32_MAX) {
        latchError(c->error, kLineOverflow);
        return;
    }
    // Subtracting 1 puts an end at exactly 2.0 into cell 1, so the loop makes no cut at the end
    // point itself.
    const int64_t endColumn = (x1 - 1) >> 16;
    const int64_t endRow = (y1 - 1) >> 16;
    if (endColumn == kLastCell || endRow == kLastCell) {
        latchError(c->error, kLineAtLimit);
        return;
    }
    FixedPoint16 previous = from;
    const auto cutAt = [&](FixedPoint16 point) {
        if (point.y != previous.y) {
            if (sy > 0)
                filePiece(c, previous, point, 1);
            else
                filePiece(c, point, previous, -1);
        }
        previous = point;
    };
    int64_t column = x0 >> 16;
    int64_t row = y0 >> 16;
    while (column < endColumn || row < endRow) {
        const int64_t bx = (column + 1) << 16;
        const int64_t by = (row + 1) << 16;
        // -1 means the column boundary comes next, 1 the row boundary and 0 both. An axis already
        // in its last cell is left out, which also keeps the divisions below from dividing by
        // zero.
        int order = column < endColumn ? (row < endRow ? 0 : -1) : 1;
        if (order == 0) {
            // Compares (bx - x0) / dx with (by - y0) / dy by cross-multiplying, which is exact.
            // From (0, 0) to (3, 2) pixels, 1 * 2 is less than 1 * 3, so the column boundary at x
            // = 1 comes first. The limit on dx and dy above keeps the products within 64 bits.
            const int64_t columnFirst = (bx - x0) * dy;
            const int64_t rowFirst = (by - y0) * dx;
            order = columnFirst < rowFirst ? -1 : columnFirst > rowFirst ? 1 : 0;
        }
        int64_t x = bx;
        int64_t y = by;
        // The clamps hold the cut inside the current cell whatever the division rounds to.
        if (order < 0)
            y = std::clamp(y0 + (bx - x0) * dy / dx, row << 16, by);
        else if (order > 0)
            x = std::clamp(x0 + (by - y0) * dx / dy, column << 16, bx);
        if (order <= 0)
            ++column;
        if (order >= 0)
            ++row;
        cutAt({int32_t(sx * x), int32_t(sy * y)});
    }
    // The last piece ends at the given point itself, so rounding does not build up from line to
    // line.
    cutAt(to);
}

// Does not close the previous contour: the producer has to draw the line back to its start.
int32_t moveTo(OutlineSink* sink, const PathElement& e)
{
    ScanConverter* c = converterOf(sink);
    c->current = e.pt1;
    return !hasError(c->error);
}

int32_t lineTo(OutlineSink* sink, const PathElement& e)
{
    ScanConverter* c = converterOf(sink);
    const FixedPoint16 p = e.pt1;
    widen(c->box, p);
    // A horizontal line has no pieces to file, but it still widens the box and moves the current
    // point.
    if (p.y != c->current.y && !hasError(c->error))
        cutLine(c, c->current, p);
    c->current = p;
    return !hasError(c->error);
}

int32_t cubicTo(OutlineSink* sink, const PathElement& e)
{
    ScanConverter* c = converterOf(sink);
    PathElement cubic = e;
    // The curve starts where the last element ended, whatever start the producer supplied.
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

void initScanConverter(ScanConverter* converter, FontEngineClientCallbacks* client, int32_t* error)
{
    converter->handlers = &kHandlers;
    converter->client = client;
    converter->error = error;
    converter->pieces.init(client, error);
    converter->cellHeads.init(client, error);
    converter->pieceLinks.init(client, error);
    converter->cellsUsed.init(client, error);
    converter->cellPieces.init(client, error);
    converter->active.init(client, error);
    converter->leftWinding.init(client, error);
    converter->rightWinding.init(client, error);
    resetScanConverter(converter);
}

void resetScanConverter(ScanConverter* c)
{
    // Keeps the memory for the next glyph.
    c->pieces.clear();
    c->box = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    c->momentum = 0;
    c->pixelXMin = c->pixelYMin = c->pixelXMax = c->pixelYMax = 0;
    c->current = {};
}

void closeScanConverter(ScanConverter* c)
{
    const FixedBox& box = c->box;
    // The box is still inverted when no line has arrived; such a glyph gets an empty pixel box and
    // 0 bytes.
    if (box.xMax < box.xMin || box.yMax < box.yMin) {
        c->pixelXMin = c->pixelYMin = c->pixelXMax = c->pixelYMax = 0;
        return;
    }
    c->pixelXMin = floorPixel(box.xMin);
    c->pixelYMin = floorPixel(box.yMin);
    // The maxima round up and are exclusive: 2.25 gives 3, while 2.0 stays 2. The sum is taken in
    // 64 bits because it can pass INT32_MAX.
    c->pixelXMax = int32_t((int64_t(box.xMax) + 0xFFFF) >> 16);
    c->pixelYMax = int32_t((int64_t(box.yMax) + 0xFFFF) >> 16);
}

// Call it after closeScanConverter. A blank glyph also gives 0, so only the error word tells it
// from a failure.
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
    c->pieces.release();
    c->cellHeads.release();
    c->pieceLinks.release();
    c->cellsUsed.release();
    c->cellPieces.release();
    c->active.release();
    c->leftWinding.release();
    c->rightWinding.release();
}

} // namespace fontengine
