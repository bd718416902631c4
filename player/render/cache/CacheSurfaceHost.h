#pragma once

// Where a bitmap cache's surfaces come from: the view its object is shown
// in makes them, the player's bitmap cache accounts them, and a view that
// draws with the GPU wants them at their exact sizes, as textures.

#include <cstdint>
#include <memory>

namespace coreplayer {

class BitmapCache;
class PlatformBitmap;

class CacheSurfaceHost {
public:
    // Null when the view cannot make one.
    virtual std::unique_ptr<PlatformBitmap> createCacheSurface(int32_t width, int32_t height, uint32_t format,
                                                               uint32_t flags) = 0;
    // Null leaves the surfaces unaccounted.
    virtual BitmapCache* bitmapCache() = 0;
    virtual bool drawsWithGpu() const = 0;

protected:
    ~CacheSurfaceHost() = default;
};

} // namespace coreplayer
