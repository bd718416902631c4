/*
 * Renders one glyph through the font's engine face and copies the grey coverage into a newly
 * created glyph image, flipping the rows and storing the position in the extra words. The engine's
 * bitmap is temporary and goes back to the face on every path after rendering.
 */
#include "player/text/glyph/EngineGlyphImage.h"

#include <cstring>

#include "player/text/glyph/EngineFontFace.h"

namespace coreplayer {

GlyphImage* EngineGlyphImage::renderImage()
{
    EngineFontFace* face = EngineFontFace::of(m_font);
    if (!face)
        return nullptr;
    fontengine::GlyphBitmap bitmap;
    GlyphImage* image = nullptr;
    const bool rendered = face->renderBitmap(m_glyph, m_map.a, m_map.b, m_map.c, m_map.d, bitmap);
    // A rendered glyph without pixels becomes a 0 by 0 image rather than a null result, so a blank
    // glyph is distinct from a failure.
    const int32_t width = bitmap.pixels ? bitmap.width : 0, height = bitmap.pixels ? bitmap.height : 0;
    if (rendered && width <= Glyphfield::kMaxImageSide && height <= Glyphfield::kMaxImageSide)
        image = createGlyphImage(GlyphImage::kCoverage, uint16_t(width), uint16_t(height), kExtraWords);
    if (image) {
        // The run's images keep their rows from the bottom up.
        for (int32_t row = 0; row < height; ++row)
            std::memcpy(image->pixels + size_t(height - 1 - row) * size_t(width),
                        bitmap.pixels + size_t(row) * size_t(bitmap.rowBytes), size_t(width));
        // Negative offsets are stored as their 32-bit two's complement pattern: a left of -2 with
        // equal pen columns becomes 0xfffffffe, so a reader has to convert back to signed.
        image->extra[0] = uint32_t(bitmap.left + (m_pen.imageX - m_pen.pixelX));
        image->extra[1] = uint32_t(bitmap.top + (m_pen.imageY - m_pen.pixelY));
    }
    face->releaseBitmap(bitmap);
    return image;
}

} // namespace coreplayer
