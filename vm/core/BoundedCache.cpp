/*
 * Keeps its items in a singly linked list threaded through the items themselves, with the newest
 * at the head. Adding to a full cache first unlinks a random item and hands it back. Links change
 * through setHead and setNext, which apply the collector's write barrier, and m_count must match
 * the list because it bounds the random choice.
 */
#include "vm/core/BoundedCache.h"

#include "vm/gc/WriteBarrier.h"

namespace razuvez {

BoundedCache::BoundedCache(TVgc::GC* gc, uint32_t maximum) : m_gc(gc), m_maximum(storedMaximum(maximum))
{
    MathUtils::randomInit(m_random);
}

BoundedCache* BoundedCache::create(TVgc::GC* gc, uint32_t maximum)
{
    return new (gc) BoundedCache(gc, maximum);
}

bool BoundedCache::gcTrace(TVgc::GC* gc, size_t)
{
    for (BoundedCacheItem* item = m_head; item; item = item->m_cacheNext)
        gc->markReference(item);
    return false;
}

// The item must not be linked already, or its overwritten link could close the list into a loop.
// Eviction comes first, so the new item is never the one dropped.
BoundedCacheItem* BoundedCache::add(BoundedCacheItem* item)
{
    BoundedCacheItem* evicted = m_count >= m_maximum ? evictRandom() : nullptr;
    setNext(item, m_head);
    setHead(item);
    ++m_count;
    return evicted;
}

void BoundedCache::setMaximum(uint32_t maximum)
{
    flush();
    m_maximum = storedMaximum(maximum);
}

void BoundedCache::flush()
{
    // The chain is held locally because the head is cleared first; each next link is read before
    // it is cut.
    BoundedCacheItem* item = m_head;
    setHead(nullptr);
    while (item) {
        BoundedCacheItem* next = item->m_cacheNext;
        setNext(item, nullptr);
        item = next;
    }
    m_count = 0;
}

BoundedCacheItem* BoundedCache::evictRandom()
{
    if (!m_head)
        return nullptr;
    const int32_t index = MathUtils::randomRange(static_cast<int32_t>(m_count), m_random);
    BoundedCacheItem* previous = nullptr;
    BoundedCacheItem* victim = m_head;
    // Walks to the chosen item, remembering its predecessor; index 0 takes the head, which has
    // none.
    for (int32_t i = 0; i < index && victim->m_cacheNext; ++i) {
        previous = victim;
        victim = victim->m_cacheNext;
    }
    if (previous)
        setNext(previous, victim->m_cacheNext);
    else
        setHead(victim->m_cacheNext);
    setNext(victim, nullptr);
    --m_count;
    return victim;
}

void BoundedCache::setHead(BoundedCacheItem* item)
{
    TVgc::GC::writeBarrier(m_gc, this, &m_head, item);
}

void BoundedCache::setNext(BoundedCacheItem* item, BoundedCacheItem* next)
{
    TVgc::GC::writeBarrier(item->collector(), item, &item->m_cacheNext, next);
}

} // namespace razuvez
