#pragma once

// The distance-field rasterizer: outlines normalised into the unit square and
// rendered into glyph images by their signed distance to the outline. It
// keeps no state but its user pointer, so renderings with their own outputs
// may run at once.

#include <cstddef>
#include <memory>

#include "player/text/glyph/GlyphImage.h"
#include "player/text/glyph/GlyphOutline.h"
#include "player/text/glyph/GlyphPlacement.h"
#include "player/text/glyph/GlyphRenderTransform.h"
#include "player/text/glyph/GlyphfieldOutline.h"

namespace coreplayer {

class GlyphfieldContext {
public:
    static GlyphfieldContext* create(void* userData);
    static void destroy(GlyphfieldContext* context);
    void* userData() const { return m_userData; }

    // Null without an outline or memory.
    std::unique_ptr<GlyphfieldOutline> normalizeOutline(const GlyphOutline* outline) const;
    // Fills the 8-bit image; a wrong tag, an empty image or a lack of memory
    // leaves it blank.
    void renderGlyph(const GlyphfieldOutline* outline, const GlyphRenderTransform& transform, GlyphImage* image) const;

    // Maps the outline (its header only) for the request: the transform the
    // rasterizer takes, the image's origin and size, the advance factors
    // (pixels per outline unit along x and y, twice) and the record a cached
    // image keeps. Newer content (version 9 and later) sits half a pixel up
    // and left.
    void placeOutline(const GlyphfieldOutline& outline, const GlyphRenderRequest& request,
                      GlyphRenderTransform& transform, GlyphPlacement& placement, float advanceFactors[4],
                      GlyphSnapRecord& snap, bool newerContent) const;
    // Stems of the transformed points (pixels) aligned to the grid, `scale`
    // pixels per normalised unit. False, the points untouched, for an
    // outline that starts with a line or curve.
    bool hintOutline(GlyphPoint* points, size_t count, float scale) const;
    // The origin of a cached image for a new pen; its size stays. `offsets`
    // receives the translation's fraction inside the image.
    void placeCachedImage(const GlyphRenderRequest& request, const GlyphSnapRecord& snap, GlyphPlacement& placement,
                          float offsets[2], bool newerContent) const;

private:
    explicit GlyphfieldContext(void* userData) : m_userData(userData) {}

    void* m_userData;
};

} // namespace coreplayer
