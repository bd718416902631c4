#pragma once

#include <cstdint>

#include "player/text/fontengine/scaler/OutlineSink.h"

namespace fontengine {

namespace curveconversion {

// Two points, one coordinate a lane: x, y of the first, x, y of the second.
using PointPair = int32_t __attribute__((vector_size(16)));
using UnsignedPointPair = uint32_t __attribute__((vector_size(16)));

// A third of the way from each point to its target, the third rounded as
// the 16.16 division by 3.0 rounds: |v| / 3.0 in 16.16 comes out as
// (|v| + 1) / 3 for either sign. The leg saturates to 32 bits as a 16.16
// difference does; a third of it then lands between the two points, so the
// sum cannot overflow.
inline PointPair thirdsTowards(PointPair from, PointPair to)
{
    const PointPair difference = PointPair(UnsignedPointPair(to) - UnsignedPointPair(from));
    const PointPair overflowed = ((to ^ from) & (to ^ difference)) >> 31;
    const PointPair leg = (overflowed & ((to >> 31) ^ INT32_MAX)) | (~overflowed & difference);
    const UnsignedPointPair negative = UnsignedPointPair(leg >> 31);
    const UnsignedPointPair third = (((UnsignedPointPair(leg) ^ negative) - negative) + 1) / 3;
    return PointPair(UnsignedPointPair(from) + ((third ^ negative) - negative));
}

// flattenCubic on the curve's coordinates: p0 x, y, p1 x, y, p2..., p3...
int32_t flattenCubicCoordinates(OutlineSink* sink, const int32_t (&c)[8], int32_t depth);

} // namespace curveconversion

// The cubic with the same shape as a quadratic (p0, c, p1). Inline, as is
// flattenCubic's unpacking: a scan converter raising and flattening each
// curve then keeps the coordinates out of memory it has just written.
inline PathElement raiseQuadraticToCubic(const PathElement& quadratic)
{
    using curveconversion::PointPair;
    const PointPair control = {quadratic.pt1.x, quadratic.pt1.y, quadratic.pt1.x, quadratic.pt1.y};
    const PointPair ends = {quadratic.pt0.x, quadratic.pt0.y, quadratic.pt2.x, quadratic.pt2.y};
    const PointPair inner = curveconversion::thirdsTowards(control, ends);
    PathElement cubic;
    cubic.type = PathElement::kCubic;
    cubic.pt0 = quadratic.pt0;
    cubic.pt1 = {inner[0], inner[1]};
    cubic.pt2 = {inner[2], inner[3]};
    cubic.pt3 = quadratic.pt2;
    return cubic;
}

// Sends 1 to 15 quadratics approximating the cubic to the sink's quadratic
// handler, more for a larger deviation from its chord; the last ends exactly
// at p3. Answers the handlers' result.
int32_t splitCubicToQuadratics(OutlineSink* sink, const PathElement& cubic);

// Sends lines approximating the cubic to the sink's line handler: the first
// starts at the exact p0, the last ends at the exact p3. 0 when the curve
// cannot be made flat within ten halvings.
inline int32_t flattenCubic(OutlineSink* sink, const PathElement& cubic, int32_t depth)
{
    const int32_t c[8] = {cubic.pt0.x, cubic.pt0.y, cubic.pt1.x, cubic.pt1.y,
                          cubic.pt2.x, cubic.pt2.y, cubic.pt3.x, cubic.pt3.y};
    return curveconversion::flattenCubicCoordinates(sink, c, depth);
}

} // namespace fontengine
