#pragma once

#include <cstdint>

#include "player/render/raster/GlyphRunList.h"

namespace coreplayer {

// Where a glyph run drawn on the GPU sends its glyphs: one coloured quad of
// each glyph's image over the glyph's pixels.
class GlyphQuadSink {
public:
    virtual ~GlyphQuadSink() = default;
    // The colour is ARGB, not premultiplied. A sink that keeps the image
    // past the call holds it from its owner.
    virtual void addQuad(const GlyphRunImage& image, GlyphImageFetcher& owner, int32_t xmin, int32_t xmax,
                         int32_t ymin, int32_t ymax, uint32_t argb) = 0;
};

} // namespace coreplayer
