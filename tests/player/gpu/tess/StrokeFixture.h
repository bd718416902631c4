#pragma once

// Builds a stroked path the way the shape builder does: edges oriented, the
// subpath's open ends flagged, a join recorded between consecutive edges
// (and at the start of a closed subpath), then the vertices built.

#include <memory>
#include <vector>

#include "player/gpu/tess/GpuLinePath.h"
#include "player/gpu/tess/GpuShapeMesh.h"

namespace coreplayer::strokefixture {

struct StrokePoint {
    int32_t x, y;
};

// A line when the control point is absent.
struct StrokeSegment {
    StrokePoint to;
    bool curved = false;
    StrokePoint control{};
};

struct StrokedPath {
    GpuShapeMesh mesh;
    GpuLinePath path{mesh, 1};
    uint32_t builtVertices = 0;
};

inline std::vector<StrokeSegment> strokePolyline(std::initializer_list<StrokePoint> points)
{
    std::vector<StrokeSegment> segments;
    for (StrokePoint p : points)
        segments.push_back({p});
    return segments;
}

// The point before an edge's end and after its start, for join records.
inline StrokePoint pointBeforeEnd(StrokePoint from, const StrokeSegment& s)
{
    return s.curved ? s.control : from;
}

inline StrokePoint pointAfterStart(const StrokeSegment& s)
{
    return s.curved ? s.control : s.to;
}

// segments[0].to is the start point; the rest are drawn from it, a closed
// path's last one back to the start.
inline std::unique_ptr<StrokedPath> strokedPath(const std::vector<StrokeSegment>& segments, bool closed,
                                                float tolerance)
{
    auto stroked = std::make_unique<StrokedPath>();
    stroked->mesh.setHasLinePaths(true);
    size_t count = segments.size() - 1;
    for (size_t i = 1; i <= count; ++i) {
        StrokePoint from = segments[i - 1].to;
        const StrokeSegment& s = segments[i];
        uint16_t flags = GpuEdge::kStroked;
        if (!closed && i == 1)
            flags |= GpuEdge::kOpensSubpath;
        if (!closed && i == count)
            flags |= GpuEdge::kEndsSubpath;
        GpuEdge edge = s.curved ? GpuEdge::curve(from.x, from.y, s.control.x, s.control.y, s.to.x, s.to.y, flags)
                                : GpuEdge::line(from.x, from.y, s.to.x, s.to.y, flags);
        edge.orient();
        stroked->mesh.edges().append(edge);
        stroked->path.addEdge(uint16_t(i - 1));
        if (i > 1) {
            StrokePoint before = pointBeforeEnd(segments[i - 2].to, segments[i - 1]);
            StrokePoint after = pointAfterStart(s);
            stroked->path.addJoin(before.x, before.y, from.x, from.y, after.x, after.y);
        }
    }
    if (closed) {
        StrokePoint before = pointBeforeEnd(segments[count - 1].to, segments[count]);
        StrokePoint at = segments[0].to;
        StrokePoint after = pointAfterStart(segments[1]);
        stroked->path.addJoin(before.x, before.y, at.x, at.y, after.x, after.y);
    }
    stroked->mesh.buildVertices(tolerance);
    stroked->builtVertices = stroked->mesh.vertexCount();
    return stroked;
}

inline GpuStrokeStyle strokeStyle(float width, int32_t join, int32_t cap, float miterLimit = 4.0f)
{
    GpuStrokeStyle style;
    style.width = width;
    style.join = join;
    style.startCap = cap;
    style.endCap = cap;
    style.miterLimit = miterLimit;
    return style;
}

} // namespace coreplayer::strokefixture
