/*
 * Helpers that the kernels share over a record: picking a displacement channel, the reach factor
 * of a blur quality, and a one-time scan of the displacement map whose result is stored in the
 * record.
 */
#include "player/render/filters/FilterRecord.h"

#include <algorithm>
#include <cstdlib>

#include "player/geom/ArgbColor.h"
#include "player/render/bitmap/BitmapDataCore.h"

namespace coreplayer {

uint8_t displacementChannel(uint32_t argb, int32_t component)
{
    // The component must equal one channel value exactly; a combination such as 3 falls to the
    // default.
    switch (component) {
    case FilterRecord::kRed:
        return uint8_t(argb >> 16);
    case FilterRecord::kGreen:
        return uint8_t(argb >> 8);
    case FilterRecord::kBlue:
        return uint8_t(argb);
    case FilterRecord::kAlpha:
        return uint8_t(argb >> 24);
    default:
        return 128;
    }
}

float blurQualityFactor(int32_t quality)
{
    static constexpr float kFactors[] = {0.0f, 1.0f, 2.1f, 2.7f, 3.1f, 3.5f, 3.8f, 4.0f, 4.2f, 4.4f, 4.6f};
    // Past the table the division is done in integers: quality 15 gives 7.0, not 7.5.
    if (quality < 0 || quality > 10)
        return float(quality / 2);
    return kFactors[quality];
}

void scanDisplacementMap(FilterRecord& record)
{
    // Later changes to the map or its components go unnoticed until scanned is cleared.
    if (record.scanned)
        return;
    record.maxDisplacementX = 0;
    record.maxDisplacementY = 0;
    BitmapDataCore* map = record.map;
    if (map && map->pixelWords()) {
        for (int32_t y = 0; y < map->height(); ++y) {
            const uint32_t* row = map->rowAddress(y);
            for (int32_t x = 0; x < map->width(); ++x) {
                // Premultiplied channels shrink with alpha, so they are undone before measuring.
                const uint32_t straight = map->transparent() ? unpremultiplyArgb(row[x]) : row[x];
                record.maxDisplacementX =
                    std::max(record.maxDisplacementX, std::abs(int32_t(displacementChannel(straight, record.componentX)) - 128));
                record.maxDisplacementY =
                    std::max(record.maxDisplacementY, std::abs(int32_t(displacementChannel(straight, record.componentY)) - 128));
            }
        }
    }
    // Also set for a missing map, which leaves both maxima at 0.
    record.scanned = true;
}

} // namespace coreplayer
