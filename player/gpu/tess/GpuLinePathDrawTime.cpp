/*
 * Adds the square caps and miters of one stroke for one draw. Offsets are measured on the screen,
 * where the half width applies, and brought back through inverse to model space. Vertices with a
 * nonzero normal are left for the shader to move, while miter tips are placed in full and get a
 * zero normal. Everything appended is taken back if the indices would no longer fit 16 bits.
 */
#include <algorithm>
#include <cmath>

#include "player/gpu/tess/GpuLinePath.h"
#include "player/gpu/tess/GpuShapeMesh.h"

namespace coreplayer {

namespace {

constexpr float kParallel = 0.0001f;

GpuPointF add(GpuPointF p, GpuPointF v)
{
    return {p.x + v.x, p.y + v.y};
}

GpuPointF scaled(GpuPointF v, float factor)
{
    return {v.x * factor, v.y * factor};
}

float length(GpuPointF v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

GpuPointF withLength(GpuPointF v, float wanted)
{
    float current = length(v);
    return current > 0 ? scaled(v, wanted / current) : v;
}

// Leaves tx and ty out: it serves directions and offsets, which a shift must not move.
GpuPointF apply(const GpuAffine& m, GpuPointF v)
{
    return {m.a * v.x + m.c * v.y, m.b * v.x + m.d * v.y};
}

// Normals go to the screen through the inverse's transpose.
GpuPointF applyTransposed(const GpuAffine& m, GpuPointF v)
{
    return {m.a * v.x + m.b * v.y, m.c * v.x + m.d * v.y};
}

// One draw's square caps and miters, appended to its own arrays.
struct DrawTimeWriter {
    const GpuAffine& matrix;
    const GpuAffine& inverse;
    float halfWidth;
    GpuArray<GpuPointF>& positions;
    GpuArray<GpuPointF>& normals;
    GpuArray<uint16_t>& indices;

    uint32_t vertex(GpuPointF position, GpuPointF normal)
    {
        uint32_t index = positions.count();
        positions.append(position);
        normals.append(normal);
        return index;
    }

    void triangle(uint32_t a, uint32_t b, uint32_t c)
    {
        uint16_t* t = indices.appendUninitialized(3);
        t[0] = uint16_t(a), t[1] = uint16_t(b), t[2] = uint16_t(c);
    }

    // The cap extends by halfWidth on the screen whatever the scale. With a matrix that doubles
    // and halfWidth 3, normal (0, 10) gives the direction (-20, 0), cut to (-3, 0) and brought
    // back as (-1.5, 0).
    void squareCap(GpuPointF point, GpuPointF normal)
    {
        GpuPointF outward = withLength(apply(matrix, {-normal.y, normal.x}), halfWidth);
        GpuPointF end = add(point, apply(inverse, outward));
        GpuPointF back{-normal.x, -normal.y};
        uint32_t u = vertex(point, normal);
        vertex(point, back);
        vertex(end, normal);
        vertex(end, back);
        triangle(u, u + 1, u + 2);
        triangle(u + 1, u + 2, u + 3);
    }

    void miter(const int32_t* record, float limit)
    {
        float ax = float(record[0]), ay = float(record[1]), bx = float(record[2]), by = float(record[3]);
        float cx = float(record[4]), cy = float(record[5]);
        GpuPointF in{ay - by, bx - ax}, out{by - cy, cx - bx};
        float turn = in.x * out.y - in.y * out.x;
        // Steps in line leave no gap to fill, and a path that turns straight back has no finite
        // tip.
        if (std::fabs(turn) < kParallel)
            return;
        GpuPointF e = turn > 0 ? GpuPointF{-out.x, -out.y} : in;
        GpuPointF h = turn > 0 ? GpuPointF{-in.x, -in.y} : out;
        GpuPointF at{bx, by};
        uint32_t j = vertex(at, e);
        vertex(at, h);
        GpuPointF o1 = withLength(applyTransposed(inverse, e), halfWidth);
        GpuPointF o2 = withLength(applyTransposed(inverse, h), halfWidth);
        GpuPointF u = withLength(add(o1, o2), 1);
        // This is halfWidth times the cosine of half the turn, so the tip lies ratio * halfWidth
        // from the join. At a right angle with halfWidth 10, along is 7.07, ratio 1.41 and the tip
        // 14.1 away.
        float along = std::fabs(o2.x * u.x + o2.y * u.y);
        float ratio = halfWidth / along;
        if (limit < ratio)
            cutMiter(j, at, u, o2, along, ratio, limit);
        else
            triangle(j, j + 1, vertex(add(at, apply(inverse, scaled(u, ratio * halfWidth))), {0, 0}));
    }

    // The tip beyond the limit is cut square to the bisector at w * limit.
    void cutMiter(uint32_t j, GpuPointF at, GpuPointF u, GpuPointF o2, float along, float ratio, float limit)
    {
        GpuPointF q = scaled(u, halfWidth * limit);
        float across = std::fabs(o2.y * u.x - o2.x * u.y);
        // Half the width of the spike at the cut, from the distance left to the tip. At a right
        // angle with halfWidth 10 and limit 1.2, along equals across and half is (1.414 - 1.2) *
        // 10, about 2.1.
        float half = along / across * (ratio - limit) * halfWidth;
        GpuPointF p{-u.y * half, u.x * half};
        GpuPointF first = apply(inverse, add(q, p));
        GpuPointF second = apply(inverse, {q.x - p.x, q.y - p.y});
        vertex(add(at, first), {0, 0});
        vertex(add(at, second), {0, 0});
        triangle(j, j + 1, j + 2);
        GpuPointF toCut = apply(inverse, q);
        // The second triangle needs the corner on the same side as second. A mirroring matrix
        // exchanges the sides, so the side is tested in model space.
        uint32_t k = second.y * toCut.x - second.x * toCut.y < 0 ? j + 1 : j;
        triangle(k, j + 2, j + 3);
    }
};

} // namespace

bool GpuLinePath::addDrawTimeGeometry(const GpuStrokeStyle& style, const GpuAffine& matrix, const GpuAffine& inverse,
                                      float widthScale, GpuArray<GpuPointF>& positions, GpuArray<GpuPointF>& normals,
                                      GpuArray<uint16_t>& indices) const
{
    uint32_t vertexCount = positions.count(), indexCount = indices.count();
    // At least half a unit, so that the caps and miters of a thin stroke keep a width of one.
    float halfWidth = std::max(style.width * 0.5f * widthScale, 0.5f);
    DrawTimeWriter writer{matrix, inverse, halfWidth, positions, normals, indices};
    bool squareStart = style.startCap == GpuStrokeStyle::kSquareCap;
    bool squareEnd = style.endCap == GpuStrokeStyle::kSquareCap;
    if (squareStart || squareEnd) {
        for (uint16_t index : m_edges) {
            const GpuEdge& edge = m_mesh.edges()[index];
            if (squareStart && (edge.flags & GpuEdge::kOpensSubpath)) {
                CapPoint cap = startCap(edge);
                writer.squareCap(cap.point, cap.normal);
            }
            if (squareEnd && (edge.flags & GpuEdge::kEndsSubpath)) {
                CapPoint cap = endCap(edge);
                writer.squareCap(cap.point, cap.normal);
            }
        }
    }
    if (style.join == GpuStrokeStyle::kMiterJoin) {
        for (uint32_t i = 0; i + kJoinValues <= m_joins.count(); i += kJoinValues)
            writer.miter(m_joins.data() + i, style.miterLimit);
    }
    if (positions.count() <= GpuShapeMesh::kMaxVertices)
        return true;
    // Back to the counts on entry: what the arrays held before stays, and the wrapped indices go.
    positions.setCount(vertexCount);
    normals.setCount(vertexCount);
    indices.setCount(indexCount);
    return false;
}

} // namespace coreplayer
