/*
 * Sizes, makes, accounts and frees the surfaces behind a cached display object. Callers first
 * record the wanted sizes, then ensureSurfaces compares them with what is held, drops what no
 * longer fits and makes replacements through the host. The allocated sizes outlive the surfaces
 * themselves, so a surface that was freed can come back at its former size unless that would waste
 * too much. Every surface made here carries an accounting item, through which the bitmap cache can
 * later purge it; a purge marks the target evicted and repaints its display list.
 */
#include "player/render/cache/BitmapCacheTarget.h"

#include <algorithm>
#include <climits>
#include <new>

#include "player/display/DisplayList.h"
#include "player/gpu/GpuDrawing.h"
#include "player/render/cache/CacheSurfaceHost.h"
#include "player/render/cache/CachedSurfaceItem.h"
#include "player/render/cache/KeptPictureItem.h"
#include "player/render/filters/ParseFilterList.h"
#include "player/render/raster/RasterContext.h"
#include "player/render/surface/CGBitmapSurface.h"
#include "player/render/surface/PlatformBitmap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

int64_t area(int32_t width, int32_t height)
{
    return int64_t(width) * int64_t(height);
}

// Less than three quarters of the old area would be used, products in 64
// bits so that large sizes cannot wrap into small ones.
bool mostlyUnused(int32_t width, int32_t height, int32_t oldWidth, int32_t oldHeight)
{
    // Wanting 100x100 of a 200x100 surface gives 40000 < 60000, so it is mostly unused; 160x100
    // gives 64000 and is not. Unset sizes of -1 by -1 make an old area of 1, which no positive
    // size falls below.
    return 4 * area(width, height) < 3 * area(oldWidth, oldHeight);
}

// Past what one surface's pixels may take.
bool beyondSurfaceLimit(int32_t width, int32_t height, uint32_t format)
{
    const int64_t rowBytes = int64_t(width) * platformBitsPerPixel(format) / 8;
    // The row is tested first, so the product with a 32-bit height stays within 64 bits.
    return rowBytes > INT32_MAX || rowBytes * height > CGBitmapSurface::kMaxPixelBlockBytes;
}

} // namespace

BitmapCacheTarget* BitmapCacheTarget::create(DisplayList* displayList, CacheSurfaceHost* host,
                                             const CacheParameters* initial, bool renderMode2)
{
    auto* target = new (TVgc::systemAlloc(sizeof(BitmapCacheTarget))) BitmapCacheTarget(displayList, host, renderMode2);
    if (initial) {
        target->setParameters(*initial);
        target->m_previousParameters = *initial;
    }
    return target;
}

BitmapCacheTarget::BitmapCacheTarget(DisplayList* displayList, CacheSurfaceHost* host, bool renderMode2)
    : RenderTarget(displayList, 0), m_host(host), m_state(renderMode2 ? kRenderMode2 : 0)
{
}

BitmapCacheTarget::~BitmapCacheTarget()
{
    // The composite fills go before the surfaces because their bitmap core reads one of them and
    // keeps it locked while it lives.
    deleteCompositeFills();
    dropFilterSurface();
    dropUnfiltered();
    RenderTarget::assign(m_parentTarget, nullptr);
}

BitmapCacheTarget::CacheParameters BitmapCacheTarget::parameters() const
{
    CacheParameters current = m_parameters;
    // The live flags replace the stored ones, since takeFilters changes the cache flags without
    // touching m_parameters.
    current.flags = cacheFlags();
    return current;
}

void BitmapCacheTarget::setParameters(const CacheParameters& parameters)
{
    m_parameters = parameters;
    setCacheFlags(parameters.flags);
}

void BitmapCacheTarget::takeFilters()
{
    if (!filtersChanged())
        return;
    clearFiltersChanged();
    m_filterList.clear();
    ParseFilterList(m_filterList, filters());
    // The filter surface shows the old list until the filters run again.
    m_state |= kForceRedraw;
    const uint32_t flags = cacheFlags();
    // The flag follows what was parsed, not what was given: a list that yields no filter turns
    // filtering off, and wantedFormat and shrinkSurfaces then treat the object as unfiltered.
    setCacheFlags(m_filterList.empty() ? flags & ~uint32_t(kFilters) : flags | kFilters);
}

void BitmapCacheTarget::setSurfaceSize(int32_t width, int32_t height)
{
    m_surfaceWidth = width;
    m_surfaceHeight = height;
}

void BitmapCacheTarget::setFilterSize(int32_t width, int32_t height)
{
    m_filterWidth = width;
    m_filterHeight = height;
}

bool BitmapCacheTarget::gpu() const
{
    return m_host && m_host->drawsWithGpu();
}

uint32_t BitmapCacheTarget::wantedFormat(const RenderTarget& parent, bool forcePremultiplied) const
{
    // A turned or skewed background does not fill its upright surface, so the corners need alpha
    // even when the object is opaque. The answer depends on the content matrix, which must be up
    // to date before this is asked.
    if (filtered() || !opaque() || forcePremultiplied || (m_state & kRenderMode2) ||
        MATRIX::isRotatedOrSkewed(m_contentMatrix))
        return kPlatformPremultiplied32;
    return parent.pixelFormat() != kPlatform555 ? kPlatformOpaque32 : kPlatform555;
}

// More than a query: when the held or remembered size is too wasteful it zeroes the allocated
// size, so that the maximum taken by the caller afterwards starts from the wanted size instead of
// the old one.
bool BitmapCacheTarget::needsNewSurface(const RenderTarget& parent, bool forcePremultiplied, bool gpu)
{
    const int32_t w = m_surfaceWidth;
    const int32_t h = m_surfaceHeight;
    // With nothing to size, ensureSurfaces makes no surface and still succeeds, so its callers can
    // be left with a null one.
    if (w <= 0 || h <= 0)
        return false;
    if (m_unfiltered && m_unfiltered->isValid()) {
        const int32_t W = m_unfiltered->width();
        const int32_t H = m_unfiltered->height();
        if (W < w || H < h)
            return true;
        if (mostlyUnused(w, h, W, H)) {
            m_allocatedWidth = 0;
            m_allocatedHeight = 0;
            return true;
        }
        if (gpu && (W != w || H != h))
            return true;
        // A change of format alone leaves the allocated size as it is, and the replacement is as
        // large as the old surface.
        return m_unfiltered->format() != wantedFormat(parent, forcePremultiplied);
    }
    // Nothing usable is held, so the size remembered from an earlier surface is weighed in its
    // place.
    if (mostlyUnused(w, h, m_allocatedWidth, m_allocatedHeight)) {
        m_allocatedWidth = 0;
        m_allocatedHeight = 0;
    }
    return true;
}

bool BitmapCacheTarget::needsNewFilterSurface(bool)
{
    const int32_t w = m_filterWidth;
    const int32_t h = m_filterHeight;
    if (w <= 0 || h <= 0)
        return false;
    if (m_filterSurface && m_filterSurface->isValid()) {
        const int32_t W = m_filterSurface->width();
        const int32_t H = m_filterSurface->height();
        if (W < w || H < h)
            return true;
        // Unlike the unfiltered surface, a filter surface with any surplus in either dimension is
        // replaced, in software too.
        if (W > w || H > h || mostlyUnused(w, h, W, H)) {
            m_filterAllocatedWidth = 0;
            m_filterAllocatedHeight = 0;
            return true;
        }
        return m_filterSurface->format() != kPlatformPremultiplied32;
    }
    if (mostlyUnused(w, h, m_filterAllocatedWidth, m_filterAllocatedHeight)) {
        m_filterAllocatedWidth = 0;
        m_filterAllocatedHeight = 0;
    }
    return true;
}

std::unique_ptr<PlatformBitmap> BitmapCacheTarget::makeSurface(int32_t width, int32_t height, uint32_t format,
                                                               uint32_t flags, int32_t category,
                                                               int32_t characterType)
{
    std::unique_ptr<PlatformBitmap> surface =
        beyondSurfaceLimit(width, height, format) ? nullptr : m_host->createCacheSurface(width, height, format, flags);
    // A refused size or a failed creation is remembered and stops later attempts, whereas a
    // surface that comes back invalid only fails this call and may be tried again.
    if (!surface) {
        m_state |= kCreationFailed;
        return nullptr;
    }
    if (!surface->isValid())
        return nullptr;
    // The item refers to both the target and the surface, and is handed to the surface so that the
    // two go together.
    auto* item = new CachedSurfaceItem(m_host->bitmapCache(), category, *this, *surface, characterType);
    surface->setAccountingItem(item);
    item->track();
    return surface;
}

bool BitmapCacheTarget::ensureSurfaces(const RenderTarget& parent, int32_t characterType, bool forcePremultiplied,
                                       bool wantUnfiltered, bool wantFilterSurface, uint32_t unfilteredFlags,
                                       uint32_t filterFlags)
{
    // The null test also protects makeSurface, which uses the host unchecked.
    if (!m_host || (m_state & kCreationFailed))
        return false;
    const bool onGpu = gpu();
    if (wantUnfiltered && needsNewSurface(parent, forcePremultiplied, onGpu)) {
        // In software each dimension grows on its own: 100x50 held and 80x60 wanted makes 100x60.
        // The GPU takes the wanted size as it is.
        m_allocatedWidth = onGpu ? m_surfaceWidth : std::max(m_allocatedWidth, m_surfaceWidth);
        m_allocatedHeight = onGpu ? m_surfaceHeight : std::max(m_allocatedHeight, m_surfaceHeight);
        // The old surface goes before the new one is made, so both never take memory at once; if
        // making it fails, the target is left without either.
        dropUnfiltered();
        m_unfiltered = makeSurface(m_allocatedWidth, m_allocatedHeight, wantedFormat(parent, forcePremultiplied),
                                   unfilteredFlags, CachedSurfaceItem::kCachedSurface, characterType);
        if (!m_unfiltered)
            return false;
        // The base target keeps this pointer without owning the surface, and dropUnfiltered has to
        // release it before the surface is deleted.
        setSurface(m_unfiltered.get());
    }
    if (wantFilterSurface && needsNewFilterSurface(onGpu)) {
        m_filterAllocatedWidth = std::max(m_filterAllocatedWidth, m_filterWidth);
        m_filterAllocatedHeight = std::max(m_filterAllocatedHeight, m_filterHeight);
        dropFilterSurface();
        m_filterSurface = makeSurface(m_filterAllocatedWidth, m_filterAllocatedHeight, kPlatformPremultiplied32,
                                      filterFlags, CachedSurfaceItem::kFilterSurface, characterType);
        if (!m_filterSurface)
            return false;
        m_state |= kFilterSurfaceNew;
    }
    return true;
}

bool BitmapCacheTarget::shrinkSurfaces(const RenderTarget& parent, bool forcePremultiplied)
{
    if (m_surfaceWidth <= 0 || m_surfaceHeight <= 0)
        return false;
    const bool onGpu = gpu();
    bool freed = false;
    // Whatever makes needsNewSurface ask for a replacement frees the surface, being too small
    // included. The surface is tested first because the answer is also true when there is none.
    // Nothing is made here; that waits for ensureSurfaces.
    if (m_unfiltered && needsNewSurface(parent, forcePremultiplied, onGpu)) {
        dropUnfiltered();
        m_allocatedWidth = std::max(m_allocatedWidth, m_surfaceWidth);
        m_allocatedHeight = std::max(m_allocatedHeight, m_surfaceHeight);
        freed = true;
    }
    // The filter surface of an object that is no longer filtered is left alone.
    if (filtered() && m_filterSurface && needsNewFilterSurface(onGpu)) {
        dropFilterSurface();
        m_filterAllocatedWidth = std::max(m_filterAllocatedWidth, m_filterWidth);
        m_filterAllocatedHeight = std::max(m_filterAllocatedHeight, m_filterHeight);
        freed = true;
    }
    return freed;
}

void BitmapCacheTarget::releaseSurfaces(bool reset)
{
    m_evicted = false;
    dropUnfiltered();
    dropFilterSurface();
    // Without a reset the wanted and allocated sizes stay, as does a recorded creation failure, so
    // ensureSurfaces still refuses after one.
    if (!reset)
        return;
    m_surfaceWidth = m_surfaceHeight = kUnset;
    m_allocatedWidth = m_allocatedHeight = kUnset;
    m_filterWidth = m_filterHeight = 0;
    m_filterAllocatedWidth = m_filterAllocatedHeight = kUnset;
    m_state &= ~kCreationFailed;
    // Taken from parameters() so that the live flags are compared next time, and no change is seen
    // right after a reset.
    m_previousParameters = parameters();
    m_cacheActive = false;
    m_maskedByCache = false;
    m_maskArea.setEmpty();
}

void BitmapCacheTarget::dropPurgedSurface(CachedSurfaceItem& item)
{
    m_evicted = true;
    // Deleted on the way out, and the item with it.
    std::unique_ptr<PlatformBitmap> dropped;
    // The member is emptied before the display list is invalidated, so nothing reached from there
    // finds the purged surface. The item belongs to that surface and must not be used once dropped
    // is destroyed.
    if (&item.surface() == m_filterSurface.get()) {
        dropped = std::move(m_filterSurface);
        m_state &= ~kFilterSurfaceLocked;
    } else if (&item.surface() == m_unfiltered.get()) {
        dropped = std::move(m_unfiltered);
        m_state &= ~kSurfaceLocked;
        // The base target points at the unfiltered surface alone, so the filter branch has nothing
        // to release.
        releaseSurface();
    } else {
        return;
    }
    if (displayList())
        displayList()->invalidateAll();
}

void BitmapCacheTarget::accountGpuSurface(int32_t characterType)
{
    if (!m_gpuSurface || !m_host)
        return;
    // Sizes past 32 bits are held at the maximum: a picture of 5 GiB counts as 4294967295 bytes.
    const uint32_t bytes = uint32_t(std::min<uint64_t>(m_gpuSurface->byteSize(), UINT32_MAX));
    BitmapCacheItem* item = m_gpuSurface->accountingItem();
    if (item && item->byteSize() == bytes) {
        item->touch();
        return;
    }
    // What is added and what is removed must agree: a new size is a new item.
    m_gpuSurface->setAccountingItem(nullptr);
    auto made = std::make_unique<KeptPictureItem>(m_host->bitmapCache(), *this, bytes, characterType);
    made->track();
    m_gpuSurface->setAccountingItem(std::move(made));
}

void BitmapCacheTarget::touchGpuSurface()
{
    if (BitmapCacheItem* item = m_gpuSurface ? m_gpuSurface->accountingItem() : nullptr)
        item->touch();
}

void BitmapCacheTarget::dropPurgedPicture()
{
    m_evicted = true;
    // Deleted on the way out, and the item with it.
    std::unique_ptr<GpuSurface> dropped(m_gpuSurface);
    // The holder is shared with the renderer by reference, so it is cleared before the picture is
    // deleted. An unfiltered surface, if there is one, stays.
    m_gpuSurface = nullptr;
    if (displayList())
        displayList()->invalidateAll();
}

void BitmapCacheTarget::dropUnfiltered()
{
    // Done before the early return, since the GPU picture can exist without an unfiltered surface.
    delete m_gpuSurface;
    m_gpuSurface = nullptr;
    if (!m_unfiltered)
        return;
    if (m_state & kSurfaceLocked)
        m_unfiltered->unlock(false);
    m_state &= ~kSurfaceLocked;
    // The order matters: the lock is given back while the surface exists, and the base target lets
    // go of its pointer before the surface is deleted.
    releaseSurface();
    m_unfiltered.reset();
}

void BitmapCacheTarget::dropFilterSurface()
{
    if (!m_filterSurface)
        return;
    if (m_state & kFilterSurfaceLocked)
        m_filterSurface->unlock(false);
    m_state &= ~kFilterSurfaceLocked;
    m_filterSurface.reset();
}

} // namespace coreplayer
