/*
 * Supplies the surface's pixels from malloc and, when the last lock ends, passes the locked rows
 * on to a texture if there is one. The raw malloc pointer is kept beside the aligned address the
 * surface uses, because only the raw one may be freed.
 */
#include "player/render/surface/HeapBitmapSurface.h"

#include <cstdlib>

#include "player/render/surface/SurfaceLock.h"

namespace coreplayer {

namespace {

constexpr uintptr_t kPixelAlignment = 16;

} // namespace

HeapBitmapSurface::HeapBitmapSurface(TVgc::SpinLock& lock, int32_t width, int32_t height, uint32_t format,
                                     uint32_t flags, SurfaceTexture* texture)
    : CGBitmapSurface(lock, width, height, format, flags)
    , m_texture(texture)
{
}

std::unique_ptr<PlatformBitmap> HeapBitmapSurface::makeDrawable(int32_t width, int32_t height, uint32_t format,
                                                                uint32_t flags)
{
    auto surface = std::make_unique<HeapBitmapSurface>(sharedSurfaceLock(), width, height, format, flags);
    if (!surface->createContext())
        return nullptr;
    return surface;
}

HeapBitmapSurface::~HeapBitmapSurface()
{
    // The drawing context points into the block.
    releaseContext();
    std::free(m_rawBlock);
}

void HeapBitmapSurface::flushBits(bool discard)
{
    // A discarded lock uploads nothing. PlatformBitmap::unlock calls this while the last lock
    // still counts, so the lock rectangle is still the one that was drawn under.
    if (discard || !(flags() & kSurfaceUploadOnUnlock) || !m_texture || !pixelsAddress())
        return;
    // Whole rows, whatever the lock's x range.
    const SRECT& area = lockRect();
    if (area.ymax > area.ymin)
        m_texture->uploadRows(pixelsAddress(), getRowBytes(), width(), area.ymin, area.ymax - area.ymin);
}

uint8_t* HeapBitmapSurface::allocatePixels(int32_t, int32_t height, int32_t, int32_t rowBytes)
{
    const int64_t bytes = int64_t(rowBytes) * height;
    if (bytes < 0 || bytes > kMaxPixelBlockBytes)
        return nullptr;
    // This ends the old block, so a context drawing into it must already be released, as
    // createContext does.
    std::free(m_rawBlock);
    m_rawBlock = std::malloc(size_t(bytes) + kPixelAlignment - 1);
    if (!m_rawBlock)
        return nullptr;
    const uintptr_t address = reinterpret_cast<uintptr_t>(m_rawBlock);
    // Rounds up to a multiple of 16: 0x1008 becomes 0x1010. The 15 spare bytes cover the largest
    // shift.
    return reinterpret_cast<uint8_t*>((address + kPixelAlignment - 1) & ~(kPixelAlignment - 1));
}

} // namespace coreplayer
