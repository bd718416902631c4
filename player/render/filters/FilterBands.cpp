/*
 * Gives a filter's pass direct access to the pixels of two surfaces. The rectangles are clipped
 * and cut to a common size, both surfaces are locked, the pass is called once, and both are
 * unlocked again. A pass may then hand its rows to runFilterRows, which runs them inline or splits
 * them into bands. The pass must finish its work before it returns, since the addresses in its
 * area are only meant for use while the locks are held.
 */
#include "player/render/filters/FilterBands.h"

#include <algorithm>

#include "player/render/surface/PlatformBitmap.h"
#include "player/render/surface/SurfaceRowBands.h"

namespace coreplayer {

namespace {

// Smaller areas cost less than waking a worker.
constexpr int64_t kMaxUnbandedPixels = 4000;

SRECT clippedTo(const PlatformBitmap& surface, const SRECT& r)
{
    return SRECT{std::max(r.xmin, 0), std::min(r.xmax, surface.width()), std::max(r.ymin, 0),
                 std::min(r.ymax, surface.height())};
}

} // namespace

bool runFilterBands(PlatformBitmap& source, const SRECT& sourceRect, PlatformBitmap& destination,
                    const SRECT& destinationRect, const std::function<void(const FilterBandArea&)>& pass)
{
    return runFilterBands(source, sourceRect, destination, destinationRect, SPOINT{0, 0}, pass);
}

bool runFilterBands(PlatformBitmap& source, const SRECT& sourceRect, PlatformBitmap& destination,
                    const SRECT& destinationRect, SPOINT reach,
                    const std::function<void(const FilterBandArea&)>& pass)
{
    if (!source.isValid() || !destination.isValid())
        return false;
    const SRECT from = clippedTo(source, sourceRect);
    const SRECT to = clippedTo(destination, destinationRect);
    const int32_t width = std::min(from.xmax - from.xmin, to.xmax - to.xmin);
    const int32_t height = std::min(from.ymax - from.ymin, to.ymax - to.ymin);
    if (width <= 0 || height <= 0)
        return true;
    const SRECT fromArea{from.xmin, from.xmin + width, from.ymin, from.ymin + height};
    const SRECT toArea = clippedTo(destination, SRECT{to.xmin - reach.x, to.xmin + width + reach.x,
                                                      to.ymin - reach.y, to.ymin + height + reach.y});
    if (!source.lock(&fromArea))
        return false;
    if (!destination.lock(&toArea)) {
        // The source is already locked here, so it is released before failing.
        source.unlock(true);
        return false;
    }
    // The last two values are the reach left after clipping: with to.xmin 2 and a reach of 5, the
    // area starts at 0 and outX is -2, not -5.
    FilterBandArea area{nullptr, 0, nullptr, 0, width, height, toArea.xmax - toArea.xmin, toArea.ymax - toArea.ymin,
                        toArea.xmin - to.xmin, toArea.ymin - to.ymin};
    area.source = PlatformBitmap::pixelAddress(source, fromArea, &area.sourceStep);
    area.destination = PlatformBitmap::pixelAddress(destination, toArea, &area.destinationStep);
    // Without both addresses the pass is skipped, but both unlocks below still run.
    const bool addressed = area.source && area.destination;
    if (addressed)
        pass(area);
    destination.unlock(false);
    source.unlock(true);
    return addressed;
}

void runFilterRows(int32_t width, int32_t rows, RowBandJob job, void* data)
{
    // Multiplied in 64 bits so a large area cannot overflow; 100 x 40 still runs inline, 100 x 41
    // goes to the bands.
    if (int64_t(width) * rows <= kMaxUnbandedPixels)
        job(data, 0, rows);
    else
        runInRowBands(kJobFilterBand, rows, job, data);
}

} // namespace coreplayer
