// A text field in device fonts drawn by the platform straight into the
// pass's surface. The platform's drawing can only be cut to a rectangle, so
// from version 10 a field under a clip that is not one, or whose colour
// transform changes alpha (which the platform cannot apply to its
// smoothing), is built and rasterised instead; older movies draw it
// directly all the same, cut to the box of its masks' edges.

#include <algorithm>

#include "player/display/ClipChain.h"
#include "player/display/RenderTarget.h"
#include "player/display/RenderTransform.h"
#include "player/display/RichEdit.h"
#include "player/display/SObject.h"
#include "player/render/cache/BitmapCacheTarget.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/surface/CGBitmapSurface.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {

namespace {

constexpr int32_t kAlphaTransformVersion = 10;

bool hasArea(const SRECT& r) { return !r.isEmpty() && r.xmin < r.xmax && r.ymin < r.ymax; }

SRECT intersection(const SRECT& a, const SRECT& b)
{
    return SRECT{std::max(a.xmin, b.xmin), std::min(a.xmax, b.xmax), std::max(a.ymin, b.ymin),
                 std::min(a.ymax, b.ymax)};
}

bool changesAlpha(const ColorTransform& transform)
{
    return transform.flags && (transform.alpha.multiplier != 256 || transform.alpha.offset != 0);
}

bool isClipOf(const RColor* fill, const RColor* clipColor)
{
    for (const RColor* clip = clipColor; fill && clip; clip = clip->clipChain())
        if (clip == fill)
            return true;
    return false;
}

// The drawing of a mask or clip layer queued again, as its update queued
// it: every edge of the subtree.
void queueSubtreeEdges(const SObject& node, RasterContext& context)
{
    if (node.edges())
        context.addEdges(node.edges(), nullptr, nullptr, nullptr);
    for (const SObject* child = node.firstChild(); child; child = child->nextSibling())
        queueSubtreeEdges(*child, context);
}

} // namespace

// A surface of a cached ancestor holds the field at other pixels, and a
// scroll rectangle's clip is not looked for: both keep the field built.
bool SObject::drawTextFieldDirect(RasterContext& context, const RenderTransform& transform, RColor* clipColor)
{
    RichEdit* field = aux().textField;
    PlatformBitmap* surface = context.surface();
    CGBitmapSurface* target = surface ? surface->drawingSurface() : nullptr;
    if (!field || !field->drawsDeviceText() || !target || !surface->supportsDeviceText() || surface->gpuDrawing()
        || platformBitsPerPixel(surface->format()) != 32 || !transform.blendStack.empty())
        return false;
    for (const SObject* a = this; a; a = a->m_parent) {
        const BitmapCacheTarget* cache = a->ownBitmapCache();
        if (a->activeBitmapCache() || (cache && (cache->cacheFlags() & RenderTarget::kScrollRect)))
            return false;
    }
    const int32_t f = context.factor();
    if (getSwfVersion() >= kAlphaTransformVersion
        && (changesAlpha(transform.colorTransform)
            || (clipColor && !ClipChain::asRectangle(*this, clipColor, nullptr, false, f))))
        return false;
    // Every mask above cuts the drawing to the box of its edges.
    SRECT masks;
    SRECT::setMaximal(masks);
    for (const SObject* a = this; a; a = a->m_parent) {
        if (const SObject* mask = a->getActiveMask()) {
            SRECT box;
            ClipChain::edgeBoundsDeep(*mask, box);
            masks = hasArea(box) ? intersection(masks, box) : SRECT();
            if (!hasArea(masks))
                break;
        }
    }
    if (!hasArea(masks) || !hasArea(intersection(masks, m_bounds)))
        return true;
    const SRECT maskPixels = ClipChain::toPixels(masks, f);
    // What is queued paints first, so that the text lies above it.
    context.flush();
    releaseRenderData();
    field->setDrawColorTransform(transform.colorTransform);
    for (int32_t k = 0; k < context.clipRectCount(); ++k) {
        const SRECT area = intersection(context.clipRectPixels(k), maskPixels);
        if (hasArea(area))
            field->drawDirect(*target, area);
    }
    if (clipColor)
        reregisterClips(context, clipColor);
    return true;
}

// The masks and clip layers whose clip colours the chain holds, found
// walking up from the node as the update met them.
void SObject::reregisterClips(RasterContext& context, const RColor* clipColor) const
{
    for (const SObject* a = this; a; a = a->m_parent) {
        if (const SObject* mask = a->getActiveMask(); mask && isClipOf(mask->fills(), clipColor))
            queueSubtreeEdges(*mask, context);
        if (!a->m_parent)
            continue;
        for (const SObject* s = a->m_parent->m_firstChild; s && s != a; s = s->m_nextSibling) {
            if (s->aux().clipDepth != 0 && isClipOf(s->fills(), clipColor))
                queueSubtreeEdges(*s, context);
        }
    }
}

} // namespace coreplayer
