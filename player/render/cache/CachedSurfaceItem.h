#pragma once

// The memory accounting of one surface of a bitmap cache: the unfiltered
// surface (category 12) or the filter surface (category 5). The surface
// owns the item; a purge drops the surface from its target.

#include <cstdint>

#include "player/render/bitmap/BitmapCacheItem.h"

namespace coreplayer {

class BitmapCacheTarget;
class PlatformBitmap;

class CachedSurfaceItem final : public BitmapCacheItem {
public:
    static constexpr int32_t kCachedSurface = 12;
    static constexpr int32_t kFilterSurface = 5;

    // purpose: the cached object's character type; the surface's size in
    // bytes is taken now as the fallback.
    CachedSurfaceItem(BitmapCache* owner, int32_t category, BitmapCacheTarget& target, PlatformBitmap& surface,
                      int32_t purpose);
    ~CachedSurfaceItem() override;

    int32_t category() const override { return m_category; }
    // The surface's size, or the fallback while it reports none, so that
    // what is added and what is removed agree.
    uint32_t byteSize() const override;
    // Never while the target updates, for the kept character types, or for
    // a surface the target holds locked.
    bool canPurge() const override;
    void purge() override;
    void rebuild() override {}

    PlatformBitmap& surface() const { return m_surface; }
    // The character types whose surfaces and pictures the purge keeps.
    static bool keptPurpose(int32_t purpose);
    int32_t purpose() const { return m_purpose; }

private:
    int32_t m_category;
    BitmapCacheTarget& m_target;
    PlatformBitmap& m_surface;
    int32_t m_purpose;
    uint32_t m_fallbackSize;
};

} // namespace coreplayer
