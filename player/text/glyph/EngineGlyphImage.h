#pragma once

// The image of a DefineFont4 glyph as the font engine rasterises it, grey
// coverage rows from the bottom, its two extra words the offsets of its
// left column and top row from the pen's pixel.

#include <cstdint>

#include "player/text/glyph/DeviceGlyphPens.h"
#include "player/text/glyph/Glyphfield.h"

namespace coreplayer {

struct SCharacter;

class EngineGlyphImage final : public DeviceGlyphSource {
public:
    static constexpr uint16_t kExtraWords = 2;

    EngineGlyphImage(const SCharacter& font, uint32_t glyph, const DeviceGlyphMap& map, const DevicePen& pen)
        : m_font(font), m_glyph(glyph), m_map(map), m_pen(pen)
    {
    }

    // Called under the renderer lock, which the font's face is used under.
    GlyphImage* renderImage() override;

private:
    const SCharacter& m_font;
    uint32_t m_glyph;
    DeviceGlyphMap m_map;
    DevicePen m_pen;
};

} // namespace coreplayer
