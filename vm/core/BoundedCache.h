#pragma once

#include <cstdint>

#include "vm/core/MathUtils.h"
#include "vm/gc/GCTraceableObject.h"

namespace razuvez {

// Objects that only a bounded cache keeps alive (traits bindings, traits
// metadata, method signatures) derive from this: the cache links them through
// their first field.
class BoundedCacheItem : public TVgc::GCTraceableObject {
public:
    BoundedCacheItem* cacheNext() const { return m_cacheNext; }

private:
    friend class BoundedCache;

    BoundedCacheItem* m_cacheNext = nullptr;
};

// Keeps at most `maximum` objects alive; a full cache drops one at random.
class BoundedCache : public TVgc::GCTraceableObject {
public:
    // A maximum of 0 means no limit.
    BoundedCache(TVgc::GC* gc, uint32_t maximum);

    static BoundedCache* create(TVgc::GC* gc, uint32_t maximum);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // Answers the object dropped to make room, or null.
    BoundedCacheItem* add(BoundedCacheItem* item);
    // Empties the cache and sets the new maximum.
    void setMaximum(uint32_t maximum);
    void flush();

    uint32_t count() const { return m_count; }
    uint32_t maximum() const { return m_maximum; }
    BoundedCacheItem* head() const { return m_head; }

private:
    static constexpr uint32_t kUnlimited = 0xFFFFFFFF;

    static uint32_t storedMaximum(uint32_t maximum) { return maximum == 0 ? kUnlimited : maximum; }
    BoundedCacheItem* evictRandom();
    void setHead(BoundedCacheItem* item);
    static void setNext(BoundedCacheItem* item, BoundedCacheItem* next);

    TVgc::GC* m_gc;
    BoundedCacheItem* m_head = nullptr;
    uint32_t m_count = 0;
    uint32_t m_maximum;
    TRandomFast m_random;
};

} // namespace razuvez
