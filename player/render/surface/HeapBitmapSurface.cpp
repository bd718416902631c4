#include "player/render/surface/HeapBitmapSurface.h"

#include <cstdlib>

namespace coreplayer {

namespace {

constexpr uintptr_t kPixelAlignment = 16;

} // namespace

HeapBitmapSurface::HeapBitmapSurface(TVgc::SpinLock& lock, int32_t width, int32_t height, uint32_t format,
                                     uint32_t flags)
    : CGBitmapSurface(lock, width, height, format, flags)
{
}

HeapBitmapSurface::~HeapBitmapSurface()
{
    // The drawing context points into the block.
    releaseContext();
    std::free(m_rawBlock);
}

uint8_t* HeapBitmapSurface::allocatePixels(int32_t, int32_t height, int32_t, int32_t rowBytes)
{
    const int64_t bytes = int64_t(rowBytes) * height;
    if (bytes < 0 || bytes > kMaxPixelBlockBytes)
        return nullptr;
    std::free(m_rawBlock);
    m_rawBlock = std::malloc(size_t(bytes) + kPixelAlignment - 1);
    if (!m_rawBlock)
        return nullptr;
    const uintptr_t address = reinterpret_cast<uintptr_t>(m_rawBlock);
    return reinterpret_cast<uint8_t*>((address + kPixelAlignment - 1) & ~(kPixelAlignment - 1));
}

} // namespace coreplayer
