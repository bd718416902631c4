/*
 * Reduces a chain of clip colours to one pixel rectangle, or reports that it cannot. For each
 * colour asRectangle finds the node that owns it, has rectangleBounds check that node's whole
 * subtree, rounds the result to pixels and intersects it with those before. The first colour
 * without an owner or without a rectangular drawing ends the walk with false.
 */
#include "player/display/ClipChain.h"

#include <algorithm>

#include "player/display/SObject.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"

namespace coreplayer {

namespace {

bool hasArea(const SRECT& r) { return !r.isEmpty() && r.xmin < r.xmax && r.ymin < r.ymax; }

bool holds(const SRECT& outer, const SRECT& inner)
{
    return outer.xmin <= inner.xmin && inner.xmax <= outer.xmax && outer.ymin <= inner.ymin && inner.ymax <= outer.ymax;
}

// Sub-pixels to the nearest device pixel, negative ones too.
int32_t nearestPixel(int32_t v, int32_t f)
{
    // Adding half and then rounding down sends ties upwards: with f 4, 6 becomes 2 and -6 becomes
    // -1, while -7 becomes -2. The sum is 64-bit so that adding half cannot overflow.
    const int64_t shifted = int64_t(v) + (f >> 1);
    return int32_t(shifted >= 0 ? shifted / f : -((-shifted + f - 1) / f));
}

// The node that draws the clip colour, found walking up from the node: the
// first mask or clip layer met whose first fill it is. A clip layer's
// shape keeps its own colours behind the clip colour that replaced them,
// so only the first one counts.
const SObject* ownerOf(const SObject& object, const RColor* clip, bool searchClipLayers)
{
    for (const SObject* a = &object; a; a = a->parent()) {
        if (const SObject* mask = a->getActiveMask()) {
            if (mask->fills() == clip)
                return mask;
            // A node with an active mask is not searched for clip layers, even when the mask's
            // first fill is another colour.
            continue;
        }
        if (!searchClipLayers || !a->parent())
            continue;
        // The walk stops at the node itself, so only siblings earlier in the list can be its clip
        // layer.
        for (const SObject* s = a->parent()->firstChild(); s && s != a; s = s->nextSibling()) {
            if (s->aux().clipDepth != 0 && s->fills() == clip)
                return s;
        }
    }
    return nullptr;
}

} // namespace

SRECT ClipChain::toPixels(const SRECT& r, int32_t factor)
{
    return SRECT{nearestPixel(r.xmin, factor), nearestPixel(r.xmax, factor), nearestPixel(r.ymin, factor),
                 nearestPixel(r.ymax, factor)};
}

bool ClipChain::isVerticalLine(const REdge& edge) { return edge.isLine && edge.x1 == edge.cx && edge.x1 == edge.x2; }

bool ClipChain::asRectangle(const SObject& object, const RColor* clipColor, SRECT* out, bool searchClipLayers,
                            int32_t factor)
{
    SRECT result;
    bool first = true;
    for (const RColor* clip = clipColor; clip; clip = clip->clipChain()) {
        const SObject* owner = ownerOf(object, clip, searchClipLayers);
        if (!owner)
            return false;
        bool isRectangle = false;
        SRECT rect;
        if (!rectangleBounds(*owner, isRectangle, rect) || !isRectangle || !hasArea(rect))
            return false;
        const SRECT pixels = toPixels(rect, factor);
        // A thin rectangle can vanish in rounding: with factor 4, sides at 3 and 5 both land on
        // pixel 1.
        if (!hasArea(pixels))
            return false;
        if (first)
            result = pixels;
        else
            result = SRECT{std::max(result.xmin, pixels.xmin), std::min(result.xmax, pixels.xmax),
                           std::max(result.ymin, pixels.ymin), std::min(result.ymax, pixels.ymax)};
        first = false;
    }
    // Without out the clips are only checked one by one, not intersected. An empty chain therefore
    // answers true here, but false when out is given.
    if (!out)
        return true;
    if (first || !hasArea(result))
        return false;
    *out = result;
    return true;
}

// Parts that overlap without one holding the other are not one rectangle.
bool ClipChain::rectangleBounds(const SObject& object, bool& isRectangle, SRECT& rect)
{
    if (const REdge* left = object.edges()) {
        const REdge* right = left->next;
        if (!right || right->next || !isVerticalLine(*left) || !isVerticalLine(*right) || left->x1 == right->x1)
            return false;
        const SRECT own{std::min(left->x1, right->x1), std::max(left->x1, right->x1), left->y1, left->y2};
        // The latest rectangle can restore the flag. With equal heights, 0..10 followed by 5..15
        // clears it, and a following 0..20 sets it again because it covers the union so far. A
        // rectangle inside the union leaves the flag as it was.
        if (!hasArea(rect) || holds(own, rect))
            isRectangle = true;
        else if (!holds(rect, own))
            isRectangle = false;
        SRECT::unionWith(rect, rect, own);
    }
    for (const SObject* child = object.firstChild(); child; child = child->nextSibling()) {
        if (!rectangleBounds(*child, isRectangle, rect))
            return false;
    }
    return true;
}

void ClipChain::edgeBoundsDeep(const SObject& object, SRECT& rect)
{
    for (const REdge* edge = object.edges(); edge; edge = edge->next) {
        // Control points count too, so the bounds surely contain each curve but can exceed it: a
        // curve from y 0 to y 0 with its control at 10 only reaches 5.
        SRECT own{std::min({edge->x1, edge->cx, edge->x2}), std::max({edge->x1, edge->cx, edge->x2}),
                  std::min({edge->y1, edge->cy, edge->y2}), std::max({edge->y1, edge->cy, edge->y2})};
        SRECT::unionWith(rect, rect, own);
    }
    for (const SObject* child = object.firstChild(); child; child = child->nextSibling())
        edgeBoundsDeep(*child, rect);
}

} // namespace coreplayer
