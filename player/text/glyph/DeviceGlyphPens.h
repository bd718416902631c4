#pragma once

// Where a glyph the font engine rasterises stands on the device, and the
// image-cache key of its image: pens on quarter pixels, the image drawn at
// the pen's nearest whole pixel.

#include <cstdint>

#include "player/text/glyph/GlyphImageKey.h"

namespace coreplayer {

struct DeviceGlyphPlacement;

// The em's map in 16.16 and the snapping asked for.
struct DeviceGlyphMap {
    int32_t a = 0, b = 0, c = 0, d = 0;
    bool pureScale = true;
    bool wholePixelX = false;
    bool wholePixelY = false;
};

struct DevicePen {
    // Device pixels, snapped.
    float x = 0;
    float y = 0;
    // The pixel the pen lies in, and that of the image's pen.
    int32_t pixelX = 0;
    int32_t pixelY = 0;
    int32_t imageX = 0;
    int32_t imageY = 0;
};

DeviceGlyphMap deviceGlyphMap(const DeviceGlyphPlacement& placement);
// x and y in 1/2048 pixel of the line, y upwards.
DevicePen deviceGlyphPen(const DeviceGlyphPlacement& placement, int32_t x, int32_t y);
GlyphImageKey deviceGlyphKey(const DeviceGlyphMap& map, const DevicePen& pen, uint32_t fontIdentity, uint32_t glyph,
                             int32_t currentSwfVersion, int32_t movieSwfVersion);

} // namespace coreplayer
