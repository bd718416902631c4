/*
 * Works out a reference coverage for single pixels of a glyph image, without calling the
 * rasterizer. Construction carries the outline's points through the transform and flattens curves,
 * leaving one list of points in pixel space. Each sample then walks that whole list, keeping the
 * shortest distance and summing signed crossings, and maps the signed result to a coverage. The
 * list does not change after construction, so samples may be asked for in any order.
 */
#pragma once

// The rasterizer's judge: for every sample, the exact distance to the
// flattened outline's segments in double precision, signed by the non-zero
// rule over the same row crossings, and the coverage it gives.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "player/text/glyph/GlyphRenderTransform.h"
#include "player/text/glyph/GlyphfieldOutline.h"

namespace coreplayer::test {

struct OracleSample {
    double distance; // signed, ±1000 beyond the window
    int32_t coverage;
};

class GlyphRasterOracle {
public:
    GlyphRasterOracle(const GlyphfieldOutline& outline, const GlyphRenderTransform& t) : m_t(t)
    {
        for (const GlyphPoint& p : outline.points) {
            const double x = t.a * double(p.x) + t.b * double(p.y) + t.tx;
            const double y = t.c * double(p.x) + t.d * double(p.y) + t.ty;
            // A curve needs the previous point as its start. With none, its end point is stored
            // like any other and serves as the start of what follows.
            if (p.type == GlyphPoint::kCurve && !m_points.empty()) {
                const double cx = t.a * double(p.cx) + t.b * double(p.cy) + t.tx;
                const double cy = t.c * double(p.cx) + t.d * double(p.cy) + t.ty;
                appendCurve(cx, cy, x, y);
            } else {
                m_points.push_back({x, y, p.type == GlyphPoint::kMove});
            }
        }
    }

    OracleSample sample(int32_t column, int32_t row) const
    {
        // Beyond the larger cutoff the exact distance no longer matters: -1000 gives coverage 0
        // and 1000 gives 255.
        const double window = std::max(std::fabs(double(m_t.insideCutoff)), std::fabs(double(m_t.outsideCutoff)));
        double nearest = 1e300;
        int32_t winding = 0;
        for (size_t i = 1; i < m_points.size(); ++i) {
            // A move starts a new contour, so no segment leads into it. Contours are not closed
            // here; the outline must repeat its first point.
            if (m_points[i].move)
                continue;
            nearest = std::min(nearest, segmentDistance(m_points[i - 1], m_points[i], column, row));
            winding += crossing(m_points[i - 1], m_points[i], column, row);
        }
        double distance = nearest <= window ? -nearest : -1000.0;
        // The winding wraps at 256, so 255 turns count as inside and 256 as outside.
        if (winding % 256 != 0)
            distance = -distance;
        return {distance, coverageOf(distance)};
    }

    // Whether float rounding may put the sample on the other side of a cutoff.
    bool nearCutoff(double distance) const
    {
        return std::fabs(distance - m_t.insideCutoff) < 1e-3 || std::fabs(distance - m_t.outsideCutoff) < 1e-3;
    }

private:
    struct Point {
        double x;
        double y;
        bool move;
    };

    void appendCurve(double cx, double cy, double x2, double y2)
    {
        // Must be a copy: the push_back calls below can reallocate the vector and would leave a
        // reference dangling.
        const Point from = m_points.back();
        const double deviation = std::hypot(cx - (from.x + x2) / 2, cy - (from.y + y2) / 2);
        // The count grows with the control point's distance from the chord's midpoint: 28 pixels
        // gives floor(sqrt(140)) + 1 = 12 segments, and 0 gives one.
        const int32_t n = int32_t(std::floor(std::sqrt(5 * deviation))) + 1;
        for (int32_t k = 1; k < n; ++k) {
            const double s = double(k) / n;
            const double u = 1 - s;
            m_points.push_back({u * u * from.x + 2 * u * s * cx + s * s * x2, u * u * from.y + 2 * u * s * cy + s * s * y2,
                                false});
        }
        m_points.push_back({x2, y2, false});
    }

    static double segmentDistance(const Point& p, const Point& q, double x, double y)
    {
        const double dx = q.x - p.x;
        const double dy = q.y - p.y;
        const double length2 = dx * dx + dy * dy;
        // Avoids dividing by zero; a segment without length is never the nearest.
        if (length2 == 0)
            return 1e300;
        const double s = std::clamp(((x - p.x) * dx + (y - p.y) * dy) / length2, 0.0, 1.0);
        return std::hypot(x - (p.x + s * dx), y - (p.y + s * dy));
    }

    // Moves a point lying on a row to just past it, so neighbouring segments agree on its side. A
    // horizontal edge on a row gets equal ends and no crossing, which also keeps the division in
    // crossing() from seeing zero.
    static double offRow(double y) { return std::fabs(y - std::nearbyint(y)) < 1e-8 ? y + 0.001 : y; }

    // +1 or −1 when the segment crosses the row line left of the sample.
    static int32_t crossing(const Point& p, const Point& q, int32_t column, int32_t row)
    {
        const double y0 = offRow(p.y);
        const double y1 = offRow(q.y);
        if (!(std::min(y0, y1) < row && row <= std::max(y0, y1)))
            return 0;
        const double x = p.x + (row - y0) * (q.x - p.x) / (y1 - y0);
        if (!(x < column))
            return 0;
        return y1 > y0 ? 1 : -1;
    }

    int32_t coverageOf(double distance) const
    {
        const double outside = m_t.outsideCutoff;
        const double inside = m_t.insideCutoff;
        // These two tests come before the division, so equal cutoffs return 0 or 255 and never
        // divide by zero. For cutoffs -0.56 and 0.5, a sample on the edge gives 0.56 / 1.06 * 255,
        // cut to 134.
        if (distance < outside)
            return 0;
        if (distance >= inside)
            return 255;
        return int32_t((distance - outside) / (inside - outside) * 255);
    }

    GlyphRenderTransform m_t;
    std::vector<Point> m_points;
};

} // namespace coreplayer::test
