/*
 * Averages the source pixels under each output pixel of a reduced bitmap fill. areaAverageSpan
 * gathers the bitmap's fields once with sourceOf, then calls averageAt for each output pixel,
 * which walks the covered cells, weighs them with cellWeight and reads them through AreaSource.
 * The footprint has the same size for the whole span; only its start moves. Positions and steps
 * are 16.16 fixed point, widened to 64 bits so that start plus span cannot overflow.
 */
#include "player/render/raster/AreaAverageSampler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "player/render/bitmap/BitmapFormat.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/bitmap/WeightedPixelSum.h"
#include "player/render/raster/FillRecords.h"
#include "player/render/raster/RColor.h"
#include "player/render/raster/RasterTables.h"

namespace coreplayer {

namespace {

constexpr int32_t kOne = 0x10000;

// The locked pixels of one call, read in the core's own format.
struct AreaSource {
    const uint8_t* base;
    int64_t rowBytes;
    int32_t width;
    int32_t height;
    uint32_t format;
    const BitmapPalette* palette;
    bool clipped;
    // Transparent source pixels count towards an opaque fill's average
    // only when the fill is transparent itself.
    bool transparentFill;

    // Pixels of a format that is not sampled are transparent black.
    uint32_t word(int32_t column, int32_t row) const
    {
        const uint8_t* line = base + row * rowBytes;
        switch (format) {
        case bmIndexed8:
            return palette ? palette->colors[line[column]] : 0;
        case bmRgb555: {
            uint16_t pixel;
            // Copied bytewise, since a row's address need not be aligned for the pixel type.
            std::memcpy(&pixel, line + 2 * column, sizeof pixel);
            const RasterTables& t = rasterTables();
            return 0xff000000u | t.expand5To8[pixel >> 10 & 31] << 16 | t.expand5To8[pixel >> 5 & 31] << 8
                   | t.expand5To8[pixel & 31];
        }
        case bmArgb32: {
            uint32_t pixel;
            std::memcpy(&pixel, line + 4 * column, sizeof pixel);
            return pixel;
        }
        default:
            return 0;
        }
    }

    int32_t column(int64_t index) const { return place(index, width); }
    int32_t row(int64_t index) const { return place(index, height); }

    // Brings any cell index into the bitmap. With size 10, index -1 gives 0 when clipped and 9
    // when repeated; the remainder of a negative number is negative in C++, hence the added size.
    // size must be above 0, which sourceOf makes sure of.
    int32_t place(int64_t index, int32_t size) const
    {
        if (clipped)
            return int32_t(std::clamp<int64_t>(index, 0, size - 1));
        const int64_t wrapped = index % size;
        return int32_t(wrapped < 0 ? wrapped + size : wrapped);
    }
};

bool sourceOf(const BitmapSamplerRecord& record, AreaSource& source)
{
    SBitmapCore& core = *record.core;
    source.base = core.pixels();
    source.width = core.width();
    source.height = core.height();
    if (!source.base || source.width <= 0 || source.height <= 0)
        return false;
    source.rowBytes = core.rowBytes();
    source.format = core.format();
    source.palette = source.format == bmIndexed8 ? core.getPalette() : nullptr;
    // A record without an owner is treated as repeated and opaque.
    const BitmapFill* fill = record.owner ? record.owner->bitmapFill() : nullptr;
    source.clipped = fill && (fill->fillType & BitmapFill::kClipped);
    source.transparentFill = record.owner && record.owner->blend() != RColor::kOpaque;
    return true;
}

// The weight of cell `index` among first..last: the first cell loses the
// start's fraction, the last one keeps the end's.
uint32_t cellWeight(int64_t index, int64_t first, int64_t last, int64_t start, int64_t end)
{
    // A footprint from 0.5 to 3.0 covers cells 0 to 3 with weights 127, 256, 256 and 0, so an end
    // exactly on a cell's edge adds nothing from that cell. When first and last are the same cell,
    // this test wins and the end's fraction is not used.
    if (index == first)
        return 255 - uint32_t(start >> 8 & 0xff);
    if (index == last)
        return uint32_t(end >> 8 & 0xff);
    return 256;
}

WidePixel averageAt(const AreaSource& source, int64_t x, int64_t y, int64_t spanX, int64_t spanY)
{
    const int64_t firstColumn = x >> 16, lastColumn = (x + spanX) >> 16;
    const int64_t firstRow = y >> 16, lastRow = (y + spanY) >> 16;
    WeightedPixelSum sum;
    for (int64_t r = firstRow; r <= lastRow; ++r) {
        const uint32_t rowWeight = cellWeight(r, firstRow, lastRow, y, y + spanY);
        const int32_t row = source.row(r);
        for (int64_t c = firstColumn; c <= lastColumn; ++c) {
            const uint32_t word = source.word(source.column(c), row);
            if (!source.transparentFill && word >> 24 == 0)
                continue;
            // Both weights are at most 256, so the product fits 32 bits and the shift brings it
            // back to at most 256: 127 * 256 >> 8 is 127.
            const uint64_t weight = rowWeight * cellWeight(c, firstColumn, lastColumn, x, x + spanX) >> 8;
            sum.add(word, weight);
        }
    }
    if (sum.hasAlpha())
        return sum.average();
    // Formats that are not sampled paint transparent black rather than
    // leave whatever the run held.
    const bool sampled = source.format == bmIndexed8 || source.format == bmRgb555 || source.format == bmArgb32;
    // A transparent fill whose weighed pixels carry no alpha stays transparent. An opaque fill
    // gets past this test when each covered pixel was skipped, and then takes one source pixel
    // instead of an average.
    if ((sum.weightSum != 0 && source.transparentFill) || !sampled)
        return WidePixel{};
    const auto nearest = [](int64_t index, int32_t size) { return int32_t(std::clamp<int64_t>(index, 0, size - 1)); };
    return WidePixel::fromWord(source.word(nearest(firstColumn, source.width), nearest(firstRow, source.height)));
}

} // namespace

bool minifies(const BitmapSamplerRecord& record)
{
    // Widened before abs, because the lowest int32_t has no positive counterpart. A step of
    // exactly one source pixel does not count as smaller.
    return std::max(std::abs(int64_t(record.a)), std::abs(int64_t(record.c))) > kOne
           || std::max(std::abs(int64_t(record.b)), std::abs(int64_t(record.d))) > kOne;
}

void areaAverageSpan(const BitmapSamplerRecord& record, int32_t position[2], int32_t count, WidePixel* out)
{
    AreaSource source;
    if (minifies(record) && !sourceOf(record, source)) {
        std::fill_n(out, count, WidePixel{});
    } else if (minifies(record)) {
        // The footprint takes the larger of the steps along and across the output row, so a
        // rotated fill is averaged over an upright box.
        const int64_t spanX = std::max(std::abs(int64_t(record.a)), std::abs(int64_t(record.c)));
        const int64_t spanY = std::max(std::abs(int64_t(record.b)), std::abs(int64_t(record.d)));
        for (int32_t i = 0; i < count; ++i) {
            out[i] = averageAt(source, position[0] + int64_t(record.a) * i, position[1] + int64_t(record.b) * i, spanX,
                               spanY);
        }
    }
    // The position moves on even if nothing was written, so the next span starts in the right
    // place. Unsigned arithmetic makes an overflow wrap, where signed would be undefined.
    position[0] = int32_t(uint32_t(position[0]) + uint32_t(record.a) * uint32_t(count));
    position[1] = int32_t(uint32_t(position[1]) + uint32_t(record.b) * uint32_t(count));
}

} // namespace coreplayer
