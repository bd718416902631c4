/*
 * Gathers glyph quads during a frame and hands them to atlas pages, which draw them on flush. A
 * quad whose image already has a page goes straight there; the others wait in m_pending until
 * flush finds their images a place. m_items owns the items, while pages and pending quads hold
 * bare pointers to them. Flush has to come before endFrame, because merging moves packed images
 * and may delete items that queued quads still refer to.
 */
#include "player/gpu/renderer/GpuAtlasBatcher.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "player/gpu/renderer/GlyphImageTexture.h"

namespace coreplayer {

namespace {

// Extents are measured from the page's origin, so the far edge is the size; an empty extent counts
// as 0.
int32_t widthOf(const SRECT& extent) { return extent.isEmpty() ? 0 : extent.xmax; }
int32_t heightOf(const SRECT& extent) { return extent.isEmpty() ? 0 : extent.ymax; }

} // namespace

// The items' destructors do not give images back to their owners, so clear has to.
GpuAtlasBatcher::~GpuAtlasBatcher() { clear(); }

int32_t GpuAtlasBatcher::uploads() const
{
    int32_t total = m_retiredUploads;
    for (const auto& page : m_pages)
        total += page->uploads();
    return total;
}

// Items are keyed by handle, so a repeated glyph shares one item and keeps the image and owner it
// was first seen with. The one retain here is matched by the release in removeItem or clear.
GpuAtlasItem* GpuAtlasBatcher::itemOf(const GlyphRunImage& image, GlyphImageFetcher& owner)
{
    auto found = m_items.find(image.handle);
    if (found != m_items.end())
        return found->second.get();
    auto item = std::unique_ptr<GpuAtlasItem>(new (std::nothrow) GpuAtlasItem);
    if (!item)
        return nullptr;
    item->image = image;
    item->owner = &owner;
    owner.retainImage(image.handle);
    GpuAtlasItem* made = item.get();
    m_items.emplace(image.handle, std::move(item));
    return made;
}

void GpuAtlasBatcher::addQuad(const GlyphRunImage& image, GlyphImageFetcher& owner, int32_t xmin, int32_t xmax,
                              int32_t ymin, int32_t ymax, uint32_t argb)
{
    if (image.empty() || image.width < 1 || image.height < 1)
        return;
    // Larger than a page: not batched, drawn now from a texture of its own.
    if (image.width > kMaxImageSide || image.height > kMaxImageSide) {
        GlyphImageTexture::draw(m_renderer, image, xmin, xmax, ymin, ymax, argb);
        return;
    }
    GpuAtlasItem* item = itemOf(image, owner);
    if (!item)
        return;
    // A full page still takes quads of images it already holds; being full only bars new images.
    if (item->page) {
        item->page->addQuad(*item, xmin, xmax, ymin, ymax, argb);
        return;
    }
    // Goes in before the first quad that is not strictly larger: with heights 40, 30, 20 waiting,
    // another 30 of the same width lands between 40 and the old 30. Flush therefore packs the
    // tallest images first, and drawing order is not the order of the calls.
    const auto at = std::find_if(m_pending.begin(), m_pending.end(),
                                 [&](const PendingQuad& quad) { return !quad.item->before(*item); });
    m_pending.insert(at, PendingQuad{item, xmin, xmax, ymin, ymax, argb});
}

// Tries the open pages from the front, then makes a new one. On failure item.page stays null,
// which flush reads as a quad to drop.
void GpuAtlasBatcher::place(GpuAtlasItem& item)
{
    for (const auto& page : m_pages) {
        if (!page->full() && page->place(item))
            return;
    }
    auto page = std::unique_ptr<GpuAtlasPage>(new (std::nothrow) GpuAtlasPage(m_renderer));
    if (!page)
        return;
    m_pagesChanged = true;
    // Items point at the page object itself, so moving its unique_ptr into the list leaves
    // item.page valid.
    if (page->place(item))
        m_pages.insert(m_pages.begin(), std::move(page));
}

void GpuAtlasBatcher::flush()
{
    const std::vector<PendingQuad> pending = std::move(m_pending);
    m_pending.clear();
    for (const PendingQuad& quad : pending) {
        // Several quads may share an item: the first one places it and the rest find its page set.
        if (!quad.item->page)
            place(*quad.item);
        if (quad.item->page)
            quad.item->page->addQuad(*quad.item, quad.xmin, quad.xmax, quad.ymin, quad.ymax, quad.argb);
    }
    for (const auto& page : m_pages) {
        page->flush();
        // Read after the page's flush, which is what marks it full; pages without quads stay open.
        m_somePageFull = m_somePageFull || page->full();
    }
}

void GpuAtlasBatcher::endFrame()
{
    if (m_somePageFull) {
        for (const auto& page : m_pages)
            page->setFull(false);
    }
    if (m_pagesChanged) {
        sortPages();
        // A merge changes the first page's extent, so the order is restored before the next pair
        // is sought.
        while (mergeOnce())
            sortPages();
    }
    m_somePageFull = m_pagesChanged = false;
}

// Lower pages first, then narrower.
void GpuAtlasBatcher::sortPages()
{
    std::stable_sort(m_pages.begin(), m_pages.end(), [](const auto& a, const auto& b) {
        const SRECT& x = a->usedExtent();
        const SRECT& y = b->usedExtent();
        return heightOf(x) < heightOf(y) || (heightOf(x) == heightOf(y) && widthOf(x) < widthOf(y));
    });
}

bool GpuAtlasBatcher::mergeOnce()
{
    if (m_pages.size() < 2)
        return false;
    GpuAtlasPage& first = *m_pages.front();
    const SRECT& f = first.usedExtent();
    for (size_t i = 1; i < m_pages.size(); ++i) {
        const SRECT& g = m_pages[i]->usedExtent();
        if (int64_t(widthOf(g)) * heightOf(g) > kMergeArea)
            return false;
        // The extents must fit corner to corner, a cautious test made without packing: 200 x 100
        // and 300 x 200 give 500 and 300, both under 512, and merge; widths adding up to exactly
        // 512 do not.
        if (widthOf(f) + widthOf(g) < GpuAtlasPage::kSide && heightOf(f) + heightOf(g) < GpuAtlasPage::kSide) {
            merge(first, *m_pages[i]);
            // Keeps the erased page's count in the total that uploads() reports.
            m_retiredUploads += m_pages[i]->uploads();
            m_pages.erase(m_pages.begin() + std::ptrdiff_t(i));
            return true;
        }
    }
    return false;
}

// Both pages' items placed again into the first, tallest first; those that
// no longer fit are dropped.
void GpuAtlasBatcher::merge(GpuAtlasPage& into, GpuAtlasPage& from)
{
    // Copied first, because resetPacking empties both pages' lists.
    std::vector<GpuAtlasItem*> items = into.items();
    items.insert(items.end(), from.items().begin(), from.items().end());
    std::stable_sort(items.begin(), items.end(), [](const GpuAtlasItem* a, const GpuAtlasItem* b) { return a->before(*b); });
    const bool full = into.full();
    into.resetPacking();
    from.resetPacking();
    for (GpuAtlasItem* item : items) {
        // The old page may be about to be erased and the old position no longer holds, so both
        // page and pixels are renewed. An item that fails to fit is in neither page's list by now,
        // so deleting it leaves no pointer there.
        item->page = nullptr;
        item->needsUpload = true;
        if (full || !into.place(*item))
            removeItem(*item);
    }
}

void GpuAtlasBatcher::removeItem(GpuAtlasItem& item)
{
    // The owner is reached through the item, so the release comes before the erase destroys it.
    item.owner->releaseImage(item.image.handle);
    m_items.erase(item.image.handle);
}

void GpuAtlasBatcher::clear()
{
    // Quads and pages go before the items they point to.
    m_pending.clear();
    m_pages.clear();
    for (auto& [handle, item] : m_items)
        item->owner->releaseImage(handle);
    m_items.clear();
    m_somePageFull = m_pagesChanged = false;
}

} // namespace coreplayer
