/*
 * Turns a colour transform into per-channel lookups and applies them to runs of premultiplied
 * pixels in place. The build step picks a mode from the movie version, the transform and whether
 * the pixels may be transparent; the apply step follows that mode alone. Alpha-only transforms
 * scale all four channels by one factor, transparent pixels are divided by their alpha, looked up
 * and multiplied by the new alpha, and opaque ones are looked up directly. A false result from the
 * build leaves the table unwritten, so it must not be applied.
 */
#include "player/render/raster/ColorTransformTable.h"

#include <algorithm>

#include "player/render/raster/RasterTables.h"

namespace coreplayer {

namespace {

constexpr int32_t kAlphaOnlyVersion = 7;

bool isIdentity(const ColorTransform& t)
{
    // Multipliers are in 1/256 units, so 256 means unchanged.
    for (const ColorTransform::Pair* pair : {&t.alpha, &t.red, &t.green, &t.blue}) {
        if (pair->multiplier != 256 || pair->offset != 0)
            return false;
    }
    return true;
}

bool isAlphaOnly(const ColorTransform& t)
{
    return t.alpha.multiplier <= 256 && t.red.multiplier == 256 && t.green.multiplier == 256
           && t.blue.multiplier == 256 && t.alpha.offset == 0 && t.red.offset == 0 && t.green.offset == 0
           && t.blue.offset == 0;
}

void buildChannelTable(uint8_t* table, const ColorTransform::Pair& pair)
{
    // Walks offset + v * multiplier / 256 by repeated addition in 1/256 units. With multiplier 128
    // and offset 10, entry 200 is (2560 + 25600) >> 8 = 110.
    int32_t value = pair.offset * 256;
    for (int32_t v = 0; v < 256; ++v) {
        table[v] = uint8_t(std::clamp(value >> 8, 0, 255));
        value += pair.multiplier;
    }
}

void storePairs(ColorTransformTable& out, const ColorTransform& t)
{
    out.blueMultiplier = t.blue.multiplier;
    out.greenMultiplier = t.green.multiplier;
    out.redMultiplier = t.red.multiplier;
    out.alphaMultiplier = t.alpha.multiplier;
    out.blueOffset = t.blue.offset;
    out.greenOffset = t.green.offset;
    out.redOffset = t.red.offset;
    out.alphaOffset = t.alpha.offset;
}

void scaleAllChannels(const ColorTransformTable& table, WidePixel* run, int32_t count)
{
    // The factor must lie in 0..256, or one channel's product would run into its neighbour;
    // buildColorTransformTable keeps to that range. A factor of 128 turns 200 into 100.
    const uint32_t factor = uint32_t(table.alphaMultiplier);
    for (int32_t i = 0; i < count; ++i) {
        WidePixel& p = run[i];
        const uint32_t low = ((uint32_t(p.green) << 16 | p.blue) * factor >> 8) & 0x00ff00ff;
        const uint32_t high = ((uint32_t(p.alpha) << 16 | p.red) * factor >> 8) & 0x00ff00ff;
        p = WidePixel{uint16_t(low), uint16_t(low >> 16), uint16_t(high), uint16_t(high >> 16)};
    }
}

void transformPremultiplied(const ColorTransformTable& table, WidePixel* run, int32_t count)
{
    const uint32_t* reciprocal = rasterTables().reciprocal255;
    for (int32_t i = 0; i < count; ++i) {
        WidePixel& p = run[i];
        const uint32_t a = p.alpha & 0xff;
        const uint32_t newAlpha = table.alpha[a];
        // Leaving here also keeps a source alpha of 0 away from the reciprocal, since
        // buildAllChannelTables maps alpha 0 to 0.
        if (newAlpha == 0) {
            p = WidePixel{};
            continue;
        }
        const auto channel = [&](uint16_t c, const uint8_t* lookup) {
            // The mask keeps the index within the 256 entries even if a channel exceeds its alpha.
            const uint32_t straight = a < 255 ? ((c * reciprocal[a]) & 0xffff) >> 8 : (c & 0xff);
            // Adding 1 lets full alpha keep the looked-up value: 256 * 200 >> 8 = 200, while new
            // alpha 127 gives 128 * 200 >> 8 = 100.
            return uint16_t(((newAlpha + 1) * lookup[straight]) >> 8);
        };
        p = WidePixel{channel(p.blue, table.blue), channel(p.green, table.green), channel(p.red, table.red),
                      uint16_t(newAlpha)};
    }
}

} // namespace

bool buildColorTransformTable(int32_t swfVersion, const ColorTransform* transform, bool transparent,
                              ColorTransformTable& out)
{
    if (!transform || isIdentity(*transform))
        return false;
    const ColorTransform& t = *transform;
    // Below version 7 the same transform goes through the full tables instead.
    const bool alphaOnly = swfVersion >= kAlphaOnlyVersion && isAlphaOnly(t);
    if (alphaOnly && t.alpha.multiplier == 256)
        return false;
    // With neither condition met alpha 255 stays 255, so opaque pixels need no division or
    // multiplication by alpha.
    const bool lowersAlpha = t.alpha.multiplier < 256 || t.alpha.offset < 0;
    out.mode = uint8_t(lowersAlpha || transparent ? ColorTransformTable::kTransparent : ColorTransformTable::kOpaque);
    // Only the mode and the alpha multiplier are set on this path; the lookups and the other pairs
    // stay unwritten and must not be read.
    if (alphaOnly) {
        out.mode = ColorTransformTable::kAlphaOnly;
        // A negative multiplier would wrap the two-channel products into
        // garbage; it hides the pixel, as the full tables would.
        out.alphaMultiplier = std::max<int16_t>(t.alpha.multiplier, 0);
        return true;
    }
    buildAllChannelTables(t, out.mode, out);
    return true;
}

void buildAllChannelTables(const ColorTransform& transform, uint8_t mode, ColorTransformTable& out)
{
    out.mode = mode;
    storePairs(out, transform);
    buildChannelTable(out.red, transform.red);
    buildChannelTable(out.green, transform.green);
    buildChannelTable(out.blue, transform.blue);
    buildChannelTable(out.alpha, transform.alpha);
    // A positive alpha offset must not make empty pixels visible: an offset of 50 would otherwise
    // give them alpha 50.
    out.alpha[0] = 0;
}

void applyColorTransformTable(const ColorTransformTable& table, WidePixel* run, int32_t count)
{
    switch (table.mode) {
    case ColorTransformTable::kAlphaOnly:
        scaleAllChannels(table, run, count);
        break;
    case ColorTransformTable::kTransparent:
    case ColorTransformTable::kTransparentAlt:
        transformPremultiplied(table, run, count);
        break;
    default:
        for (int32_t i = 0; i < count; ++i) {
            WidePixel& p = run[i];
            p = WidePixel{table.blue[p.blue & 0xff], table.green[p.green & 0xff], table.red[p.red & 0xff],
                          table.alpha[p.alpha & 0xff]};
        }
        break;
    }
}

} // namespace coreplayer
