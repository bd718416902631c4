/*
 * Turns a rectangle into four transformed sides, which go either to a line stroker as segments or
 * to the front of an edge list as records running from smaller to larger y. Level sides are left
 * out of the list unless a drawing is being recorded, so an upright rectangle normally leaves two
 * edges. The last function relies on that: it recognises such a pair and moves it onto whole
 * device pixels.
 */
#include "player/display/RectangleEdges.h"

#include <new>
#include <utility>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/EdgeBuilder.h"
#include "player/display/LineStroker.h"
#include "player/geom/Curve.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "vm/gc/FixedAlloc.h"

namespace coreplayer {

namespace {

constexpr uint8_t kNonZeroSide = 2;
constexpr uint8_t kEvenOddSide = 1;
// Scripts that read a drawing back from this version see the sides drawn
// the other way round.
constexpr int32_t kReversedSidesVersion = 9;

// The factor must be a power of two for the mask to work. Negative values go down too: at factor
// 4, 5 becomes 4 and -5 becomes -8.
int32_t roundDown(int32_t value, int32_t factor)
{
    return value & ~(factor - 1);
}

int32_t roundUp(int32_t value, int32_t factor)
{
    return (value + factor - 1) & ~(factor - 1);
}

bool recording(const DisplayList* list)
{
    return list && list->recordingDrawing();
}

// A bitmap drawn smaller than its pixels, smoothed and translucent, whose
// edges would otherwise fade across a device pixel.
bool snapsToPixels(const RColor* color, const MATRIX& matrix, int32_t factor)
{
    // At factor 1 rounding would change nothing, and a matrix with b or c set can give slanted
    // sides, which have no single pixel line to go to.
    if (factor == 1 || matrix.b != 0 || matrix.c != 0 || !color || color->kind() != RColor::kBitmap)
        return false;
    const BitmapFill& record = *color->bitmapFill();
    const bool smoothed = !(record.fillType & BitmapFill::kNotSmoothed);
    return smoothed && color->blend() != RColor::kOpaque && record.a > MATRIX::kOne && record.d > MATRIX::kOne;
}

} // namespace

void addLineEdge(const SPOINT& from, const SPOINT& to, RColor* color, uint8_t fillSide, DisplayList* displayList,
                 REdge** edges, LineStroker* stroker, CorePlayer& player)
{
    // With a stroker the segment goes there alone; the edge list, colour and fill side are not
    // used.
    if (stroker) {
        CURVE segment;
        CURVE::setLine(segment, from, to);
        stroker->addSegment(segment);
        return;
    }
    if (from.y == to.y && !recording(displayList))
        return;
    void* block = EdgeBuilder::edgeBlocks(player).alloc(TVgc::FixedAlloc::kCanFail);
    // The allocation may fail, and then the side is left out and the list stays as it was.
    if (!block)
        return;
    auto* edge = new (block) REdge;
    SPOINT top = from;
    SPOINT bottom = to;
    edge->direction = 1;
    // Edges are stored with y1 <= y2, and direction keeps the way the side was drawn: (0, 100) to
    // (0, 0) is stored as y 0 to 100 with direction 255. A recorded level side is not swapped and
    // keeps 1.
    if (top.y > bottom.y) {
        std::swap(top, bottom);
        edge->direction = 255;
    }
    edge->x1 = top.x;
    edge->y1 = top.y;
    edge->x2 = bottom.x;
    edge->y2 = bottom.y;
    // The midpoint as control keeps the record straight even when it is read as a curve.
    edge->cx = (top.x + bottom.x) / 2;
    edge->cy = (top.y + bottom.y) / 2;
    edge->isLine = true;
    edge->fill0 = color;
    edge->rule = fillSide;
    // Added at the front, so the list holds the sides in the reverse of the order they were added.
    edge->next = *edges;
    *edges = edge;
}

void buildRectangleEdges(const SRECT& rect, const MATRIX& matrix, RColor* color, DisplayList* displayList,
                         REdge** edges, LineStroker* stroker, CorePlayer& player, const SBitmapCore* bitmap)
{
    if (stroker)
        stroker->setLineStyle(1, color);
    SPOINT p[4];
    const SPOINT corners[4] = {{rect.xmin, rect.ymax}, {rect.xmax, rect.ymax}, {rect.xmax, rect.ymin}, {rect.xmin, rect.ymin}};
    for (int32_t i = 0; i < 4; ++i)
        MATRIX::transformPoint(matrix, corners[i], p[i]);
    const int32_t factor = DisplayList::getAntialiasFactor(displayList, &player);
    if (displayList && bitmap && snapsToPixels(color, matrix, factor)) {
        // Corners from xmin and ymin go down and those from xmax and ymax go up, so at factor 4 a
        // span from 5 to 10 becomes 4 to 12.
        p[3].x = roundDown(p[3].x, factor);
        p[0].x = roundDown(p[0].x, factor);
        p[3].y = roundDown(p[3].y, factor);
        p[2].y = roundDown(p[2].y, factor);
        p[0].y = roundUp(p[0].y, factor);
        p[1].x = roundUp(p[1].x, factor);
        p[1].y = roundUp(p[1].y, factor);
        p[2].x = roundUp(p[2].x, factor);
    }
    if (recording(displayList) && player.currentSwfVersion() >= kReversedSidesVersion) {
        // Visits the corners 2, 3, 0, 1, 2, while the other branch goes 0, 3, 2, 1, 0. In both,
        // each side starts where the one before ended, so a stroker receives one connected
        // outline.
        for (int32_t from : {2, 3, 0, 1})
            addLineEdge(p[from], p[(from + 1) % 4], color, kEvenOddSide, displayList, edges, stroker, player);
    } else {
        for (int32_t from : {0, 3, 2, 1})
            addLineEdge(p[from], p[(from + 3) % 4], color, kNonZeroSide, displayList, edges, stroker, player);
    }
    if (stroker)
        stroker->finishStroke();
}

void snapRectangleEdges(REdge* edges, int32_t antialiasFactor)
{
    // Only a list of exactly two edges goes on; below, both must be upright lines over the same y
    // range.
    if (!edges || !edges->next || edges->next->next)
        return;
    REdge* left = edges;
    REdge* right = edges->next;
    const auto vertical = [](const REdge* e) { return e->isLine && e->x1 == e->x2; };
    if (!vertical(left) || !vertical(right) || left->y1 != right->y1 || left->y2 != right->y2)
        return;
    if (left->x1 > right->x1)
        std::swap(left, right);
    const int32_t f = antialiasFactor;
    // Here the sides move inwards: at factor 4, 5 and 30 are more than 16 apart and become 8 and
    // 28. Each side moves by less than f, so the limit of 4 * f keeps them from meeting or
    // crossing.
    if (right->x1 - left->x1 > 4 * f) {
        left->x1 = left->x2 = left->cx = roundUp(left->x1, f);
        right->x1 = right->x2 = right->cx = roundDown(right->x1, f);
    }
    // Both edges share y1 and y2, so testing the left one decides for the pair, and they stay
    // equal after rounding.
    if (left->y2 - left->y1 > 4 * f) {
        for (REdge* e : {left, right}) {
            e->y1 = roundUp(e->y1, f);
            e->y2 = roundDown(e->y2, f);
            e->cy = (e->y1 + e->y2) / 2;
        }
    }
}

} // namespace coreplayer
