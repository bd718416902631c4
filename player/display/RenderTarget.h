#pragma once

// A surface that display objects are drawn into: the stage's back buffer of
// a display list, or the bitmap cache of a cached or filtered node. It keeps
// the dirty rectangles, in device units (pixels times the anti-aliasing
// factor F), that must be painted again: an invalidation widened by the
// anti-aliased border and clipped to the surface, at most three rectangles
// between calls. Counted by the nodes that draw into it; the renderer's
// cache targets (BitmapCacheTarget) extend it.

#include <cstdint>
#include <utility>

#include "player/display/DirtyRects.h"
#include "player/geom/SRect.h"
#include "player/swf/FilterList.h"

namespace coreplayer {

class BitmapCacheTarget;
class CacheSurface;
class DisplayList;
class PlatformBitmap;

class RenderTarget {
public:
    enum CacheFlags : uint32_t {
        kCacheAsBitmap = 0x2,
        kOpaqueBackground = 0x4,
        kScrollRect = 0x8,
        kFilters = 0x10,
        // The node, or one between a node in 3-D and a 3-D ancestor, is
        // drawn from its cache and projected.
        k3D = 0x20,
        // Any of these asks for a bitmap cache.
        kCachingMask = 0x3e,
    };
    // The surface a target without one is taken to have, in pixels.
    static constexpr int32_t kDefaultSide = 2000;
    static constexpr int32_t kNoSurfaceFormat = 3;

    // A new target counted once, for its creator.
    static RenderTarget* create(DisplayList* displayList, uint32_t cacheFlags);
    void addRef() { ++m_refCount; }
    // The last release frees the target (and its surface unless borrowed).
    void release();
    int32_t refCount() const { return m_refCount; }
    // The slot holds target: a reference taken on it, the old one's dropped;
    // storing what the slot holds does nothing.
    static void assign(RenderTarget*& slot, RenderTarget* target);

    // The bitmap cache this target is, or null for a plain target.
    virtual BitmapCacheTarget* bitmapCache() { return nullptr; }
    virtual const BitmapCacheTarget* bitmapCache() const { return nullptr; }

    DisplayList* displayList() const { return m_displayList; }
    void detachDisplayList() { m_displayList = nullptr; }
    void setDisplayList(DisplayList* list) { m_displayList = list; }
    uint32_t cacheFlags() const { return m_cacheFlags; }
    void setCacheFlags(uint32_t flags) { m_cacheFlags = flags; }
    bool asksForCaching() const { return m_cacheFlags & kCachingMask; }
    // The flags the last dirty walk saw, so that it notices caching turned off.
    uint32_t previousCacheFlags() const { return m_previousCacheFlags; }
    void setPreviousCacheFlags(uint32_t flags) { m_previousCacheFlags = flags; }
    // The surface state of a bitmap cache, set (borrowed) by the renderer's
    // cache; null while the cache draws its node uncached.
    const CacheSurface* cacheSurface() const { return m_cacheSurface; }
    void setCacheSurface(const CacheSurface* surface) { m_cacheSurface = surface; }
    bool needsRedraw() const { return m_redraw; }
    void setRedraw(bool on) { m_redraw = on; }
    // The filters the node is drawn through; a new list marks them changed
    // until the renderer's cache has taken them.
    const FilterList& filters() const { return m_filters; }
    void setFilters(FilterList filters)
    {
        m_filters = std::move(filters);
        m_filtersChanged = true;
    }
    bool filtersChanged() const { return m_filtersChanged; }
    void clearFiltersChanged() { m_filtersChanged = false; }

    // ---- Surface and dirty rectangles ---------------------------------------------

    int32_t antialiasFactor() const { return m_antialiasFactor; }
    void setAntialiasFactor(int32_t factor);
    PlatformBitmap* surface() const { return m_surface; }
    int32_t pixelFormat() const { return m_pixelFormat; }
    // The target draws into the (borrowed) surface from now on and records
    // dirty rectangles, the whole surface first; without a surface it
    // records nothing.
    void setSurface(PlatformBitmap* surface);
    // The whole surface in device units: the surface's size, or the default
    // while it has none or holds no pixels.
    void updateClip();
    const SRECT& clipRect() const { return m_clipRect; }
    bool tracking() const { return m_tracking; }
    // A picture kept elsewhere, as the GPU keeps a cache's, has what
    // changes on it tracked while no surface holds it.
    void trackWithoutSurface()
    {
        if (!m_surface)
            m_tracking = true;
    }
    bool offscreenDraw() const { return m_offscreenDraw; }
    void setOffscreenDraw(bool on) { m_offscreenDraw = on; }

    // widen: the rectangle grows by the anti-aliased border of 2F first.
    void invalidateRect(const SRECT& rect, bool widen);
    const DirtyRects& dirtyRects() const { return m_dirty; }
    const SRECT& dirtyBounds() const { return m_dirtyBounds; }
    // The rectangles to paint, in pixels: consolidated, divided by F, empty
    // ones dropped. The dirty set is left as it was.
    int32_t paintRects(SRECT* out);
    // After painting: nothing is dirty.
    void clearDirty();
    // A cache that stops caching: its own surface freed, nothing dirty,
    // nothing recorded until it gets another.
    void releaseSurface();

protected:
    // Targets are made by create (or a subclass's) and freed by release.
    RenderTarget(DisplayList* displayList, uint32_t cacheFlags);
    virtual ~RenderTarget();

private:

    int32_t m_refCount = 1;
    DisplayList* m_displayList;
    uint32_t m_cacheFlags;
    uint32_t m_previousCacheFlags = 0;
    const CacheSurface* m_cacheSurface = nullptr;
    int32_t m_antialiasFactor = 1;
    bool m_surfaceBorrowed = false;
    bool m_tracking = false;
    PlatformBitmap* m_surface = nullptr;
    int32_t m_pixelFormat = kNoSurfaceFormat;
    SRECT m_clipRect;
    SRECT m_dirtyBounds;
    DirtyRects m_dirty;
    bool m_redraw = true;
    bool m_offscreenDraw = false;
    FilterList m_filters;
    bool m_filtersChanged = false;
};

} // namespace coreplayer
