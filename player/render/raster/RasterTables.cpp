/*
 * Computes the rasterizer's lookup tables into one process-wide object. Both entry points go
 * through the same once flag, so threads that arrive together wait for a single build and later
 * calls find it finished. A caller may therefore take the accessor's reference without an earlier
 * init call.
 */
#include "player/render/raster/RasterTables.h"

#include <algorithm>
#include <mutex>

#include "player/render/bitmap/CpuCount.h"

namespace coreplayer {

namespace {

RasterTables g_rasterTables;
std::once_flag g_rasterTablesBuilt;

constexpr uint8_t kDitherMatrix[16] = {7, 0, 5, 1, 2, 6, 4, 3, 4, 3, 7, 2, 0, 6, 1, 5};

// Entries 12 and 28 repeat their predecessors: stored pixels and content
// were made against exactly these values.
uint32_t expand5(int32_t i)
{
    if (i == 0)
        return 0;
    if (i == 12 || i == 28)
        return 8 * (i - 1) + 7;
    return 8 * uint32_t(i) + 7;
}

void fillReciprocals(RasterTables& t)
{
    // Starts at 1 to avoid dividing by zero; entry 0 keeps its initial 0, so alpha 0 turns a
    // channel into 0.
    for (uint32_t i = 1; i < 256; ++i)
        t.reciprocal255[i] = 65280 / i;
    for (uint32_t i = 1; i <= 512; ++i) {
        t.reciprocal24[i] = 16777216 / i;
        t.reciprocalFloat[i] = 1.0f / float(i);
    }
}

void fillPixelTables(RasterTables& t)
{
    std::copy(std::begin(kDitherMatrix), std::end(kDitherMatrix), t.ditherMatrix4x4);
    for (uint32_t i = 0; i <= 32; ++i) {
        // A channel of 255 with dither 7 gives 262 >> 3 = 32; unclamped, 32 << 5 would set red's
        // lowest bit.
        const uint32_t level = std::min(i, 31u);
        t.pack555Red[i] = uint16_t(level << 10);
        t.pack555Green[i] = uint16_t(level << 5);
        t.pack555Blue[i] = uint8_t(level);
    }
    for (int32_t i = 0; i < 32; ++i) {
        t.expand5To8[i] = expand5(i);
        t.expand5To8Red[i] = 0xff000000u | expand5(i) << 16;
        t.expand5To8Green[i] = expand5(i) << 8;
    }
}

void buildRasterTables()
{
    g_rasterTables.threadCount = std::clamp(getCpuCount(), 1, kMaxRasterThreads);
    fillReciprocals(g_rasterTables);
    fillPixelTables(g_rasterTables);
}

} // namespace

void initRasterTables()
{
    std::call_once(g_rasterTablesBuilt, buildRasterTables);
}

const RasterTables& rasterTables()
{
    initRasterTables();
    return g_rasterTables;
}

} // namespace coreplayer
