#pragma once

#include <cstdint>

#include "player/render/surface/CGBitmapSurface.h"

namespace coreplayer {

// A drawing surface whose pixels are a 16-byte aligned block of the
// system heap, owned by the surface.
class HeapBitmapSurface : public CGBitmapSurface {
public:
    HeapBitmapSurface(TVgc::SpinLock& lock, int32_t width, int32_t height, uint32_t format, uint32_t flags);
    ~HeapBitmapSurface() override;

protected:
    uint8_t* allocatePixels(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t rowBytes) override;

private:
    void* m_rawBlock = nullptr;
};

} // namespace coreplayer
