// Bringing a bitmap cache's surfaces up to date and compositing them.

#include <memory>

#include "player/render/bitmap/BitmapCacheItem.h"
#include "player/render/cache/BitmapCacheTarget.h"
#include "player/render/cache/CacheSurfaceHost.h"
#include "player/render/filters/BitmapFilter.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {

namespace {

// Surfaces between two filters: premultiplied, addressable, unaccounted.
constexpr uint32_t kIntermediateFlags = 0x2100;

bool touches(const ColorTransform& t)
{
    return t.flags != 0;
}

} // namespace

void BitmapCacheTarget::applyPendingScroll()
{
    if (!m_unfiltered || (!m_pendingScroll.x && !m_pendingScroll.y))
        return;
    PlatformBitmap::scroll(m_unfiltered.get(), m_pendingScroll.x, m_pendingScroll.y, m_unfiltered->height(),
                           m_unfiltered->width());
    m_pendingScroll = SPOINT{};
}

bool BitmapCacheTarget::applyFilters(CorePlayer& player, double scaleX, double scaleY)
{
    if (!m_unfiltered || !m_filterSurface || m_filterList.empty() || !m_host)
        return false;
    PlatformBitmap* source = m_unfiltered.get();
    SRECT sourceRect{0, m_surfaceWidth, 0, m_surfaceHeight};
    std::unique_ptr<PlatformBitmap> previous;
    for (BitmapFilter* filter = m_filterList.head(); filter; filter = filter->nextFilter()) {
        const SRECT grown = filter->growBounds(sourceRect, sourceRect, 1, scaleX, scaleY);
        // The source's pixels keep their place in the grown area.
        const SRECT destinationRect{sourceRect.xmin - grown.xmin, sourceRect.xmax - grown.xmin,
                                    sourceRect.ymin - grown.ymin, sourceRect.ymax - grown.ymin};
        std::unique_ptr<PlatformBitmap> intermediate;
        PlatformBitmap* destination = m_filterSurface.get();
        if (filter->nextFilter()) {
            intermediate = m_host->createCacheSurface(grown.xmax - grown.xmin, grown.ymax - grown.ymin,
                                                      kPlatformPremultiplied32, kIntermediateFlags);
            if (!intermediate || !intermediate->isValid())
                return false;
            destination = intermediate.get();
        }
        PlatformBitmap::fillRect(destination, SRECT{0, destination->width(), 0, destination->height()}, 0);
        if (!filter->apply(player, *source, sourceRect, *destination, destinationRect, sourceRect, scaleX, scaleY))
            return false;
        previous = std::move(intermediate);
        source = previous.get();
        sourceRect = SRECT{0, grown.xmax - grown.xmin, 0, grown.ymax - grown.ymin};
    }
    if (touches(m_contentTransform))
        PlatformBitmap::colorTransform(m_filterSurface.get(), SRECT{0, m_filterWidth, 0, m_filterHeight},
                                       m_contentTransform);
    return true;
}

bool BitmapCacheTarget::canCompositeByCopy(const PlatformBitmap& destination, const RenderRecord& record,
                                           bool clipped, bool layered, int32_t factor) const
{
    if (clipped || layered || m_projection || (destination.format() == kPlatform555 && !opaque()))
        return false;
    if (touches(record.transform))
        return false;
    if (m_hasCacheMatrix) {
        // One to one only where the surface matrix moves the surface by
        // whole pixels and nothing else.
        return sameLinearPart(m_surfaceMatrix, MATRIX{}) && m_filterOffset.x % factor == 0 &&
               m_filterOffset.y % factor == 0;
    }
    if (!sameLinearPart(record.matrix, m_contentMatrix))
        return false;
    return factor * m_filterWidth == m_cachedDeviceBounds.xmax - m_cachedDeviceBounds.xmin &&
           factor * m_filterHeight == m_cachedDeviceBounds.ymax - m_cachedDeviceBounds.ymin;
}

bool BitmapCacheTarget::compositeByCopy(PlatformBitmap& destination, const SRECT& clip, int32_t factor)
{
    PlatformBitmap* source = filtered() ? m_filterSurface.get() : m_unfiltered.get();
    if (!source)
        return false;
    const int32_t x = m_filterOffset.x / factor;
    const int32_t y = m_filterOffset.y / factor;
    SRECT placed{x, x + m_filterWidth, y, y + m_filterHeight};
    SRECT::intersect(placed, placed, clip);
    if (placed.isEmpty())
        return true;
    if (BitmapCacheItem* item = source->accountingItem())
        item->touch();
    const SRECT from{placed.xmin - x, placed.xmax - x, placed.ymin - y, placed.ymax - y};
    PlatformBitmap::copyPixels(*source, destination, from, SPOINT{placed.xmin, placed.ymin}, nullptr, nullptr, false,
                               nullptr);
    return true;
}

} // namespace coreplayer
