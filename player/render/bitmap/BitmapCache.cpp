/*
 * Keeps a doubly linked list of pixel buffers, newest use at the head, together with byte and
 * count totals per category. Items enter and leave through their own track and untrack, which call
 * add and remove here, and touch moves them back to the head with the current clock as stamp.
 * Because of that order the tail holds the oldest stamp, so tick need look only there before
 * starting a purge. Both purges share purgeWalk, whose cursor remove corrects while the walk is
 * running.
 */
#include "player/render/bitmap/BitmapCache.h"

#include "player/core/util/ScopedLock.h"
#include "player/render/bitmap/CpuCount.h"
#include "vm/gc/GC.h"
#include "vm/gc/MemoryTelemetryListener.h"

namespace coreplayer {

namespace {

constexpr const char* kImage = ".mem.bitmap.image";
constexpr const char* kFilter = ".mem.bitmap.filter";

// The position in the array is the category number, so 3, the surfaces of BitmapDataCore, reads
// ".mem.bitmap.data". It needs kCategoryCount entries, since bitmapCategoryName indexes up to that
// bound.
constexpr const char* kCategoryNames[] = {
    "",     kImage, kImage, ".mem.bitmap.data", kImage, kFilter, kFilter, "", "", "", kFilter,
    ".mem.bitmap.display", ".mem.bitmap.cache", "", "", ".mem.script", "", ".mem.bitmap.source", "",
};

TVgc::MemoryTelemetryListener* currentMemoryTelemetry()
{
    TVgc::GC* gc = TVgc::GC::currentCollector();
    return gc ? gc->memoryTelemetry() : nullptr;
}

// A category outside the arrays would write past them.
int32_t checkedCategory(int32_t category)
{
    return category > 0 && category < BitmapCache::kCategoryCount ? category : 0;
}

} // namespace

const char* bitmapCategoryName(int32_t category)
{
    return category >= 0 && category < BitmapCache::kCategoryCount ? kCategoryNames[category] : "";
}

void BitmapCacheItem::track()
{
    if (m_owner)
        m_owner->add(this);
}

void BitmapCacheItem::untrack()
{
    // The m_listed test makes a second untrack harmless.
    if (m_owner && m_listed)
        m_owner->remove(this);
}

void BitmapCacheItem::touch()
{
    if (m_owner)
        m_owner->touch(this);
}

BitmapCache::BitmapCache()
{
    getCpuCount();
}

BitmapCache::~BitmapCache()
{
    while (BitmapCacheItem* item = m_head) {
        unlink(item);
        // With the owner cleared, a later track, untrack or touch of a surviving item does nothing
        // instead of reaching a destroyed cache.
        item->m_owner = nullptr;
    }
}

bool BitmapCache::isListed(const BitmapCacheItem* item) const
{
    return item->m_listed;
}

void BitmapCache::linkAtHead(BitmapCacheItem* item)
{
    item->m_listed = true;
    item->m_prev = nullptr;
    item->m_next = m_head;
    if (m_head)
        m_head->m_prev = item;
    m_head = item;
    if (!m_tail)
        m_tail = item;
}

// The item must be listed: an unlisted one has no neighbours either, would be taken for the sole
// item, and would empty the whole list.
void BitmapCache::unlink(BitmapCacheItem* item)
{
    if (item->m_prev) {
        item->m_prev->m_next = item->m_next;
        if (item->m_next)
            item->m_next->m_prev = item->m_prev;
        else
            m_tail = item->m_prev;
    } else if (item->m_next) {
        m_head = item->m_next;
        m_head->m_prev = nullptr;
    } else {
        m_head = nullptr;
        m_tail = nullptr;
    }
    item->m_prev = nullptr;
    item->m_next = nullptr;
    item->m_listed = false;
}

void BitmapCache::add(BitmapCacheItem* item)
{
    if (isListed(item)) {
        // The removal and the new insertion cancel out in the sums, and the flag keeps both from
        // telemetry, which sees neither a release nor an allocation.
        m_relinking = true;
        item->untrack();
    }
    linkAtHead(item);
    item->m_stamp = m_clock;
    const uint32_t size = item->byteSize();
    const int32_t category = checkedCategory(item->category());
    m_bytes[0] += size;
    m_bytes[category] += size;
    m_counts[category] += 1;
    if (!m_relinking)
        reportAllocation(item, category, size);
    m_relinking = false;
}

void BitmapCache::remove(BitmapCacheItem* item)
{
    if (!item)
        return;
    // This has to come before unlink, which clears m_prev and would end a running purge early.
    if (m_cursor == item)
        m_cursor = item->m_prev;
    if (!isListed(item))
        return;
    unlink(item);
    const uint32_t size = item->byteSize();
    if (size != 0) {
        const int32_t category = checkedCategory(item->category());
        m_bytes[0] -= size;
        m_bytes[category] -= size;
        m_counts[category] -= 1;
    }
    if (!m_relinking)
        reportRelease(item, size);
}

void BitmapCache::touch(BitmapCacheItem* item)
{
    // No predecessor means the item is already the head or is not listed; in both cases only the
    // stamp changes.
    if (item->m_prev) {
        unlink(item);
        linkAtHead(item);
    }
    item->m_stamp = m_clock;
}

void BitmapCache::tick()
{
    ++m_clock;
    if (m_clock == 0) {
        purgeOlderThan(kPurgeAll);
        return;
    }
    // With limit 300 and a tail stamped 100, clock 400 purges nothing; clock 401 gives 301 and
    // purges stamps below 101.
    if (m_tail && m_clock - m_tail->m_stamp > m_ageLimit)
        purgeOlderThan(m_clock - m_ageLimit);
}

uint32_t BitmapCache::purgeOlderThan(uint32_t limit)
{
    ScopedLock hold(m_lock);
    return purgeWalk(limit, kPurgeAll);
}

uint32_t BitmapCache::purgeBytes(uint32_t wanted)
{
    return purgeWalk(kPurgeAll, wanted);
}

// limit kPurgeAll stands for "every stamp": a stamp of 0xffffffff is then
// purged too, as the clock's wrap requires.
uint32_t BitmapCache::purgeWalk(uint32_t limit, uint32_t wanted)
{
    uint32_t freed = 0;
    BitmapCacheItem* item = m_tail;
    // The first stamp at or above limit ends the walk, as those nearer the head are no older. The
    // last item purged may carry freed beyond wanted.
    while (item && (limit == kPurgeAll || item->m_stamp < limit) && freed < wanted) {
        m_cursor = item->m_prev;
        if (item->canPurge()) {
            // The size is read first, because purging may release the rows it is computed from.
            freed += item->byteSize();
            item->purge();
        }
        item = m_cursor;
    }
    m_cursor = nullptr;
    return freed;
}

void BitmapCache::reportAllocation(const BitmapCacheItem* item, int32_t category, uint32_t size)
{
    if (TVgc::MemoryTelemetryListener* listener = currentMemoryTelemetry())
        listener->allocationReported(item, bitmapCategoryName(category), size);
}

void BitmapCache::reportRelease(const BitmapCacheItem* item, uint32_t size)
{
    if (TVgc::MemoryTelemetryListener* listener = currentMemoryTelemetry())
        listener->releaseReported(item, size);
}

} // namespace coreplayer
