#pragma once

// A hash table of glyph outlines or images with a use list, a byte budget and
// the stamps that let entries expire. It has no lock of its own: the
// renderer's lock covers every call.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace coreplayer {

struct GlyphCacheConfig {
    static constexpr int32_t kOwnsOutlines = 0;
    static constexpr int32_t kCountsImages = 1;

    int32_t maxBytes = 0;
    int32_t maxEntries = 0;
    int32_t mode = kOwnsOutlines;
    int32_t hashBits = 0;
    int32_t keyWords = 0;
};

class GlyphCache {
public:
    static constexpr uint32_t kHashInitial = 0x12311998;

    struct Entry;

    // Where a missed key goes in; valid until the cache next changes, so a
    // lookup and its insert happen under one hold of the renderer's lock.
    struct InsertionPoint {
        Entry** link = nullptr;
    };

    // Null for a mode other than 0 or 1 or a zero limit.
    static std::unique_ptr<GlyphCache> create(const GlyphCacheConfig& config);
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // The item of the key, or null with the insertion point for `insert`;
    // touching counts the hit or miss and moves a hit to the head with the stamp.
    void* lookup(const uint32_t* key, bool touch, bool& found, int32_t stamp, InsertionPoint* point = nullptr);
    // 0 when the cache took the item, 1 when it stays with the caller; an
    // image taken wants one reference more for the cache.
    int32_t insert(const InsertionPoint& point, const uint32_t* key, void* item, int32_t stamp);
    // Evicts from the tail while the tail was last used at or before the stamp.
    void purge(int32_t stamp);

    size_t bytes() const { return m_bytes; }
    size_t entries() const { return m_entries; }
    uint32_t hits() const { return m_hits; }
    uint32_t misses() const { return m_misses; }
    // The items from the most to the least recently used.
    std::vector<void*> itemsByUse() const;

private:
    explicit GlyphCache(const GlyphCacheConfig& config);

    size_t itemBytes(void* item) const;
    size_t entryBytes() const { return 48 + 4 * size_t(m_config.keyWords); }
    bool evictTail();
    void unlinkFromUse(Entry* entry);
    void pushFront(Entry* entry);
    void releaseItem(void* item);
    void destroyEntry(Entry* entry);

    GlyphCacheConfig m_config;
    size_t m_bytes = 0;
    size_t m_entries = 0;
    uint32_t m_hits = 0;
    uint32_t m_misses = 0;
    uint32_t m_mask;
    std::vector<Entry*> m_buckets;
    Entry* m_head = nullptr;
    Entry* m_tail = nullptr;
};

} // namespace coreplayer
