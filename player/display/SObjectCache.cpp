// Drawing through bitmap caches in software. Before a paint every cache of
// the tree is sized, placed and validated in the space of the target it is
// composited into (the stage's, or the surface of the cache around it,
// which is that space moved by the surface's origin); validation marks
// what the cache changes on its parent. During the paint a cache whose
// surface holds what the object shows is composited in the object's place,
// by copy where its pixels fall one to one, else as a rectangle filled with
// them; its surface is drawn again first where it is dirty, then filtered.

#include <algorithm>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayCacheHost.h"
#include "player/display/DisplayList.h"
#include "player/display/PerspectiveProjection.h"
#include "player/display/RenderTarget.h"
#include "player/display/RenderTelemetry.h"
#include "player/display/RenderTransform.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/SubtreeWalk.h"
#include "player/display/Surface3D.h"
#include "player/gpu/GpuDrawing.h"
#include "player/gpu/GpuPathSink.h"
#include "player/render/cache/BitmapCacheTarget.h"
#include "player/render/filters/BitmapFilter.h"
#include "player/render/raster/GlyphRunList.h"
#include "player/render/raster/LayerStack.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/REdge.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/swf/ScriptThread.h"

namespace coreplayer {

namespace {

// Surfaces a software cache asks for: CPU-addressable, the unfiltered one
// also drawn into.
constexpr uint32_t kUnfilteredSurfaceFlags = 0x4101;
constexpr uint32_t kFilterSurfaceFlags = 0x2101;
// A redraw queues every node of the subtree: its rectangles are the
// surface's, not the stage's the nodes' bounds are kept in.
constexpr int32_t kEverywhere = 1 << 22;

SRECT movedBy(SRECT r, SPOINT by)
{
    if (r.isEmpty())
        return r;
    r.xmin -= by.x;
    r.xmax -= by.x;
    r.ymin -= by.y;
    r.ymax -= by.y;
    return r;
}

SRECT unionOf(const SRECT* rects, int32_t count)
{
    SRECT area = rects[0];
    for (int32_t i = 1; i < count; ++i)
        SRECT::unionWith(area, area, rects[i]);
    return area;
}

SRECT pixelsOf(const SRECT& device, int32_t factor)
{
    return SRECT{device.xmin / factor, device.xmax / factor, device.ymin / factor, device.ymax / factor};
}

// Keeps the bitmap cache's purge off a cache's picture while it is in use:
// a bitmap decoded while the node draws may ask the cache for memory.
class InUse {
public:
    explicit InUse(BitmapCacheTarget* cache) : m_cache(cache && !cache->updating() ? cache : nullptr)
    {
        if (m_cache)
            m_cache->setUpdating(true);
    }
    ~InUse()
    {
        if (m_cache)
            m_cache->setUpdating(false);
    }
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;

private:
    BitmapCacheTarget* m_cache;
};

// Whether the kept picture is of the surface's size (pixels) and covers
// what of it lies in the shown area.
bool holdsShownPart(const GpuSurface& kept, const SRECT& surface, const SRECT& shown)
{
    if (kept.width() != surface.xmax - surface.xmin || kept.height() != surface.ymax - surface.ymin)
        return false;
    SRECT part;
    SRECT::intersect(part, surface, shown);
    if (part.isEmpty())
        return true;
    const SRECT drawn = kept.drawnArea();
    return !drawn.isEmpty() && drawn.xmin <= part.xmin - surface.xmin && part.xmax - surface.xmin <= drawn.xmax &&
           drawn.ymin <= part.ymin - surface.ymin && part.ymax - surface.ymin <= drawn.ymax;
}

// The object's opaque area (twips of its own space) filled with the
// background under its transform.
void drawTurnedBackground(GpuDrawing& gpu, const SRECT& area, uint32_t argb, const RenderTransform& transform)
{
    if (area.isEmpty())
        return;
    GpuFill fill;
    fill.argb = argb;
    RenderTransform placed = transform;
    placed.colorTransform = ColorTransform();
    if (gpu.fillRectangle(fill, placed, nullptr))
        gpu.emitRectangle(float(area.xmin), float(area.ymin), float(area.xmax), float(area.ymax));
}

} // namespace

// ---- The display list's side --------------------------------------------------------------

DisplayCacheHost& DisplayList::cacheHost()
{
    if (!m_cacheHost)
        m_cacheHost = new DisplayCacheHost(*this);
    return *m_cacheHost;
}

void DisplayList::prepareCaches()
{
    PlatformBitmap* surface = m_stageTarget->surface();
    if (!m_player->gpu().cachesInUse || !surface)
        return;
    RenderTransform transform = RenderTransform::identity(m_player);
    transform.matrix = m_stageMatrix;
    transform.colorTransform = m_stageColorTransform;
    transform.concat(m_rootNode->matrix(), &m_rootNode->aux().colorTransform);
    const SObject::CachePass pass{cacheHost(), m_stageTarget->antialiasFactor(), governingSwfVersion(),
                                  SRECT{0, surface->width(), 0, surface->height()}};
    m_rootNode->prepareCaches(pass, transform, *m_stageTarget, SPOINT{0, 0});
}

void DisplayList::setUpCacheContext(RasterContext& context) const
{
    context.setGradientRamps(m_rasterContext->gradientRamps());
    context.setSwfVersion(governingSwfVersion());
    context.setRenderFlags(m_rasterContext->renderFlags());
    context.setTelemetry(m_telemetry);
}

// ---- Before the paint ------------------------------------------------------------------

BitmapCacheTarget* SObject::ownBitmapCache() const
{
    RenderTarget* cache = aux().cacheTarget;
    return cache ? cache->bitmapCache() : nullptr;
}

BitmapCacheTarget* SObject::activeBitmapCache() const
{
    BitmapCacheTarget* cache = ownBitmapCache();
    return cache && cache->cacheActive() && needsBitmapCache() ? cache : nullptr;
}

void SObject::prepareCaches(const CachePass& pass, const RenderTransform& transform, RenderTarget& parent,
                            SPOINT offset)
{
    RenderTransform inner = transform;
    RenderTarget* childParent = &parent;
    SPOINT childOffset = offset;
    BitmapCacheTarget* cache = ownBitmapCache();
    if (cache && needsBitmapCache() && validateCache(*cache, pass, transform, parent, offset, inner)) {
        prepareCachedMask(*cache, pass, parent, offset);
        childParent = cache;
        childOffset = SPOINT{offset.x + cache->origin().x, offset.y + cache->origin().y};
    } else if (cache && !needsBitmapCache() && cache->cacheActive()) {
        dropCache(*cache);
    }
    for (SObject* child = m_firstChild; child; child = child->m_nextSibling) {
        if (!(child->m_flags & kVisible) || (child->m_flags & kIsMask) || child->aux().clipDepth)
            continue;
        RenderTransform t = inner;
        t.concat(child->m_matrix, &child->aux().colorTransform);
        child->prepareCaches(pass, t, *childParent, childOffset);
    }
    // What the caches inside drew again shows through this one's parent.
    if (childParent == cache && !cache->dirtyBounds().isEmpty())
        parent.invalidateRect(cache->visibleBounds(), false);
}

void SObject::prepareCachedMask(BitmapCacheTarget& cache, const CachePass& pass, RenderTarget& parent, SPOINT offset)
{
    SObject* mask = getActiveMask();
    BitmapCacheTarget* maskCache = mask ? mask->ownBitmapCache() : nullptr;
    const DisplayList* list = getTargetDisplayList();
    // The mask's surface is placed in the node's parent's space, whatever
    // caches either lies in; one drawn through a cache matrix or in 3-D
    // would lie in a space of its own, where the mask clips by its
    // geometry.
    const bool moved = mask && list && cachesAroundOnlyMove() && mask->cachesAroundOnlyMove();
    const BitmapCacheTarget* masking = nullptr;
    if (maskCache && mask->needsBitmapCache() && moved && cache.masksByPixels()) {
        RenderTransform placed;
        maskParentTransform(mask, placed, true, offset);
        RenderTransform inner;
        if (mask->validateCache(*maskCache, pass, placed, parent, offset, inner) && maskCache->masksByPixels())
            masking = maskCache;
    }
    if (!masking && maskCache && maskCache->cacheActive())
        mask->dropCache(*maskCache);
    // The surface holds the object masked: drawn again whole when the mask
    // changes, as any part drawn again is masked again.
    const bool maskChanged = masking && (!masking->dirtyBounds().isEmpty() ||
                                         (masking->state() & BitmapCacheTarget::kFilterSurfaceNew));
    if (cache.noteCachedMask(masking) || maskChanged || (masking && !cache.dirtyBounds().isEmpty())) {
        cache.invalidateWholeSurface();
        parent.invalidateRect(cache.visibleBounds(), false);
    }
}

BitmapCacheTarget* SObject::cachedMask() const
{
    const BitmapCacheTarget* cache = activeBitmapCache();
    SObject* mask = cache && cache->maskedByCache() ? getActiveMask() : nullptr;
    return mask ? mask->activeBitmapCache() : nullptr;
}

SPOINT SObject::cacheSpaceOffset() const
{
    if (gpuDrawing())
        return SPOINT{0, 0};
    for (const SObject* a = m_parent; a; a = a->m_parent) {
        if (const BitmapCacheTarget* cache = a->activeBitmapCache())
            return SPOINT{cache->stageOffset().x + cache->origin().x, cache->stageOffset().y + cache->origin().y};
    }
    return SPOINT{0, 0};
}

bool SObject::insideActiveCache() const
{
    for (const SObject* a = m_parent; a; a = a->m_parent) {
        if (a->activeBitmapCache())
            return true;
    }
    return false;
}

bool SObject::cachesAroundOnlyMove() const
{
    for (const SObject* a = m_parent; a; a = a->m_parent) {
        if (const BitmapCacheTarget* cache = a->activeBitmapCache(); cache && cache->hasCacheMatrix())
            return false;
    }
    return true;
}

// A cacheAsBitmapMatrix (twips to pixels) scaled to the sub-pixels of the
// display list's factor.
MATRIX SObject::cacheSpace(const MATRIX& cacheMatrix, int32_t factor)
{
    MATRIX pixels = cacheMatrix;
    MATRIX scale;
    MATRIX::setScaleFloat(scale, float(factor) / 20.0f, float(factor) / 20.0f);
    MATRIX out;
    MATRIX::concat(pixels, scale, out);
    return out;
}

bool SObject::validateCache(BitmapCacheTarget& cache, const CachePass& pass, const RenderTransform& transform,
                            RenderTarget& parent, SPOINT offset, RenderTransform& inner)
{
    cache.setHost(&pass.host);
    cache.takeFilters();
    if (cache.opaque()) {
        MATRIX identity;
        SRECT local;
        subtreeBounds(identity, local, true, false, false, false, nullptr);
        cache.setOpaqueArea(local);
    }
    BitmapCacheTarget::RenderRecord record{transform.matrix, transform.colorTransform};
    const MATRIX* cacheMatrix = (cache.cacheFlags() & RenderTarget::kCacheAsBitmap) ? aux().cacheAsBitmapMatrix
                                                                                    : nullptr;
    // A projected node's surface holds it in its own space.
    const MATRIX ownSpace;
    if (placeProjection(cache, pass, parent))
        cacheMatrix = &ownSpace;
    cache.setHasCacheMatrix(cacheMatrix != nullptr);
    if (cacheMatrix) {
        // The surface is drawn in the cache matrix's space, in sub-pixels,
        // whatever the placement.
        BitmapCacheTarget::RenderRecord cached{cacheSpace(*cacheMatrix, pass.factor), transform.colorTransform};
        SRECT bounds;
        subtreeBounds(cached.matrix, bounds, false, false, false, false, &cached.matrix);
        cache.computeCacheBounds(cached, bounds, pass.factor, pass.swfVersion, 1.0, 1.0);
    } else {
        SRECT bounds = movedBy(contentStageBounds(pass.factor, false), offset);
        cache.computeCacheBounds(record, bounds, pass.factor, pass.swfVersion, 1.0, 1.0);
    }
    BitmapCacheTarget::Validation frame(pass.host, parent);
    frame.factor = pass.factor;
    frame.moved = true;
    frame.scrollsByMoving = (m_kind == SCharacter::kSprite || m_kind == SCharacter::kMovieRoot) && !shownDrawing();
    if (offset.x == 0 && offset.y == 0)
        frame.contentPixels = pass.stagePixels;
    const bool wasActive = cache.cacheActive();
    cache.validate(frame, record);
    cache.setStageOffset(offset);
    // The drawings kept were built for the space the subtree drew into.
    if (cache.cacheActive() != wasActive)
        releaseSubtreeRenderData();
    if (!cache.cacheActive())
        return false;
    inner.matrix = record.matrix;
    inner.colorTransform = cache.filtered() ? ColorTransform() : cache.contentTransform();
    inner.blendStack.clear();
    return true;
}

// A node in 3-D with no 3-D node above it, drawn into the stage, is drawn
// through the perspective of its nearest ancestor that has one: its twips
// through its transform in depth and its ancestors' into the stage's
// sub-pixels, then about the projection's centre with the eye the focal
// length before the screen. Nested 3-D nodes draw flat into the surface
// they lie in.
bool SObject::placeProjection(BitmapCacheTarget& cache, const CachePass& pass, const RenderTarget& parent)
{
    const DisplayList* list = getTargetDisplayList();
    SObject* owner = perspectiveOwner();
    if (!has3DTarget() || find3DAncestor() || !owner || !list || &parent != list->stageTarget()) {
        cache.setProjection(nullptr);
        return false;
    }
    PerspectiveProjection& projection = *owner->perspective();
    if (!projection.computed() || int32_t(projection.antialiasFactor()) != pass.factor)
        owner->recomputePerspective(projection);
    if (!cache.projection())
        cache.setProjection(std::make_unique<Surface3D>());
    const float toSubPixels = float(pass.factor) / 20.0f;
    Matrix4x4 toSpace = concatenated3DMatrix();
    Matrix4x4::scale(toSpace, false, toSubPixels, toSubPixels, toSubPixels);
    Matrix4x4::translate(toSpace, false, -projection.deviceCenterX(), -projection.deviceCenterY(),
                         projection.focalLength());
    static_cast<Surface3D*>(cache.projection())->setPlacement(&projection, toSpace, gpuDrawing() != nullptr);
    return true;
}

// The nearest node with a perspective of its own; a movie's root above the
// node without one gets its default, as a script reading it would.
SObject* SObject::perspectiveOwner()
{
    SObject* movieRoot = nullptr;
    for (SObject* node = this; node; node = node->m_parent) {
        if (node->perspective())
            return node;
        if (node->m_thread && node->m_thread->displayNode() == node)
            movieRoot = node;
    }
    if (!movieRoot)
        return nullptr;
    movieRoot->createDefaultPerspective();
    return movieRoot->perspective() ? movieRoot : nullptr;
}

SRECT SObject::contentStageBounds(int32_t factor, bool throughOwnFilters)
{
    SRECT bounds = m_bounds;
    for (SObject* child = m_firstChild; child; child = child->m_nextSibling) {
        if (!(child->m_flags & kVisible) || (child->m_flags & kIsMask))
            continue;
        const SRECT inside = child->contentStageBounds(factor, true);
        SRECT::unionWith(bounds, bounds, inside);
    }
    BitmapCacheTarget* cache = ownBitmapCache();
    if (!throughOwnFilters || bounds.isEmpty() || !cache || !needsBitmapCache())
        return bounds;
    for (BitmapFilter* filter = cache->filterList().head(); filter; filter = filter->nextFilter())
        bounds = filter->growBounds(bounds, bounds, factor, 1.0, 1.0);
    return bounds;
}

void SObject::dropCache(BitmapCacheTarget& cache)
{
    if (cache.cacheActive() && m_renderTarget)
        m_renderTarget->invalidateRect(cache.stageVisibleBounds(), true);
    cache.releaseSurfaces(true);
    releaseSubtreeRenderData();
}

void SObject::releaseSubtreeRenderData()
{
    walkSubtreeParentsFirst(this, [](SObject* node) { node->releaseRenderData(); });
}

void SObject::markCachesChanged()
{
    BitmapCacheTarget* own = ownBitmapCache();
    // A sprite or shape that only moves keeps its picture; validation
    // decides whether moving changed it.
    const bool keepsOnMove = (m_kind == SCharacter::kShape || m_kind == SCharacter::kSprite ||
                              m_kind == SCharacter::kMovieRoot) && !shownDrawing();
    if (own && ((m_flags & kCacheRedraw) || !keepsOnMove))
        own->setState(BitmapCacheTarget::kForceRedraw, true);
    for (SObject* a = m_parent; a; a = a->m_parent) {
        if (BitmapCacheTarget* cache = a->ownBitmapCache())
            cache->setState(BitmapCacheTarget::kForceRedraw, true);
    }
}

void SObject::moveFieldIntoCache(const RasterContext& context)
{
    for (const SObject* a = this; a; a = a->m_parent) {
        const BitmapCacheTarget* cache = a->activeBitmapCache();
        if (!cache)
            continue;
        if (!cache->drawsWith(context))
            return;
        const int32_t dx = -(cache->stageOffset().x + cache->origin().x);
        const int32_t dy = -(cache->stageOffset().y + cache->origin().y);
        for (REdge* edge = m_edges; edge; edge = edge->next) {
            edge->x1 += dx;
            edge->cx += dx;
            edge->x2 += dx;
            edge->y1 += dy;
            edge->cy += dy;
            edge->y2 += dy;
        }
        // Glyph images lie at target pixels; the origins are whole pixels.
        const int32_t f = context.factor();
        for (RColor* fill = m_fills; fill; fill = fill->nextInList()) {
            if (GlyphRunList* glyphs = fill->glyphRun())
                glyphs->moveBy(dx / f, dy / f);
        }
        return;
    }
}

// ---- The paint ----------------------------------------------------------------------------

// Drawn without a surface, the background still lies under it all, and a
// scroll rectangle clips it and moves its content by the scroll.
void SObject::drawWithoutSurface(BitmapCacheTarget& cache, RasterContext& context, RenderTransform& transform,
                                 RColor*& clipColor)
{
    if (cache.opaque() && context.intersectsClip(cache.deviceBounds())) {
        LayerStack* stack = queuedLayers(context, transform.blendStack);
        const bool turned = MATRIX::isRotatedOrSkewed(transform.matrix);
        cache.paintOpaqueBackground(context, clipColor, stack, turned ? &transform.matrix : nullptr);
        delete stack;
    }
    if (!(cache.cacheFlags() & RenderTarget::kScrollRect))
        return;
    clipColor = cache.addScrollClip(context, clipColor, transform.matrix);
    MATRIX scrolled = cache.drawMatrix();
    MATRIX placed = transform.matrix;
    MATRIX::concat(scrolled, placed, transform.matrix);
}

bool SObject::drawCached(BitmapCacheTarget& cache, RasterContext& context, RenderTransform& transform,
                         RColor* clipColor)
{
    if (!context.intersectsClip(cache.visibleBounds()))
        return true;
    if (!updateCacheSurfaces(cache, transform))
        return false;
    m_flags |= kDrawn;
    RenderTelemetry* telemetry = regionTelemetry();
    const uint64_t startTime = telemetry ? telemetry->clock() : 0;
    const BitmapCacheTarget::RenderRecord record{transform.matrix, cache.surfaceTransform()};
    PlatformBitmap* destination = context.surface();
    if (destination && cache.canCompositeByCopy(*destination, record, clipColor != nullptr,
                                                !transform.blendStack.empty(), context.factor())) {
        // What lies below is painted first, so that the copy lands on it.
        context.flush();
        cache.compositeByCopy(*destination, context.bounds(), context.factor());
    } else {
        queueCacheComposite(cache, context, transform, clipColor);
    }
    if (telemetry)
        telemetry->reportObjectRegion(".rend.update.cached.surface", *this, cache.stageVisibleBounds(),
                                      context.factor(), startTime, true);
    return true;
}

void SObject::queueCacheComposite(BitmapCacheTarget& cache, RasterContext& context, RenderTransform& transform,
                                  RColor* clipColor)
{
    LayerStack* stack = queuedLayers(context, transform.blendStack);
    cache.compositeAsBitmapFill(context, clipColor, stack);
    delete stack;
}

bool SObject::drawCachedWithGpu(GpuDrawing& gpu, BitmapCacheTarget& cache, RasterContext& context,
                                const RenderTransform& transform, RColor* clipColor)
{
    const SRECT bounds = cache.stageVisibleBounds();
    if (!context.intersectsClip(bounds))
        return true;
    // A blend group composes the node's own layer: it draws uncached.
    if (!transform.blendStack.empty())
        return false;
    if (cache.hasCacheMatrix())
        return drawThroughCacheMatrixWithGpu(gpu, cache, context);
    const SRECT surface = pixelsOf(movedBy(cache.deviceBounds(), SPOINT{-cache.stageOffset().x, -cache.stageOffset().y}),
                                   context.factor());
    const SRECT clip = pixelsOf(bounds, context.factor());
    const NodeList* filters = cache.filtered() ? &cache.filterList() : nullptr;
    // As in software, the picture is drawn again only where validation
    // found it changed; the renderer's kept picture must also hold what of
    // the surface shows now, which a frame that drew only part of it lacks.
    GpuSurface* kept = cache.gpuSurface();
    if (kept && cache.dirtyBounds().isEmpty() && holdsShownPart(*kept, surface, clip)
        && gpu.drawKeptSurface(*kept, surface, filters, cache.surfaceTransform())) {
        cache.touchGpuSurface();
        m_flags |= kDrawn;
        return true;
    }
    // The mask's picture is brought up to date before it masks this one.
    BitmapCacheTarget* maskCache = cachedMask();
    const InUse maskInUse(maskCache);
    SRECT maskSurface;
    GpuSurface* maskPicture = maskCache ? keptMaskPicture(gpu, *maskCache, context, clip, maskSurface) : nullptr;
    if (maskCache && !maskPicture)
        return false;
    // As in software, a turned background covers the turned area of the
    // surface, else the whole surface.
    const uint32_t background = cache.opaque() ? 0xff000000 | (cache.parameters().backgroundColor & 0xffffff) : 0;
    const bool turned = MATRIX::isRotatedOrSkewed(transform.matrix);
    if (!gpu.beginSurface(clip, surface, turned ? 0 : background))
        return false;
    if (background && turned)
        drawTurnedBackground(gpu, cache.opaqueArea(), background, transform);
    drawIntoGpuSurface(cache, context, transform, clipColor);
    if (maskPicture) {
        // What the mask's surface shows: its filter surface holds the
        // content's colour, its unfiltered one the colour drawn into it.
        const NodeList* maskFilters = maskCache->filtered() ? &maskCache->filterList() : nullptr;
        const ColorTransform maskColor = maskFilters ? maskCache->contentTransform() : ColorTransform();
        gpu.maskSurfaceBy(*maskPicture, maskSurface, maskFilters, maskColor, surface);
    }
    gpu.endSurface(surface, cache.gpuSurface(), filters, cache.surfaceTransform());
    keptOnGpu(cache);
    m_flags |= kDrawn;
    return true;
}

void SObject::drawIntoGpuSurface(BitmapCacheTarget& cache, RasterContext& context, const RenderTransform& transform,
                                 RColor* clipColor)
{
    // As in software: filters see the pixels uncoloured, the colour follows;
    // a surface not drawn again shows the object at the phase it had then,
    // moved back by its scroll rectangle's origin.
    RenderTransform content = transform;
    content.colorTransform = cache.filtered() ? ColorTransform() : cache.contentTransform();
    const SPOINT shift = cache.keptPhaseShift(transform.matrix);
    content.matrix.tx += shift.x - cache.scrollShift().x;
    content.matrix.ty += shift.y - cache.scrollShift().y;
    drawVisible(context, content, clipColor, nullptr);
    updateChildren(context, content, clipColor, nullptr, false);
}

void SObject::keptOnGpu(BitmapCacheTarget& cache) const
{
    // Validation marks what changes on the kept picture, as on a surface,
    // and the player's bitmap cache counts it as it counts a surface.
    if (cache.gpuSurface()) {
        cache.trackWithoutSurface();
        cache.accountGpuSurface(m_kind);
    }
    // The surface was drawn whole: there are no pixels a scroll would move.
    cache.clearPendingScroll();
    cache.clearDirty();
}

GpuSurface* SObject::keptMaskPicture(GpuDrawing& gpu, BitmapCacheTarget& maskCache, RasterContext& context,
                                     const SRECT& shown, SRECT& maskSurface)
{
    // Validated in the node's parent's space, the mask's surface lies
    // where the node's caches around put it.
    maskSurface = pixelsOf(
        movedBy(maskCache.deviceBounds(), SPOINT{-maskCache.stageOffset().x, -maskCache.stageOffset().y}),
        context.factor());
    GpuSurface* kept = maskCache.gpuSurface();
    if (kept && maskCache.dirtyBounds().isEmpty() && holdsShownPart(*kept, maskSurface, shown)) {
        maskCache.touchGpuSurface();
        return kept;
    }
    // Drawn whole, whatever clips the stage, and kept without being shown:
    // the mask is seen only through what it masks.
    SObject* mask = getActiveMask();
    if (!gpu.beginOwnSpaceSurface(maskSurface, 0))
        return nullptr;
    RenderTransform placed;
    maskParentTransform(mask, placed, true, cacheSpaceOffset());
    mask->drawIntoGpuSurface(maskCache, context, placed, nullptr);
    gpu.keepOwnSpaceSurface(maskSurface, maskCache.gpuSurface());
    mask->keptOnGpu(maskCache);
    kept = maskCache.gpuSurface();
    return kept && holdsShownPart(*kept, maskSurface, shown) ? kept : nullptr;
}

// With a cache matrix the surface holds the node in that matrix's space:
// drawn there, at the corner of a layer of its own, whatever the clip, and
// composed through the surface matrix as a quad of its pixels, as in
// software. A surface larger than the stage cannot be drawn whole, and a
// filtered node would need its filters run into a surface of their own:
// both draw uncached.
bool SObject::drawThroughCacheMatrixWithGpu(GpuDrawing& gpu, BitmapCacheTarget& cache, RasterContext& context)
{
    const DisplayList* list = getTargetDisplayList();
    const PlatformBitmap* stage = list ? list->stageTarget()->surface() : nullptr;
    const SRECT surface{0, cache.surfaceWidth(), 0, cache.surfaceHeight()};
    if (cache.filtered() || !stage || surface.xmax <= 0 || surface.ymax <= 0 || surface.xmax > stage->width()
        || surface.ymax > stage->height())
        return false;
    const int32_t f = context.factor();
    // The picture's twips onto its sub-pixels, then the parent's device
    // space and the stage's.
    MATRIX toSubPixels;
    MATRIX::setScaleFloat(toSubPixels, float(f) / 20.0f, float(f) / 20.0f);
    MATRIX surfaceMatrix = cache.surfaceMatrix();
    MATRIX placement;
    MATRIX::concat(toSubPixels, surfaceMatrix, placement);
    placement.tx += cache.stageOffset().x;
    placement.ty += cache.stageOffset().y;
    const auto whole = [&surface](const GpuSurface* kept) { return kept && holdsShownPart(*kept, surface, surface); };
    if (!whole(cache.gpuSurface()) || !cache.dirtyBounds().isEmpty()) {
        RenderTransform content = RenderTransform::identity(m_player);
        content.matrix = cache.contentDrawMatrix(content.matrix);
        content.colorTransform = cache.contentTransform();
        const uint32_t background = cache.opaque() ? 0xff000000 | (cache.parameters().backgroundColor & 0xffffff) : 0;
        const bool turned = MATRIX::isRotatedOrSkewed(content.matrix);
        if (!gpu.beginOwnSpaceSurface(surface, turned ? 0 : background))
            return false;
        if (background && turned)
            drawTurnedBackground(gpu, cache.opaqueArea(), background, content);
        drawVisible(context, content, nullptr, nullptr);
        updateChildren(context, content, nullptr, nullptr, false);
        gpu.keepOwnSpaceSurface(surface, cache.gpuSurface());
        keptOnGpu(cache);
        if (!whole(cache.gpuSurface()))
            return false;
    } else {
        cache.touchGpuSurface();
    }
    // A node in 3-D shows its picture over its projected polygon, in
    // perspective; one wholly behind the eye shows nothing.
    if (const Surface3D* projected = static_cast<const Surface3D*>(cache.projection())) {
        float mapping[16];
        projected->gpuMappingMatrix(float(f), mapping);
        if (projected->vertexCount() >= 3
            && !gpu.drawKeptSurfaceProjected(*cache.gpuSurface(), projected->vertices(), projected->vertexCount(),
                                             cache.stageOffset(), mapping, cache.surfaceTransform()))
            return false;
    } else if (!gpu.drawKeptSurfaceThrough(*cache.gpuSurface(), placement, cache.surfaceTransform())) {
        return false;
    }
    m_flags |= kDrawn;
    return true;
}

bool SObject::updateCacheSurfaces(BitmapCacheTarget& cache, const RenderTransform& transform)
{
    RenderTarget* parent = cache.parentTarget() ? cache.parentTarget() : m_renderTarget;
    const bool filtered = cache.filtered();
    const bool redraws = !cache.dirtyBounds().isEmpty();
    const bool wantUnfiltered = !filtered || redraws || (cache.state() & BitmapCacheTarget::kFilterSurfaceNew) ||
                                !cache.unfilteredSurface();
    const bool made = parent && cache.ensureSurfaces(*parent, m_kind, MATRIX::isRotatedOrSkewed(transform.matrix),
                                                     wantUnfiltered, filtered, kUnfilteredSurfaceFlags,
                                                     kFilterSurfaceFlags);
    // Drawn uncached this frame; validation tries again on the next.
    const auto uncached = [&] {
        cache.setCacheActive(false);
        cache.clearDirty();
        releaseSubtreeRenderData();
        return false;
    };
    if (!made && (!cache.unfilteredSurface() || (filtered && !cache.filterSurface())))
        return uncached();
    cache.applyPendingScroll();
    // The mask's surface is brought up to date before it masks this one.
    BitmapCacheTarget* maskCache = cache.dirtyBounds().isEmpty() ? nullptr : cachedMask();
    if (maskCache) {
        SObject* mask = getActiveMask();
        RenderTransform placed;
        maskParentTransform(mask, placed, true, cacheSpaceOffset());
        if (!mask->updateCacheSurfaces(*maskCache, placed))
            return uncached();
    }
    const bool drew = !cache.dirtyBounds().isEmpty() && redrawCache(cache, transform);
    if (drew && maskCache)
        cache.applyCachedMask(*maskCache);
    if (filtered && (drew || (cache.state() & BitmapCacheTarget::kFilterSurfaceNew)))
        cache.applyFilters(*m_player, 1.0, 1.0);
    cache.clearDirty();
    cache.setState(BitmapCacheTarget::kFilterSurfaceNew, false);
    return true;
}

bool SObject::redrawCache(BitmapCacheTarget& cache, const RenderTransform& transform)
{
    SRECT rects[DirtyRects::kCapacity];
    const int32_t count = cache.paintRects(rects);
    PlatformBitmap* surface = cache.unfilteredSurface();
    DisplayList* list = getTargetDisplayList();
    if (count <= 0 || !surface || !list)
        return false;
    RenderTelemetry* telemetry = regionTelemetry();
    const uint64_t startTime = telemetry ? telemetry->clock() : 0;
    SRECT area = unionOf(rects, count);
    SRECT::intersect(area, area, SRECT{0, surface->width(), 0, surface->height()});
    if (area.isEmpty() || !surface->lock(&area))
        return false;
    RasterContext& paint = cache.rasterContext();
    list->setUpCacheContext(paint);
    paint.beginPaint(surface, &area, cache.antialiasFactor());
    paint.resetEdges();
    const SRECT everywhere{-kEverywhere, kEverywhere, -kEverywhere, kEverywhere};
    paint.setClipRects(&everywhere, 1);
    RenderTransform content = RenderTransform::identity(m_player);
    content.matrix = cache.contentDrawMatrix(transform.matrix);
    // A turned background covers its turned area of the cleared surface.
    const bool turned = MATRIX::isRotatedOrSkewed(content.matrix);
    paint.addBackground(cache.parameters().backgroundColor, !cache.opaque() || turned, nullptr, 0);
    if (cache.opaque() && turned)
        cache.paintOpaqueBackground(paint, nullptr, nullptr, &content.matrix);
    // Filters see the pixels uncoloured; the colour follows them.
    content.colorTransform = cache.filtered() ? ColorTransform() : cache.contentTransform();
    releaseSubtreeRenderData();
    // The regions of what is drawn inside lie where the surface lies.
    if (telemetry)
        telemetry->pushRegion(cache.origin());
    drawVisible(paint, content, nullptr, nullptr);
    updateChildren(paint, content, nullptr, nullptr, false);
    if (telemetry)
        telemetry->popRegion();
    if (!m_player->life().aborting)
        paint.paintDirtyBits();
    paint.resetEdges();
    paint.releaseBackground();
    paint.beginPaint(nullptr, nullptr, 0);
    surface->unlock();
    // Hit tests and masks read the drawings kept on the nodes in the
    // stage's space: the surface's go.
    releaseSubtreeRenderData();
    if (telemetry)
        telemetry->reportObjectRegion(".rend.update.surface", *this, cache.stageVisibleBounds(), cache.antialiasFactor(),
                                      startTime, true);
    return true;
}

} // namespace coreplayer
