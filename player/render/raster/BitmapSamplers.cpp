/*
 * Reads runs of bitmap pixels along a stepped line, as WidePixels or straight into 16- or 32-bit
 * destination pixels. The functions at the end pick a sampler for a source format; the sampler
 * takes a SourceView once per call, then walk steps the 16.16 position and a small lambda writes
 * each pixel. Each sampler leaves the position just past its run, also when the bitmap has no
 * pixels, so that runs can follow one another. Positions are not clamped or wrapped, so callers
 * must keep each sampled pixel inside the bitmap.
 */
#include "player/render/raster/BitmapSamplers.h"

#include <algorithm>
#include <cstring>

#include "player/render/bitmap/BitmapFormat.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/raster/RasterTables.h"

namespace coreplayer {

namespace {

constexpr uint32_t kOpaqueAlpha = 0xff000000u;

// The locked pixels as one sampler call reads them: the guarded fields are
// checked once per call, not per pixel.
struct SourceView {
    const uint8_t* base;
    int64_t rowBytes;
    const uint32_t* palette;
    int32_t width;
    int32_t height;
};

bool viewOf(const BitmapSamplerRecord& record, SourceView& view)
{
    SBitmapCore& core = *record.core;
    view.base = core.pixels();
    if (!view.base)
        return false;
    view.rowBytes = core.rowBytes();
    view.width = core.width();
    view.height = core.height();
    // Stands in for a missing palette, so that the pixel loop needs no null test and reads word 0
    // for each index. It is static because the view keeps a pointer to it after this function
    // returns.
    static constexpr uint32_t kNoColors[BitmapPalette::kMaxColors] = {};
    const BitmapPalette* palette = core.format() == bmIndexed8 ? core.getPalette() : nullptr;
    view.palette = palette ? palette->colors : kNoColors;
    return true;
}

const uint8_t* rowAt(const SourceView& view, uint32_t y)
{
    // The row is multiplied in 64 bits, since row times rowBytes can pass the 32-bit range in a
    // large bitmap.
    return view.base + int64_t(int32_t(y) >> 16) * view.rowBytes;
}

int32_t columnOf(uint32_t x)
{
    // Going through a signed type makes the shift round down: 0x00028000, or 2.5, gives column 2,
    // and 0xffff8000, or -0.5, gives -1 rather than 65535.
    return int32_t(x) >> 16;
}

uint32_t expand555(uint16_t pixel)
{
    // The red and green tables hold their values already shifted into place, so the three entries
    // are simply joined.
    const RasterTables& t = rasterTables();
    return t.expand5To8Red[pixel >> 10 & 31] | t.expand5To8Green[pixel >> 5 & 31] | t.expand5To8[pixel & 31];
}

// One source pixel as a premultiplied 0xAARRGGBB word.
template <uint32_t Format>
uint32_t wordAt(const SourceView& view, const uint8_t* row, int32_t column)
{
    // The format is a template argument, so the choice is made at compile time and costs nothing
    // per pixel.
    if constexpr (Format == bmIndexed8) {
        return view.palette[row[column]];
    } else if constexpr (Format == bmRgb555) {
        uint16_t pixel;
        std::memcpy(&pixel, row + 2 * column, sizeof pixel);
        return expand555(pixel);
    } else {
        uint32_t word;
        std::memcpy(&word, row + 4 * column, sizeof word);
        return word;
    }
}

uint16_t pack555(uint32_t word)
{
    // Keeps the top five bits of each colour without rounding and drops alpha: 0xffff8040 becomes
    // 0x7c00 | 0x0200 | 0x0008 = 0x7e08.
    return uint16_t((word >> 9 & 0x7c00) | (word >> 6 & 0x03e0) | (word >> 3 & 0x001f));
}

// Serves both as the sampler for formats that are not read and as the way out of the others when
// there are no pixels. It does not touch the bitmap.
void zeroSampler(const BitmapSamplerRecord& record, int32_t position[2], int32_t count, WidePixel* out)
{
    std::fill_n(out, count, WidePixel{});
    position[0] = int32_t(uint32_t(position[0]) + uint32_t(record.a) * uint32_t(count));
    position[1] = int32_t(uint32_t(position[1]) + uint32_t(record.b) * uint32_t(count));
}

// Steps are unsigned so that the step past the last pixel cannot overflow.
template <typename Emit>
void walk(const BitmapSamplerRecord& record, int32_t position[2], int32_t count, Emit emit)
{
    uint32_t x = uint32_t(position[0]);
    uint32_t y = uint32_t(position[1]);
    // A negative step works through wrapping: 0x00050000 plus 0xffff0000, which is -1.0, gives
    // 0x00040000.
    const uint32_t a = uint32_t(record.a);
    const uint32_t b = uint32_t(record.b);
    for (int32_t i = 0; i < count; ++i) {
        emit(i, x, y);
        x += a;
        y += b;
    }
    position[0] = int32_t(x);
    position[1] = int32_t(y);
}

template <uint32_t Format>
void nearestSampler(const BitmapSamplerRecord& record, int32_t position[2], int32_t count, WidePixel* out)
{
    SourceView view;
    if (!viewOf(record, view)) {
        zeroSampler(record, position, count, out);
        return;
    }
    walk(record, position, count, [&](int32_t i, uint32_t x, uint32_t y) {
        out[i] = WidePixel::fromWord(wordAt<Format>(view, rowAt(view, y), columnOf(x)));
    });
}

// The four neighbours weighted by bits 8-15 of the position, two channels
// per word; the right and lower neighbours wrap to column and row 0.
template <uint32_t Format>
uint32_t bilinearWord(const SourceView& view, uint32_t x, uint32_t y)
{
    const int32_t column = columnOf(x);
    // The wrap matters at the last column and row, where the next pixel would lie outside the
    // bitmap. The upper left pixel is not wrapped and must be inside already.
    const int32_t right = column + 1 < view.width ? column + 1 : 0;
    const int32_t rowIndex = int32_t(y) >> 16;
    const uint8_t* row = view.base + int64_t(rowIndex) * view.rowBytes;
    const uint8_t* below = rowIndex + 1 < view.height ? row + view.rowBytes : view.base;
    const uint32_t fx = x >> 8 & 0xff;
    const uint32_t fy = y >> 8 & 0xff;
    const uint32_t w00 = (256 - fx) * (256 - fy) >> 8;
    const uint32_t w01 = fx * (256 - fy) >> 8;
    const uint32_t w10 = (256 - fx) * fy >> 8;
    // Takes what the other three lost in rounding, so the weights add up to exactly 256 and an
    // area of one colour keeps that colour. With fx and fy both 1 they are 254, 0, 0 and 2.
    const uint32_t w11 = 256 - w00 - w01 - w10;
    const uint32_t c00 = wordAt<Format>(view, row, column);
    const uint32_t c01 = wordAt<Format>(view, row, right);
    const uint32_t c10 = wordAt<Format>(view, below, column);
    const uint32_t c11 = wordAt<Format>(view, below, right);
    constexpr uint32_t kPair = 0x00ff00ff;
    // Each channel has 16 bits to itself, and the largest sum, 255 * 256 = 0xff00, fits without
    // running into its neighbour. After the shift the upper channel's fraction lies between the
    // two results, and the mask on return removes it.
    const uint32_t low = (w00 * (c00 & kPair) + w01 * (c01 & kPair) + w10 * (c10 & kPair) + w11 * (c11 & kPair)) >> 8;
    const uint32_t high = (w00 * (c00 >> 8 & kPair) + w01 * (c01 >> 8 & kPair) + w10 * (c10 >> 8 & kPair)
                           + w11 * (c11 >> 8 & kPair)) >> 8;
    return (low & kPair) | (high & kPair) << 8;
}

template <uint32_t Format>
void bilinearSampler(const BitmapSamplerRecord& record, int32_t position[2], int32_t count, WidePixel* out)
{
    SourceView view;
    if (!viewOf(record, view)) {
        zeroSampler(record, position, count, out);
        return;
    }
    walk(record, position, count,
         [&](int32_t i, uint32_t x, uint32_t y) { out[i] = WidePixel::fromWord(bilinearWord<Format>(view, x, y)); });
}

// A core whose pixels went while its fill was prepared paints transparent
// black, not whatever the destination held.
void clearDestination(const BitmapSamplerRecord& record, int32_t position[2], int32_t count, void* out,
                      size_t bytesPerPixel)
{
    std::memset(out, 0, size_t(count) * bytesPerPixel);
    position[0] = int32_t(uint32_t(position[0]) + uint32_t(record.a) * uint32_t(count));
    position[1] = int32_t(uint32_t(position[1]) + uint32_t(record.b) * uint32_t(count));
}

// An unscaled row of 32-bit pixels is a copy.
bool copiesConsecutive(const BitmapSamplerRecord& record)
{
    // With a step of exactly one pixel the fraction never changes, so the columns follow one
    // another without a gap, whatever fraction the run starts at.
    return record.a == 0x10000 && record.b == 0;
}

template <uint32_t Format>
void directSampler32(const BitmapSamplerRecord& record, int32_t position[2], int32_t count, void* out)
{
    SourceView view;
    auto* words = static_cast<uint32_t*>(out);
    if (!viewOf(record, view)) {
        clearDestination(record, position, count, out, 4);
        return;
    }
    if (Format == bmArgb32 && copiesConsecutive(record)) {
        const uint8_t* row = rowAt(view, uint32_t(position[1]));
        // Reads count pixels in one go, so the whole run has to fit in the row from this column
        // on.
        std::memcpy(words, row + 4 * columnOf(uint32_t(position[0])), size_t(count) * 4);
        // The copy brings the source's alpha along, while this sampler promises opaque pixels on
        // both of its paths.
        for (int32_t i = 0; i < count; ++i)
            words[i] |= kOpaqueAlpha;
        // The vertical step is 0 here, so position[1] already has its final value.
        position[0] = int32_t(uint32_t(position[0]) + 0x10000u * uint32_t(count));
        return;
    }
    walk(record, position, count, [&](int32_t i, uint32_t x, uint32_t y) {
        // Alpha is forced on and the colour is not rescaled, so a fully transparent word 0 comes
        // out as opaque black.
        words[i] = wordAt<Format>(view, rowAt(view, y), columnOf(x)) | kOpaqueAlpha;
    });
}

template <uint32_t Format>
void directSampler16(const BitmapSamplerRecord& record, int32_t position[2], int32_t count, void* out)
{
    SourceView view;
    auto* pixels = static_cast<uint8_t*>(out);
    if (!viewOf(record, view)) {
        clearDestination(record, position, count, out, 2);
        return;
    }
    walk(record, position, count, [&](int32_t i, uint32_t x, uint32_t y) {
        const uint8_t* row = rowAt(view, y);
        uint16_t pixel;
        // Source and destination share this layout, so the pixel passes through unchanged, its top
        // bit included. The other formats go through a 32-bit word first.
        if constexpr (Format == bmRgb555)
            std::memcpy(&pixel, row + 2 * columnOf(x), sizeof pixel);
        else
            pixel = pack555(wordAt<Format>(view, row, columnOf(x)));
        std::memcpy(pixels + 2 * i, &pixel, sizeof pixel);
    });
}

void directBilinearSampler32(const BitmapSamplerRecord& record, int32_t position[2], int32_t count, void* out)
{
    SourceView view;
    auto* words = static_cast<uint32_t*>(out);
    if (!viewOf(record, view)) {
        clearDestination(record, position, count, out, 4);
        return;
    }
    walk(record, position, count, [&](int32_t i, uint32_t x, uint32_t y) {
        words[i] = bilinearWord<bmArgb32>(view, x, y) | kOpaqueAlpha;
    });
}

} // namespace

// Never null: a format that is not read gets a sampler that writes transparent black, so callers
// can use the result untested. bilinearSamplerFor keeps the same rule.
WideSampler nearestSamplerFor(uint32_t format)
{
    switch (format) {
    case bmIndexed8:
        return nearestSampler<bmIndexed8>;
    case bmRgb555:
        return nearestSampler<bmRgb555>;
    case bmArgb32:
        return nearestSampler<bmArgb32>;
    default:
        return zeroSampler;
    }
}

WideSampler bilinearSamplerFor(uint32_t format)
{
    switch (format) {
    case bmIndexed8:
        return bilinearSampler<bmIndexed8>;
    case bmRgb555:
        return bilinearSampler<bmRgb555>;
    case bmArgb32:
        return bilinearSampler<bmArgb32>;
    default:
        return zeroSampler;
    }
}

// Null for a format without a direct sampler, so the caller must test the result before using it.
// The same holds for the two functions below.
DirectSampler directSampler16For(uint32_t format)
{
    switch (format) {
    case bmIndexed8:
        return directSampler16<bmIndexed8>;
    case bmRgb555:
        return directSampler16<bmRgb555>;
    case bmArgb32:
        return directSampler16<bmArgb32>;
    default:
        return nullptr;
    }
}

DirectSampler directSampler32For(uint32_t format)
{
    switch (format) {
    case bmIndexed8:
        return directSampler32<bmIndexed8>;
    case bmRgb555:
        return directSampler32<bmRgb555>;
    case bmArgb32:
        return directSampler32<bmArgb32>;
    default:
        return nullptr;
    }
}

DirectSampler directBilinearSampler32For(uint32_t format)
{
    // Direct smoothing exists for 32-bit sources alone; the indexed and 555 formats are smoothed
    // through bilinearSamplerFor.
    return format == bmArgb32 ? directBilinearSampler32 : nullptr;
}

} // namespace coreplayer
