/*
 * Copies a rectangle of pixels between surfaces of three formats, optionally through a 32-bit
 * mask. The public entry clips source, destination and mask rectangles against each other, locks
 * the surfaces, and gathers first-pixel addresses, strides and two row converters in one CopyRows
 * record. That record drives a per-row loop, run either on the calling thread or in bands of rows.
 * A row goes straight from source to destination through one converter, unless a mask or an
 * overlap within one surface sends it through a scratch row first. The converter table is indexed
 * by format codes, so formats must be checked before it is used.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "player/render/raster/RasterTables.h"
#include "player/render/surface/PixelSource.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/render/surface/SurfaceRowBands.h"

namespace coreplayer {

namespace {

// A run of count pixels from source to destination; the destination's row
// y and column x of the first pixel pick the dither of 16-bit results.
using RowConverter = void (*)(void* destination, const void* source, int32_t count, int32_t y, int32_t x);

uint32_t* words(void* row)
{
    return static_cast<uint32_t*>(row);
}

const uint32_t* words(const void* row)
{
    return static_cast<const uint32_t*>(row);
}

uint16_t* halfWords(void* row)
{
    return static_cast<uint16_t*>(row);
}

const uint16_t* halfWords(const void* row)
{
    return static_cast<const uint16_t*>(row);
}

void copyRow16(void* destination, const void* source, int32_t count, int32_t, int32_t)
{
    std::memmove(destination, source, size_t(count) * 2);
}

void copyRow32(void* destination, const void* source, int32_t count, int32_t, int32_t)
{
    std::memmove(destination, source, size_t(count) * 4);
}

void opaqueRow32(void* destination, const void* source, int32_t count, int32_t, int32_t)
{
    uint32_t* to = words(destination);
    const uint32_t* from = words(source);
    for (int32_t i = 0; i < count; ++i)
        to[i] = from[i] | 0xff000000;
}

// The top bit of the 16-bit pixel is ignored and alpha is always 255. For example 0x7c00 gives red
// index 31 and green and blue index 0.
uint32_t expand555(const RasterTables& t, uint32_t pixel)
{
    return 0xff000000 | t.expand5To8[(pixel >> 10) & 31] << 16 | t.expand5To8[(pixel >> 5) & 31] << 8
           | t.expand5To8[pixel & 31];
}

void expandRow16To32(void* destination, const void* source, int32_t count, int32_t, int32_t)
{
    const RasterTables& t = rasterTables();
    uint32_t* to = words(destination);
    const uint16_t* from = halfWords(source);
    for (int32_t i = 0; i < count; ++i)
        to[i] = expand555(t, from[i]);
}

// The 4x4 pattern repeats over the destination: row 5, column 2 reads entry 1 * 4 + 2 = 6. Callers
// must pass destination coordinates, not offsets into a band, or the pattern would jump where
// bands meet.
uint8_t ditherAt(const RasterTables& t, int32_t y, int32_t x)
{
    return t.ditherMatrix4x4[(y & 3) * 4 + (x & 3)];
}

// Each channel already holds its dither; the tables saturate at 31.
uint16_t pack555(const RasterTables& t, uint32_t red, uint32_t green, uint32_t blue)
{
    // A channel plus its dither can pass 255, so the index can reach 32: 250 + 6 = 256, and 256 >>
    // 3 = 32. The min keeps larger sums from reading past that entry.
    return uint16_t(t.pack555Red[std::min(red >> 3, 32u)] | t.pack555Green[std::min(green >> 3, 32u)]
                    | t.pack555Blue[std::min(blue >> 3, 32u)]);
}

// The sums are left unclamped on purpose; pack555 limits them. The word's alpha is dropped.
uint16_t packDithered(const RasterTables& t, uint32_t word, uint32_t dither)
{
    return pack555(t, ((word >> 16) & 0xff) + dither, ((word >> 8) & 0xff) + dither, (word & 0xff) + dither);
}

void packRow32To16(void* destination, const void* source, int32_t count, int32_t y, int32_t x)
{
    const RasterTables& t = rasterTables();
    uint16_t* to = halfWords(destination);
    const uint32_t* from = words(source);
    for (int32_t i = 0; i < count; ++i)
        to[i] = packDithered(t, from[i], ditherAt(t, y, x + i));
}

// Premultiplied source over a 1-5-5-5 destination, the destination's
// channels widened to 8 bits and scaled by what the source leaves.
void blendRow32Over16(void* destination, const void* source, int32_t count, int32_t y, int32_t x)
{
    const RasterTables& t = rasterTables();
    uint16_t* to = halfWords(destination);
    const uint32_t* from = words(source);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t s = from[i];
        const uint32_t a = s >> 24;
        const uint32_t dither = ditherAt(t, y, x + i);
        if (a == 0)
            continue;
        if (a == 255) {
            to[i] = packDithered(t, s, dither);
            continue;
        }
        // Alpha is 1 to 254 here, so the weight is 2 to 255. With alpha 128 a widened destination
        // channel of 200 contributes 200 * 128 >> 8 = 100, to which the source channel and the
        // dither are added.
        const uint32_t w = 256 - a;
        const uint32_t d = to[i];
        const auto channel = [&](int32_t sourceShift, int32_t destinationShift) {
            return dither + ((t.expand5To8[(d >> destinationShift) & 31] * w) >> 8) + ((s >> sourceShift) & 0xff);
        };
        to[i] = pack555(t, channel(16, 10), channel(8, 5), channel(0, 0));
    }
}

// Premultiplied source over the destination, two channels per multiply.
void blendRow32Over32(void* destination, const void* source, int32_t count, int32_t, int32_t)
{
    uint32_t* to = words(destination);
    const uint32_t* from = words(source);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t s = from[i];
        const uint32_t a = s >> 24;
        if (a == 0)
            continue;
        if (a == 255) {
            to[i] = s;
            continue;
        }
        // With alpha a, a destination channel of 255 scales to 255 - a, so adding a premultiplied
        // source channel, which is at most a, never carries into the next channel. With a = 128
        // that is 127 + 128 = 255. The same sum keeps the alpha of an opaque destination at 255.
        const uint32_t w = 256 - a;
        const uint32_t d = to[i];
        // Red and blue sit 16 bits apart, so each product has room for its 16 bits and one
        // multiply serves both.
        const uint32_t redBlue = ((d & 0x00ff00ff) * w >> 8) & 0x00ff00ff;
        // Alpha and green are shifted down before the multiply, which leaves their high bytes
        // already in place; no shift back is needed.
        const uint32_t alphaGreen = ((d >> 8) & 0x00ff00ff) * w & 0xff00ff00;
        to[i] = (redBlue | alphaGreen) + s;
    }
}

// [destination format][source format].
constexpr RowConverter kRowConverters[3][3] = {
    {copyRow16, packRow32To16, blendRow32Over16},
    {expandRow16To32, copyRow32, blendRow32Over32},
    {expandRow16To32, opaqueRow32, blendRow32Over32},
};

// Both formats index the table directly and must have passed isPixelFormat. The replace flag
// matters only between two premultiplied surfaces, where it turns the blend into a plain copy.
RowConverter rowConverter(uint32_t destination, uint32_t source, bool replace)
{
    if (replace && destination == kPlatformPremultiplied32 && source == kPlatformPremultiplied32)
        return copyRow32;
    return kRowConverters[destination][source];
}

bool isPixelFormat(uint32_t format)
{
    return format <= kPlatformPremultiplied32;
}

bool is32Bit(uint32_t format)
{
    return format == kPlatformOpaque32 || format == kPlatformPremultiplied32;
}

bool isEmpty(const SRECT& r)
{
    return r.xmin >= r.xmax || r.ymin >= r.ymax;
}

// Edges are half-open, so rectangles that merely touch do not overlap.
bool overlaps(const SRECT& a, const SRECT& b)
{
    return a.xmin < b.xmax && b.xmin < a.xmax && a.ymin < b.ymax && b.ymin < a.ymax;
}

// Moves the edge of a that lies outside b's onto it, and c's matching edge
// by as much.
void agreeOnEdge(int32_t& a, int32_t& b, int32_t& c, int32_t& d, bool lowEdge)
{
    // For a low edge with a = 2, b = 5 and c = 10, c becomes 13 and a becomes 5. The companion
    // edge has to move first, because the distance is taken from the old value of a.
    if (lowEdge ? a < b : a > b) {
        c += b - a;
        a = b;
    } else if (lowEdge ? b < a : b > a) {
        d += a - b;
        b = a;
    }
}

// Copies of this many pixels or fewer stay on the calling thread: waking
// workers would cost more than it gains.
constexpr int64_t kMaxUnbandedPixels = 65536;

// The addresses are those of the first pixels of the clipped rectangles, so row y of source,
// destination and mask lies y steps from each. Bands share one record and only read it.
struct CopyRows {
    uint8_t* destination;
    int32_t destinationStep;
    const uint8_t* source;
    int32_t sourceStep;
    const uint8_t* mask;
    int32_t maskStep;
    // The destination's first pixel, for the dither of 16-bit rows.
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    // Fills the scratch row from the source row first when set.
    RowConverter toScratch;
    RowConverter convert;
    bool masked;
    bool sameSurface;
};

// A copy within one surface reads each row before it is overwritten: rows
// go bottom-up when the content moves down, and each row passes through the
// scratch row. A masked row is made premultiplied and scaled there first.
void copyRowBand(void* data, int32_t firstRow, int32_t rowCount)
{
    const CopyRows& rows = *static_cast<const CopyRows*>(data);
    std::vector<uint32_t> scratch(rows.toScratch ? size_t(rows.width) + 1 : 0);
    // Moving down by one row in top-down order would write row 1 before it had been read as the
    // source of row 2. Comparing the first-pixel addresses picks the order; a shift within a row
    // is covered by the scratch row.
    const bool upwards = rows.sameSurface && rows.destination > rows.source;
    for (int32_t i = 0; i < rowCount; ++i) {
        // Here y counts from the top of the whole copy, not of the band, so addresses and dither
        // come out the same however the rows are divided.
        const int32_t y = firstRow + (upwards ? rowCount - 1 - i : i);
        uint8_t* to = rows.destination + int64_t(y) * rows.destinationStep;
        const uint8_t* from = rows.source + int64_t(y) * rows.sourceStep;
        if (rows.toScratch) {
            rows.toScratch(scratch.data(), from, rows.width, rows.y + y, rows.x);
            if (rows.masked)
                multiplyByMaskAlpha(scratch.data(), words(rows.mask + int64_t(y) * rows.maskStep), rows.width);
            // From here on the converter reads the scratch row, so its source format must be the
            // one toScratch produced.
            from = reinterpret_cast<const uint8_t*>(scratch.data());
        }
        rows.convert(to, from, rows.width, rows.y + y, rows.x);
    }
}

// What fills the scratch row: premultiplied words for a mask, or the
// source row as it is when it shares the destination's pixels.
RowConverter scratchConverter(uint32_t sourceFormat, bool masked, bool sameSurface)
{
    // The table's entry for this pair blends over the destination, which would mix in what the
    // scratch row held from the previous row; a plain copy is needed.
    if (masked && sourceFormat == kPlatformPremultiplied32)
        return copyRow32;
    if (masked)
        return kRowConverters[kPlatformPremultiplied32][sourceFormat];
    // No conversion takes place here: the row keeps its own format, and 16-bit pixels fill just
    // the first half of the scratch words.
    if (sameSurface)
        return sourceFormat == kPlatform555 ? copyRow16 : copyRow32;
    return nullptr;
}

// Bands of one surface would read rows another band writes.
void copyRows(CopyRows& rows)
{
    // The product is taken in 64 bits so that large sizes cannot overflow. A 256 x 256 copy is
    // exactly 65536 pixels and stays on this thread, while 257 x 256 is banded.
    if (rows.sameSurface || int64_t(rows.width) * rows.height <= kMaxUnbandedPixels)
        copyRowBand(&rows, 0, rows.height);
    else
        runInRowBands(kJobPixelCopyBand, rows.height, copyRowBand, &rows);
}

} // namespace

// Only the mask's top byte counts. Alpha 255 must skip the multiply, since 255 * 255 >> 8 would
// darken a full channel to 254; alpha 0 clears the word. In between, alpha 128 turns a channel of
// 200 into 100.
void multiplyByMaskAlpha(uint32_t* words, const uint32_t* mask, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t m = mask[i];
        if (m >= 0xff000000)
            continue;
        if (m <= 0xffffff) {
            words[i] = 0;
            continue;
        }
        const uint32_t a = m >> 24;
        const uint32_t d = words[i];
        words[i] = ((a * ((d >> 8) & 0x00ff00ff)) & 0xff00ff00) | (((a * (d & 0x00ff00ff)) >> 8) & 0x00ff00ff);
    }
}

// Source and mask source are two clippings of one requested rectangle. Each edge shrinks to the
// tighter of the two, and the destination or mask edge paired with the one that moved shifts
// equally, so all four end up the same size.
bool clipMaskRects(SRECT& source, SRECT& destination, SRECT& sourceForMask, SRECT& maskRect)
{
    agreeOnEdge(source.xmin, sourceForMask.xmin, destination.xmin, maskRect.xmin, true);
    agreeOnEdge(source.xmax, sourceForMask.xmax, destination.xmax, maskRect.xmax, false);
    agreeOnEdge(source.ymin, sourceForMask.ymin, destination.ymin, maskRect.ymin, true);
    agreeOnEdge(source.ymax, sourceForMask.ymax, destination.ymax, maskRect.ymax, false);
    return !isEmpty(source) && !isEmpty(destination) && !isEmpty(sourceForMask) && !isEmpty(maskRect);
}

// Wraps the surface so that both overloads share one path; the wrapper is released once the copy
// is done.
void PlatformBitmap::copyPixels(PlatformBitmap& source, PlatformBitmap& destination, const SRECT& sourceRect,
                                const SPOINT& point, PlatformBitmap* mask, const SPOINT* maskPoint, bool replace,
                                SRECT* changed)
{
    PixelSource pixels = PixelSource::fromPlatformBitmap(source);
    copyPixels(pixels, destination, sourceRect, point, mask, maskPoint, replace, changed);
    pixels.release();
}

void PlatformBitmap::copyPixels(const PixelSource& source, PlatformBitmap& destination, const SRECT& sourceRect,
                                const SPOINT& point, PlatformBitmap* mask, const SPOINT* maskPoint, bool replace,
                                SRECT* changed)
{
    if (!isPixelFormat(source.format) || !isPixelFormat(destination.format()) || isEmpty(sourceRect))
        return;
    // A mask that is invalid, not 32-bit or given without a point is ignored, and the copy goes
    // ahead unmasked.
    const bool masked = mask && maskPoint && mask->isValid() && is32Bit(mask->format());
    SRECT from;
    SRECT to;
    if (!clipCopyRects(source.width, source.height, destination.width(), destination.height(), sourceRect, point,
                       from, to))
        return;
    SRECT fromForMask;
    SRECT maskArea;
    if (masked
        && (!clipCopyRects(source.width, source.height, mask->width(), mask->height(), sourceRect, *maskPoint,
                           fromForMask, maskArea)
            || !clipMaskRects(from, to, fromForMask, maskArea)))
        return;
    if (!source.isValid() || !destination.isValid())
        return;
    if (changed)
        *changed = to;
    // A source without a bitmap is a core the caller has already locked, so there is nothing to
    // lock or unlock for it.
    if (source.bitmap && !source.bitmap->lock(&from))
        return;
    const auto unlockSource = [&source] {
        if (source.bitmap)
            source.bitmap->unlock(true);
    };
    if (!destination.lock(&to)) {
        unlockSource();
        return;
    }
    // Each failed lock must undo the ones taken before it, but not itself, because a failed lock
    // takes no unlock.
    if (masked && !mask->lock(&maskArea)) {
        destination.unlock(false);
        unlockSource();
        return;
    }
    int32_t sourceStep = 0;
    int32_t destinationStep = 0;
    int32_t maskStep = 0;
    const uint8_t* sourceFirst =
        source.bitmap ? pixelAddress(*source.bitmap, from, &sourceStep) : source.coreAddress(from, &sourceStep);
    uint8_t* destinationFirst = pixelAddress(destination, to, &destinationStep);
    const uint8_t* maskFirst = masked ? pixelAddress(*mask, maskArea, &maskStep) : nullptr;
    // An address can be null even under a successful lock; the copy is then skipped, but the
    // unlocks below still run.
    if (sourceFirst && destinationFirst && (!masked || maskFirst)) {
        // Disjoint rectangles of one surface cannot disturb each other, so they need no scratch
        // row and may be banded.
        const bool sameSurface = source.bitmap == &destination && overlaps(from, to);
        // Masking leaves premultiplied words in the scratch row whatever the source was, so a
        // masked opaque source blends over the destination unless replace applies.
        const uint32_t convertedFormat = masked ? uint32_t(kPlatformPremultiplied32) : source.format;
        CopyRows rows{destinationFirst,
                      destinationStep,
                      sourceFirst,
                      sourceStep,
                      maskFirst,
                      maskStep,
                      to.xmin,
                      to.ymin,
                      to.xmax - to.xmin,
                      to.ymax - to.ymin,
                      scratchConverter(source.format, masked, sameSurface),
                      rowConverter(destination.format(), convertedFormat, replace),
                      masked,
                      sameSurface};
        copyRows(rows);
    }
    if (masked)
        mask->unlock(true);
    destination.unlock(false);
    unlockSource();
}

} // namespace coreplayer
