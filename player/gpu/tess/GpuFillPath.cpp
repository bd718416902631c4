/*
 * Gives each trapezoid chain corner vertices at its two ends and trims the arrays a fill keeps.
 * layoutCorners needs the prev and next links that the sweep set. It reads corner heights from the
 * edges in float, not from the trapezoids' own y values.
 */
#include "player/gpu/tess/GpuFillPath.h"

#include <algorithm>

#include "player/gpu/tess/GpuShapeMesh.h"

namespace coreplayer {

GpuFillPath::GpuFillPath(GpuShapeMesh& mesh, int32_t styleIndex, bool evenOdd)
    : m_mesh(mesh), m_styleIndex(styleIndex), m_evenOdd(evenOdd)
{
}

void GpuFillPath::shrink()
{
    m_edges.shrink();
    m_trapezoids.shrink();
    m_triangles.shrink();
}

namespace {

// Lower corner first. Where the edges cross inside the column the side
// closes to a point, as the trapezoid's does.
void appendSide(GpuArray<GpuPointF>& positions, const GpuEdge& lower, const GpuEdge& upper, int32_t x)
{
    float upperY = upper.yAtXFloat(x);
    positions.append({float(x), std::max(lower.yAtXFloat(x), upperY)});
    positions.append({float(x), upperY});
}

} // namespace

void GpuFillPath::layoutCorners()
{
    GpuArray<GpuPointF>& positions = m_mesh.positions();
    for (GpuTrapezoid& t : m_trapezoids) {
        // Cleared first, so a repeated layout keeps no old index; trapezoids inside a chain stay
        // without one.
        t.firstVertex = GpuTrapezoid::kNoVertex;
        const GpuEdge& lower = edgeAt(t.lowerEdge);
        const GpuEdge& upper = edgeAt(t.upperEdge);
        if (t.prev == GpuTrapezoid::kNone) {
            positions.reserve(4);
            t.firstVertex = uint16_t(positions.count());
            appendSide(positions, lower, upper, t.xLeft);
        }
        if (t.next == GpuTrapezoid::kNone) {
            positions.reserve(4);
            // A trapezoid alone in its chain keeps the left index; its right corners follow at
            // firstVertex + 2.
            if (t.firstVertex == GpuTrapezoid::kNoVertex)
                t.firstVertex = uint16_t(positions.count());
            appendSide(positions, lower, upper, t.xRight);
        }
    }
}

} // namespace coreplayer
