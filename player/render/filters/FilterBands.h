#pragma once

// The shared frame of a filter's pass: both surfaces locked over their
// rectangles, the common area addressed, and its rows cut into bands for
// the background workers when the area is large enough to pay for them.

#include <cstdint>
#include <functional>

#include "player/core/player/BackgroundWorkerPool.h"
#include "player/geom/SRect.h"

namespace coreplayer {

class PlatformBitmap;

// The first pixel of each side's area and its row bytes. The source area
// is width x height pixels; the destination's is the same unless the pass
// reaches past its source, when it is outWidth x outHeight and its first
// pixel lies at (outX, outY) of the source area (negative within the reach).
struct FilterBandArea {
    const uint8_t* source;
    int32_t sourceStep;
    uint8_t* destination;
    int32_t destinationStep;
    int32_t width;
    int32_t height;
    int32_t outWidth;
    int32_t outHeight;
    int32_t outX;
    int32_t outY;
};

// Locks the two rectangles, clipped to their surfaces and cut to their
// common size from their top-left corners, and hands pass their pixels.
// False when either surface is missing pixels or cannot be locked; an empty
// area succeeds without drawing.
bool runFilterBands(PlatformBitmap& source, const SRECT& sourceRect, PlatformBitmap& destination,
                    const SRECT& destinationRect, const std::function<void(const FilterBandArea&)>& pass);

// The same with the destination area grown by reach on every side, clipped
// to its surface: a pass that draws around its source as well.
bool runFilterBands(PlatformBitmap& source, const SRECT& sourceRect, PlatformBitmap& destination,
                    const SRECT& destinationRect, SPOINT reach,
                    const std::function<void(const FilterBandArea&)>& pass);

// Runs job over rows [0, rows) of an area of width pixels: on the calling
// thread up to 4000 pixels, else in bands on the idle workers too.
void runFilterRows(int32_t width, int32_t rows, RowBandJob job, void* data);

} // namespace coreplayer
