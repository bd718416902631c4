// Bringing a bitmap cache's surfaces up to date and compositing them.

#include <algorithm>
#include <cstdint>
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

// Judges by the flags alone; the transform's other values are not looked at.
bool touches(const ColorTransform& t)
{
    return t.flags != 0;
}

} // namespace

// Moves the pixels already in the unfiltered surface and then clears the amount, so that one
// scroll is not applied twice. Without a surface the pending amount is kept.
void BitmapCacheTarget::applyPendingScroll()
{
    if (!m_unfiltered || (!m_pendingScroll.x && !m_pendingScroll.y))
        return;
    PlatformBitmap::scroll(m_unfiltered.get(), m_pendingScroll.x, m_pendingScroll.y, m_unfiltered->height(),
                           m_unfiltered->width());
    m_pendingScroll = SPOINT{};
}

// Runs the list as a chain in which each filter reads the previous result; only the last one
// writes to m_filterSurface. A failure before the last filter therefore leaves that surface
// untouched, while a failure in the last comes after it has been cleared.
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
        // The filter's output need not cover the whole destination, so old pixels are cleared
        // first.
        PlatformBitmap::fillRect(destination, SRECT{0, destination->width(), 0, destination->height()}, 0);
        if (!filter->apply(player, *source, sourceRect, *destination, destinationRect, sourceRect, scaleX, scaleY))
            return false;
        // The old intermediate is freed only here, after apply has finished reading it. After the
        // last filter, source becomes null and the loop ends without using it.
        previous = std::move(intermediate);
        source = previous.get();
        sourceRect = SRECT{0, grown.xmax - grown.xmin, 0, grown.ymax - grown.ymin};
    }
    // The colour transform comes after the filters, so it also affects the pixels they added
    // around the content.
    if (touches(m_contentTransform))
        PlatformBitmap::colorTransform(m_filterSurface.get(), SRECT{0, m_filterWidth, 0, m_filterHeight},
                                       m_contentTransform);
    return true;
}

// Decides whether the surface can be copied pixel for pixel in place of being drawn as a bitmap
// fill. A clip chain, layers, a projection or a colour transform on the record rules it out, since
// compositeByCopy handles none of them.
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
    // Without a cache matrix the surface must also fill the cached bounds exactly. With factor =
    // 20 and a width of 50 they must span 1000 units; 1010 would call for scaling.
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
    // Lying wholly outside the clip counts as success, as there is nothing to copy.
    if (placed.isEmpty())
        return true;
    if (BitmapCacheItem* item = source->accountingItem())
        item->touch();
    // Takes the clipped area back into surface pixels. With x = -5 and a clip starting at 0, the
    // copy begins at source column 5.
    const SRECT from{placed.xmin - x, placed.xmax - x, placed.ymin - y, placed.ymax - y};
    PlatformBitmap::copyPixels(*source, destination, from, SPOINT{placed.xmin, placed.ymin}, nullptr, nullptr, false,
                               nullptr);
    return true;
}

// ---- Masks by a cached surface ------------------------------------------------------

bool BitmapCacheTarget::masksByPixels() const
{
    // A cache matrix rules this out because shownPixels places the surface by its offset and size
    // alone.
    return m_cacheActive && !opaque() && !m_hasCacheMatrix && m_surfaceWidth > 0 && m_surfaceHeight > 0 &&
           m_filterWidth > 0 && m_filterHeight > 0;
}

// The far sides are exclusive: an offset of 200 with a factor of 20 and a width of 50 gives
// 10..60.
SRECT BitmapCacheTarget::shownPixels() const
{
    // Origins and offsets lie on whole pixels of the parent.
    const int32_t x = m_filterOffset.x / m_factor;
    const int32_t y = m_filterOffset.y / m_factor;
    return SRECT{x, x + m_filterWidth, y, y + m_filterHeight};
}

// Records where the mask lies in this surface's own pixels and reports whether that differs from
// the last call. applyCachedMask reads the stored area, so this has to run first. A mask shown at
// 10..60 with this origin at pixel 4 is stored as 6..56; a null mask resets the area.
bool BitmapCacheTarget::noteCachedMask(const BitmapCacheTarget* mask)
{
    SRECT area;
    if (mask) {
        const int32_t x = m_origin.x / m_factor;
        const int32_t y = m_origin.y / m_factor;
        area = mask->shownPixels();
        area = SRECT{area.xmin - x, area.xmax - x, area.ymin - y, area.ymax - y};
    }
    const bool changed = m_maskedByCache != (mask != nullptr) || area.xmin != m_maskArea.xmin ||
                         area.xmax != m_maskArea.xmax || area.ymin != m_maskArea.ymin || area.ymax != m_maskArea.ymax;
    m_maskedByCache = mask != nullptr;
    m_maskArea = area;
    return changed;
}

// Works in place on the unfiltered surface, so pixels cleared here come back only when the content
// is drawn again.
void BitmapCacheTarget::applyCachedMask(BitmapCacheTarget& mask)
{
    PlatformBitmap* surface = m_unfiltered.get();
    PlatformBitmap* pixels = mask.filtered() ? mask.m_filterSurface.get() : mask.m_unfiltered.get();
    if (!surface || surface->format() != kPlatformPremultiplied32)
        return;
    // Taking the smaller of the noted and the real size keeps the row writes inside the surface.
    const int32_t width = std::min(m_surfaceWidth, surface->width());
    const int32_t height = std::min(m_surfaceHeight, surface->height());
    if (width <= 0 || height <= 0 || !surface->lock(nullptr))
        return;
    // The mask's pixels against the surface's: where it has none (no
    // surface, another format, a failed lock) it hides everything.
    SRECT overlap;
    const bool readable = pixels && pixels->format() == kPlatformPremultiplied32 && pixels->lock(nullptr);
    if (readable) {
        const SRECT area = m_maskArea;
        const SRECT mine{0, width, 0, height};
        // The mask's extent is likewise cut to its surface's real size, so that the reads below
        // stay within its rows.
        const SRECT theirs{area.xmin, area.xmin + std::min(area.xmax - area.xmin, pixels->width()), area.ymin,
                           area.ymin + std::min(area.ymax - area.ymin, pixels->height())};
        SRECT::intersect(overlap, mine, theirs);
        // Rectangles that do not meet can intersect to an inverted one: 0..50 against 60..90 gives
        // xmin 60 and xmax 50. Marking it empty sends each row down the clearing path.
        if (!overlap.isEmpty() && (overlap.xmax <= overlap.xmin || overlap.ymax <= overlap.ymin))
            overlap.setEmpty();
    }
    for (int32_t y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(surface->mappedAddress(0, y));
        // Testing for an empty overlap first also keeps an unreadable mask's pointer from being
        // used further down.
        if (overlap.isEmpty() || y < overlap.ymin || y >= overlap.ymax) {
            std::fill(row, row + width, 0u);
            continue;
        }
        // With a width of 100 and an overlap of 20..70, columns 0..19 and 70..99 are cleared and
        // only 20..69 go through the mask.
        std::fill(row, row + overlap.xmin, 0u);
        // Starts at the mask pixel under the overlap's left end: if the mask area begins at -3 and
        // the overlap at 0, reading starts at mask column 3.
        const auto* alpha = reinterpret_cast<const uint32_t*>(
            pixels->mappedAddress(overlap.xmin - m_maskArea.xmin, y - m_maskArea.ymin));
        multiplyByMaskAlpha(row + overlap.xmin, alpha, overlap.xmax - overlap.xmin);
        std::fill(row + overlap.xmax, row + width, 0u);
    }
    // readable is true only if the mask's lock succeeded, so the unlock stays paired with it.
    if (readable)
        pixels->unlock();
    surface->unlock();
}

} // namespace coreplayer
