/*
 * Stores glyph outlines or images under fixed-length word keys, with each entry linked both into a
 * hash chain and into a list ordered by use. A missed lookup() yields the link where insert() then
 * attaches the new entry, and insert() evicts from the list's tail when a limit is exceeded.
 * Outlines belong to the cache outright, while images are shared through their reference count.
 * The bucket array is never resized, so links into it stay valid for the life of the cache.
 */
#include "player/text/glyph/GlyphCache.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "player/text/glyph/GlyphImage.h"
#include "player/text/glyph/GlyphfieldOutline.h"
#include "player/text/glyph/Lookup2Hash.h"

namespace coreplayer {

// backLink is the address of the pointer that leads to this entry, either a bucket slot or the
// previous entry's next, so removal needs neither a hash nor a chain walk. The key runs past its
// declared single word into the rest of the allocation, so it must stay the last field.
struct GlyphCache::Entry {
    Entry* next;
    Entry** backLink;
    Entry* usePrevious;
    Entry* useNext;
    void* item;
    int32_t stamp;
    uint32_t key[1];
};

namespace {

constexpr int32_t kMaxHashBits = 24;

} // namespace

std::unique_ptr<GlyphCache> GlyphCache::create(const GlyphCacheConfig& config)
{
    if (config.mode != GlyphCacheConfig::kOwnsOutlines && config.mode != GlyphCacheConfig::kCountsImages)
        return nullptr;
    if (config.maxBytes <= 0 || config.maxEntries <= 0 || config.keyWords <= 0)
        return nullptr;
    // The bucket count is a power of two so that the mask can select a bucket: 10 bits give 1024
    // buckets and a mask of 1023, and 0 bits give a single bucket.
    if (config.hashBits < 0 || config.hashBits > kMaxHashBits)
        return nullptr;
    return std::unique_ptr<GlyphCache>(new (std::nothrow) GlyphCache(config));
}

GlyphCache::GlyphCache(const GlyphCacheConfig& config)
    : m_config(config), m_mask((1u << config.hashBits) - 1), m_buckets(size_t(1) << config.hashBits, nullptr)
{
}

GlyphCache::~GlyphCache()
{
    // Every entry is on the use list, so walking it reaches all of them without visiting the
    // buckets. An image still referenced elsewhere survives, as only the cache's reference is
    // dropped.
    while (m_head) {
        Entry* entry = m_head;
        m_head = entry->useNext;
        releaseItem(entry->item);
        std::free(entry);
    }
}

void* GlyphCache::lookup(const uint32_t* key, bool touch, bool& found, int32_t stamp, InsertionPoint* point)
{
    const size_t keyBytes = 4 * size_t(m_config.keyWords);
    Entry** link = &m_buckets[lookup2Words(key, size_t(m_config.keyWords), kHashInitial) & m_mask];
    for (; *link; link = &(*link)->next) {
        Entry* entry = *link;
        if (std::memcmp(entry->key, key, keyBytes) != 0)
            continue;
        found = true;
        // A lookup without touch leaves the order, the stamp and the counters alone, so it does
        // not protect the entry from purge() or eviction.
        if (touch) {
            ++m_hits;
            unlinkFromUse(entry);
            pushFront(entry);
            entry->stamp = stamp;
        }
        return entry->item;
    }
    found = false;
    if (touch)
        ++m_misses;
    // After a miss, link is the null pointer at the end of the chain, or the bucket slot itself if
    // the chain is empty.
    if (point)
        point->link = link;
    return nullptr;
}

int32_t GlyphCache::insert(const InsertionPoint& point, const uint32_t* key, void* item, int32_t stamp)
{
    if (!point.link || !item)
        return 1;
    // The refusals come before any change to the cache, so on a return of 1 the item and all
    // totals are untouched.
    const size_t size = itemBytes(item);
    if (size > size_t(m_config.maxBytes))
        return 1;
    const size_t keyBytes = 4 * size_t(m_config.keyWords);
    // Sized from the key's offset, so the real key length replaces the one declared word.
    auto* entry = static_cast<Entry*>(std::malloc(offsetof(Entry, key) + keyBytes));
    if (!entry)
        return 1;
    std::memcpy(entry->key, key, keyBytes);
    entry->item = item;
    entry->stamp = stamp;
    entry->next = nullptr;
    Entry** link = point.link;
    while (*link)
        link = &(*link)->next;
    entry->backLink = link;
    *link = entry;
    pushFront(entry);
    const size_t entriesBefore = m_entries;
    const size_t bytesBefore = m_bytes;
    m_bytes += entryBytes() + size;
    ++m_entries;
    // The new entry is never its own victim: the caller still uses the item
    // (and raises an image's count for the cache only after this returns).
    if (entriesBefore >= size_t(m_config.maxEntries) && m_tail != entry)
        evictTail();
    if (bytesBefore + size > size_t(m_config.maxBytes)) {
        // Stops when the total fits, when only the new entry is left, or when evictTail() refuses,
        // which keeps a held image from causing an endless loop.
        while (m_bytes > size_t(m_config.maxBytes) && m_tail != entry && evictTail()) {
        }
    }
    return 0;
}

void GlyphCache::purge(int32_t stamp)
{
    // Stops at the first tail with a newer stamp, so it relies on callers passing stamps that do
    // not decrease. An image still in use at the tail also ends the purge.
    while (m_tail && m_tail->stamp <= stamp && evictTail()) {
    }
}

std::vector<void*> GlyphCache::itemsByUse() const
{
    std::vector<void*> items;
    for (Entry* entry = m_head; entry; entry = entry->useNext)
        items.push_back(entry->item);
    return items;
}

size_t GlyphCache::itemBytes(void* item) const
{
    if (m_config.mode == GlyphCacheConfig::kCountsImages)
        return static_cast<GlyphImage*>(item)->accountedBytes();
    return static_cast<GlyphfieldOutline*>(item)->totalSize;
}

// An image that a renderer still holds stops the eviction: the cache then
// stays above its budget until the image comes back.
bool GlyphCache::evictTail()
{
    Entry* entry = m_tail;
    if (!entry)
        return false;
    // A count of 1 is the cache's own reference. Outlines have no such check, so a pointer
    // obtained from lookup() lasts only until its entry is evicted.
    if (m_config.mode == GlyphCacheConfig::kCountsImages && static_cast<GlyphImage*>(entry->item)->referenceCount > 1)
        return false;
    destroyEntry(entry);
    return true;
}

void GlyphCache::destroyEntry(Entry* entry)
{
    *entry->backLink = entry->next;
    // The follower is now reached through the removed entry's incoming link, so its backLink has
    // to name that link or its own removal would write into freed memory.
    if (entry->next)
        entry->next->backLink = entry->backLink;
    unlinkFromUse(entry);
    // The size has to be read before the item is released. It must also equal the size counted at
    // insertion, so an item's dimensions must not change while it is cached.
    m_bytes -= entryBytes() + itemBytes(entry->item);
    --m_entries;
    releaseItem(entry->item);
    std::free(entry);
}

// A missing neighbour means the entry was the head or the tail, so that end of the list moves
// instead.
void GlyphCache::unlinkFromUse(Entry* entry)
{
    if (entry->usePrevious)
        entry->usePrevious->useNext = entry->useNext;
    else
        m_head = entry->useNext;
    if (entry->useNext)
        entry->useNext->usePrevious = entry->usePrevious;
    else
        m_tail = entry->usePrevious;
    entry->usePrevious = entry->useNext = nullptr;
}

// The entry must not be on the list already, as its old neighbours would keep pointing at it. On
// an empty list it becomes the tail too.
void GlyphCache::pushFront(Entry* entry)
{
    entry->usePrevious = nullptr;
    entry->useNext = m_head;
    if (m_head)
        m_head->usePrevious = entry;
    m_head = entry;
    if (!m_tail)
        m_tail = entry;
}

void GlyphCache::releaseItem(void* item)
{
    if (m_config.mode == GlyphCacheConfig::kCountsImages)
        releaseGlyphImage(static_cast<GlyphImage*>(item));
    else
        delete static_cast<GlyphfieldOutline*>(item);
}

} // namespace coreplayer
