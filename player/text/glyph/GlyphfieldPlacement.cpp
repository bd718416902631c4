// The placement half of the rasterizer context.

#include <algorithm>
#include <cmath>

#include "player/text/glyph/GlyphfieldContext.h"
#include "player/text/glyph/SaturatingConversion.h"

namespace coreplayer {

namespace {

// One pixel plus two thirds, the room an image gets along x when it is placed by thirds of a
// pixel.
constexpr float kThirdPixelExtent = 1.6666666f;
// Half of a third of a pixel.
constexpr float kSixth = 1.0f / 6.0f;
// Must equal the rasterizer's kHinted, which reads it back from the transform.
constexpr int32_t kGridHinted = 3;
constexpr int32_t kGridSubpixel = 2;

struct LinearPart {
    float a;
    float b;
    float c;
    float d;
};

// Scales by m and o first and rotates afterwards, so the columns are m * (cos, sin) and o * (-sin,
// cos). Angle 0 skips the trigonometry and keeps b and c exactly 0.
LinearPart linearPart(float m, float o, float angle)
{
    if (angle == 0)
        return {m, 0, 0, o};
    const float cs = std::cos(angle);
    const float sn = std::sin(angle);
    return {m * cs, -o * sn, m * sn, o * cs};
}

// The pen lands the outline's own origin; newer content at angle 0 sits half
// a pixel up and left.
void translation(const LinearPart& l, float xOffset, float yOffset, const GlyphRenderRequest& r, bool newerContent,
                 float& tx, float& ty)
{
    if (r.angle == 0) {
        // The outline's origin sits at the offset in the unit square, so its scaled offset is
        // taken off the pen. With a scale of 28, an offset of 0.25 and the pen at 100, tx is 93,
        // or 92.5 for newer content.
        tx = r.penX - l.a * xOffset;
        ty = r.penY - l.d * yOffset;
        if (newerContent) {
            tx -= 0.5f;
            ty -= 0.5f;
        }
        return;
    }
    // A rotated glyph is placed from the request's centre instead of its pen, without the
    // half-pixel shift.
    tx = r.centreX - (l.a * xOffset + l.b * yOffset);
    ty = r.centreY - (l.c * xOffset + l.d * yOffset);
}

// Origin and size along one axis of the unit square's image, whose columns
// have the components p and q on it.
void axisSpan(float p, float q, float translation, bool thirdPixel, int32_t& origin, uint16_t& size)
{
    // 0, p, q and p + q are the square's four corners on this axis; rotation can make the
    // components negative, so the low end need not be 0.
    const float low = std::min({0.0f, p, q, p + q});
    const float high = std::max({0.0f, p, q, p + q});
    const int32_t extent = saturatingFloor(high - low + (thirdPixel ? kThirdPixelExtent : 1.0f));
    size = uint16_t(std::clamp(extent, 0, 0xFFFF));
    // For a span of 10.4 at 3.7, whole pixels give origin 4 and size 11; thirds give origin 3 and
    // size 12, since 1/6 rounds up only from a fraction of 5/6.
    origin = saturatingFloor(translation + low + (thirdPixel ? kSixth : 0.5f));
}

bool thirdPixelX(const GlyphRenderRequest& r)
{
    // Display modes 1 and 2 use thirds at any angle, mode 0 only for an unrotated glyph on the
    // subpixel grid.
    return r.displayMode == 1 || r.displayMode == 2 || (r.angle == 0 && r.displayMode == 0 && r.gridFit == kGridSubpixel);
}

// Kept with the image so that a later placement can repeat the choice made when it was rendered.
uint32_t snapFlags(const GlyphRenderRequest& r)
{
    uint32_t flags = 0;
    if (r.gridFit == 1 || r.gridFit == kGridSubpixel)
        flags |= GlyphSnapRecord::kGridFitted;
    if (thirdPixelX(r))
        flags |= GlyphSnapRecord::kThirdPixelX;
    if (r.gridFit == kGridSubpixel)
        flags |= GlyphSnapRecord::kSubpixelGrid;
    return flags;
}

} // namespace

void GlyphfieldContext::placeOutline(const GlyphfieldOutline& outline, const GlyphRenderRequest& request,
                                     GlyphRenderTransform& transform, GlyphPlacement& placement,
                                     float advanceFactors[4], GlyphSnapRecord& snap, bool newerContent) const
{
    // Pixels per normalised unit. Size 12 at resolution 96 makes 16 pixels per em; an em of 0.5 in
    // the unit square then gives 32.
    const float s = request.fontSize * float(request.resolution) / 72.0f / outline.emSize;
    const float m = s * request.xScale;
    const float o = s * request.yScale;
    const LinearPart l = linearPart(m, o, request.angle);
    float tx;
    float ty;
    translation(l, outline.xOffset, outline.yOffset, request, newerContent, tx, ty);
    axisSpan(l.a, l.b, tx, thirdPixelX(request), placement.x, placement.width);
    axisSpan(l.c, l.d, ty, false, placement.y, placement.height);
    // The origin comes from the full translation; what remains maps the outline inside the image.
    tx -= float(placement.x);
    ty -= float(placement.y);
    // Hinting aligns stems to whole pixels, so the outline is moved as if the pen stood on one: a
    // pen at 100.3 takes 0.3 off, one at 100.7 adds 0.3. The image's origin is already fixed and
    // does not change.
    if (request.angle == 0 && request.gridFit == kGridHinted) {
        tx -= request.penX - std::floor(request.penX + 0.5f);
        ty -= request.penY - std::floor(request.penY + 0.5f);
    }

    transform = GlyphRenderTransform{};
    transform.a = l.a;
    transform.b = l.b;
    transform.tx = tx;
    transform.c = l.c;
    transform.d = l.d;
    transform.ty = ty;
    transform.displayMode = request.displayMode;
    // Rotated glyphs drop the grid fit, so the rasterizer never hints them.
    transform.gridFit = request.angle == 0 ? request.gridFit : 0;
    transform.outsideCutoff = request.outsideCutoff;
    transform.insideCutoff = request.insideCutoff;
    transform.requestOne = request.one;
    transform.filterFlag = request.filterFlag;
    transform.fringeStrength = request.fringeStrength;
    transform.scale = s;

    // The outline's scale turns pixels per normalised unit into pixels per original outline unit.
    const float factors[4] = {m * outline.scale, o * outline.scale, m * outline.scale, o * outline.scale};
    std::copy(factors, factors + 4, advanceFactors);
    snap = GlyphSnapRecord{};
    snap.flags = snapFlags(request);
    snap.xOffset = outline.xOffset;
    snap.yOffset = outline.yOffset;
    // Stored without the rotation; placeCachedImage applies the angle of its own request.
    snap.xScale = m;
    snap.yScale = o;
    snap.yScaleAgain = o;
    std::copy(factors, factors + 4, snap.advanceFactors);
}

void GlyphfieldContext::placeCachedImage(const GlyphRenderRequest& request, const GlyphSnapRecord& snap,
                                         GlyphPlacement& placement, float offsets[2], bool newerContent) const
{
    // A zero scale falls back to the unrotated placement; the copied request below then needs
    // angle 0 too, or translation would place by the centre.
    const bool rotated = request.angle != 0 && snap.xScale != 0 && snap.yScale != 0;
    const LinearPart l = rotated ? linearPart(snap.xScale, snap.yScale, request.angle)
                                 : LinearPart{snap.xScale, 0, 0, snap.yScale};
    GlyphRenderRequest unrotated = request;
    if (!rotated)
        unrotated.angle = 0;
    float tx;
    float ty;
    translation(l, snap.xOffset, snap.yOffset, unrotated, newerContent, tx, ty);
    uint16_t ignored;
    axisSpan(l.a, l.b, tx, snap.flags & GlyphSnapRecord::kThirdPixelX, placement.x, ignored);
    axisSpan(l.c, l.d, ty, snap.flags & GlyphSnapRecord::kSubpixelY, placement.y, ignored);
    // Taken after both origins are known; the full translation is the origin plus this remainder.
    offsets[0] = tx - float(placement.x);
    offsets[1] = ty - float(placement.y);
}

} // namespace coreplayer
