#include <algorithm>
#include <cstring>
#include <vector>

#include "player/render/surface/PlatformBitmap.h"
#include "player/render/surface/SurfaceRowBands.h"

namespace coreplayer {

namespace {

using RowConverter = void (*)(uint32_t* destination, const uint32_t* source, int32_t count);

void copyRow32(uint32_t* destination, const uint32_t* source, int32_t count)
{
    std::memmove(destination, source, size_t(count) * 4);
}

void opaqueRow32(uint32_t* destination, const uint32_t* source, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        destination[i] = source[i] | 0xff000000;
}

// Premultiplied source over the destination, two channels per multiply.
void blendRow32Over32(uint32_t* destination, const uint32_t* source, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t s = source[i];
        const uint32_t a = s >> 24;
        if (a == 0)
            continue;
        if (a == 255) {
            destination[i] = s;
            continue;
        }
        const uint32_t w = 256 - a;
        const uint32_t d = destination[i];
        const uint32_t redBlue = ((d & 0x00ff00ff) * w >> 8) & 0x00ff00ff;
        const uint32_t alphaGreen = ((d >> 8) & 0x00ff00ff) * w & 0xff00ff00;
        destination[i] = (redBlue | alphaGreen) + s;
    }
}

// [destination format][source format] of the two 32-bit formats.
RowConverter rowConverter(uint32_t destination, uint32_t source, bool replace)
{
    if (source == kPlatformOpaque32)
        return destination == kPlatformOpaque32 ? copyRow32 : opaqueRow32;
    return replace && destination == kPlatformPremultiplied32 ? copyRow32 : blendRow32Over32;
}

bool is32Bit(uint32_t format)
{
    return format == kPlatformOpaque32 || format == kPlatformPremultiplied32;
}

bool isEmpty(const SRECT& r)
{
    return r.xmin >= r.xmax || r.ymin >= r.ymax;
}

bool overlaps(const SRECT& a, const SRECT& b)
{
    return a.xmin < b.xmax && b.xmin < a.xmax && a.ymin < b.ymax && b.ymin < a.ymax;
}

// Moves the edge of a that lies outside b's onto it, and c's matching edge
// by as much.
void agreeOnEdge(int32_t& a, int32_t& b, int32_t& c, int32_t& d, bool lowEdge)
{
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

struct CopyRows {
    uint8_t* destination;
    int32_t destinationStep;
    const uint8_t* source;
    int32_t sourceStep;
    const uint8_t* mask;
    int32_t maskStep;
    int32_t width;
    int32_t height;
    RowConverter convert;
    uint32_t sourceFormat;
    bool masked;
    bool sameSurface;
};

// A copy within one surface reads each row before it is overwritten: rows
// go bottom-up when the content moves down, and each row passes through the
// scratch row. A masked row is made premultiplied and scaled there first.
void copyRowBand(void* data, int32_t firstRow, int32_t rowCount)
{
    const CopyRows& rows = *static_cast<const CopyRows*>(data);
    std::vector<uint32_t> scratch(rows.masked || rows.sameSurface ? size_t(rows.width) : 0);
    const bool upwards = rows.sameSurface && rows.destination > rows.source;
    for (int32_t i = 0; i < rowCount; ++i) {
        const int64_t y = firstRow + (upwards ? rowCount - 1 - i : i);
        auto* to = reinterpret_cast<uint32_t*>(rows.destination + y * rows.destinationStep);
        const auto* from = reinterpret_cast<const uint32_t*>(rows.source + y * rows.sourceStep);
        if (scratch.empty()) {
            rows.convert(to, from, rows.width);
            continue;
        }
        if (rows.sourceFormat == kPlatformOpaque32)
            opaqueRow32(scratch.data(), from, rows.width);
        else
            copyRow32(scratch.data(), from, rows.width);
        if (rows.masked)
            multiplyByMaskAlpha(scratch.data(), reinterpret_cast<const uint32_t*>(rows.mask + y * rows.maskStep),
                                rows.width);
        rows.convert(to, scratch.data(), rows.width);
    }
}

// Bands of one surface would read rows another band writes.
void copyRows(CopyRows& rows)
{
    if (rows.sameSurface || int64_t(rows.width) * rows.height <= kMaxUnbandedPixels)
        copyRowBand(&rows, 0, rows.height);
    else
        runInRowBands(kJobPixelCopyBand, rows.height, copyRowBand, &rows);
}

} // namespace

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

bool clipMaskRects(SRECT& source, SRECT& destination, SRECT& sourceForMask, SRECT& maskRect)
{
    agreeOnEdge(source.xmin, sourceForMask.xmin, destination.xmin, maskRect.xmin, true);
    agreeOnEdge(source.xmax, sourceForMask.xmax, destination.xmax, maskRect.xmax, false);
    agreeOnEdge(source.ymin, sourceForMask.ymin, destination.ymin, maskRect.ymin, true);
    agreeOnEdge(source.ymax, sourceForMask.ymax, destination.ymax, maskRect.ymax, false);
    return !isEmpty(source) && !isEmpty(destination) && !isEmpty(sourceForMask) && !isEmpty(maskRect);
}

void PlatformBitmap::copyPixels(PlatformBitmap& source, PlatformBitmap& destination, const SRECT& sourceRect,
                                const SPOINT& point, PlatformBitmap* mask, const SPOINT* maskPoint, bool replace,
                                SRECT* changed)
{
    if (!is32Bit(source.format()) || !is32Bit(destination.format()) || isEmpty(sourceRect))
        return;
    const bool masked = mask && maskPoint && mask->isValid() && is32Bit(mask->format());
    SRECT from;
    SRECT to;
    if (!clipCopyRects(source.width(), source.height(), destination.width(), destination.height(), sourceRect, point,
                       from, to))
        return;
    SRECT fromForMask;
    SRECT maskArea;
    if (masked
        && (!clipCopyRects(source.width(), source.height(), mask->width(), mask->height(), sourceRect, *maskPoint,
                           fromForMask, maskArea)
            || !clipMaskRects(from, to, fromForMask, maskArea)))
        return;
    if (!source.isValid() || !destination.isValid())
        return;
    if (changed)
        *changed = to;
    if (!source.lock(&from))
        return;
    if (!destination.lock(&to)) {
        source.unlock(true);
        return;
    }
    if (masked && !mask->lock(&maskArea)) {
        destination.unlock(false);
        source.unlock(true);
        return;
    }
    int32_t sourceStep = 0;
    int32_t destinationStep = 0;
    int32_t maskStep = 0;
    const uint8_t* sourceFirst = pixelAddress(source, from, &sourceStep);
    uint8_t* destinationFirst = pixelAddress(destination, to, &destinationStep);
    const uint8_t* maskFirst = masked ? pixelAddress(*mask, maskArea, &maskStep) : nullptr;
    if (sourceFirst && destinationFirst && (!masked || maskFirst)) {
        const uint32_t convertedFormat = masked ? uint32_t(kPlatformPremultiplied32) : source.format();
        CopyRows rows{destinationFirst,
                      destinationStep,
                      sourceFirst,
                      sourceStep,
                      maskFirst,
                      maskStep,
                      to.xmax - to.xmin,
                      to.ymax - to.ymin,
                      rowConverter(destination.format(), convertedFormat, replace),
                      source.format(),
                      masked,
                      &source == &destination && overlaps(from, to)};
        copyRows(rows);
    }
    if (masked)
        mask->unlock(true);
    destination.unlock(false);
    source.unlock(true);
}

} // namespace coreplayer
