#pragma once

// What the extension interface does to a BitmapData it hands out: its
// pixels locked in a surface of its own for as long as the extension holds
// them, described as the extension reads them, and its changed areas told
// to whatever shows it.

#include <cstdint>

#include "api/external/ZREInterface.h"
#include "player/geom/SRect.h"

namespace coreplayer::api {

class BitmapDataObject;

class ExtensionBitmapLock {
public:
    // A bitmap that only shares a movie's pixels gets its own surface
    // first, since the extension may write them; false when it has no
    // surface or the lock fails.
    static bool lock(BitmapDataObject& bitmap);
    static void unlock(BitmapDataObject& bitmap);

    // The locked pixels as the extension sees them.
    static ZREBitmapInfo describe(const BitmapDataObject& bitmap);
    // stride: the stored distance between rows in words, negative when the
    // rows run from the bottom up; base: the first row's first pixel.
    static ZREBitmapInfo describe(uint32_t width, uint32_t height, bool hasAlpha, int32_t stride, uint32_t* base);

    // The rectangle from (x, y) to (x + width, y + height) inside a bitmap
    // of that size; empty when nothing of it lies inside.
    static SRECT clip(int32_t x, int32_t y, int32_t width, int32_t height, int32_t bitmapWidth, int32_t bitmapHeight);
    // Reports the clipped rectangle changed; nothing for an empty one.
    static void invalidate(BitmapDataObject& bitmap, int32_t x, int32_t y, int32_t width, int32_t height);
};

} // namespace coreplayer::api
