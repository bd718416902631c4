/*
 * Turns an edge into points from (x0, y0) to (x1, y1), optionally with normals. Both entry points
 * run the same FlattenWriter and differ only in whether it has a normals array, so they yield the
 * same points and counts. Curves are halved until a chord is within tolerance or the depth runs
 * out.
 */
#include "player/gpu/tess/GpuEdge.h"

namespace coreplayer {

namespace {

struct FlattenWriter {
    GpuPointF* points;
    GpuPointF* normals;
    float tolerance;
    int count = 0;

    // The tangent turned a quarter: the normal the stroke shader offsets by.
    void write(float x, float y, float tx, float ty)
    {
        points[count] = {x, y};
        // Normals keep the tangent's length and are not normalised: tangent (10, 0) gives (0, 10).
        if (normals)
            normals[count] = {-ty, tx};
        ++count;
    }

    void refine(float sx, float sy, float kx, float ky, float ex, float ey, int depth)
    {
        --depth;
        for (;;) {
            float lx = (sx + kx) * 0.5f, ly = (sy + ky) * 0.5f;
            float rx = (kx + ex) * 0.5f, ry = (ky + ey) * 0.5f;
            float qx = (lx + rx) * 0.5f, qy = (ly + ry) * 0.5f;
            if (depth + 1 <= 0 || flatEnough(sx, sy, ex, ey, qx, qy)) {
                write(qx, qy, rx - lx, ry - ly);
                return;
            }
            // Recursion takes the first half and the loop goes on with the second, so points come
            // out in curve order.
            refine(sx, sy, lx, ly, qx, qy, depth);
            write(qx, qy, rx - lx, ry - ly);
            sx = qx, sy = qy, kx = rx, ky = ry;
            --depth;
        }
    }

    bool flatEnough(float sx, float sy, float ex, float ey, float qx, float qy) const
    {
        float dx = (sx + ex) * 0.5f - qx, dy = (sy + ey) * 0.5f - qy;
        // Both sides are squares: a tolerance of 4 allows a gap of 2.
        return dx * dx + dy * dy <= tolerance;
    }

    void edge(const GpuEdge& e, int depth)
    {
        float x0 = float(e.x0), y0 = float(e.y0), x1 = float(e.x1), y1 = float(e.y1);
        if (e.straight()) {
            write(x0, y0, x1 - x0, y1 - y0);
            write(x1, y1, x1 - x0, y1 - y0);
            return;
        }
        float cx = float(e.cx), cy = float(e.cy);
        write(x0, y0, cx - x0, cy - y0);
        float lx = (x0 + cx) * 0.5f, ly = (y0 + cy) * 0.5f;
        float rx = (cx + x1) * 0.5f, ry = (cy + y1) * 0.5f;
        float mx = (lx + rx) * 0.5f, my = (ly + ry) * 0.5f;
        if (!flatEnough(x0, y0, x1, y1, mx, my)) {
            // Depth bounds the output: a half refined at depth d writes at most 2^(d+1) - 1
            // points, so starting from depth 7 gives at most 1 + 127 + 127 + 1 = 256.
            refine(x0, y0, lx, ly, mx, my, depth - 1);
            refine(mx, my, rx, ry, x1, y1, depth - 1);
        }
        write(x1, y1, x1 - cx, y1 - cy);
    }
};

} // namespace

int GpuEdge::flatten(GpuPointF* points, int depth, float tolerance) const
{
    FlattenWriter writer{points, nullptr, tolerance};
    writer.edge(*this, depth);
    return writer.count;
}

int GpuEdge::flattenWithNormals(GpuPointF* points, GpuPointF* normals, int depth, float tolerance) const
{
    FlattenWriter writer{points, normals, tolerance};
    writer.edge(*this, depth);
    return writer.count;
}

} // namespace coreplayer
