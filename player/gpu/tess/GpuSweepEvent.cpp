/*
 * Orders two sweep events by position, kind, slope and at last curvature, in integers only, so
 * that ties are exact.
 */
#include "player/gpu/tess/GpuSweepEvent.h"

#include <cstdlib>

#include "player/gpu/tess/GpuEdge.h"

namespace coreplayer {

namespace {

struct Slope {
    int64_t dx;
    int64_t dy;
};

Slope slopeOf(const GpuSweepEvent& e)
{
    if (e.dx == 0 && e.dy == 0)
        return {0, 1};
    // Keeping dx from being negative lets slopes be compared by cross-multiplying without
    // reversing the result.
    if (e.dx < 0)
        return {-int64_t(e.dx), -int64_t(e.dy)};
    return {e.dx, e.dy};
}

int64_t curvature(const GpuEdge& e)
{
    if (e.straight())
        return 0;
    return int64_t(e.y0) + e.y1 - 2 * int64_t(e.cy);
}

} // namespace

bool sweepOrderBefore(const GpuSweepEvent& p, const GpuEdge& pEdge, const GpuSweepEvent& q, const GpuEdge& qEdge,
                      bool compareX)
{
    if (compareX && p.x != q.x)
        return p.x < q.x;
    if (p.y != q.y)
        return p.y < q.y;
    if (p.kind != q.kind)
        return p.kind < q.kind;
    Slope a = slopeOf(p), b = slopeOf(q);
    // Slopes 1/2 and 2/3 compare as 3 against 4.
    int64_t left = a.dy * b.dx, right = b.dy * a.dx;
    if (left != right)
        return left < right;
    // Reached with different dy only when both are vertical.
    if (a.dy != b.dy && left == 0)
        return a.dy < b.dy;
    return curvature(pEdge) < curvature(qEdge);
}

} // namespace coreplayer
