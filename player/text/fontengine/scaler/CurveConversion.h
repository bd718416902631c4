#pragma once

#include <cstdint>

#include "player/text/fontengine/scaler/OutlineSink.h"

namespace fontengine {

namespace curveconversion {

// A third of the way, the third rounded as the 16.16 division by 3.0
// rounds: |v| / 3.0 in 16.16 comes out as (|v| + 1) / 3 for either sign.
inline int32_t thirdTowards(int32_t from, int32_t to)
{
    auto clamp = [](int64_t v) { return int32_t(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); };
    const int64_t v = clamp(int64_t(to) - from);
    const int64_t third = ((v < 0 ? -v : v) + 1) / 3;
    return clamp(int64_t(from) + (v < 0 ? -third : third));
}

// flattenCubic on the curve's coordinates: p0 x, y, p1 x, y, p2..., p3...
int32_t flattenCubicCoordinates(OutlineSink* sink, const int32_t (&c)[8], int32_t depth);

} // namespace curveconversion

// The cubic with the same shape as a quadratic (p0, c, p1). Inline, as is
// flattenCubic's unpacking: a scan converter raising and flattening each
// curve then keeps the coordinates out of memory it has just written.
inline PathElement raiseQuadraticToCubic(const PathElement& quadratic)
{
    using curveconversion::thirdTowards;
    PathElement cubic;
    cubic.type = PathElement::kCubic;
    cubic.pt0 = quadratic.pt0;
    cubic.pt1 = {thirdTowards(quadratic.pt1.x, quadratic.pt0.x), thirdTowards(quadratic.pt1.y, quadratic.pt0.y)};
    cubic.pt2 = {thirdTowards(quadratic.pt1.x, quadratic.pt2.x), thirdTowards(quadratic.pt1.y, quadratic.pt2.y)};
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
