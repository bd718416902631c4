/*
 * Turns outline curves into REdge records on a chain, each running downwards in y with its drawn
 * direction noted. processPiece is the centre: it reverses upward curves, splits those that turn
 * in y or are too large, fits them to the clip and to the old coordinate range, then adds them to
 * the fills' bounds and emits them. Every split goes back through processPiece by way of
 * processSplit, which counts the depth. While a drawing is being recorded, curves skip the
 * reversal, the size splits and the clip. Edges come from a per-player block allocator and must go
 * back through freeEdges.
 */
#include "player/display/EdgeBuilder.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/geom/FixedPoint.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "vm/gc/FixedAlloc.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer {

namespace {

bool fitsInt16(int32_t v)
{
    // The xor folds negative values onto 0 and up, so one comparison covers both ends: -32768
    // becomes 32767 and fits, -32769 becomes 32768 and does not.
    return (v ^ (v >> 31)) < 0x8000;
}

bool fitsInt16(const CURVE& c)
{
    return fitsInt16(c.anchor1.x) && fitsInt16(c.anchor1.y) && fitsInt16(c.control.x) && fitsInt16(c.control.y) &&
           fitsInt16(c.anchor2.x) && fitsInt16(c.anchor2.y);
}

int64_t extent(int32_t from, int32_t to)
{
    // Widened first, because the distance between two 32-bit coordinates can exceed 32 bits.
    return std::llabs(int64_t{to} - from);
}

// The parameter of the curve's extremum in y, 16.16; the curve's control
// point lies outside its anchors' rows, so it is inside (0, 1) unless the
// arithmetic saturates.
int32_t yExtremum(const CURVE& c)
{
    if (c.anchor1.y == c.control.y)
        return 0;
    // The slope in y is zero at t = n / den. For rows 0, 100 (control) and 50, n is -100 and den
    // is -150, so t is 2/3, about 43690 in 16.16.
    const int64_t n = int64_t{c.anchor1.y} - c.control.y;
    const int64_t den = int64_t{c.anchor1.y} - 2 * int64_t{c.control.y} + c.anchor2.y;
    if (den == 0)
        return n < 0 ? INT32_MIN : INT32_MAX;
    if (n >= INT32_MIN && n <= INT32_MAX && den >= INT32_MIN && den <= INT32_MAX)
        return fixedDiv(static_cast<int32_t>(n), static_cast<int32_t>(den));
    // Here n is at most 33 bits wide, so multiplying it by 0x10000 still fits in 64 bits.
    return static_cast<int32_t>(n * 0x10000 / den);
}

bool isPatternFill(const RColor* fill)
{
    return fill->kind() == RColor::kBitmap || fill->kind() == RColor::kGradient;
}

} // namespace

EdgeBuilder::EdgeBuilder(CorePlayer* player, DisplayList* displayList, REdge** edgeChain)
    : swfVersion(player->currentSwfVersion()), m_player(player), m_displayList(displayList), m_edgeChain(edgeChain)
{
    MATRIX::setIdentity(matrix, player);
}

TVgc::FixedAlloc& EdgeBuilder::edgeBlocks(CorePlayer& player)
{
    // Created on first use and shared by all builders of the same player. Edges must be freed with
    // the player they were made for, since their blocks belong to its allocator.
    if (!player.registries().edgeBlocks)
        player.registries().edgeBlocks = new TVgc::FixedAlloc(sizeof(REdge), TVgc::GCHeap::instance());
    return *player.registries().edgeBlocks;
}

void EdgeBuilder::freeEdges(CorePlayer& player, REdge*& chain)
{
    TVgc::FixedAlloc& blocks = edgeBlocks(player);
    while (chain) {
        // The successor is read before the edge is destroyed. The destructor is called by hand
        // because emit builds edges in place in allocator blocks; at the end the caller's chain
        // pointer is null.
        REdge* next = chain->next;
        chain->~REdge();
        blocks.free(chain);
        chain = next;
    }
}

bool EdgeBuilder::keepsCurvesAsDrawn() const
{
    if (m_displayList && m_displayList->recordingDrawing())
        return true;
    const DisplayList* main = m_player->mainDisplayList();
    return main && main->recordingDrawing();
}

void EdgeBuilder::addCurve(const CURVE& curve)
{
    processPiece(curve);
}

void EdgeBuilder::processPiece(const CURVE& curve)
{
    // A recorded curve keeps its drawn order and is emitted with direction 1, even if it runs
    // upwards or is level. For versions below 13 it must still fit the old range, and may be split
    // for that.
    if (keepsCurvesAsDrawn()) {
        CURVE piece = curve;
        if (swfVersion < 13 && !fitOldRange(piece, 1))
            return;
        accumulateBounds(piece);
        emit(piece, 1, piece.isLine);
        return;
    }
    CURVE piece = curve;
    // Level curves count as downward. After the reversal anchor1 is the upper end, which the tests
    // below rely on.
    const int8_t direction = curve.anchor1.y <= curve.anchor2.y ? 1 : -1;
    if (direction < 0)
        CURVE::reverse(piece);
    // These are references into piece, so the test for a level piece further down sees the rows as
    // fitClip left them.
    const SPOINT& top = piece.anchor1;
    const SPOINT& bottom = piece.anchor2;
    if (!piece.isLine) {
        int32_t& cy = piece.control.y;
        if (cy < top.y || cy > bottom.y) {
            // Rounding leaves the control a unit or two outside; more is a
            // real turn in y, split at its extremum.
            if (int64_t{top.y} - cy <= 2 && cy < top.y) {
                cy = top.y;
            } else if (int64_t{cy} - bottom.y <= 2 && cy > bottom.y) {
                cy = bottom.y;
            } else {
                // Both parts then run one way in y. With rows 0, 100 and 50 the curve turns near
                // row 67, giving one part from 0 down to 67 and one from 67 back up to 50, which
                // gets the opposite direction.
                CURVE first, second;
                CURVE::splitAt(piece, yExtremum(piece), first, second);
                processSplit(first, second, direction);
                return;
            }
        }
        // Subtracting as unsigned lets the height wrap without undefined behaviour. From
        // -2,000,000,000 to 2,000,000,000 it wraps to -294,967,296, and the sign test below
        // catches that as too tall.
        const int32_t height = static_cast<int32_t>(static_cast<uint32_t>(bottom.y) - static_cast<uint32_t>(top.y));
        const bool overflowed = bottom.y >= 1 && height < 0 && top.y < 0;
        if (height > kMaxCurveHeight || overflowed ||
            (swfVersion >= 8 && extent(top.x, bottom.x) > kMaxCurveWidth)) {
            CURVE first, second;
            CURVE::splitHalf(piece, first, second);
            processSplit(first, second, direction);
            return;
        }
    } else if (swfVersion <= 12 &&
               (extent(top.y, bottom.y) > kMaxOldLineExtent || extent(top.x, bottom.x) > kMaxOldLineExtent)) {
        CURVE first, second;
        CURVE::splitHalf(piece, first, second);
        processSplit(first, second, direction);
        return;
    }
    // False means there is nothing left to do with this piece: it was outside the clip's rows, or
    // its halves have already been processed.
    if (clip && !fitClip(piece, direction))
        return;
    // A level piece crosses no rows and gives no edge. This comes after the clip because clamping
    // can flatten a piece.
    if (top.y == bottom.y)
        return;
    if (swfVersion < 13 && !fitOldRange(piece, direction))
        return;
    accumulateBounds(piece);
    // A curve that deviates by less than 2 is marked as a line, though its control point is still
    // stored.
    emit(piece, direction, piece.isLine || CURVE::deviation(piece) < 2);
}

bool EdgeBuilder::fitClip(CURVE& piece, int8_t direction)
{
    const SRECT& box = *clip;
    const SRECT hull = CURVE::hullBounds(piece);
    if (hull.ymax <= box.ymin || hull.ymin >= box.ymax)
        return false;
    const auto clampY = [&box](int32_t y) { return std::clamp(y, box.ymin, box.ymax); };
    // A piece wholly to one side is not dropped but becomes a vertical edge on that side of the
    // clip, so its rows still count in the fill. With a clip of x 100..200 and y 10..110, a piece
    // at x 0..50 and y 0..300 becomes x = 100 from 10 to 110, with the control at row 60.
    if (hull.xmax <= box.xmin || hull.xmin >= box.xmax) {
        const int32_t x = hull.xmax <= box.xmin ? box.xmin : box.xmax;
        piece.anchor1 = SPOINT{x, clampY(piece.anchor1.y)};
        piece.anchor2 = SPOINT{x, clampY(piece.anchor2.y)};
        piece.control = SPOINT{x, (piece.anchor1.y + piece.anchor2.y) / 2};
        return true;
    }
    const bool inside = hull.xmin >= box.xmin && hull.xmax <= box.xmax && hull.ymin >= box.ymin && hull.ymax <= box.ymax;
    if (inside)
        return true;
    // A piece too small to halve further is pressed into the clip.
    const bool tiny = int64_t{hull.xmax} - hull.xmin <= 1 && int64_t{hull.ymax} - hull.ymin <= 1;
    // The depth test matches the one in processSplit, which would drop the halves at this depth;
    // pressing the piece into the clip here keeps an edge instead.
    if (tiny || m_splitDepth > kMaxSplitDepth) {
        for (SPOINT* p : {&piece.anchor1, &piece.control, &piece.anchor2})
            *p = SPOINT{std::clamp(p->x, box.xmin, box.xmax), clampY(p->y)};
        return true;
    }
    CURVE first, second;
    CURVE::splitHalf(piece, first, second);
    processSplit(first, second, direction);
    return false;
}

void EdgeBuilder::processSplit(const CURVE& first, const CURVE& second, int8_t direction)
{
    // Ends the recursion: past this depth both halves are dropped.
    if (m_splitDepth > kMaxSplitDepth)
        return;
    ++m_splitDepth;
    if (direction > 0) {
        processPiece(first);
        processPiece(second);
    } else {
        // The piece was reversed before it was split, so its halves are turned back and passed in
        // drawn order, the lower one first. processPiece then finds the upward direction again;
        // without this the halves would be recorded as downward.
        CURVE reversedFirst, reversedSecond;
        CURVE::reversed(second, reversedFirst);
        CURVE::reversed(first, reversedSecond);
        processPiece(reversedFirst);
        processPiece(reversedSecond);
    }
    --m_splitDepth;
}

bool EdgeBuilder::fitOldRange(CURVE& piece, int8_t direction)
{
    if (fitsInt16(piece))
        return true;
    const SRECT hull = CURVE::hullBounds(piece);
    // Rows wholly outside the old range are dropped, while a piece wholly to the left or right is
    // moved onto the range's edge and keeps its rows.
    if (hull.ymin > kOldRangeMax || hull.ymax < kOldRangeMin)
        return false;
    int32_t x;
    if (hull.xmax < kOldRangeMin) {
        x = kOldRangeMin;
    } else if (hull.xmin >= kOldRangeMax + 1) {
        x = kOldRangeMax;
    } else {
        // A piece that is partly outside, in x or in y, is halved, and each half is tested again
        // by processPiece.
        CURVE first, second;
        CURVE::splitHalf(piece, first, second);
        processSplit(first, second, direction);
        return false;
    }
    piece.anchor1.x = piece.control.x = piece.anchor2.x = x;
    if (piece.anchor1.y < kOldRangeMin)
        piece.anchor1.y = kOldRangeMin;
    if (piece.anchor2.y > kOldRangeMax)
        piece.anchor2.y = kOldRangeMax;
    piece.control.y = (piece.anchor1.y + piece.anchor2.y) / 2;
    return true;
}

void EdgeBuilder::accumulateBounds(const CURVE& piece)
{
    if (!(boundsMode & (kStrokeBounds | kPatternFillBounds | kAnyFillBounds)))
        return;
    SRECT r;
    // The matrix affects the bounds alone; the edge is emitted untransformed. The points are moved
    // before the box is taken, which stays tighter under a rotation than moving a finished box.
    if (applyMatrix) {
        CURVE moved = piece;
        MATRIX::transformPoint(matrix, piece.anchor1, moved.anchor1);
        MATRIX::transformPoint(matrix, piece.control, moved.control);
        MATRIX::transformPoint(matrix, piece.anchor2, moved.anchor2);
        r = CURVE::tightBounds(moved);
    } else {
        r = CURVE::tightBounds(piece);
    }
    // Both sides of the edge collect the box, each into its own fill. DrawingFills::prepareMapped
    // later reads these two boxes as the source and the target of a cell's mapping.
    for (RColor* fill : {fill0, fill1}) {
        if (!fill)
            continue;
        RColor::Bounds& bounds = fill->bounds();
        if ((boundsMode & kAnyFillBounds) || ((boundsMode & kPatternFillBounds) && isPatternFill(fill)))
            SRECT::unionWith(bounds.fill, bounds.fill, r);
        if ((boundsMode & kStrokeBounds) && isPatternFill(fill))
            SRECT::unionWith(bounds.stroke, bounds.stroke, r);
    }
}

void EdgeBuilder::emit(const CURVE& piece, int8_t direction, bool exactLine)
{
    // In this mode the outline is measured through accumulateBounds and no edges are made.
    if (boundsMode & kBoundsOnly)
        return;
    void* block = edgeBlocks(*m_player).alloc(TVgc::FixedAlloc::kCanFail);
    // When no block can be had, this one edge is left out and the chain stays as it was.
    if (!block)
        return;
    auto* edge = new (block) REdge;
    // The two fills are stored as set, even for a reversed piece, so direction is the one field
    // that tells of the reversal. Being unsigned there, -1 is stored as 255.
    edge->fill0 = fill0;
    edge->fill1 = fill1;
    edge->x1 = piece.anchor1.x;
    edge->y1 = piece.anchor1.y;
    edge->cx = piece.control.x;
    edge->cy = piece.control.y;
    edge->x2 = piece.anchor2.x;
    edge->y2 = piece.anchor2.y;
    edge->isLine = exactLine;
    edge->rule = static_cast<uint8_t>(edgeStyle);
    edge->direction = static_cast<uint8_t>(direction);
    edge->tag = static_cast<uint16_t>(edgeWord);
    // Edges go in at the head, so the chain holds them in reverse order of emission.
    edge->next = *m_edgeChain;
    *m_edgeChain = edge;
}

} // namespace coreplayer
