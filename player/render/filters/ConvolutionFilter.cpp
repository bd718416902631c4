/*
 * Convolves one 32-bit surface into another in bands of rows. apply checks the formats and the
 * weight count, and gives a surface filtered into itself a heap copy to read; applyFromOther then
 * either copies the pixels for an empty matrix or hands runFilterBands a reach and a callback. The
 * callback packs the record, the area and both formats into a ConvolutionBand, whose run fills
 * rows through filterPixel. Sums are taken on straight channels and premultiplied only at the end,
 * so the colour of a faint pixel weighs as much as that of a solid one.
 */
#include "player/render/filters/ConvolutionFilter.h"

#include <algorithm>
#include <cmath>

#include "player/geom/ArgbColor.h"
#include "player/render/filters/FilterBands.h"
#include "player/render/filters/FilterRecord.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {

namespace {

uint32_t channelOf(uint32_t word, int32_t shift)
{
    return (word >> shift) & 0xff;
}

struct ConvolutionBand {
    const FilterRecord& p;
    FilterBandArea area;
    uint32_t sourceFormat;
    uint32_t destinationFormat;

    // A source pixel as straight ARGB; an opaque surface's alpha byte means
    // nothing and reads as 255.
    uint32_t straightAt(int32_t x, int32_t y) const
    {
        const uint32_t word = reinterpret_cast<const uint32_t*>(area.source + int64_t(y) * area.sourceStep)[x];
        if (sourceFormat == kPlatformOpaque32)
            return word | 0xff000000;
        return unpremultiplyArgb(word);
    }

    uint32_t sampleAt(int32_t x, int32_t y) const
    {
        // Clamping needs an area of at least one pixel: with width 0 the upper bound of −1 would
        // lie below the lower one, which std::clamp does not allow.
        if (p.clamp)
            return straightAt(std::clamp(x, 0, area.width - 1), std::clamp(y, 0, area.height - 1));
        if (x < 0 || y < 0 || x >= area.width || y >= area.height)
            return p.defaultColor;
        return straightAt(x, y);
    }

    // The pixel centred on (x, y) of the source area, which lies outside it
    // in the ring around the source.
    uint32_t filterPixel(int32_t x, int32_t y, float k) const
    {
        float sums[4] = {0, 0, 0, 0};
        for (int32_t j = 0; j < p.matrixY; ++j)
            for (int32_t i = 0; i < p.matrixX; ++i) {
                const float w = p.matrix[size_t(j) * size_t(p.matrixX) + size_t(i)];
                if (w == 0.0f)
                    continue;
                // Halving rounds down, so a width of 3 covers x − 1 to x + 1 and a width of 4
                // covers x − 2 to x + 1.
                const uint32_t s = sampleAt(x + i - p.matrixX / 2, y + j - p.matrixY / 2);
                sums[0] += w * float(channelOf(s, 16));
                sums[1] += w * float(channelOf(s, 8));
                sums[2] += w * float(channelOf(s, 0));
                sums[3] += w * float(channelOf(s, 24));
            }
        // Taking 0.499 off before rounding to nearest makes this round down in effect: 10.0
        // becomes 9.501 and gives 10, 10.9 becomes 10.401 and gives 10 too. The clamp keeps sums
        // below 0 or above 255 from spilling into a neighbouring channel once shifted into the
        // word.
        const auto level = [&](float sum) {
            return uint32_t(std::clamp<long>(std::lrintf((p.bias - 0.499f) + k * sum), 0, 255));
        };
        const uint32_t word = 0xff000000 | level(sums[0]) << 16 | level(sums[1]) << 8 | level(sums[2]);
        if (destinationFormat != kPlatformPremultiplied32)
            return word;
        // With preserveAlpha, a pixel in the ring has no alpha of its own and gets that of the
        // clamped edge pixel or of the default colour.
        const uint32_t alpha = p.preserveAlpha ? channelOf(sampleAt(x, y), 24) : level(sums[3]);
        return alpha == 255 ? word : premultiplyArgb(word, alpha);
    }

    static void run(void* data, int32_t firstRow, int32_t rowCount)
    {
        const auto& band = *static_cast<const ConvolutionBand*>(data);
        // A zero divisor counts as 1, which avoids an infinite factor.
        const float k = band.p.divisor == 0.0f ? 1.0f : 1.0f / band.p.divisor;
        const FilterBandArea& a = band.area;
        for (int32_t y = firstRow; y < firstRow + rowCount; ++y) {
            auto* to = reinterpret_cast<uint32_t*>(a.destination + int64_t(y) * a.destinationStep);
            for (int32_t x = 0; x < a.outWidth; ++x)
                to[x] = band.filterPixel(a.outX + x, a.outY + y, k);
        }
    }
};

bool is32Bit(const PlatformBitmap& surface)
{
    return platformBitsPerPixel(surface.format()) == 32;
}

} // namespace

bool ConvolutionFilter::apply(PlatformBitmap& source, const SRECT& sourceRect, PlatformBitmap& destination,
                              const SRECT& destinationRect) const
{
    // filterPixel reads matrixX × matrixY weights without a check of its own, so a shorter list is
    // refused here.
    if (!is32Bit(source) || !is32Bit(destination)
        || m_record.elementCount() < int64_t(m_record.matrixX) * m_record.matrixY)
        return false;
    if (&source != &destination)
        return applyFromOther(source, sourceRect, destination, destinationRect);
    // Every pixel reads its neighbours, which the pass overwrites.
    const SRECT area{std::max(sourceRect.xmin, 0), std::min(sourceRect.xmax, source.width()),
                     std::max(sourceRect.ymin, 0), std::min(sourceRect.ymax, source.height())};
    if (area.xmin >= area.xmax || area.ymin >= area.ymax)
        return true;
    HeapBitmapSurface copy(source.spinLock(), area.xmax - area.xmin, area.ymax - area.ymin, source.format(),
                           kSurfaceCpuAddressable);
    if (!copy.createContext())
        return false;
    PlatformBitmap::copyPixels(source, copy, area, SPOINT{0, 0}, nullptr, nullptr, true, nullptr);
    return applyFromOther(copy, SRECT{0, copy.width(), 0, copy.height()}, destination, destinationRect);
}

bool ConvolutionFilter::applyFromOther(PlatformBitmap& source, const SRECT& sourceRect, PlatformBitmap& destination,
                                       const SRECT& destinationRect) const
{
    if (m_record.matrixX == 0 || m_record.matrixY == 0) {
        if (!source.isValid() || !destination.isValid())
            return false;
        PlatformBitmap::copyPixels(source, destination, sourceRect, SPOINT{destinationRect.xmin, destinationRect.ymin},
                                   nullptr, nullptr, true, nullptr);
        return true;
    }
    // The sums reach past the source by the half sizes, as far as the
    // filter grows its object's bounds.
    const SPOINT reach{m_record.matrixX >> 1, m_record.matrixY >> 1};
    return runFilterBands(source, sourceRect, destination, destinationRect, reach, [&](const FilterBandArea& area) {
        // The band lives on this stack frame and run gets its bare address, so the rows must be
        // finished before the callback returns.
        ConvolutionBand band{m_record, area, source.format(), destination.format()};
        runFilterRows(area.outWidth, area.outHeight, ConvolutionBand::run, &band);
    });
}

} // namespace coreplayer
