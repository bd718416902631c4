/*
 * Turns an outline into an 8-bit coverage image by way of distances from each sample to the
 * outline. An outline is first normalised into the unit square; a rendering then maps a copy of
 * its points to image pixels, hints them when asked and flattens the curves into straight
 * segments. One distance buffer then takes three passes whose order is fixed: negative distances
 * to the outline, a sign flip for the samples inside, and the conversion to coverage between the
 * two cutoffs. The working points and the buffer belong to a single rendering, so the image is its
 * only output.
 */
#include "player/text/glyph/GlyphfieldContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "player/text/glyph/DistanceBuffer.h"
#include "player/text/glyph/GlyphOutlineHinter.h"
#include "player/text/glyph/SaturatingConversion.h"

namespace coreplayer {

namespace {

// A point of the flattened outline in image pixels; a move starts a contour.
struct FlatPoint {
    float x;
    float y;
    bool move;
};

// Curves of absurd size (a garbage transform) would otherwise flatten into
// more segments than memory holds; no real glyph comes near.
constexpr int32_t kMaxCurveSegments = 4096;
// The gridFit value that asks for hinting; placeOutline passes it on through the transform under
// its own constant, so the two must stay equal.
constexpr int32_t kHinted = 3;

// The offset is already in normalised units, which is why it is added after the scaling.
float normalised(float value, float offset, float scale) { return offset + scale * value; }

// Starts from a copy so that the point's type survives. The control point goes through the same
// map as the end point, so a curve keeps its shape and can be flattened later at pixel size.
GlyphPoint transformed(const GlyphPoint& point, const GlyphRenderTransform& t)
{
    GlyphPoint result = point;
    result.x = t.a * point.x + t.b * point.y + t.tx;
    result.y = t.c * point.x + t.d * point.y + t.ty;
    result.cx = t.a * point.cx + t.b * point.cy + t.tx;
    result.cy = t.c * point.cx + t.d * point.cy + t.ty;
    return result;
}

int32_t curveSegments(float x0, float y0, float cx, float cy, float x2, float y2)
{
    // The control point's distance from the middle of the chord measures how far the curve bends.
    const float dx = cx - (x0 + x2) * 0.5f;
    const float dy = cy - (y0 + y2) * 0.5f;
    // The count grows with the square root of the bend: 20 pixels give sqrt(5 * 20) = 10, hence 11
    // segments, while a control point on the chord's middle gives 1. Clamping before the final + 1
    // keeps the result between 1 and kMaxCurveSegments.
    const int32_t whole = saturatingInt(std::floor(std::sqrt(5.0f * std::sqrt(dx * dx + dy * dy))));
    return std::clamp(whole, 0, kMaxCurveSegments - 1) + 1;
}

// `from` is taken by value because the caller passes flat.back(), and a push_back that reallocates
// the vector would leave a reference dangling.
void appendCurve(std::vector<FlatPoint>& flat, const FlatPoint from, const GlyphPoint& curve)
{
    const int32_t n = curveSegments(from.x, from.y, curve.cx, curve.cy, curve.x, curve.y);
    // The start is already in the list, so k begins at 1; the end is pushed as given after the
    // loop, free of rounding, so that the next segment and the contour's closing meet it exactly.
    for (int32_t k = 1; k < n; ++k) {
        const float t = float(k) / float(n);
        const float u = 1 - t;
        flat.push_back({u * u * from.x + 2 * u * t * curve.cx + t * t * curve.x,
                        u * u * from.y + 2 * u * t * curve.cy + t * t * curve.y, false});
    }
    flat.push_back({curve.x, curve.y, false});
}

void flatten(const std::vector<GlyphPoint>& points, std::vector<FlatPoint>& flat)
{
    flat.reserve(points.size());
    for (const GlyphPoint& point : points) {
        // A curve needs a point to start from, so one at the very front is taken as a plain point.
        // No closing segment is added anywhere: a contour has to return to its start by itself.
        if (point.type == GlyphPoint::kCurve && !flat.empty())
            appendCurve(flat, flat.back(), point);
        else
            flat.push_back({point.x, point.y, point.type == GlyphPoint::kMove});
    }
}

// The samples of the clipped range [from, to] along one axis.
struct SampleRange {
    int32_t first;
    int32_t last;
};

// Both ends are inclusive and cut to the buffer; a range that misses it has first > last, and the
// callers' loops do nothing. With a step of 1, 1.2 to 3.7 gives samples 2 and 3.
SampleRange samplesBetween(float from, float to, float step, int32_t count)
{
    return {std::max(saturatingInt(std::ceil(from / step)), 0),
            std::min(saturatingInt(std::floor(to / step)), count - 1)};
}

// Handles the samples whose foot of the perpendicular falls on the segment itself; those past its
// ends are left to addCornerDistances.
void addSegmentDistances(DistanceBuffer& buffer, const FlatPoint& p, const FlatPoint& q, float window)
{
    const float dx = q.x - p.x;
    const float dy = q.y - p.y;
    const float length2 = dx * dx + dy * dy;
    // Written as a negation so that a NaN length is turned away along with a zero one, before the
    // division by the length.
    if (!(length2 > 0))
        return;
    const float length = std::sqrt(length2);
    const SampleRange columns = samplesBetween(std::min(p.x, q.x) - window, std::max(p.x, q.x) + window,
                                               buffer.xStep(), buffer.columns());
    const SampleRange rows =
        samplesBetween(std::min(p.y, q.y) - window, std::max(p.y, q.y) + window, buffer.yStep(), buffer.rows());
    for (int32_t row = rows.first; row <= rows.last; ++row) {
        float* samples = buffer.row(row);
        const float vy = float(row) * buffer.yStep() - p.y;
        for (int32_t column = columns.first; column <= columns.last; ++column) {
            const float vx = float(column) * buffer.xStep() - p.x;
            // The projection onto the segment, scaled by its length: 0 is at p and length2 at q,
            // which spares a division per sample.
            const float along = vx * dx + vy * dy;
            if (along < 0 || along > length2)
                continue;
            // The cross product over the length is the perpendicular distance. Distances are
            // stored negative, so the maximum is the nearest segment so far.
            const float distance = std::fabs(vx * dy - vy * dx) / length;
            if (distance <= window)
                samples[column] = std::max(samples[column], -distance);
        }
    }
}

void addCornerDistances(DistanceBuffer& buffer, const FlatPoint& corner, float window)
{
    const SampleRange columns =
        samplesBetween(corner.x - window, corner.x + window, buffer.xStep(), buffer.columns());
    const SampleRange rows = samplesBetween(corner.y - window, corner.y + window, buffer.yStep(), buffer.rows());
    for (int32_t row = rows.first; row <= rows.last; ++row) {
        float* samples = buffer.row(row);
        const float vy = float(row) * buffer.yStep() - corner.y;
        for (int32_t column = columns.first; column <= columns.last; ++column) {
            const float vx = float(column) * buffer.xStep() - corner.x;
            const float distance2 = vx * vx + vy * vy;
            // Compares squares, so the root is taken just for samples that this corner is nearer
            // to than anything before.
            if (samples[column] * samples[column] > distance2)
                samples[column] = -std::sqrt(distance2);
        }
    }
}

bool movesPen(const FlatPoint& from, const FlatPoint& to) { return !to.move && (from.x != to.x || from.y != to.y); }

void addDistances(DistanceBuffer& buffer, const std::vector<FlatPoint>& flat, float window)
{
    for (size_t i = 1; i < flat.size(); ++i) {
        if (movesPen(flat[i - 1], flat[i]))
            addSegmentDistances(buffer, flat[i - 1], flat[i], window);
    }
    // Each drawn segment contributes its end as a corner; the start of a closed contour is covered
    // as the end of its last segment.
    for (size_t i = 1; i < flat.size(); ++i) {
        if (movesPen(flat[i - 1], flat[i]))
            addCornerDistances(buffer, flat[i], window);
    }
}

// An end on a row line would count for both segments meeting there.
float offRowLine(float y)
{
    // The nudge depends on y alone, so two segments sharing an end move it alike and stay joined.
    return std::fabs(y - std::nearbyint(y)) < 1e-8f ? y + 0.001f : y;
}

void addCrossings(std::vector<uint8_t>& crossings, int32_t columns, int32_t rows, const FlatPoint& p,
                  const FlatPoint& q, float xStep, float yStep)
{
    const float x0 = p.x / xStep;
    const float x1 = q.x / xStep;
    // Coordinates are in samples from here on, so whole values of y are the buffer's rows.
    const float y0 = offRowLine(p.y / yStep);
    const float y1 = offRowLine(q.y / yStep);
    if (!(y0 != y1))
        return;
    // Whole rows strictly below the lower end's value and not beyond the
    // upper's; floor, so that a segment across row 0 from above still counts.
    const int32_t first = std::max(saturatingFloor(std::min(y0, y1)) + 1, 0);
    // Leaving out the lower end and taking in the upper one counts a shared end once: 2.001 to
    // 5.001 covers rows 3 to 5, and a segment going on to 8.001 covers 6 to 8.
    const int32_t last = std::min(saturatingFloor(std::max(y0, y1)), rows - 1);
    // 255 is -1 in the modulo 256 arithmetic of the counters, so crossings in opposite directions
    // cancel.
    const uint8_t step = y1 > y0 ? 1 : 255;
    for (int32_t row = first; row <= last; ++row) {
        const float x = x0 + (float(row) - y0) * (x1 - x0) / (y1 - y0);
        // A crossing left of the image counts for its whole row.
        const int32_t column = std::max(saturatingFloor(x + 1), 0);
        if (column < columns)
            crossings[size_t(row) * size_t(columns) + size_t(column)] += step;
    }
}

// Has to follow addDistances, whose maximum relies on every stored distance being negative.
void signByWinding(DistanceBuffer& buffer, const std::vector<FlatPoint>& flat)
{
    const int32_t columns = buffer.columns();
    std::vector<uint8_t> crossings;
    crossings.resize(size_t(columns) * size_t(buffer.rows()));
    for (size_t i = 1; i < flat.size(); ++i) {
        if (!flat[i].move)
            addCrossings(crossings, columns, buffer.rows(), flat[i - 1], flat[i], buffer.xStep(), buffer.yStep());
    }
    for (int32_t row = 0; row < buffer.rows(); ++row) {
        float* samples = buffer.row(row);
        const uint8_t* rowCrossings = crossings.data() + size_t(row) * size_t(columns);
        // The running sum along a row is the winding number at each sample. Non-zero means inside,
        // so an inner contour running the other way, 1 + 255 = 0, cuts a hole.
        uint8_t winding = 0;
        for (int32_t column = 0; column < columns; ++column) {
            winding = uint8_t(winding + rowCrossings[column]);
            if (winding != 0)
                samples[column] = -samples[column];
        }
    }
}

// Linear between the cutoffs: with outside -0.5 and inside 0.5, a sample on the outline has 0.5 *
// 255 = 127.5 before the conversion to a whole value.
uint8_t coverage(float distance, float outside, float inside, float slope)
{
    if (distance < outside)
        return 0;
    if (distance >= inside)
        return 255;
    return uint8_t(std::clamp(saturatingInt((slope * distance - slope * outside) * 255.0f), 0, 255));
}

void writeCoverage(DistanceBuffer& buffer, const GlyphRenderTransform& t, GlyphImage& image)
{
    const float outside = t.outsideCutoff;
    const float inside = t.insideCutoff;
    // Equal cutoffs make a hard edge: coverage then returns 0 or 255 before using the slope, so 0
    // merely avoids the division by zero.
    const float slope = inside != outside ? 1.0f / (inside - outside) : 0.0f;
    for (int32_t row = 0; row < buffer.rows(); ++row) {
        const float* samples = buffer.row(row);
        uint8_t* pixels = image.pixels + size_t(row) * image.width;
        for (int32_t column = 0; column < buffer.columns(); ++column)
            pixels[column] = coverage(samples[column], outside, inside, slope);
    }
}

float cutoffWindow(const GlyphRenderTransform& t)
{
    // Distances beyond the larger cutoff need not be exact, so this bounds the samples visited
    // around each segment and corner.
    const float window = std::max(std::fabs(t.insideCutoff), std::fabs(t.outsideCutoff));
    return std::isnan(window) ? 0.0f : window;
}

} // namespace

GlyphfieldContext* GlyphfieldContext::create(void* userData)
{
    // Null when memory runs out, as nothing is thrown.
    return new (std::nothrow) GlyphfieldContext(userData);
}

void GlyphfieldContext::destroy(GlyphfieldContext* context) { delete context; }

bool GlyphfieldContext::hintOutline(GlyphPoint* points, size_t count, float scale) const
{
    return GlyphOutlineHinter::hint(points, count, scale);
}

std::unique_ptr<GlyphfieldOutline> GlyphfieldContext::normalizeOutline(const GlyphOutline* outline) const
{
    if (!outline)
        return nullptr;
    std::unique_ptr<GlyphfieldOutline> result(new (std::nothrow) GlyphfieldOutline);
    if (!result)
        return nullptr;
    const float w = outline->xmax - outline->xmin;
    const float h = outline->ymax - outline->ymin;
    const float longer = std::max(w, h);
    // The longer side fills 1 / 1.4 of the square, leaving a margin for the samples outside the
    // outline. An outline without extent, such as a single point, takes 1.4 to keep the division
    // defined.
    const float f = longer == 0 ? 1.4f : 1.4f * longer;
    const float scale = 1.0f / f;
    result->pointCount = uint32_t(outline->points.size());
    result->totalSize = GlyphfieldOutline::kHeaderSize + GlyphfieldOutline::kPointSize * result->pointCount;
    result->glyphCode = outline->glyphCode;
    result->scale = scale;
    result->emSize = outline->emSize * scale;
    result->kind = outline->kind;
    result->strokeWidth = outline->strokeWidth * scale;
    // Centres the box on each axis. For 0 to 1000 by 0 to 500, f is 1400, xOffset 200 / 1400 and
    // yOffset 450 / 1400; the offsets are also where the outline's own origin ends up, which the
    // placement relies on.
    result->xOffset = scale * ((f - w) * 0.5f - outline->xmin);
    result->yOffset = scale * ((f - h) * 0.5f - outline->ymin);
    result->xmin = normalised(outline->xmin, result->xOffset, scale);
    result->ymin = normalised(outline->ymin, result->yOffset, scale);
    result->xmax = normalised(outline->xmax, result->xOffset, scale);
    result->ymax = normalised(outline->ymax, result->yOffset, scale);
    result->points = outline->points;
    for (GlyphPoint& point : result->points) {
        point.x = normalised(point.x, result->xOffset, scale);
        point.y = normalised(point.y, result->yOffset, scale);
        point.cx = normalised(point.cx, result->xOffset, scale);
        point.cy = normalised(point.cy, result->yOffset, scale);
    }
    return result;
}

void GlyphfieldContext::renderGlyph(const GlyphfieldOutline* outline, const GlyphRenderTransform& transform,
                                    GlyphImage* image) const
{
    if (!image || image->width == 0 || image->height == 0)
        return;
    // Cleared before the remaining checks, so that each early return below leaves a blank image
    // instead of old pixels.
    std::memset(image->pixels, 0, image->pixelBytes());
    if (!outline || outline->tag != GlyphfieldOutline::kTag || image->kind != GlyphImage::kCoverage)
        return;
    std::unique_ptr<DistanceBuffer> buffer = DistanceBuffer::create(image->width, image->height);
    if (!buffer)
        return;
    // The hinter changes points in place, so it gets this copy; the outline may be serving other
    // sizes from the cache.
    std::vector<GlyphPoint> points;
    points.reserve(outline->points.size());
    for (const GlyphPoint& point : outline->points)
        points.push_back(transformed(point, transform));
    // Hinting works on pixels and so comes after the transform, but before flattening, while the
    // curves are still whole. A refusal leaves the image blank.
    if (transform.gridFit == kHinted && !hintOutline(points.data(), points.size(), transform.scale))
        return;
    std::vector<FlatPoint> flat;
    flatten(points, flat);
    addDistances(*buffer, flat, cutoffWindow(transform));
    signByWinding(*buffer, flat);
    writeCoverage(*buffer, transform, *image);
}

} // namespace coreplayer
