/*
 * Measures how far paths and triangle lists reach, unstroked and stroked. pathBounds walks the
 * commands with a float pen, boxes each line or curve in whole units and unites the boxes twice,
 * once as they are and once widened by what strokeHalfWidth gives. triangleBounds gathers its
 * vertices into one box and widens that once. The pen passes in and out through current, so the
 * ranges of one drawing are measured in order.
 */
#include "player/display/PathBounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "player/display/CubicCurve.h"
#include "player/display/PathStorage.h"
#include "player/geom/Curve.h"
#include "player/geom/SaturatingRound.h"

namespace coreplayer {

namespace {

int32_t rounded(float v)
{
    return saturatingRound(v);
}

SPOINT roundedPoint(const float* pair)
{
    return SPOINT{rounded(pair[0]), rounded(pair[1])};
}

FloatPoint floatPoint(const float* pair)
{
    return FloatPoint{pair[0], pair[1]};
}

// Empty when a widened edge leaves the 32-bit range.
SRECT widened(const SRECT& r, int32_t amount)
{
    constexpr int64_t low = std::numeric_limits<int32_t>::min();
    constexpr int64_t high = std::numeric_limits<int32_t>::max();
    const int64_t xmin = int64_t(r.xmin) - amount, xmax = int64_t(r.xmax) + amount;
    const int64_t ymin = int64_t(r.ymin) - amount, ymax = int64_t(r.ymax) + amount;
    SRECT out;
    // An empty box stays empty however wide the stroke, and a negative amount that turns the box
    // inside out gives an empty one too.
    if (r.isEmpty() || xmin < low || ymin < low || xmax > high || ymax > high || xmax < xmin || ymax < ymin)
        return out;
    out = SRECT{int32_t(xmin), int32_t(xmax), int32_t(ymin), int32_t(ymax)};
    return out;
}

SRECT segmentBox(int32_t command, const FloatPoint& from, const float* pairs)
{
    SRECT box;
    const SPOINT start{rounded(from.x), rounded(from.y)};
    switch (command) {
    case kPathLineTo:
    case kPathWideLineTo: {
        const SPOINT end = roundedPoint(pairs + (command == kPathWideLineTo ? 2 : 0));
        box = SRECT{std::min(start.x, end.x), std::max(start.x, end.x), std::min(start.y, end.y), std::max(start.y, end.y)};
        break;
    }
    case kPathCurveTo: {
        CURVE curve;
        CURVE::set(curve, start, roundedPoint(pairs), roundedPoint(pairs + 2));
        box = CURVE::tightBounds(curve);
        break;
    }
    // Cubics alone arrive here: the walk stops at unknown commands, and pathBounds passes over
    // no-ops and moves.
    default: {
        FloatRect r;
        cubicBounds(CubicCurve{from, floatPoint(pairs), floatPoint(pairs + 2), floatPoint(pairs + 4)}, r);
        box = roundedRect(r);
    }
    }
    return box;
}

} // namespace

int32_t strokeHalfWidth(int32_t width, int32_t miterLimit)
{
    // Rounded up, so a width of 5 reaches 3.
    const int32_t half = static_cast<int32_t>((int64_t(width) + 1) / 2);
    if (miterLimit <= 0)
        return half;
    // The reach is (limit + 1) * width / 2 with the limit in 8.8: a limit of 3 (768) and a width
    // of 20 give 1024 * 20 / 512 = 40, against a plain half of 10. The larger is taken because
    // truncation can drop a thin stroke's reach below its half.
    return std::max<int32_t>(half, static_cast<int32_t>((int64_t(miterLimit) + 256) * width / 512));
}

void pathBounds(const PathStorage& storage, const PathRange& range, int32_t swfVersion, int32_t strokeWidth,
                int32_t miterLimit, SRECT& fillBounds, SRECT& strokeBounds, SPOINT& current)
{
    fillBounds.setEmpty();
    strokeBounds.setEmpty();
    const int32_t halfWidth = strokeHalfWidth(strokeWidth, miterLimit);
    FloatPoint pen{static_cast<float>(current.x), static_cast<float>(current.y)};
    PathCommandWalk walk(storage, range, swfVersion);
    int32_t command = 0;
    const float* pairs = nullptr;
    while (walk.next(command, pairs)) {
        // A no-op has no pairs, and the end below would be read from before them.
        if (command == kPathNoOp)
            continue;
        const int32_t pairCount = PathCommandWalk::pathPointCount(command);
        const FloatPoint end = floatPoint(pairs + 2 * (pairCount - 1));
        if (command != kPathMoveTo && command != kPathWideMoveTo) {
            const SRECT box = segmentBox(command, pen, pairs);
            SRECT::unionWith(fillBounds, fillBounds, box);
            SRECT::unionWith(strokeBounds, strokeBounds, widened(box, halfWidth));
        }
        pen = end;
    }
    current = SPOINT{rounded(pen.x), rounded(pen.y)};
}

void triangleBounds(const PathStorage& storage, uint32_t vertexStart, uint32_t vertexEnd, int32_t strokeWidth,
                    int32_t miterLimit, SRECT& fillBounds, SRECT& strokeBounds)
{
    fillBounds.setEmpty();
    const uint32_t end = std::min(vertexEnd, storage.dataCount());
    // The sum is 64-bit so that it cannot wrap, and a last float without its partner is left out.
    for (uint32_t i = vertexStart; uint64_t(i) + 1 < end; i += 2)
        SRECT::includePoint(fillBounds, roundedPoint(storage.data() + i));
    strokeBounds = widened(fillBounds, strokeHalfWidth(strokeWidth, miterLimit));
}

} // namespace coreplayer
