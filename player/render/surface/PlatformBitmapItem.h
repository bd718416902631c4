#pragma once

// The cache item of a platform surface: it counts the surface's bytes in a
// category and is never purged (the surface's owner decides its life).

#include "player/render/bitmap/BitmapCacheItem.h"

namespace coreplayer {

class PlatformBitmap;

class PlatformBitmapItem : public BitmapCacheItem {
public:
    PlatformBitmapItem(BitmapCache* owner, int32_t category, uint32_t size)
        : BitmapCacheItem(owner), m_category(category), m_size(size)
    {
    }
    ~PlatformBitmapItem() override { untrack(); }

    int32_t category() const override { return m_category; }
    uint32_t byteSize() const override { return m_size; }
    bool canPurge() const override { return false; }
    void purge() override {}
    void rebuild() override {}

private:
    int32_t m_category;
    uint32_t m_size;
};

// Accounts the surface in the cache under the category; the surface owns
// the item, which leaves the cache with it.
void trackPlatformBitmap(BitmapCache& cache, PlatformBitmap& bitmap, int32_t category);

} // namespace coreplayer
