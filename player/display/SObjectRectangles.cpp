// Objects made only of solid axis-aligned rectangles, each of a colour of
// its own, are filled straight into the pass's surface: cheaper than the
// scan converter and the same picture.

#include <algorithm>

#include "player/display/ClipChain.h"
#include "player/display/RenderTransform.h"
#include "player/display/SObject.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {

namespace {

constexpr int32_t kMostRectangles = 16;

struct SolidRectangle {
    SRECT area;
    const RColor* fill;
};

bool isSolid(const RColor* fill)
{
    return fill && fill->kind() == RColor::kSolid;
}

// The object's edges two at a time: each pair two vertical lines at
// different x, the first with one solid colour not used by an earlier
// pair. Answers the count, or -1 when the edges are anything else.
int32_t rectanglesOf(const REdge* edges, SolidRectangle (&out)[kMostRectangles])
{
    int32_t count = 0;
    for (const REdge* first = edges; first; first = first->next->next) {
        const REdge* second = first->next;
        if (!second || count == kMostRectangles)
            return -1;
        if (!ClipChain::isVerticalLine(*first) || !ClipChain::isVerticalLine(*second) || first->x1 == second->x1 || !isSolid(first->fill0)
            || !isSolid(second->fill0) || first->fill1 || first->y1 == first->y2)
            return -1;
        for (int32_t i = 0; i < count; ++i)
            if (out[i].fill == first->fill0)
                return -1;
        out[count++] = {{std::min(first->x1, second->x1), std::max(first->x1, second->x1), second->y1, first->y2},
                        first->fill0};
    }
    return count;
}

// Sub-pixels to the nearest device pixel, truncating as the fill's rows do.
int32_t toPixel(int32_t v, int32_t f)
{
    return (v + (f >> 1)) / f;
}

uint32_t opaqueWord(const WidePixel& c)
{
    return 0xff000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | uint32_t(c.blue);
}

bool isTransparentBlack(const WidePixel& c)
{
    return !c.red && !c.green && !c.blue && !c.alpha;
}

} // namespace

// What is queued is painted first, so that the rectangles land on it; the
// last pair is filled first, as the scan converter lays them. Only opaque
// colours on whole pixels are filled here (the surface's fill replaces
// pixels, and a side between pixels would lose its smoothing); a layer, a
// translucent colour, a side between pixels or a clip that is not a
// rectangle leaves the object to the scan converter. A rectangular clip
// cuts every fill, and its edges, which the flush dropped, are queued
// again for what follows under it.
bool SObject::fillRectanglesDirect(RasterContext& context, const RenderTransform& transform, RColor* clipColor)
{
    PlatformBitmap* surface = context.surface();
    if (!m_edges || !surface || surface->gpuDrawing() || !transform.blendStack.empty()
        || platformBitsPerPixel(surface->format()) != 32)
        return false;
    SolidRectangle rectangles[kMostRectangles];
    const int32_t count = rectanglesOf(m_edges, rectangles);
    if (count <= 0)
        return false;
    const int32_t f = context.factor();
    SRECT clipPixels{0, surface->width(), 0, surface->height()};
    if (clipColor) {
        SRECT chain;
        if (!ClipChain::asRectangle(*this, clipColor, &chain, true, f))
            return false;
        clipPixels = SRECT{std::max(0, chain.xmin), std::min(surface->width(), chain.xmax), std::max(0, chain.ymin),
                           std::min(surface->height(), chain.ymax)};
    }
    for (int32_t i = 0; i < count; ++i) {
        const WidePixel& c = rectangles[i].fill->color();
        if (c.alpha < 255 && !isTransparentBlack(c))
            return false;
        // Sides between pixels are the scan converter's to smooth.
        const SRECT& a = rectangles[i].area;
        if (a.xmin % f || a.xmax % f || a.ymin % f || a.ymax % f)
            return false;
    }
    context.flush();
    for (int32_t i = count - 1; i >= 0; --i) {
        const WidePixel& c = rectangles[i].fill->color();
        if (isTransparentBlack(c))
            continue;
        for (int32_t k = 0; k < context.clipRectCount(); ++k) {
            const SRECT clip = context.clipRectPixels(k);
            const SRECT reach{clip.xmin * f, clip.xmax * f, clip.ymin * f, clip.ymax * f};
            SRECT part;
            SRECT::intersect(part, rectangles[i].area, reach);
            if (part.isEmpty())
                continue;
            SRECT pixels{toPixel(part.xmin, f), toPixel(part.xmax, f), toPixel(part.ymin, f), toPixel(part.ymax, f)};
            pixels = SRECT{std::max(clipPixels.xmin, std::min(pixels.xmin, pixels.xmax)),
                           std::min(clipPixels.xmax, std::max(pixels.xmin, pixels.xmax)),
                           std::max(clipPixels.ymin, std::min(pixels.ymin, pixels.ymax)),
                           std::min(clipPixels.ymax, std::max(pixels.ymin, pixels.ymax))};
            if (pixels.xmin < pixels.xmax && pixels.ymin < pixels.ymax)
                PlatformBitmap::fillRect(surface, pixels, opaqueWord(c));
        }
    }
    if (clipColor)
        reregisterClips(context, clipColor);
    return true;
}

} // namespace coreplayer
