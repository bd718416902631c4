#include "api/external/ExtensionBitmapLock.h"

#include <algorithm>

#include "api/display/graphics/BitmapDataObject.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer::api {

bool ExtensionBitmapLock::lock(BitmapDataObject& bitmap)
{
    BitmapDataCore* core = bitmap.core();
    if (!core)
        return false;
    core->syncToPlatformBitmap();
    PlatformBitmap* surface = core->surface();
    return surface && core->pixelWords() && surface->lock(nullptr);
}

void ExtensionBitmapLock::unlock(BitmapDataObject& bitmap)
{
    // Script cannot run while the pixels are held, so the surface locked is
    // still the core's.
    if (BitmapDataCore* core = bitmap.core(); core && core->surface())
        core->surface()->unlock(false);
}

ZREBitmapInfo ExtensionBitmapLock::describe(const BitmapDataObject& bitmap)
{
    const BitmapDataCore& core = *bitmap.core();
    return describe(uint32_t(core.getWidth()), uint32_t(core.getHeight()), core.transparent(), core.stride(),
                    core.pixelWords());
}

ZREBitmapInfo ExtensionBitmapLock::describe(uint32_t width, uint32_t height, bool hasAlpha, int32_t stride,
                                            uint32_t* base)
{
    ZREBitmapInfo info{width, height, hasAlpha ? 1u : 0u, 1u, uint32_t(stride), 0u, base};
    if (stride < 0) {
        const uint32_t rowWords = uint32_t(-int64_t(stride));
        info.rowStride = rowWords;
        info.bottomUp = 1;
        info.pixels = height > 0 ? base - int64_t(rowWords) * (height - 1) : base;
    }
    return info;
}

SRECT ExtensionBitmapLock::clip(int32_t x, int32_t y, int32_t width, int32_t height, int32_t bitmapWidth,
                                int32_t bitmapHeight)
{
    // In 64 bits: x + width may leave the int range.
    const auto inside = [](int64_t value, int32_t limit) { return int32_t(std::clamp<int64_t>(value, 0, limit)); };
    SRECT clipped{inside(x, bitmapWidth), inside(int64_t(x) + width, bitmapWidth), inside(y, bitmapHeight),
                  inside(int64_t(y) + height, bitmapHeight)};
    if (clipped.xmin >= clipped.xmax || clipped.ymin >= clipped.ymax)
        clipped.setEmpty();
    return clipped;
}

void ExtensionBitmapLock::invalidate(BitmapDataObject& bitmap, int32_t x, int32_t y, int32_t width, int32_t height)
{
    BitmapDataCore& core = *bitmap.core();
    const SRECT clipped = clip(x, y, width, height, core.getWidth(), core.getHeight());
    if (!clipped.isEmpty())
        core.invalidateRect(clipped, true);
}

} // namespace coreplayer::api
