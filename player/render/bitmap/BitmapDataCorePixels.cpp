// Single pixels of bitmap data: straight ARGB in and out of the stored
// words, premultiplied on transparent surfaces, alpha 255 on opaque ones.

#include "player/geom/ArgbColor.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {

namespace {

bool inside(const PlatformBitmap* surface, int32_t x, int32_t y)
{
    return surface && x >= 0 && y >= 0 && x < surface->width() && y < surface->height();
}

} // namespace

// Each guarded field is read once: single pixels are called a pixel at a time.
uint32_t BitmapDataCore::getPixel32(int32_t x, int32_t y) const
{
    uint32_t* pixels = inside(m_surface, x, y) ? m_pixels.get() : nullptr;
    if (!pixels)
        return 0;
    const uint32_t word = pixels[int64_t(y) * m_stride.get() + x];
    return transparent() ? unpremultiplyArgb(word) : word;
}

void BitmapDataCore::setPixel32(int32_t x, int32_t y, uint32_t argb)
{
    uint32_t* pixels = inside(m_surface, x, y) ? m_pixels.get() : nullptr;
    if (!pixels)
        return;
    const uint32_t opaque = argb | 0xff000000;
    pixels[int64_t(y) * m_stride.get() + x] = transparent() ? premultiplyArgb(opaque, argb >> 24) : opaque;
    invalidateRect({x, x + 1, y, y + 1}, true);
}

void BitmapDataCore::setPixel(int32_t x, int32_t y, uint32_t rgb)
{
    uint32_t* pixels = inside(m_surface, x, y) ? m_pixels.get() : nullptr;
    if (!pixels)
        return;
    uint32_t& word = pixels[int64_t(y) * m_stride.get() + x];
    const uint32_t opaque = rgb | 0xff000000;
    word = transparent() ? premultiplyArgb(opaque, word >> 24) : opaque;
    invalidateRect({x, x + 1, y, y + 1}, true);
}

} // namespace coreplayer
