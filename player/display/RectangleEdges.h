#pragma once

// The edges of a rectangle drawn with one colour: bitmaps, video frames and
// text selection highlights. Edges come from the player's edge blocks and
// are pushed at the head of the caller's chain; with a line stroker the
// outline is stroked instead.

#include <cstdint>

#include "player/geom/Matrix.h"
#include "player/geom/SPoint.h"
#include "player/geom/SRect.h"

namespace coreplayer {

class CorePlayer;
class DisplayList;
class LineStroker;
class RColor;
class SBitmapCore;
struct REdge;

// One straight edge, top end first, of the colour with the fill rule
// fillSide; only when the points differ in y, unless the display list
// records a drawing. With a stroker the segment goes to it instead.
void addLineEdge(const SPOINT& from, const SPOINT& to, RColor* color, uint8_t fillSide, DisplayList* displayList,
                 REdge** edges, LineStroker* stroker, CorePlayer& player);

// The rectangle's four sides under the matrix. An upright bitmap fill drawn
// at a factor above 1, whose smoothed translucent pixels are drawn smaller
// than they are, gets its corners pushed outwards onto whole device pixels.
void buildRectangleEdges(const SRECT& rect, const MATRIX& matrix, RColor* color, DisplayList* displayList,
                         REdge** edges, LineStroker* stroker, CorePlayer& player, const SBitmapCore* bitmap);

// A chain of exactly two vertical lines over the same rows (a rectangle)
// moves inwards onto whole device pixels on each axis it spans more than
// four pixels of.
void snapRectangleEdges(REdge* edges, int32_t antialiasFactor);

} // namespace coreplayer
