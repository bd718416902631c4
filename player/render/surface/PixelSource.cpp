/*
 * Gives pixel copies one view of two kinds of source. A platform surface is only referred to and
 * is locked elsewhere, while a core is locked on creation. There is no destructor to unlock it, so
 * each fromBitmapCore needs one release.
 */
#include "player/render/surface/PixelSource.h"

#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {

namespace {

uint32_t copyFormatOf(const SBitmapCore& core)
{
    switch (core.format()) {
    case bmRgb555:
        return kPlatform555;
    case bmArgb32:
        // Without alpha the top byte is not to be read as coverage, hence the opaque format.
        return core.hasAlpha() ? kPlatformPremultiplied32 : kPlatformOpaque32;
    case bmPlatform32:
        return kPlatformPremultiplied32;
    default:
        // Palette indices are no pixels a row converter reads.
        return PixelSource::kNoCopyFormat;
    }
}

} // namespace

PixelSource PixelSource::fromPlatformBitmap(PlatformBitmap& bitmap)
{
    return PixelSource{bitmap.width(), bitmap.height(), bitmap.format(), &bitmap, nullptr};
}

PixelSource PixelSource::fromBitmapCore(SBitmapCore& core, bool forUpload)
{
    core.lockBits(forUpload);
    return PixelSource{core.width(), core.height(), copyFormatOf(core), nullptr, &core};
}

void PixelSource::release()
{
    if (core)
        core->unlockBits();
    // Clearing the pointers makes a second release harmless and the source invalid.
    core = nullptr;
    bitmap = nullptr;
}

bool PixelSource::isValid() const
{
    if (bitmap)
        return bitmap->isValid();
    return core && core->pixels();
}

const uint8_t* PixelSource::coreAddress(const SRECT& rect, int32_t* rowBytes) const
{
    const uint8_t* pixels = core ? core->pixels() : nullptr;
    if (rowBytes)
        *rowBytes = core ? core->rowBytes() : 0;
    if (!pixels)
        return nullptr;
    const int64_t bytesPerPixel = platformBitsPerPixel(format) / 8;
    // With 400 row bytes and 32-bit pixels, the pixel at x = 3, y = 2 lies 812 bytes in. The
    // rectangle is not clipped here.
    return pixels + int64_t(rect.ymin) * core->rowBytes() + bytesPerPixel * rect.xmin;
}

} // namespace coreplayer
