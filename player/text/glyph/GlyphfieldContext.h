#pragma once

// The distance-field rasterizer: outlines normalised into the unit square and
// rendered into glyph images by their signed distance to the outline. It
// keeps no state but its user pointer, so renderings with their own outputs
// may run at once.

#include <memory>

#include "player/text/glyph/GlyphImage.h"
#include "player/text/glyph/GlyphOutline.h"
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

private:
    explicit GlyphfieldContext(void* userData) : m_userData(userData) {}

    void* m_userData;
};

} // namespace coreplayer
