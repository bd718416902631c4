// cairo's pictures of scenes: the judge the rasterizer is compared with.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/scene/Scene.h"

namespace scene {

using coreplayer::REdge;
using coreplayer::TestPiece;

namespace {

// Ratios run from 0 to 256 inclusive, so there is one step more than 256 and the last one lands
// exactly on offset 1 of a cairo gradient.
constexpr int32_t kRampSteps = 257;

struct Point {
    double x, y;
};

Point operator+(Point p, Point q)
{
    return {p.x + q.x, p.y + q.y};
}

Point operator-(Point p, Point q)
{
    return {p.x - q.x, p.y - q.y};
}

Point operator*(Point p, double s)
{
    return {p.x * s, p.y * s};
}

double dot(Point p, Point q)
{
    return p.x * q.x + p.y * q.y;
}

// Zero when the directions are parallel; traceCutCorner divides by such products to intersect
// lines, so it rules out the parallel case first.
double cross(Point p, Point q)
{
    return p.x * q.y - p.y * q.x;
}

// A vector of no length comes back unchanged instead of dividing by zero, so two coinciding points
// give a zero direction, which traceCutCorner then rejects.
Point unit(Point p)
{
    const double length = std::hypot(p.x, p.y);
    return length > 0 ? p * (1 / length) : p;
}

// Straight channels red, green, blue, alpha after the transform, which
// works on whole channels as the rasterizer's does.
std::vector<double> transformedChannels(uint32_t argb, const std::optional<ColourTransform>& transform)
{
    // Alpha moves from the top byte of the word to index 3, the order in which ColourTransform
    // keeps its multipliers and offsets.
    std::vector<double> channels = {double(argb >> 16 & 0xff), double(argb >> 8 & 0xff), double(argb & 0xff),
                                    double(argb >> 24)};
    if (transform) {
        // The product is shifted down to a whole number before the offset is added, and the clamp
        // comes last, so an offset can bring back a channel that the multiplier pushed out of
        // range. A channel of 200 with multiplier 128 and offset 20 gives (200 * 128 >> 8) + 20 =
        // 120.
        for (int i = 0; i < 4; ++i)
            channels[size_t(i)] = std::clamp((int32_t(channels[size_t(i)]) * transform->multipliers[i] >> 8) +
                                                 transform->offsets[i],
                                             0, 255);
    }
    return channels;
}

// The sRGB transfer curve, taking and returning 0..255 so that linear channels share the scale of
// the others: 128 becomes about 55.
double srgbToLinear(double v)
{
    const double x = v / 255;
    return (x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4)) * 255;
}

// The inverse of srgbToLinear, also on 0..255; gradientSteps applies it after interpolating.
double linearToSrgb(double v)
{
    const double x = v / 255;
    return (x <= 0.0031308 ? x * 12.92 : 1.055 * std::pow(x, 1 / 2.4) - 0.055) * 255;
}

cairo_matrix_t cairoMatrix(const Mapping& m)
{
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, m.a, m.b, m.c, m.d, m.tx, m.ty);
    return matrix;
}

// Maps user space (the picture's pixels) into the pattern's space.
void setPatternMapping(cairo_pattern_t* pattern, const Mapping& toPicture)
{
    cairo_matrix_t matrix = cairoMatrix(toPicture);
    // cairo wants the mapping from the picture to the pattern, the reverse of what a paint stores,
    // hence the inversion. A matrix that has no inverse is not set, and the pattern keeps cairo's
    // default identity matrix.
    if (cairo_matrix_invert(&matrix) == CAIRO_STATUS_SUCCESS)
        cairo_pattern_set_matrix(pattern, &matrix);
}

// Builds the gradient on the square -1..1, leaving its placement to the pattern matrix. The caller
// owns the pattern returned. Both radial forms end in the unit circle around the origin; a focal
// gradient merely starts from a point moved along the x axis.
cairo_pattern_t* gradientPattern(const Paint& paint)
{
    cairo_pattern_t* pattern = paint.gradient == Paint::kLinear ? cairo_pattern_create_linear(-1, 0, 1, 0)
                               : paint.gradient == Paint::kRadial
                                   ? cairo_pattern_create_radial(0, 0, 0, 0, 0, 1)
                                   : cairo_pattern_create_radial(paint.focus, 0, 0, 0, 0, 1);
    // The ramp's steps as stops: step i holds from i / 256 on.
    const std::vector<std::vector<double>> steps = gradientSteps(paint);
    // Passing the finished ramp rather than the paint's own stops leaves cairo just short straight
    // pieces to interpolate, so linear-RGB gradients keep their curve although cairo blends the
    // stops' values as they are.
    for (size_t i = 0; i < steps.size(); ++i)
        cairo_pattern_add_color_stop_rgba(pattern, double(i) / (kRampSteps - 1), steps[i][0] / 255, steps[i][1] / 255,
                                          steps[i][2] / 255, steps[i][3] / 255);
    cairo_pattern_set_extend(pattern, paint.spread == Paint::kPad       ? CAIRO_EXTEND_PAD
                                      : paint.spread == Paint::kReflect ? CAIRO_EXTEND_REFLECT
                                                                        : CAIRO_EXTEND_REPEAT);
    // The rasterizer reads a gradient at the pixel's top-left corner, where
    // cairo reads it at the centre.
    Mapping cornerToCentre = paint.matrix;
    // Moving the gradient by half a pixel makes a pixel's centre read what its corner would have
    // read: with tx = 10, the centre of pixel 10, at 10.5, now falls on the gradient's x = 0,
    // where the corner at 10 falls under the paint's own matrix.
    cornerToCentre.tx += 0.5;
    cornerToCentre.ty += 0.5;
    setPatternMapping(pattern, cornerToCentre);
    return pattern;
}

// Copies the bitmap into a cairo surface with the colour transform already applied, and returns a
// pattern the caller owns.
cairo_pattern_t* bitmapPattern(const Paint& paint, const Bitmap& bitmap)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, bitmap.width, bitmap.height);
    cairo_surface_flush(surface);
    uint8_t* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int32_t y = 0; y < bitmap.height; ++y) {
        for (int32_t x = 0; x < bitmap.width; ++x) {
            // The transform works on straight channels, so it has to run before the premultiplying
            // that cairo's ARGB32 format requires.
            const std::vector<double> c =
                transformedChannels(bitmap.argb[size_t(y) * size_t(bitmap.width) + size_t(x)], paint.transform);
            const uint32_t word = premultiplied(uint32_t(c[3]) << 24 | uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 |
                                                uint32_t(c[2]));
            // Rows are found through the surface's stride, which cairo chooses and which may
            // exceed 4 * width. Copying the whole word keeps the machine's byte order, which is
            // how cairo defines ARGB32.
            std::memcpy(data + y * stride + 4 * x, &word, 4);
        }
    }
    // cairo has to be told of pixels written behind its back, or it may go on using what it cached
    // of the surface.
    cairo_surface_mark_dirty(surface);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    // The pattern holds its own reference to the surface, so dropping this one leaves the pixels
    // alive for as long as the pattern.
    cairo_surface_destroy(surface);
    // Good filtering averages a minified bitmap over its footprint and is
    // bilinear where it is magnified.
    cairo_pattern_set_filter(pattern, paint.smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    // Outside the bitmap a clipped paint repeats the nearest edge pixel, and an unclipped one
    // tiles the bitmap.
    cairo_pattern_set_extend(pattern, paint.clipped ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_REPEAT);
    setPatternMapping(pattern, paint.matrix);
    return pattern;
}

// cairo ties a source pattern to the user space in effect at this call. Call it while one user
// unit is one picture pixel, before any scaling to sub-pixels, or gradients and bitmaps come out
// at the wrong size.
void setSource(cairo_t* cr, const Scene& scene, const Paint& paint)
{
    if (paint.kind == Paint::kColour) {
        const std::vector<double> c = transformedChannels(paint.argb, paint.transform);
        cairo_set_source_rgba(cr, c[0] / 255, c[1] / 255, c[2] / 255, c[3] / 255);
        return;
    }
    cairo_pattern_t* pattern =
        paint.kind == Paint::kGradient ? gradientPattern(paint) : bitmapPattern(paint, scene.bitmaps[paint.bitmap]);
    cairo_set_source(cr, pattern);
    // The context keeps a reference of its own, so this releases just the one made above.
    cairo_pattern_destroy(pattern);
}

// One contour of a stroked outline: its points, whether each segment
// ending at a point is straight, and whether the outline closes.
struct Contour {
    std::vector<Point> points;
    // The three vectors stay equally long. Entry i describes the segment that ends at point i, and
    // a straight segment's control is an unused placeholder. Entry 0 describes the segment from
    // the last point back to the first, which counts once the contour is closed.
    std::vector<Point> controls;
    std::vector<bool> straight;
    bool closed = false;
};

// Splits the commands into contours at each move, turning the closing segment into entry 0 so that
// tracing and corner cutting can treat a closed contour as a ring.
std::vector<Contour> contoursOf(const std::vector<PathCommand>& commands)
{
    std::vector<Contour> contours;
    for (const PathCommand& command : commands) {
        // Drawing on after a close without a move starts a new contour at the closed one's first
        // point, where the pen stands after closing.
        if (command.op == PathCommand::kMove || contours.empty() || contours.back().closed) {
            const Point start = command.op == PathCommand::kMove ? Point{command.v[0], command.v[1]}
                                                                  : contours.back().points.front();
            contours.push_back(Contour{{start}, {start}, {true}, false});
            if (command.op == PathCommand::kMove)
                continue;
        }
        Contour& contour = contours.back();
        if (command.op == PathCommand::kClose) {
            contour.closed = true;
            continue;
        }
        const bool line = command.op == PathCommand::kLine;
        contour.controls.push_back(line ? Point{0, 0} : Point{command.v[0], command.v[1]});
        contour.points.push_back(line ? Point{command.v[0], command.v[1]} : Point{command.v[2], command.v[3]});
        contour.straight.push_back(line);
    }
    // An outline that comes back to its start is joined there, as the
    // rasterizer joins it.
    for (Contour& contour : contours) {
        const Point first = contour.points.front(), last = contour.points.back();
        // The repeated last point is dropped and its segment moved to entry 0, so the ring has no
        // segment of zero length. For example, points A B C A become A B C, and the segment from C
        // to A, curved or straight, is then entry 0. This also applies to an outline closed
        // explicitly after returning to its start. The exact comparison means that a near miss
        // stays open, or gets a short closing line if it was closed.
        if (contour.points.size() > 2 && first.x == last.x && first.y == last.y) {
            contour.points.pop_back();
            contour.controls.front() = contour.controls.back();
            contour.controls.pop_back();
            contour.straight.front() = contour.straight.back();
            contour.straight.pop_back();
            contour.closed = true;
        } else if (contour.closed) {
            // The closing line.
            contour.straight.front() = true;
        }
    }
    return contours;
}

// Hinting moves a line's points onto the pixel grid, to pixel centres when
// the width is an odd number of pixels and to pixel edges when it is even,
// and rounds the width down to whole pixels; at factor 1 it changes nothing.
double hintedWidth(const StrokeStyle& style, int32_t factor)
{
    const double width = std::max(style.width, 1.0);
    return style.hinting && factor > 1 ? std::floor(width) : width;
}

Contour hinted(const Contour& contour, double width)
{
    const bool odd = int64_t(width) % 2 == 1;
    auto snap = [odd](double c) { return odd ? std::floor(c) + 0.5 : std::floor(c + 0.5); };
    Contour out = contour;
    for (size_t i = 0; i < out.points.size(); ++i) {
        out.points[i] = Point{snap(out.points[i].x), snap(out.points[i].y)};
        out.controls[i] = Point{snap(out.controls[i].x), snap(out.controls[i].y)};
    }
    return out;
}

// Appends the contour to the current path without drawing it, so that several contours can be
// stroked together.
void traceContour(cairo_t* cr, const Contour& contour)
{
    cairo_move_to(cr, contour.points[0].x, contour.points[0].y);
    for (size_t i = 1; i < contour.points.size(); ++i) {
        const Point p0 = contour.points[i - 1], e = contour.points[i];
        if (contour.straight[i]) {
            cairo_line_to(cr, e.x, e.y);
        } else {
            const Point c = contour.controls[i];
            // A quadratic equals the cubic whose controls lie two thirds of the way from each end
            // to the quadratic's control: from (0,0) over (3,3) to (6,0) the controls are (2,2)
            // and (4,2).
            const Point c1 = p0 + (c - p0) * (2.0 / 3), c2 = e + (c - e) * (2.0 / 3);
            cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, e.x, e.y);
        }
    }
    // Closing a path in cairo draws a straight line, so a curved closing segment must be traced
    // first.
    if (contour.closed && !contour.straight[0]) {
        const Point p0 = contour.points.back(), e = contour.points[0], c = contour.controls[0];
        const Point c1 = p0 + (c - p0) * (2.0 / 3), c2 = e + (c - e) * (2.0 / 3);
        cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, e.x, e.y);
    }
    // Closing is needed even when the pen is already back at the start, since it makes cairo join
    // the two ends there rather than cap them.
    if (contour.closed)
        cairo_close_path(cr);
}

// Where cairo bevels a miter beyond its limit, the rasterizer cuts the
// corner at half the limit times the width from the joint: the part
// between the bevel and the cut is filled here, for straight segments.
void traceCutCorner(cairo_t* cr, Point before, Point joint, Point after, const StrokeStyle& style, double width)
{
    const Point d1 = unit(joint - before), d2 = unit(after - joint);
    // On a straight run, a full reversal or a segment of no length there is no miter tip to cut,
    // and the divisions by cross(d1, d2) below would break down.
    if (std::fabs(cross(d1, d2)) < 1e-9 || dot(d1, d2) < -1 + 1e-9)
        return;
    const double h = width / 2;
    Point n1{d1.y, -d1.x}, n2{d2.y, -d2.x};
    // d2 - d1 points to the inside of the turn, so flipping each normal that leans that way puts
    // both on the outer side, whichever way the path turns.
    const Point inward = d2 - d1;
    if (dot(n1, inward) > 0)
        n1 = n1 * -1;
    if (dot(n2, inward) > 0)
        n2 = n2 * -1;
    // The ends of the bevel. With width 4, the joint at (10,0), d1 = (1,0) and d2 = (0,1), h is 2,
    // b1 is (10,-2), b2 is (12,0) and the tip below comes out at (12,-2).
    const Point b1 = joint + n1 * h, b2 = joint + n2 * h;
    // The outer offset lines meet at the miter's tip.
    const double along = cross(b2 - b1, d2) / cross(d1, d2);
    const Point tip = b1 + d1 * along;
    const double u = std::hypot(tip.x - joint.x, tip.y - joint.y);
    const double cut = style.miterLimit * h;
    // Within the limit cairo has drawn the full miter itself. Its test compares the same ratio, u
    // / h against the limit, so the two agree on which corners are cut. In the example u is 2.83:
    // a limit of 1 cuts at 2, while a limit of 2 returns here.
    if (u <= cut || u == 0)
        return;
    const Point toward = unit(tip - joint);
    const Point q = joint + toward * cut;
    // The cut line through q, square to the joint's bisector.
    const Point cutDirection{-toward.y, toward.x};
    // Intersects the cut line with each outer offset line. In the example with limit 1, q is
    // (11.41,-1.41), c1 is 0.83 and c2 is -0.83, since the second line is followed backwards from
    // b2; the corners are (10.83,-2) and (12,-0.83).
    const double c1 = cross(q - b1, cutDirection) / cross(d1, cutDirection);
    const double c2 = cross(q - b2, cutDirection) / cross(d2, cutDirection);
    const Point p1 = b1 + d1 * c1, p2 = b2 + d2 * c2;
    // The polygon starts at the joint rather than along the bevel, so it overlaps the stroke
    // already drawn and leaves no seam between the two.
    cairo_move_to(cr, joint.x, joint.y);
    cairo_line_to(cr, b1.x, b1.y);
    cairo_line_to(cr, p1.x, p1.y);
    cairo_line_to(cr, p2.x, p2.y);
    cairo_line_to(cr, b2.x, b2.y);
    cairo_close_path(cr);
}

void traceCutCorners(cairo_t* cr, const Contour& contour, const StrokeStyle& style, double width)
{
    const size_t n = contour.points.size();
    for (size_t i = 0; i < n; ++i) {
        const bool ends = i == 0 || i == n - 1;
        // The ends of an open contour carry caps, not joins.
        if (ends && !contour.closed)
            continue;
        const size_t previous = (i + n - 1) % n, next = (i + 1) % n;
        // The joint at point i lies between the segments ending at i and at next. Next wraps to 0,
        // so the last joint of a closed contour reads the closing segment's entry.
        if (contour.straight[i] && contour.straight[next])
            traceCutCorner(cr, contour.points[previous], contour.points[i], contour.points[next], style, width);
    }
}

// The stroke as a coverage mask, the outline and the cut corners together,
// so that a translucent paint covers their overlaps once.
void strokeShape(cairo_t* cr, const Scene& scene, const Shape& shape)
{
    const StrokeStyle& style = *shape.stroke;
    // Hairlines and thinner lines draw a pixel wide.
    const double width = hintedWidth(style, scene.factor);
    // Pushing the group also saves cairo's state, so the line style, source and fill rule set
    // below vanish when it is popped.
    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, style.cap == StrokeStyle::kRoundCap ? CAIRO_LINE_CAP_ROUND
                           : style.cap == StrokeStyle::kNoCap  ? CAIRO_LINE_CAP_BUTT
                                                               : CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(cr, style.join == StrokeStyle::kRoundJoin   ? CAIRO_LINE_JOIN_ROUND
                            : style.join == StrokeStyle::kBevelJoin ? CAIRO_LINE_JOIN_BEVEL
                                                                    : CAIRO_LINE_JOIN_MITER);
    // cairo's limit is the ratio of miter length to line width, beyond which it bevels;
    // traceCutCorners then fills what the bevel leaves out.
    cairo_set_miter_limit(cr, style.miterLimit);
    std::vector<Contour> contours = contoursOf(shape.commands);
    // The same condition as in hintedWidth: points may move just when the width has been rounded
    // to whole pixels.
    if (style.hinting && scene.factor > 1) {
        for (Contour& contour : contours)
            contour = hinted(contour, width);
    }
    cairo_new_path(cr);
    for (const Contour& contour : contours)
        traceContour(cr, contour);
    cairo_stroke(cr);
    if (style.join == StrokeStyle::kMiterJoin) {
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        for (const Contour& contour : contours) {
            traceCutCorners(cr, contour, style, width);
            // Filling clears the path, so each contour's corners are filled on their own. They are
            // opaque in an alpha mask, so painting over the stroke or one another adds nothing
            // where coverage is already full.
            cairo_fill(cr);
        }
    }
    cairo_pattern_t* coverage = cairo_pop_group(cr);
    // The paint is set after the group is popped, because popping restores the source that was
    // current before the push.
    setSource(cr, scene, shape.paint);
    cairo_mask(cr, coverage);
    cairo_pattern_destroy(coverage);
}

void fillShape(cairo_t* cr, const Scene& scene, const Shape& shape)
{
    // Set before the scaling below, so that the paint's matrix keeps mapping onto picture pixels
    // while the path is given in sub-pixels.
    setSource(cr, scene, shape.paint);
    cairo_save(cr);
    // The pieces come in sub-pixels: at factor 4 a coordinate of 6 is drawn at 1.5 pixels.
    cairo_scale(cr, 1.0 / scene.factor, 1.0 / scene.factor);
    cairo_set_fill_rule(cr, shape.rule == REdge::kNonZero ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
    cairo_new_path(cr);
    traceCairoPieces(cr, coreplayer::testMonotonePieces(shape.path, scene.factor));
    cairo_fill(cr);
    cairo_restore(cr);
}

// Each pixel the rounded average of its factor x factor samples.
std::vector<uint32_t> averagedBlocks(const uint8_t* data, int stride, int32_t width, int32_t height, int32_t factor)
{
    std::vector<uint32_t> out(size_t(width) * size_t(height));
    const uint32_t samples = uint32_t(factor * factor);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            uint32_t sums[4] = {};
            for (int32_t sy = 0; sy < factor; ++sy) {
                const auto* row = reinterpret_cast<const uint32_t*>(data + (y * factor + sy) * stride);
                for (int32_t sx = 0; sx < factor; ++sx) {
                    for (int c = 0; c < 4; ++c)
                        sums[c] += row[x * factor + sx] >> (8 * c) & 0xff;
                }
            }
            uint32_t word = 0;
            // Adding half the sample count rounds to nearest: 6 of 16 samples at 255 give (1530 +
            // 8) / 16 = 96. The division comes before the shift, so no remainder spills into the
            // next lower channel.
            for (int c = 0; c < 4; ++c)
                word |= (sums[c] + samples / 2) / samples << (8 * c);
            out[size_t(y) * size_t(width) + size_t(x)] = word;
        }
    }
    return out;
}

} // namespace

void traceCairoPieces(cairo_t* cr, const std::vector<TestPiece>& pieces)
{
    bool open = false;
    int32_t lastX = 0, lastY = 0;
    for (const TestPiece& p : pieces) {
        // The end points are whole sub-pixels, so they can be compared exactly to tell whether a
        // contour goes on.
        if (!open || p.x0 != lastX || p.y0 != lastY) {
            if (open)
                cairo_close_path(cr);
            cairo_move_to(cr, p.x0, p.y0);
            open = true;
        }
        if (p.line)
            cairo_line_to(cr, p.x1, p.y1);
        else
            cairo_curve_to(cr, p.x0 + 2.0 / 3 * (p.cx - p.x0), p.y0 + 2.0 / 3 * (p.cy - p.y0),
                           p.x1 + 2.0 / 3 * (p.cx - p.x1), p.y1 + 2.0 / 3 * (p.cy - p.y1), p.x1, p.y1);
        lastX = p.x1;
        lastY = p.y1;
    }
    if (open)
        cairo_close_path(cr);
}

// The transform is applied to the stops before interpolation, not to the finished steps, so
// clamping happens at the stops. Without stops the result is empty.
std::vector<std::vector<double>> gradientSteps(const Paint& paint)
{
    std::vector<std::vector<double>> stops;
    for (const GradientStop& stop : paint.stops) {
        std::vector<double> c = transformedChannels(stop.argb, paint.transform);
        if (paint.linearRgb) {
            for (size_t i = 0; i < 3; ++i)
                c[i] = srgbToLinear(c[i]);
        }
        stops.push_back(c);
    }
    std::vector<std::vector<double>> steps;
    if (stops.empty())
        return steps;
    for (int32_t i = 0; i < kRampSteps; ++i) {
        size_t high = 0;
        // Finds the first stop at or beyond step i. Of two stops sharing ratio 100, step 100 takes
        // the first and step 101 starts from the second, which gives a hard edge.
        while (high < paint.stops.size() && paint.stops[high].ratio < i)
            ++high;
        std::vector<double> c;
        // Before the first stop and after the last the end colour holds. Ratios stop at 255, so
        // step 256 takes the last stop's colour.
        if (high == 0 || high == paint.stops.size()) {
            c = stops[high == 0 ? 0 : high - 1];
        } else {
            const double lo = paint.stops[high - 1].ratio, hi = paint.stops[high].ratio;
            // The search leaves lo < i <= hi, so the divisor is never zero. Between stops at 64
            // and 192, step 128 gets t = 0.5.
            const double t = (i - lo) / (hi - lo);
            for (size_t k = 0; k < 4; ++k)
                c.push_back(stops[high - 1][k] + (stops[high][k] - stops[high - 1][k]) * t);
        }
        // Alpha is left out here as it was on the way in: it was interpolated as it stands.
        if (paint.linearRgb) {
            for (size_t k = 0; k < 3; ++k)
                c[k] = linearToSrgb(c[k]);
        }
        steps.push_back(c);
    }
    return steps;
}

int32_t rampStep(const Paint& paint)
{
    if (paint.kind != Paint::kGradient)
        return 0;
    const std::vector<std::vector<double>> steps = gradientSteps(paint);
    double largest = 0;
    for (size_t i = 1; i < steps.size(); ++i) {
        for (size_t k = 0; k < 4; ++k) {
            // Colour is weighted by its own step's alpha, so a change of alpha counts in the
            // colour channels too. An opaque red channel rising from 0 to 255 between ratios 100
            // and 110 changes by 25.5 a step, which returns 26.
            const double before = k < 3 ? steps[i - 1][k] * steps[i - 1][3] / 255 : steps[i - 1][k];
            const double after = k < 3 ? steps[i][k] * steps[i][3] / 255 : steps[i][k];
            largest = std::max(largest, std::fabs(after - before));
        }
    }
    return int32_t(std::ceil(largest));
}

PixelBox shapeBox(const Scene& scene, const Shape& shape)
{
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const PathCommand& command : shape.commands) {
        // A curve lies within the hull of its ends and control, so including the control bounds it
        // without solving for extremes. A close adds no point.
        const int points = command.op == PathCommand::kCurve ? 2 : command.op == PathCommand::kClose ? 0 : 1;
        for (int i = 0; i < points; ++i) {
            x0 = std::min(x0, command.v[2 * i]);
            x1 = std::max(x1, command.v[2 * i]);
            y0 = std::min(y0, command.v[2 * i + 1]);
            y1 = std::max(y1, command.v[2 * i + 1]);
        }
    }
    // Without points the bounds are still inverted, and the box is empty.
    if (x0 > x1)
        return PixelBox{};
    // Square caps reach half the width along the line and across it;
    // miters reach half the limit times the width.
    double reach = 1;
    if (shape.stroke) {
        const double width = std::max(shape.stroke->width, 1.0);
        reach += width / 2 * std::max(std::sqrt(2.0), shape.stroke->join == StrokeStyle::kMiterJoin ? shape.stroke->miterLimit : 1.0);
    }
    return PixelBox{std::clamp(int32_t(std::floor(x0 - reach)), 0, scene.width),
                    std::clamp(int32_t(std::floor(y0 - reach)), 0, scene.height),
                    std::clamp(int32_t(std::ceil(x1 + reach)) + 1, 0, scene.width),
                    std::clamp(int32_t(std::ceil(y1 + reach)) + 1, 0, scene.height)};
}

Picture paintCairo(const Scene& scene, CairoCoverage coverage)
{
    // With cairo's own anti-aliasing the surface has the picture's size, and the averaging at the
    // end runs over blocks of a single pixel.
    const int32_t scale = coverage == CairoCoverage::kSampledAtFactor ? scene.factor : 1;
    cairo_surface_t* surface = cairo_image_surface_create(scene.opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                                          scene.width * scale, scene.height * scale);
    cairo_t* cr = cairo_create(surface);
    if (scene.hasBackground) {
        const uint32_t below = scene.background;
        cairo_set_source_rgb(cr, (below >> 16 & 0xff) / 255.0, (below >> 8 & 0xff) / 255.0, (below & 0xff) / 255.0);
        cairo_paint(cr);
    }
    // cairo flattens curves to within 0.1 of its units by default.
    cairo_set_tolerance(cr, 0.001);
    if (coverage == CairoCoverage::kSampledAtFactor) {
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        // Called before the scaling, the shift counts in samples; after it, it would be half a
        // picture pixel, which is factor / 2 samples.
        cairo_translate(cr, 0, 0.5);
        cairo_scale(cr, scale, scale);
    }
    // The groups now pushed in cairo, outermost first. It must change in step with cairo's own
    // stack, since each entry holds the mode for blending that group when it ends.
    std::vector<GroupLevel> open;
    auto endGroup = [&]() {
        // Popping restores the state from before the push, so the operator is set afterwards and
        // acts on the surface below. It is put back to OVER at once, because the shapes that
        // follow are drawn with it.
        cairo_pop_group_to_source(cr);
        cairo_set_operator(cr, judgedOperator(open.back().mode));
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        open.pop_back();
    };
    for (const Shape& shape : scene.shapes) {
        size_t shared = 0;
        // Keeps open the groups this shape shares with the one before, outermost first. With
        // groups 1 and 2 open and a shape in 1 and 3, group 2 is blended into 1 and then 3 is
        // pushed. Comparing ids rather than modes keeps neighbouring groups of the same mode
        // apart.
        while (shared < open.size() && shared < shape.groups.size() && open[shared].id == shape.groups[shared].id)
            ++shared;
        while (open.size() > shared)
            endGroup();
        for (size_t i = shared; i < shape.groups.size(); ++i) {
            cairo_push_group(cr);
            open.push_back(shape.groups[i]);
        }
        if (shape.stroke)
            strokeShape(cr, scene, shape);
        else
            fillShape(cr, scene, shape);
    }
    // Groups still open after the last shape have to be blended down, or their shapes would be
    // missing from the surface read below.
    while (!open.empty())
        endGroup();
    // Finishes pending drawing before the pixels are read directly.
    cairo_surface_flush(surface);
    Picture picture{scene.width, scene.height,
                    averagedBlocks(cairo_image_surface_get_data(surface), cairo_image_surface_get_stride(surface),
                                   scene.width, scene.height, scale)};
    if (scene.opaque) {
        // The top byte of cairo's RGB24 pixels is undefined, so alpha is set to full here for the
        // picture to be comparable.
        for (uint32_t& pixel : picture.pixels)
            pixel |= 0xff000000u;
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return picture;
}

} // namespace scene
