#pragma once

// The cache item of the pixels of one bitmap core: it counts the core's
// rows, purging releases them, and a rebuild makes them again the kind's
// way, once at a time (making them locks cores whose own rebuild may come
// back to this item).

#include "player/render/bitmap/BitmapCacheItem.h"

namespace coreplayer {

class SBitmapCore;

class BitmapCoreItem : public BitmapCacheItem {
public:
    BitmapCoreItem(BitmapCache* cache, SBitmapCore& core)
        : BitmapCacheItem(cache), m_core(core)
    {
    }

    uint32_t byteSize() const override;
    void purge() override;
    void rebuild() override;

protected:
    virtual void buildPixels() = 0;
    SBitmapCore& core() const { return m_core; }

private:
    SBitmapCore& m_core;
    bool m_busy = false;
};

// The rule every item of a bitmap core shares: with one CPU nothing else can
// be drawing it, so pixels may go whenever they exist; otherwise only when
// nobody holds a lock.
bool bitmapCoreCanPurge(const SBitmapCore& core);

} // namespace coreplayer
