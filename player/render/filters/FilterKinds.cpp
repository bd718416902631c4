/*
 * Maps each filter id to the functions that grow its bounds, draw it and compare its parameters. A
 * caller finds the entry with filterKindOf and calls through its pointers, with the rectangles and
 * scales of one use packed in a FilterApplication. Most functions here only build a short-lived
 * filter object over the record and forward to it; the blur's drawing and the growth of the blur
 * and the convolution are worked out here. The shadow, glow, bevel and gradient kinds share their
 * growth and comparison and differ in how they draw.
 */
#include "player/render/filters/FilterKinds.h"

#include <algorithm>
#include <cmath>

#include "player/render/filters/BevelFilter.h"
#include "player/render/filters/BoxBlur.h"
#include "player/render/filters/ColorMatrixFilter.h"
#include "player/render/filters/ConvolutionFilter.h"
#include "player/render/filters/DisplacementMapFilter.h"
#include "player/render/filters/DropShadowFilter.h"
#include "player/render/filters/FilterRecord.h"
#include "player/render/filters/GradientFilter.h"
#include "player/render/filters/ShaderFilter.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {

namespace {

// Half the reach of the quality's passes over one axis's box width.
int32_t blurReach(double amount, int32_t quality, double scale)
{
    // Only the part of the amount above one pixel is scaled, and the width never falls below 1, so
    // amounts of 0 and 1 act alike. Amount 4 at scale 1 and quality 3 gives 4 x 2.7 + 1 = 11.8,
    // rounded to 12 and halved to 6; quality 1 gives 5, halved to 2.
    const double width = std::max((amount - 1.0) * scale + 1.0, 1.0);
    return int32_t(std::lrint(width * blurQualityFactor(quality) + 1.0)) >> 1;
}

// The reach is found in whole pixels and only then multiplied by unit, so the result is in the
// caller's coordinates: a reach of 2 with a unit of 20 moves each edge by 40.
SRECT growBlur(FilterRecord& p, const SRECT&, const SRECT& source, int32_t unit, double scaleX, double scaleY)
{
    const int32_t hx = blurReach(p.blurX, p.quality, scaleX);
    const int32_t hy = blurReach(p.blurY, p.quality, scaleY);
    return SRECT{source.xmin - hx * unit, source.xmax + hx * unit, source.ymin - hy * unit, source.ymax + hy * unit};
}

// The blur spreads the source over the destination rectangle grown by its
// reach: the source is laid into that area, transparent around it, and
// blurred there, in the destination itself when the area lies inside it,
// else in a surface of the area's size whose part in the destination is
// kept.
bool applyBlur(FilterRecord& p, const FilterApplication& a)
{
    // Grown from the destination rectangle in whole pixels (unit 1), so the area is in destination
    // coordinates and may start below 0.
    const SRECT grown = growBlur(p, a.limit, a.destinationRect, 1, a.scaleX, a.scaleY);
    SRECT inside;
    SRECT::intersect(inside, grown, SRECT{0, a.destination.width(), 0, a.destination.height()});
    // Nothing of the blurred area falls on the destination; the caller gets the same false as for
    // a surface that could not be made.
    if (inside.isEmpty())
        return false;
    const BlurAmount amount{p.blurX, p.blurY, p.quality};
    const SPOINT sourceAt{a.destinationRect.xmin, a.destinationRect.ymin};
    // Working in place needs two different surfaces, because the area is cleared before the source
    // is copied in. It also needs the whole grown area to lie inside the destination, or the blur
    // would lack the pixels beyond the edge.
    if (&a.source != &a.destination && SRECT::nearlyEqual(inside, grown, 0)) {
        PlatformBitmap::fillRect(&a.destination, grown, 0);
        PlatformBitmap::copyPixels(a.source, a.destination, a.sourceRect, sourceAt, nullptr, nullptr, true, nullptr);
        return blurRegion(amount, a.destination, grown, a.destination, SPOINT{grown.xmin, grown.ymin}, a.scaleX,
                          a.scaleY);
    }
    const int32_t width = grown.xmax - grown.xmin;
    const int32_t height = grown.ymax - grown.ymin;
    // The temporary surface takes the destination's format and holds the whole grown area,
    // including what lies off the destination.
    HeapBitmapSurface area(a.destination.spinLock(), width, height, a.destination.format(), kSurfaceCpuAddressable);
    if (!area.createContext())
        return false;
    PlatformBitmap::fillRect(&area, SRECT{0, width, 0, height}, 0);
    // Moves from destination to area coordinates: a destination rectangle at 10 with a grown edge
    // at 8 puts the source at 2.
    PlatformBitmap::copyPixels(a.source, area, a.sourceRect, SPOINT{sourceAt.x - grown.xmin, sourceAt.y - grown.ymin},
                               nullptr, nullptr, true, nullptr);
    if (!blurRegion(amount, area, SRECT{0, width, 0, height}, area, SPOINT{0, 0}, a.scaleX, a.scaleY))
        return false;
    // The visible part in area coordinates: if the grown area starts at -2 and the destination at
    // 0, copying starts at column 2 of the area.
    const SRECT kept{inside.xmin - grown.xmin, inside.xmax - grown.xmin, inside.ymin - grown.ymin,
                     inside.ymax - grown.ymin};
    PlatformBitmap::copyPixels(area, a.destination, kept, SPOINT{inside.xmin, inside.ymin}, nullptr, nullptr, true,
                               nullptr);
    return true;
}

bool equalBlurs(const FilterRecord& a, const FilterRecord& b)
{
    // Exact comparison, so a NaN blur makes a record unequal even to itself.
    return a.blurX == b.blurX && a.blurY == b.blurY && a.quality == b.quality;
}

// Used by all five shadow-family entries of the table; the record's own flags tell the shared code
// which sides the effect reaches.
SRECT growShadow(FilterRecord& p, const SRECT& limit, const SRECT& source, int32_t unit, double scaleX,
                 double scaleY)
{
    return DropShadowFilter::growBounds(p, limit, source, unit, scaleX, scaleY);
}

bool applyShadow(FilterRecord& p, const FilterApplication& a)
{
    return DropShadowFilter(p, a.player).apply(a.source, a.sourceRect, a.destination, a.destinationRect, a.limit,
                                               a.scaleX, a.scaleY);
}

// The filter is a temporary that keeps a reference to the record, so it must not be kept beyond
// this call.
bool applyBevel(FilterRecord& p, const FilterApplication& a)
{
    return BevelFilter(p, a.player).apply(a.source, a.sourceRect, a.destination, a.destinationRect, a.limit,
                                          a.scaleX, a.scaleY);
}

bool applyGradient(FilterRecord& p, const FilterApplication& a)
{
    return GradientFilter(p, a.player).apply(a.source, a.sourceRect, a.destination, a.destinationRect, a.limit,
                                             a.scaleX, a.scaleY);
}

// Compares the fields of the whole family, even those a given kind does not use. The kind itself
// is not compared, so two records that differ only in kind, such as a drop shadow and a glow, come
// out equal here.
bool equalShadows(const FilterRecord& a, const FilterRecord& b)
{
    if (!(a.color == b.color && a.highlightColor == b.highlightColor && a.blurX == b.blurX && a.blurY == b.blurY &&
          a.angle == b.angle && a.distance == b.distance && a.strength == b.strength && a.quality == b.quality &&
          a.inner == b.inner && a.knockout == b.knockout && a.compositeSource == b.compositeSource &&
          a.twoSided == b.twoSided && a.onTop == b.onTop && a.gradientCount == b.gradientCount))
        return false;
    // The counts are equal by now, so one serves both records. The clamp keeps the ranges inside
    // the arrays: a count of 20 compares 16 entries, a negative one none. Entries past the count
    // are ignored, as they may hold leftovers.
    const auto used = size_t(std::clamp(a.gradientCount, 0, FilterRecord::kMaxGradientEntries));
    return std::equal(a.gradientColors.begin(), a.gradientColors.begin() + used, b.gradientColors.begin()) &&
           std::equal(a.gradientRatios.begin(), a.gradientRatios.begin() + used, b.gradientRatios.begin());
}

// Half the matrix side, rounded down, on both sides: a side of 3 grows by 1 pixel, 4 by 2, and 1
// not at all. The scales are ignored because the matrix size is counted in pixels.
SRECT growConvolution(FilterRecord& p, const SRECT&, const SRECT& source, int32_t unit, double, double)
{
    const int32_t hx = (p.matrixX >> 1) * unit;
    const int32_t hy = (p.matrixY >> 1) * unit;
    return SRECT{source.xmin - hx, source.xmax + hx, source.ymin - hy, source.ymax + hy};
}

bool applyConvolution(FilterRecord& p, const FilterApplication& a)
{
    return ConvolutionFilter(p).apply(a.source, a.sourceRect, a.destination, a.destinationRect);
}

bool equalConvolutions(const FilterRecord& a, const FilterRecord& b)
{
    // The matrix vectors compare by length as well as by entries.
    return a.matrixX == b.matrixX && a.matrixY == b.matrixY && a.matrix == b.matrix && a.divisor == b.divisor &&
           a.bias == b.bias && a.preserveAlpha == b.preserveAlpha && a.clamp == b.clamp &&
           a.defaultColor == b.defaultColor;
}

bool applyColorMatrix(FilterRecord& p, const FilterApplication& a)
{
    return ColorMatrixFilter(p).apply(a.source, a.sourceRect, a.destination, a.destinationRect);
}

bool equalColorMatrices(const FilterRecord& a, const FilterRecord& b)
{
    return a.colorMatrix == b.colorMatrix;
}

SRECT growDisplacement(FilterRecord& p, const SRECT& limit, const SRECT& source, int32_t unit, double scaleX,
                       double scaleY)
{
    return DisplacementMapFilter(p).growBounds(limit, source, unit, scaleX, scaleY);
}

bool applyDisplacement(FilterRecord& p, const FilterApplication& a)
{
    return DisplacementMapFilter(p).apply(a.source, a.sourceRect, a.destination, a.destinationRect, a.limit,
                                          a.scaleX, a.scaleY);
}

bool equalDisplacements(const FilterRecord& a, const FilterRecord& b)
{
    return DisplacementMapFilter::equals(a, b);
}

// Grows from the limit, not from the source rectangle, which is ignored.
SRECT growShader(FilterRecord& p, const SRECT& limit, const SRECT&, int32_t unit, double, double)
{
    return ShaderFilter::growBounds(p, limit, unit);
}

bool applyShader(FilterRecord& p, const FilterApplication& a)
{
    return ShaderFilter(p).apply(a.source, a.sourceRect, a.destination, a.destinationRect, a.limit);
}

bool equalShaders(const FilterRecord& a, const FilterRecord& b)
{
    return ShaderFilter::equals(a, b);
}

// By id.
constexpr FilterKind kKinds[] = {
    {FilterRecord::kDropShadow, 28, "zephyl.filters.DropShadowFilter", growShadow, applyShadow, equalShadows},
    {FilterRecord::kBlur, 29, "zephyl.filters.BlurFilter", growBlur, applyBlur, equalBlurs},
    {FilterRecord::kGlow, 30, "zephyl.filters.GlowFilter", growShadow, applyShadow, equalShadows},
    {FilterRecord::kBevel, 31, "zephyl.filters.BevelFilter", growShadow, applyBevel, equalShadows},
    {FilterRecord::kGradientGlow, 32, "zephyl.filters.GradientGlowFilter", growShadow, applyGradient, equalShadows},
    {FilterRecord::kConvolution, 34, "zephyl.filters.ConvolutionFilter", growConvolution, applyConvolution,
     equalConvolutions},
    {FilterRecord::kColorMatrix, 35, "zephyl.filters.ColorMatrixFilter", nullptr, applyColorMatrix,
     equalColorMatrices},
    {FilterRecord::kGradientBevel, 33, "zephyl.filters.GradientBevelFilter", growShadow, applyGradient, equalShadows},
    {FilterRecord::kDisplacementMap, 36, "zephyl.filters.DisplacementMapFilter", growDisplacement, applyDisplacement,
     equalDisplacements},
    {FilterRecord::kShader, 0, "zephyl.filters.ShaderFilter", growShader, applyShader, equalShaders},
};

} // namespace

// Searches rather than indexes, because ids and table positions part: no kind has id 9, so the
// shader, id 10, sits at index 9. The returned entry lies in a constant table and stays valid for
// the whole run. Its growBounds is null for the colour matrix, so test it before calling.
const FilterKind* filterKindOf(int32_t filterId)
{
    for (const FilterKind& kind : kKinds)
        if (kind.filterId == filterId)
            return &kind;
    return nullptr;
}

} // namespace coreplayer
