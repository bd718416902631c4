#pragma once

// A node's chain of clip colours (the one it is drawn under and its
// parents) seen as plain rectangles, for drawing that goes straight into
// the pass's surface and so can only be cut to a rectangle.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class RColor;
class SObject;
struct REdge;

class ClipChain {
public:
    // True when every clip colour of the chain starting at clipColor stands
    // for one axis-aligned rectangle: each is owned by the active mask of
    // the node or an ancestor (or, with searchClipLayers, by a clip layer
    // among the earlier siblings of one without a mask), whose first fill
    // it is, and whose drawing is one rectangle. out, when given, becomes their intersection in device
    // pixels (the sides rounded to the nearest pixel); an empty
    // intersection answers false.
    static bool asRectangle(const SObject& object, const RColor* clipColor, SRECT* out, bool searchClipLayers,
                            int32_t factor);
    // The node and its descendants as rectangles (device sub-pixels): each
    // node's edges none or one pair of vertical lines. isRectangle stays set
    // while every rectangle holds or lies inside the ones before; false when
    // some node's edges are anything else.
    static bool rectangleBounds(const SObject& object, bool& isRectangle, SRECT& rect);
    // The bounds of the edges of the node and its descendants united into
    // rect (device sub-pixels).
    static void edgeBoundsDeep(const SObject& object, SRECT& rect);
    // Device sub-pixels to pixels, each side to the nearest pixel.
    static SRECT toPixels(const SRECT& subPixels, int32_t factor);
    // A straight vertical edge, which with a second one bounds a rectangle.
    static bool isVerticalLine(const REdge& edge);
};

} // namespace coreplayer
