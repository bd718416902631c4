/*
 * Maps a glyph's layout position to a snapped device pen and builds the cache key for its image.
 * The key takes only the fraction of the pen, so glyphs at x = 10.25 and 57.25 can share an image;
 * the whole pixels stay in the pen for drawing.
 */
#include "player/text/glyph/DeviceGlyphPens.h"

#include <cmath>

#include "player/text/glyph/SGlyphfieldRenderer.h"
#include "player/text/glyph/SaturatingConversion.h"

namespace coreplayer {

namespace {

constexpr float kLayoutUnitsPerPixel = 2048;
// Set in the first word of every device glyph's key, which outlined
// images never have.
constexpr uint32_t kDeviceGlyphKey = 0x10000;

// Leaves at most four phases per axis, which bounds the number of images per glyph.
float toQuarterPixel(float value) { return std::nearbyint(value * 4) / 4; }

// Subtracting the floor keeps the fraction positive: -0.25 gives 0.75.
uint32_t fraction16(float value) { return fixed16Word(value - std::floor(value)) & 0xFFFF; }

} // namespace

DeviceGlyphMap deviceGlyphMap(const DeviceGlyphPlacement& placement)
{
    DeviceGlyphMap map;
    map.a = int32_t(fixed16Word(placement.emA));
    map.b = int32_t(fixed16Word(placement.emB));
    map.c = int32_t(fixed16Word(placement.emC));
    map.d = int32_t(fixed16Word(placement.emD));
    map.pureScale = placement.b == 0 && placement.c == 0;
    map.wholePixelX = placement.wholePixelX;
    map.wholePixelY = placement.wholePixelY;
    return map;
}

DevicePen deviceGlyphPen(const DeviceGlyphPlacement& placement, int32_t x, int32_t y)
{
    // Layout y points up and device y down, hence the sign.
    const float lineX = float(x) / kLayoutUnitsPerPixel, lineY = -float(y) / kLayoutUnitsPerPixel;
    DevicePen pen;
    pen.x = toQuarterPixel(placement.a * lineX + placement.c * lineY + placement.tx);
    pen.y = toQuarterPixel(placement.b * lineX + placement.d * lineY + placement.ty);
    const bool pureScale = placement.b == 0 && placement.c == 0;
    // An unrotated, unskewed map keeps its quarter pixels in x even when whole pixels are asked
    // for; y has no such exception.
    if (!pureScale && placement.wholePixelX)
        pen.x = std::nearbyint(pen.x);
    if (placement.wholePixelY)
        pen.y = std::nearbyint(pen.y);
    pen.pixelX = saturatingFloor(pen.x);
    pen.pixelY = saturatingFloor(pen.y);
    // The font engine places its images on whole pixels.
    pen.imageX = saturatingFloor(double(pen.x) + 0.5);
    // Halves go up here, unlike in nearbyint: a pen at 2.5 has pixel 2 and image pixel 3.
    pen.imageY = saturatingFloor(double(pen.y) + 0.5);
    return pen;
}

GlyphImageKey deviceGlyphKey(const DeviceGlyphMap& map, const DevicePen& pen, uint32_t fontIdentity, uint32_t glyph,
                             int32_t currentSwfVersion, int32_t movieSwfVersion)
{
    // Zeroing matters because words 8 and 10 are not set below.
    GlyphImageKey key{};
    key.words[0] = kDeviceGlyphKey | (map.wholePixelX ? 1u : 0u) | (map.wholePixelY ? 2u : 0u);
    key.words[1] = fontIdentity;
    key.words[2] = glyph;
    key.words[3] = fraction16(pen.x) << 16 | fraction16(pen.y);
    key.words[4] = uint32_t(map.a);
    key.words[5] = uint32_t(map.b);
    key.words[6] = uint32_t(map.c);
    key.words[7] = uint32_t(map.d);
    key.words[9] = uint32_t(currentSwfVersion) << 16 | (uint32_t(movieSwfVersion) & 0xFFFF);
    key.words[11] = 1;
    return key;
}

} // namespace coreplayer
