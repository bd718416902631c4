#pragma once

// Shapes for the tessellator's tests and benchmark: contours of lines and
// curves filed as monotone edges under one fill path, and the same
// contours read back as the flattened polygons the mesh drew, for the
// area judges.

#include <cstdint>
#include <random>
#include <vector>

#include "player/gpu/tess/GpuShapeMesh.h"

namespace coreplayer::tess_test {

// A curve when hasControl; else a line to (x, y).
struct Segment {
    int32_t x, y;
    bool hasControl = false;
    int32_t cx = 0, cy = 0;
};

struct Contour {
    int32_t startX, startY;
    std::vector<Segment> segments;
};

struct Polygon {
    std::vector<double> xy;
};

// The mesh with its edges in path order, per contour, for reading back.
struct TessShape {
    GpuShapeMesh mesh;
    std::vector<std::vector<uint32_t>> contourEdges;
};

inline void addEdge(TessShape& shape, const GpuEdge& edge, const std::vector<GpuFillPath*>& paths)
{
    GpuEdge pieces[GpuEdge::kMaxMonotonePieces];
    int n = edge.monotonePieces(false, pieces);
    for (int i = 0; i < n; ++i) {
        uint32_t index = shape.mesh.edges().count();
        for (GpuFillPath* path : paths)
            path->edges().append(index);
        shape.mesh.edges().append(pieces[i]);
        shape.contourEdges.back().push_back(index);
    }
}

// Closes the contour back to its start.
inline void addContour(TessShape& shape, const Contour& contour, const std::vector<GpuFillPath*>& paths)
{
    shape.contourEdges.emplace_back();
    int32_t x = contour.startX, y = contour.startY;
    for (const Segment& s : contour.segments) {
        if (s.hasControl)
            addEdge(shape, GpuEdge::curve(x, y, s.cx, s.cy, s.x, s.y), paths);
        else
            addEdge(shape, GpuEdge::line(x, y, s.x, s.y), paths);
        x = s.x, y = s.y;
    }
    if (x != contour.startX || y != contour.startY)
        addEdge(shape, GpuEdge::line(x, y, contour.startX, contour.startY), paths);
}

// The flattened contours after a vertex build, in path order.
inline std::vector<Polygon> flattenedContours(const TessShape& shape)
{
    std::vector<Polygon> polygons;
    const GpuPointF* points = shape.mesh.positions().data();
    for (const std::vector<uint32_t>& edges : shape.contourEdges) {
        Polygon p;
        for (uint32_t index : edges) {
            const GpuEdge& e = shape.mesh.edges()[index];
            for (uint32_t k = 0; k < e.pointCount; ++k) {
                uint32_t i = e.reversed() ? e.firstVertex + e.pointCount - 1 - k : e.firstVertex + k;
                size_t n = p.xy.size();
                if (n >= 2 && p.xy[n - 2] == points[i].x && p.xy[n - 1] == points[i].y)
                    continue;
                p.xy.push_back(points[i].x);
                p.xy.push_back(points[i].y);
            }
        }
        polygons.push_back(std::move(p));
    }
    return polygons;
}

inline double triangleArea(const GpuShapeMesh& mesh, const GpuFillPath& path)
{
    double area = 0;
    const GpuPointF* p = mesh.positions().data();
    const GpuArray<uint16_t>& t = path.triangles();
    for (uint32_t i = 0; i + 2 < t.count(); i += 3) {
        GpuPointF a = p[t[i]], b = p[t[i + 1]], c = p[t[i + 2]];
        area += std::abs((double(b.x) - a.x) * (double(c.y) - a.y) - (double(c.x) - a.x) * (double(b.y) - a.y)) / 2;
    }
    return area;
}

// Random contours of lines and curves over a square of side `size` twips,
// crossing themselves and each other freely.
inline std::vector<Contour> randomContours(std::mt19937& random, int32_t size)
{
    std::uniform_int_distribution<int32_t> coordinate(0, size);
    std::uniform_int_distribution<int> contours(1, 3), segments(3, 12), kind(0, 9);
    std::vector<Contour> result(contours(random));
    for (Contour& c : result) {
        c.startX = coordinate(random), c.startY = coordinate(random);
        int n = segments(random);
        for (int i = 0; i < n; ++i) {
            Segment s{coordinate(random), coordinate(random)};
            if (kind(random) < 4) {
                s.hasControl = true;
                s.cx = coordinate(random), s.cy = coordinate(random);
            }
            c.segments.push_back(s);
        }
    }
    return result;
}

} // namespace coreplayer::tess_test
