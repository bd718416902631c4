#pragma once

#include <cstdint>
#include <memory>

#include "player/render/surface/CGBitmapSurface.h"

namespace coreplayer {

// A texture that mirrors a surface: it is given the rows a lock changed
// when the last lock ends, as whole rows of 32-bit pixels.
class SurfaceTexture {
public:
    virtual void uploadRows(const uint8_t* pixels, int32_t rowBytes, int32_t width, int32_t firstRow,
                            int32_t rowCount) = 0;

protected:
    ~SurfaceTexture() = default;
};

// A drawing surface whose pixels are a 16-byte aligned block of the
// system heap, owned by the surface.
class HeapBitmapSurface : public CGBitmapSurface {
public:
    // With kSurfaceUploadOnUnlock the rows of each lock go to the texture,
    // which outlives the surface.
    HeapBitmapSurface(TVgc::SpinLock& lock, int32_t width, int32_t height, uint32_t format, uint32_t flags,
                      SurfaceTexture* texture = nullptr);
    ~HeapBitmapSurface() override;

    // A surface under the players' shared lock with its pixels and drawing
    // context; null when either cannot be had.
    static std::unique_ptr<PlatformBitmap> makeDrawable(int32_t width, int32_t height, uint32_t format,
                                                        uint32_t flags);

    void flushBits(bool discard) override;

protected:
    uint8_t* allocatePixels(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t rowBytes) override;

private:
    void* m_rawBlock = nullptr;
    SurfaceTexture* m_texture;
};

} // namespace coreplayer
