#pragma once

// What a pixel copy reads: a platform surface, or a bitmap core locked for
// as long as the source lives, with the surface format code the copy
// converts from.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class PlatformBitmap;
class SBitmapCore;

struct PixelSource {
    // A core whose pixels no copy can read (indexed formats) gets this.
    static constexpr uint32_t kNoCopyFormat = 0xff;

    int32_t width = 0;
    int32_t height = 0;
    // A PlatformBitmapFormat.
    uint32_t format = kNoCopyFormat;
    PlatformBitmap* bitmap = nullptr;
    SBitmapCore* core = nullptr;

    static PixelSource fromPlatformBitmap(PlatformBitmap& bitmap);
    // Locks the core: 1-5-5-5 pixels copy as format 0, 32-bit ones as
    // premultiplied when the core has alpha and opaque otherwise.
    static PixelSource fromBitmapCore(SBitmapCore& core, bool forUpload = false);
    // Unlocks the core when the source has one.
    void release();

    bool isValid() const;
    // The pixel at (rect.xmin, rect.ymin) of a core source, null when it has
    // no pixels; its row bytes go to rowBytes.
    const uint8_t* coreAddress(const SRECT& rect, int32_t* rowBytes) const;
};

} // namespace coreplayer
