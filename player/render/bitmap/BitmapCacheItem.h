#pragma once

// One accounted pixel buffer of the player's bitmap cache. Every kind of
// buffer the cache may count, age and drop derives from it; a kind's
// destructor untracks the item first, while its own size is still known.

#include <cstdint>

namespace coreplayer {

class BitmapCache;
class SBitmapCore;

class BitmapCacheItem {
public:
    explicit BitmapCacheItem(BitmapCache* owner) : m_owner(owner) {}
    virtual ~BitmapCacheItem() = default;
    BitmapCacheItem(const BitmapCacheItem&) = delete;
    BitmapCacheItem& operator=(const BitmapCacheItem&) = delete;

    // 1 to 18; selects the sums and the telemetry name.
    virtual int32_t category() const = 0;
    // Asked at insertion and removal, which must agree.
    virtual uint32_t byteSize() const = 0;
    virtual bool canPurge() const = 0;
    // Drops the pixels the item stands for.
    virtual void purge() = 0;
    // Makes the pixels again.
    virtual void rebuild() = 0;
    virtual void track();
    virtual void untrack();
    // Items of pixels decoded from a source may make a level of them
    // straight from it, reduction times smaller on each side.
    virtual bool decodeReduced(SBitmapCore& level, int32_t reduction) { return false; }

    // Marks the item as just used.
    void touch();

    BitmapCache* owner() const { return m_owner; }
    uint32_t stamp() const { return m_stamp; }
    BitmapCacheItem* prev() const { return m_prev; }
    BitmapCacheItem* next() const { return m_next; }

private:
    friend class BitmapCache;

    uint32_t m_stamp = 0;
    BitmapCacheItem* m_prev = nullptr;
    BitmapCacheItem* m_next = nullptr;
    // Null once the cache has gone before the item.
    BitmapCache* m_owner;
    bool m_listed = false;
};

} // namespace coreplayer
