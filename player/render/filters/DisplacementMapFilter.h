#pragma once

// Moves every pixel of the source by an amount read from one channel of a
// map bitmap, separately per axis, sampling between pixels; the map lies at
// the map point in the object's pixels and pixels outside it keep their
// place. Four modes decide what a position outside the source reads: wrap,
// clamp, ignore (the pixel stays) and color (the filter's colour).

#include <cstdint>
#include <string_view>

#include "player/geom/SRect.h"

namespace coreplayer {

class PlatformBitmap;
struct FilterRecord;

// Runs the displacement a record describes; the record outlives the filter
// and keeps the map's measured extents.
class DisplacementMapFilter {
public:
    explicit DisplacementMapFilter(FilterRecord& record)
        : m_record(record)
    {
    }

    // "clamp", "color", "ignore"; anything else wraps.
    static int32_t parseMode(std::string_view text);
    // "wrap", "clamp", "ignore", "color", or "unknown".
    static const char* modeName(int32_t mode);
    // Same map, map point, components, scales, mode and colour.
    static bool equals(const FilterRecord& a, const FilterRecord& b);

    // The source rectangle grown by the farthest the map moves a pixel,
    // within the limit unless the color mode paints beyond it; unit: pixels
    // of out per filter pixel.
    SRECT growBounds(const SRECT& limit, const SRECT& source, int32_t unit, double scaleX, double scaleY) const;

    // The destination rectangle shows the source rectangle (the limit being
    // where the source content lies); in color mode it is grown by the
    // margins the map can reach. Both surfaces must be 32-bit; one surface
    // filtered into itself is read from a copy.
    bool apply(PlatformBitmap& source, const SRECT& sourceRect, PlatformBitmap& destination,
               const SRECT& destinationRect, const SRECT& limit, double scaleX, double scaleY) const;

private:
    FilterRecord& m_record;
};

} // namespace coreplayer
