/*
 * Composes matrices and colour transforms outward along the parent chain. A walk ends early where
 * an ancestor has a cached surface, since that surface is a space of its own; otherwise it ends in
 * the display list's stage matrix. concatenatedToParent recurses and gives the mapping of the
 * parent's space, so its callers add the node's own matrix or colour transform themselves.
 * surfaceTransform and surfaceOffset walk the same chain in loops for the renderers. The script
 * API functions at the end build on concatenatedToParent and bring device units to pixels with the
 * raster factor.
 */
#include <cmath>

#include "player/core/player/CorePlayer.h"
#include "player/display/CacheSurface.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "player/display/RenderTransform.h"
#include "player/display/SObject.h"
#include "player/display/ColorTransformOps.h"

// The walks that compose the mappings between a node's space, its parent's,
// the surfaces of bitmap caches and the stage, for the script API and the
// renderers. The bounds walks are in SObjectBounds.cpp.

namespace coreplayer {

namespace {

// The factor of a cached surface's mapping when its display list has none.
constexpr int32_t kFactorWithoutList = 4;

// All four edges count as inside: with xmin 0 and xmax 100, x = 100 still passes. An empty area
// holds no point.
bool inside(const SRECT& area, const SPOINT& p)
{
    return !area.isEmpty() && p.x >= area.xmin && p.x <= area.xmax && p.y >= area.ymin && p.y <= area.ymax;
}

MATRIX scaleMatrix(double scale, const CorePlayer* player)
{
    MATRIX m;
    MATRIX::setIdentity(m, player);
    MATRIX::setA(m, scale);
    MATRIX::setD(m, scale);
    return m;
}

// The third screen scale of the node's display list: pixels of the screen
// per stage pixel.
float scaleFactorOf(const DisplayList* list)
{
    return list ? list->stageSettings().screenScales[2] : 1.0f;
}

// Takes the screen scale out again: a factor of 2 appends a scale of 0.5. With no list the factor
// is 1 and nothing is appended.
void appendUnscaling(RenderTransform& t, const DisplayList* list, bool applyScaleFactor, const CorePlayer* player)
{
    const float factor = scaleFactorOf(list);
    if (applyScaleFactor && factor != 1.0f)
        t.appendMatrix(scaleMatrix(1.0 / factor, player));
}

} // namespace

// Null unless the target asks for caching now and its surface holds a projection. The walks here
// take a non-null result as the place to stop.
const CacheSurface* SObject::cachedSurface() const
{
    const RenderTarget* cache = aux().cacheTarget;
    if (!cache || !cache->asksForCaching() || !cache->cacheSurface())
        return nullptr;
    return cache->cacheSurface()->holdsProjection() ? cache->cacheSurface() : nullptr;
}

// Goes by the flags of the last round, which takeCacheTurnedOff copies from the current ones
// during the dirty region walk. The surface itself can still be null, so callers test the result.
const CacheSurface* SObject::previousCacheSurface() const
{
    const RenderTarget* cache = aux().cacheTarget;
    if (!cache || !(cache->previousCacheFlags() & RenderTarget::kCachingMask))
        return nullptr;
    return cache->cacheSurface();
}

// A non-null result also tells that the node has a cache target, which appendCacheAsBitmapMatrix
// relies on. Masks and targets with a surface of their own give null.
const MATRIX* SObject::cacheAsBitmapMatrixOf() const
{
    if (!ownsAuxiliaryRecord())
        return nullptr;
    const RenderTarget* cache = aux().cacheTarget;
    if (!cache || !(cache->cacheFlags() & RenderTarget::kCacheAsBitmap) || hasFlags(kIsMask) || cache->surface())
        return nullptr;
    return aux().cacheAsBitmapMatrix;
}

// ---- Transforms to the parent and the surface ------------------------------------------------

bool SObject::concatenatedToParent(RenderTransform& out, SPOINT* point, bool applyScaleFactor) const
{
    // Each level starts from identity, so a detached chain returns false with out still identity.
    // Without a point, a missing parent at the top is the only way to fail.
    out = RenderTransform::identity(m_player);
    const SObject* parent = m_parent;
    if (!parent)
        return false;
    const DisplayList* list = parent->getTargetDisplayList();
    // A cached parent ends the recursion: nothing above it is applied, and the colour transform
    // stays identity. With f = 4 the appended scale is 0.2, so 20 units become 4.
    if (const CacheSurface* surface = parent->cachedSurface()) {
        const int32_t f = list ? list->stageTarget()->antialiasFactor() : kFactorWithoutList;
        out.matrix = surface->matrix();
        out.appendMatrix(scaleMatrix(f / 20.0, m_player));
        if (!point)
            return true;
        if (!inside(surface->area(), *point))
            return false;
        // The point goes down to pixels, through the surface into the node's space and back up.
        // The integer division by 20 comes before the multiplication, so the result is a multiple
        // of g: a sum of 130 with g = 4 gives 6, then 24.
        const int32_t g = surface->antialiasFactor();
        SPOINT p{point->x / g, point->y / g};
        surface->stageToNode(p);
        const SPOINT origin = surface->origin();
        *point = SPOINT{g * ((p.x + origin.x) / 20), g * ((p.y + origin.y) / 20)};
        return true;
    }
    // The root's own matrix is not applied; its children map straight through the stage matrix.
    if (list && parent == list->rootNode()) {
        out.matrix = list->stageMatrix();
        appendUnscaling(out, list, applyScaleFactor, m_player);
        return true;
    }
    // The outer ancestors come first, so the point has already been moved by their caches when
    // this parent's cache tests it below.
    if (!parent->concatenatedToParent(out, point, applyScaleFactor))
        return false;
    out.concat(parent->m_matrix, &parent->aux().colorTransform);
    // The cache's matrix is prepended, which puts it between the child and the parent's own
    // matrix. The area test must precede the shift by the offset, because it needs the point as
    // the outer levels left it.
    if (const CacheSurface* cache = parent->previousCacheSurface()) {
        if (point && !inside(cache->area(), *point))
            return false;
        out.prependMatrix(cache->matrix());
        if (point && cache->active()) {
            const SPOINT offset = cache->offset();
            point->x -= offset.x;
            point->y -= offset.y;
        }
    }
    return true;
}

// The walk begins at start's parent and leaves out start's own matrix; insideMask passes the mask
// as start and lets windingAt add it. The display list and render target are this node's, and
// without a render target only the stage part is appended. Matrices are appended nearest ancestor
// first.
void SObject::surfaceTransform(const SObject* start, RenderTransform& out, bool cacheMatrices, bool use3D,
                               bool useCacheAsBitmapMatrix, bool applyScaleFactor) const
{
    out = RenderTransform::identity(m_player);
    const DisplayList* list = getTargetDisplayList();
    if (m_renderTarget) {
        const SObject* root = list ? list->rootNode() : nullptr;
        for (const SObject* a = start->m_parent; a && a != root; a = a->m_parent) {
            if (useCacheAsBitmapMatrix && appendCacheAsBitmapMatrix(a, out, cacheMatrices))
                return;
            if (const CacheSurface* previous = a->previousCacheSurface()) {
                if (!cacheMatrices)
                    out.appendMatrix(previous->matrix());
                else if (use3D)
                    out.appendMatrix(previous->matrix3D());
            }
            // The return skips the stage matrix below, because the result is then in the cached
            // surface's space.
            if (const CacheSurface* surface = a->cachedSurface()) {
                out.appendMatrix(scaleMatrix(surface->antialiasFactor() / 20.0, m_player));
                return;
            }
            out.appendMatrix(a->m_matrix);
        }
    }
    if (list) {
        out.appendMatrix(list->stageMatrix());
        appendUnscaling(out, list, applyScaleFactor, m_player);
    }
}

// An ancestor with a cacheAsBitmapMatrix ends the walk at its cache: its
// matrix carried into this node's surface, or the one its cache keeps.
bool SObject::appendCacheAsBitmapMatrix(const SObject* ancestor, RenderTransform& out, bool cacheMatrices) const
{
    const MATRIX* record = ancestor->cacheAsBitmapMatrixOf();
    if (!record)
        return false;
    // With cacheMatrices off and no surface on the ancestor, out stays as it is, yet the result is
    // true and the caller's walk still ends.
    const CacheSurface* ancestorCache = ancestor->aux().cacheTarget->cacheSurface();
    if (!cacheMatrices) {
        if (ancestorCache)
            out.appendMatrix(ancestorCache->keptCacheAsBitmapMatrix());
        return true;
    }
    out.appendMatrix(*record);
    const RenderTarget* ownCache = aux().cacheTarget;
    if (ownCache && ownCache->cacheSurface())
        ownCache->cacheSurface()->mapIntoSurface(out.matrix);
    return true;
}

// Sums the offsets of active caches strictly between this node and the nearest ancestor with a
// cached surface, or the root. The node's own cache is left out, unlike in localToSurfacePixels,
// which starts at the node itself.
SPOINT SObject::surfaceOffset() const
{
    SPOINT sum{0, 0};
    const DisplayList* list = getTargetDisplayList();
    const SObject* root = list ? list->rootNode() : nullptr;
    for (const SObject* a = m_parent; a && a != root && !a->cachedSurface(); a = a->m_parent) {
        const RenderTarget* cache = a->aux().cacheTarget;
        const CacheSurface* surface = cache ? cache->cacheSurface() : nullptr;
        if (surface && surface->active()) {
            sum.x += surface->offset().x;
            sum.y += surface->offset().y;
        }
    }
    return sum;
}

void SObject::localToSurfacePixels(SPOINT& point) const
{
    // The walk shifts point as it climbs, but a cached surface converts the position as it was
    // given, so those shifts are dropped once one is found. With none on the way, only the shifts
    // remain: an offset of 40 at factor 4 moves the point by 10.
    const SPOINT given = point;
    for (const SObject* a = this; a; a = a->m_parent) {
        if (const CacheSurface* surface = a->cachedSurface()) {
            SPOINT p = given;
            surface->stageToNode(p);
            const SPOINT origin = surface->origin();
            point = SPOINT{(p.x + origin.x) / 20, (p.y + origin.y) / 20};
            return;
        }
        const RenderTarget* cache = a->aux().cacheTarget;
        const CacheSurface* surface = cache ? cache->cacheSurface() : nullptr;
        if (surface && surface->active()) {
            point.x -= surface->offset().x / surface->antialiasFactor();
            point.y -= surface->offset().y / surface->antialiasFactor();
        }
    }
}

// The factor of the raster context the node draws with.
int32_t SObject::rasterFactor() const
{
    return m_renderTarget ? m_renderTarget->antialiasFactor() : DisplayList::getAntialiasFactor(nullptr, m_player);
}

// ---- Script API -------------------------------------------------------------------------------

bool SObject::concatenatedMatrix(ScriptMatrix& out) const
{
    RenderTransform t;
    if (!concatenatedToParent(t, nullptr, true))
        return false;
    // Without a colour transform only the matrix part is composed. With f = 4 the scale below is
    // 5, which cancels the 0.2 that a cached parent appended.
    t.concat(m_matrix, nullptr);
    const int32_t f = rasterFactor();
    const double scale = 20.0 / f;
    out.a = MATRIX::getA(t.matrix) * scale;
    out.b = MATRIX::getB(t.matrix) * scale;
    out.c = MATRIX::getC(t.matrix) * scale;
    out.d = MATRIX::getD(t.matrix) * scale;
    // Multiplied in 64 bits, since tx times 20 leaves the 32-bit range above about 107 million.
    // The division drops the fraction: tx = 5 with f = 3 gives 33.
    out.tx = static_cast<int32_t>(int64_t(t.matrix.tx) * 20 / f);
    out.ty = static_cast<int32_t>(int64_t(t.matrix.ty) * 20 / f);
    return true;
}

ColorTransform SObject::concatenatedColorTransform() const
{
    RenderTransform t;
    // The result can be ignored: for a detached node t is still identity, and only the node's own
    // colour transform counts.
    concatenatedToParent(t, nullptr, true);
    ColorTransform out;
    ColorTransformOps::concatTo(out, t.colorTransform, aux().colorTransform);
    return out;
}

// An empty rectangle comes back for a detached node and for one with nothing to measure. The union
// is made in the node's own space and mapped to the device once.
PixelRect SObject::pixelBounds() const
{
    RenderTransform t;
    if (!concatenatedToParent(t, nullptr, true))
        return PixelRect();
    t.concat(m_matrix, nullptr);
    // What script drew counts with its strokes; a timeline's shapes count as children.
    SRECT local;
    if (shownDrawing())
        getLocalBounds(true, local);
    for (const SObject* child = m_firstChild; child; child = child->m_nextSibling) {
        SRECT childBounds;
        child->computeBounds(childBounds, false, false, true);
        SRECT::unionWith(local, local, childBounds);
    }
    if (local.isEmpty())
        return PixelRect();
    SRECT device;
    MATRIX::transformRect(t.matrix, local, device);
    const int32_t f = rasterFactor();
    const auto pixelsUp = [f](int32_t units) { return static_cast<int32_t>((int64_t(units) + f - 1) / f); };
    // Position and size are rounded separately: the corner truncates, the size rounds up. With f =
    // 4, a device span from 8 to 21 gives position 2 and width (13 + 3) / 4 = 4.
    return PixelRect{device.xmin / f, device.ymin / f, pixelsUp(device.xmax - device.xmin), pixelsUp(device.ymax - device.ymin)};
}

} // namespace coreplayer
