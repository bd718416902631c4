#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <memory>

#include "StrokeFixture.h"

namespace coreplayer {
namespace {

using namespace strokefixture;

// Twips to pixels; the width is 80 pixels on screen.
constexpr float kPixelsPerTwip = 0.5f;
constexpr float kWidth = 160;
constexpr float kHalfWidthOnScreen = kWidth * 0.5f * kPixelsPerTwip;
// The square of 0.1 pixel, in twips, as fine as cairo's own tolerance.
constexpr float kCairoTolerance = 0.04f;
constexpr int kCanvas = 1200;

using SurfaceOwner = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextOwner = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

struct Canvas {
    SurfaceOwner surface{cairo_image_surface_create(CAIRO_FORMAT_A8, kCanvas, kCanvas), cairo_surface_destroy};
    ContextOwner cr{cairo_create(surface.get()), cairo_destroy};

    Canvas() { cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE); }

    bool covered(int x, int y) const
    {
        cairo_surface_flush(surface.get());
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        return data[y * cairo_image_surface_get_stride(surface.get()) + x] != 0;
    }
};

cairo_line_cap_t cairoCap(int32_t cap)
{
    return cap == GpuStrokeStyle::kRoundCap ? CAIRO_LINE_CAP_ROUND
           : cap == GpuStrokeStyle::kSquareCap ? CAIRO_LINE_CAP_SQUARE
                                               : CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t cairoJoin(int32_t join)
{
    return join == GpuStrokeStyle::kRoundJoin ? CAIRO_LINE_JOIN_ROUND
           : join == GpuStrokeStyle::kBevelJoin ? CAIRO_LINE_JOIN_BEVEL
                                                : CAIRO_LINE_JOIN_MITER;
}

void strokeWithCairo(Canvas& canvas, const std::vector<StrokeSegment>& segments, bool closed, const GpuStrokeStyle& style)
{
    cairo_t* cr = canvas.cr.get();
    cairo_scale(cr, kPixelsPerTwip, kPixelsPerTwip);
    cairo_move_to(cr, segments[0].to.x, segments[0].to.y);
    for (size_t i = 1; i < segments.size(); ++i) {
        const StrokeSegment& s = segments[i];
        if (!s.curved) {
            cairo_line_to(cr, s.to.x, s.to.y);
            continue;
        }
        // The quadratic as the cubic it is.
        StrokePoint from = segments[i - 1].to;
        cairo_curve_to(cr, from.x + 2.0 / 3 * (s.control.x - from.x), from.y + 2.0 / 3 * (s.control.y - from.y),
                       s.to.x + 2.0 / 3 * (s.control.x - s.to.x), s.to.y + 2.0 / 3 * (s.control.y - s.to.y), s.to.x,
                       s.to.y);
    }
    if (closed)
        cairo_close_path(cr);
    cairo_set_line_width(cr, style.width);
    cairo_set_line_cap(cr, cairoCap(style.startCap));
    cairo_set_line_join(cr, cairoJoin(style.join));
    cairo_set_miter_limit(cr, style.miterLimit);
    cairo_stroke(cr);
}

// The stroke shader's placement under a uniform scale: the vertex moved
// along its normal by half the width on screen.
void fillTriangles(Canvas& canvas, const GpuArray<GpuPointF>& positions, const GpuArray<GpuPointF>& normals,
                   const GpuArray<uint16_t>& indices)
{
    cairo_t* cr = canvas.cr.get();
    for (uint32_t t = 0; t + 2 < indices.count(); t += 3) {
        for (int k = 0; k < 3; ++k) {
            GpuPointF p = positions[indices[t + k]], n = normals[indices[t + k]];
            double length = std::hypot(n.x, n.y);
            double x = p.x * kPixelsPerTwip, y = p.y * kPixelsPerTwip;
            if (length > 0)
                x += n.x / length * kHalfWidthOnScreen, y += n.y / length * kHalfWidthOnScreen;
            (k ? cairo_line_to : cairo_move_to)(cr, x, y);
        }
        cairo_close_path(cr);
        cairo_fill(cr);
    }
}

void strokeWithTriangles(Canvas& canvas, const std::vector<StrokeSegment>& segments, bool closed,
                         const GpuStrokeStyle& style)
{
    auto stroked = strokedPath(segments, closed, kCairoTolerance);
    ASSERT_TRUE(stroked->path.expand(style, false, false, kCairoTolerance));
    fillTriangles(canvas, stroked->mesh.positions(), stroked->mesh.normals(), stroked->path.triangleIndices());
    GpuAffine matrix{kPixelsPerTwip, 0, 0, kPixelsPerTwip, 0, 0};
    GpuAffine inverse{1 / kPixelsPerTwip, 0, 0, 1 / kPixelsPerTwip, 0, 0};
    GpuArray<GpuPointF> positions, normals;
    GpuArray<uint16_t> indices;
    ASSERT_TRUE(stroked->path.addDrawTimeGeometry(style, matrix, inverse, kPixelsPerTwip, positions, normals, indices));
    fillTriangles(canvas, positions, normals, indices);
}

// Pixels of path, straight or curved; a quadratic is no longer than its
// control polygon.
double pathLength(const std::vector<StrokeSegment>& segments, bool curved)
{
    double length = 0;
    for (size_t i = 1; i < segments.size(); ++i) {
        const StrokeSegment& s = segments[i];
        if (s.curved != curved)
            continue;
        StrokePoint a = segments[i - 1].to, b = s.to;
        length += curved ? std::hypot(s.control.x - a.x, s.control.y - a.y) + std::hypot(b.x - s.control.x, b.y - s.control.y)
                         : std::hypot(b.x - a.x, b.y - a.y);
    }
    return length * kPixelsPerTwip;
}

TEST(GpuLinePathAgainstCairo, CoveredPixelsMatchCairosStroke)
{
    // Both sides sample pixel centres without anti-aliasing, so a pixel
    // differs only where a centre lies between the two outlines. Straight
    // sides and the corners of bevels, miters and square caps are the same
    // lines on both sides, apart from float rounding: at most one pixel in a
    // hundred along them. Curves, round caps and round joins are
    // approximated: ours within 0.1 pixel (the tolerance is its square) and
    // cairo within its own 0.1, so a differing centre lies within 0.2 pixel
    // of those parts of the outline, both sides of a curve and at most half
    // a circle for each round piece. A missing bevel or round piece is
    // hundreds of pixels. A miter past its limit is not compared: cairo
    // bevels it where this stroke cuts it at the limit.
    std::vector<StrokeSegment> zigzag = strokePolyline({{200, 200}, {1000, 1400}, {1600, 300}, {2200, 1800}});
    std::vector<StrokeSegment> triangle = strokePolyline({{400, 400}, {2000, 600}, {1000, 2000}, {400, 400}});
    std::vector<StrokeSegment> square = strokePolyline({{300, 300}, {2000, 300}, {2000, 2000}, {300, 2000}, {300, 300}});
    std::vector<StrokeSegment> backAgain = strokePolyline({{300, 300}, {2000, 1500}, {300, 300}});
    std::vector<StrokeSegment> curved = {{{300, 1800}}, {{2100, 1800}, true, {1200, -600}}, {{2100, 600}}};
    struct Case {
        const char* name;
        const std::vector<StrokeSegment>& segments;
        bool closed;
        int32_t join, cap;
        int roundPieces;
        float miterLimit = 4;
    } cases[] = {
        {"zigzag, round", zigzag, false, GpuStrokeStyle::kRoundJoin, GpuStrokeStyle::kRoundCap, 4},
        {"zigzag, bevel, square caps", zigzag, false, GpuStrokeStyle::kBevelJoin, GpuStrokeStyle::kSquareCap, 0},
        {"zigzag, miter, no caps", zigzag, false, GpuStrokeStyle::kMiterJoin, GpuStrokeStyle::kNoCap, 0},
        {"closed triangle, miter", triangle, true, GpuStrokeStyle::kMiterJoin, GpuStrokeStyle::kRoundCap, 0},
        {"closed square, round", square, true, GpuStrokeStyle::kRoundJoin, GpuStrokeStyle::kSquareCap, 4},
        {"back again, round", backAgain, false, GpuStrokeStyle::kRoundJoin, GpuStrokeStyle::kNoCap, 1},
        {"back again, bevel", backAgain, false, GpuStrokeStyle::kBevelJoin, GpuStrokeStyle::kRoundCap, 2},
        {"curve, round", curved, false, GpuStrokeStyle::kRoundJoin, GpuStrokeStyle::kRoundCap, 3},
        // The corner's ratio is about 5.6.
        {"curve, miter, square caps", curved, false, GpuStrokeStyle::kMiterJoin, GpuStrokeStyle::kSquareCap, 0, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpuStrokeStyle style = strokeStyle(kWidth, c.join, c.cap, c.miterLimit);
        Canvas ours, judge;
        strokeWithTriangles(ours, c.segments, c.closed, style);
        strokeWithCairo(judge, c.segments, c.closed, style);
        long differing = 0, oursCovered = 0, judgeCovered = 0;
        for (int y = 0; y < kCanvas; ++y) {
            for (int x = 0; x < kCanvas; ++x) {
                bool a = ours.covered(x, y), b = judge.covered(x, y);
                differing += a != b;
                oursCovered += a;
                judgeCovered += b;
            }
        }
        double straight = 2 * pathLength(c.segments, false);
        double approximated = 2 * pathLength(c.segments, true) + c.roundPieces * M_PI * kHalfWidthOnScreen;
        double bound = 0.01 * straight + 0.2 * approximated;
        RecordProperty(c.name, std::to_string(differing) + " of " + std::to_string(judgeCovered) + ", bound " + std::to_string(long(bound)));
        EXPECT_GT(judgeCovered, 10000);
        EXPECT_LE(differing, bound) << oursCovered << " covered against " << judgeCovered;
    }
}

} // namespace
} // namespace coreplayer
