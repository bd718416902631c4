/*
 * Keeps a surface's dirty area and the target's own lifetime. Rectangles enter in device units
 * through invalidateRect, are clipped to m_clipRect and merged, and leave in pixels through
 * paintRects; clearDirty comes after painting. The clip depends on both the surface size and the
 * factor, so methods that change either call updateClip.
 */
#include "player/display/RenderTarget.h"

#include <algorithm>
#include <new>

#include "player/render/surface/PlatformBitmap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

RenderTarget* RenderTarget::create(DisplayList* displayList, uint32_t cacheFlags)
{
    return new (TVgc::systemAlloc(sizeof(RenderTarget))) RenderTarget(displayList, cacheFlags);
}

RenderTarget::RenderTarget(DisplayList* displayList, uint32_t cacheFlags) : m_displayList(displayList), m_cacheFlags(cacheFlags)
{
    updateClip();
}

RenderTarget::~RenderTarget()
{
    if (m_surface && !m_surfaceBorrowed)
        delete m_surface;
}

void RenderTarget::release()
{
    if (--m_refCount > 0)
        return;
    // The destructor is virtual, so a subclass is torn down whole before its memory, taken from
    // systemAlloc, goes back through systemFree.
    this->~RenderTarget();
    TVgc::systemFree(this);
}

void RenderTarget::assign(RenderTarget*& slot, RenderTarget* target)
{
    if (slot == target)
        return;
    // The new reference is taken and stored before the old one is dropped, as that release may
    // free the old target and what it holds.
    if (target)
        target->addRef();
    RenderTarget* old = slot;
    slot = target;
    if (old)
        old->release();
}

void RenderTarget::setAntialiasFactor(int32_t factor)
{
    m_antialiasFactor = factor;
    updateClip();
}

void RenderTarget::setSurface(PlatformBitmap* surface)
{
    m_surface = surface;
    m_pixelFormat = surface ? static_cast<int32_t>(surface->format()) : kNoSurfaceFormat;
    m_surfaceBorrowed = true;
    m_tracking = surface != nullptr;
    // Tracking and clip are set before the invalidation, which tests the one and cuts to the
    // other. The widened border is cut off again, leaving exactly the surface.
    updateClip();
    m_dirty.clear();
    invalidateRect(m_clipRect, true);
}

void RenderTarget::updateClip()
{
    // A surface that is not valid counts as none: at factor 4 the clip is then 0 to 8000 on both
    // axes.
    const bool sized = m_surface && m_surface->isValid();
    const int32_t width = sized ? m_surface->width() : kDefaultSide;
    const int32_t height = sized ? m_surface->height() : kDefaultSide;
    m_clipRect = SRECT{0, width * m_antialiasFactor, 0, height * m_antialiasFactor};
}

void RenderTarget::invalidateRect(const SRECT& given, bool widen)
{
    if (!m_tracking || m_offscreenDraw || given.isEmpty())
        return;
    SRECT rect = given;
    if (widen) {
        const int32_t border = 2 * m_antialiasFactor;
        rect = SRECT{rect.xmin - border, rect.xmax + border, rect.ymin - border, rect.ymax + border};
        if (rect.xmax < rect.xmin || rect.ymax < rect.ymin)
            return;
    }
    const SRECT& clip = m_clipRect;
    // A rectangle that only touches the clip passes: 100 to 120 against 0 to 100 becomes 100 to
    // 100, and paintRects drops what has no width.
    if (rect.xmin > clip.xmax || clip.xmin > rect.xmax || rect.ymin > clip.ymax || clip.ymin > rect.ymax)
        return;
    const SRECT clipped{std::max(rect.xmin, clip.xmin), std::min(rect.xmax, clip.xmax), std::max(rect.ymin, clip.ymin),
                        std::min(rect.ymax, clip.ymax)};
    m_dirty.append(clipped);
    m_dirtyBounds = DirtyRects::unionOf(m_dirtyBounds, clipped);
    m_dirty.mergeCheapestPair(m_dirty.count() == DirtyRects::kCapacity);
}

// The caller's array needs room for each rectangle left after consolidation.
int32_t RenderTarget::paintRects(SRECT* out)
{
    m_dirty.consolidate();
    int32_t n = 0;
    for (int32_t i = 0; i < m_dirty.count(); ++i) {
        const SRECT r = DirtyRects::dividedByFactor(m_dirty.rect(i), m_antialiasFactor);
        if (!r.isEmpty() && r.xmax > r.xmin && r.ymax > r.ymin)
            out[n++] = r;
    }
    return n;
}

void RenderTarget::clearDirty()
{
    m_dirty.clear();
    m_dirtyBounds.setEmpty();
}

void RenderTarget::releaseSurface()
{
    if (m_surface && !m_surfaceBorrowed)
        delete m_surface;
    m_surface = nullptr;
    m_pixelFormat = kNoSurfaceFormat;
    m_tracking = false;
    clearDirty();
    updateClip();
}

} // namespace coreplayer
