#pragma once

// A straight segment or quadratic curve. A straight one keeps its control
// point at the midpoint of its anchors so that curve operations need not
// tell the two apart. The operations are pure integer arithmetic, 16.16
// where a parameter is fractional: edges, bounds and hit tests built from
// the same curve must agree to the unit.

#include <cstdint>

#include "player/geom/Matrix.h"
#include "player/geom/SPoint.h"
#include "player/geom/SRect.h"

namespace coreplayer {

struct CURVE {
    SPOINT anchor1;
    SPOINT control;
    SPOINT anchor2;
    uint8_t isLine = 0;

    static void set(CURVE& c, const SPOINT& a1, const SPOINT& ctl, const SPOINT& a2);
    static void setFromFloats(CURVE& c, const FloatPoint& a1, const FloatPoint& ctl, const FloatPoint& a2);
    static void setLine(CURVE& c, const SPOINT& a1, const SPOINT& a2);
    static void setLineFromFloats(CURVE& c, const FloatPoint& a1, const FloatPoint& a2);
    static void makeLine(const SPOINT& a1, const SPOINT& a2, CURVE& out) { setLine(out, a1, a2); }

    // The anchors' box, with the control point unless the curve is a line.
    static SRECT hullBounds(const CURVE& c);
    // The anchors' box widened by the curve's extremum on each axis.
    static SRECT tightBounds(const CURVE& c);
    // How far the control point bends away from the chord; 0 for a line.
    static int32_t deviation(const CURVE& c);
    // Bent by at least 7 and by more than half its chord.
    static bool isSharp(const CURVE& c);

    static void splitHalf(const CURVE& c, CURVE& first, CURVE& second);
    // t in 16.16.
    static void splitAt(const CURVE& c, int32_t t, CURVE& first, CURVE& second);
    static void reversed(const CURVE& c, CURVE& out);
    static void reverse(CURVE& c);

    // Crossings of the ray from point towards +x, each counted on the
    // half-open row range [min y, max y) of a piece; callers start at depth 0.
    static uint16_t countCrossings(const CURVE& c, const SPOINT& point, int32_t depth);
    // The curve moved onto the anchors p and q, its control point keeping
    // its longer offset from an anchor (anchor2's on a tie), scaled by the
    // chords' ratio.
    static CURVE remap(const CURVE& c, const SPOINT& p, const SPOINT& q);
};

} // namespace coreplayer
