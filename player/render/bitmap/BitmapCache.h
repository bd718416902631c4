#pragma once

// The player's accounting of pixel memory: bytes and buffer counts per
// category, the buffers in least-recently-used order, and a clock advanced
// once per frame by which buffers unused for a while lose their pixels
// (they are rebuilt from the movie's bytes when next drawn).

#include <cstdint>

#include "player/render/bitmap/BitmapCacheItem.h"
#include "vm/gc/TMutex.h"

namespace coreplayer {

// The dotted telemetry name of a category, "" for the categories without
// one and any other index.
const char* bitmapCategoryName(int32_t category);

class BitmapCache {
public:
    static constexpr int32_t kCategoryCount = 19;
    static constexpr uint32_t kDefaultAgeLimit = 300;
    static constexpr uint32_t kPurgeAll = 0xffffffff;

    BitmapCache();
    // Items that outlive the cache (their cores die with their movies,
    // which may go after the player) are let go of.
    ~BitmapCache();
    BitmapCache(const BitmapCache&) = delete;
    BitmapCache& operator=(const BitmapCache&) = delete;

    // Lists the item at the head and counts it; an item already listed is
    // only moved there.
    void add(BitmapCacheItem* item);
    void remove(BitmapCacheItem* item);
    void touch(BitmapCacheItem* item);

    // Once per frame: items unused for longer than the age limit lose their
    // pixels; the wrap of the clock to 0 purges everything.
    void tick();
    // Purges every purgeable item stamped before limit; the bytes freed.
    uint32_t purgeOlderThan(uint32_t limit);
    // Purges from the least recently used end until wanted bytes are freed.
    uint32_t purgeBytes(uint32_t wanted);

    uint32_t clock() const { return m_clock; }
    // For a long-running player's clock near its wrap.
    void setClock(uint32_t clock) { m_clock = clock; }
    uint32_t ageLimit() const { return m_ageLimit; }
    // Element 0 is the total of all categories.
    uint32_t bytes(int32_t category) const { return m_bytes[category]; }
    uint32_t count(int32_t category) const { return m_counts[category]; }
    BitmapCacheItem* head() const { return m_head; }
    BitmapCacheItem* tail() const { return m_tail; }

private:
    void linkAtHead(BitmapCacheItem* item);
    void unlink(BitmapCacheItem* item);
    bool isListed(const BitmapCacheItem* item) const;
    void reportAllocation(const BitmapCacheItem* item, int32_t category, uint32_t size);
    void reportRelease(const BitmapCacheItem* item, uint32_t size);
    // The walk from the tail shared by both purges.
    uint32_t purgeWalk(uint32_t limit, uint32_t wanted);

    uint32_t m_clock = 0;
    uint32_t m_ageLimit = kDefaultAgeLimit;
    uint32_t m_bytes[kCategoryCount] = {};
    uint32_t m_counts[kCategoryCount] = {};
    BitmapCacheItem* m_head = nullptr;
    BitmapCacheItem* m_tail = nullptr;
    // The next item a running purge visits; kept valid when a purge removes
    // other items.
    BitmapCacheItem* m_cursor = nullptr;
    TVgc::TMutex m_lock;
    bool m_relinking = false;
};

} // namespace coreplayer
