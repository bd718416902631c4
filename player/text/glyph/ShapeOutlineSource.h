#pragma once

// The outline of one glyph of a font of the SWF tags other than DefineFont4,
// read from the font's shape records into the 1024 em square with y
// pointing up, the way the pen reaches the rasterizer.

#include <cstdint>
#include <memory>

#include "player/text/glyph/Glyphfield.h"

namespace coreplayer {

struct SCharacter;

class ShapeOutlineSource final : public GlyphOutlineSource {
public:
    ShapeOutlineSource(const SCharacter& font, uint16_t glyphIndex) : m_font(font), m_glyph(glyphIndex) {}

    // Null when the glyph has fewer than two points, is not in the font or
    // its data cannot be read; unreadable data also stops the running
    // script of the font's player.
    static std::unique_ptr<GlyphOutline> buildShapeOutline(const SCharacter& font, uint16_t glyphIndex,
                                                           bool& unreadable);

    std::unique_ptr<GlyphOutline> buildOutline() override;
    bool keepsOutline() const override { return true; }
    bool unreadable() const { return m_unreadable; }

private:
    const SCharacter& m_font;
    uint16_t m_glyph;
    bool m_unreadable = false;
};

} // namespace coreplayer
