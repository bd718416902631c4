#pragma once

// Replaces every pixel by a weighted sum of the matrixX x matrixY
// neighbourhood centred on it, in unpremultiplied channels, divided by the
// divisor and offset by the bias; results are written premultiplied.
// Neighbours outside the source rectangle are the nearest edge pixel with
// clamp set, else the filter's colour. With preserveAlpha the pixel keeps
// its own alpha. The result covers the source grown by the half sizes, as
// the filter's bounds do: the ring around the object is summed the same
// way from the edge pixels or the colour.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class PlatformBitmap;
struct FilterRecord;

// Runs the convolution a record describes; the record outlives the filter.
class ConvolutionFilter {
public:
    explicit ConvolutionFilter(const FilterRecord& record)
        : m_record(record)
    {
    }

    // Pixel (x, y) of the destination rectangle is the sum centred on
    // pixel (x, y) of the source rectangle, over their common size, and
    // the ring of half sizes around it on the destination is summed
    // around the source's edges (as far as the destination reaches). Both
    // surfaces must be 32-bit and the record must hold matrixX x matrixY
    // weights; a surface filtered into itself is read from a copy. An empty
    // matrix copies the source.
    bool apply(PlatformBitmap& source, const SRECT& sourceRect, PlatformBitmap& destination,
               const SRECT& destinationRect) const;

private:
    bool applyFromOther(PlatformBitmap& source, const SRECT& sourceRect, PlatformBitmap& destination,
                        const SRECT& destinationRect) const;

    const FilterRecord& m_record;
};

} // namespace coreplayer
