#pragma once

// What the bitmap caches of a display list's objects ask of it: surfaces
// from the heap, the player's accounting and bitmap size rule, the version
// that governs, the debugger that hears a cache was too large, and whether
// the list draws with the GPU.

#include <cstdint>
#include <memory>

#include "player/render/cache/CacheSurfaceHost.h"
#include "player/render/cache/CacheValidationHost.h"

namespace coreplayer {

class DisplayList;

class DisplayCacheHost final : public CacheSurfaceHost, public CacheValidationHost {
public:
    explicit DisplayCacheHost(DisplayList& list) : m_list(list) {}

    std::unique_ptr<PlatformBitmap> createCacheSurface(int32_t width, int32_t height, uint32_t format,
                                                       uint32_t flags) override;
    BitmapCache* bitmapCache() override;
    bool drawsWithGpu() const override;

    bool bitmapSizeAllowed(int32_t width, int32_t height) override;
    int32_t swfVersion() override;
    void sendWarning(int32_t id, const char* width, const char* height) override;

private:
    DisplayList& m_list;
};

} // namespace coreplayer
