#pragma once

// The outline of one glyph of a DefineFont4 font, read by the font engine
// from the font data at the outline size and scaled into the 1024 em
// square with y pointing up, as shape outlines are.

#include <cstdint>
#include <memory>

#include "player/text/glyph/Glyphfield.h"

namespace coreplayer {

struct SCharacter;

class EngineOutlineSource final : public GlyphOutlineSource {
public:
    // 1024 asks for the unhinted outline; a pixel size for one hinted there.
    static constexpr float kUnhintedSize = 1024.0f;
    // What an upright face shown italic leans: x grows by this much of y.
    static constexpr float kObliqueShear = 0.2f;

    EngineOutlineSource(const SCharacter& font, uint16_t glyphIndex, float outlineSize)
        : m_font(font), m_glyph(glyphIndex), m_outlineSize(outlineSize)
    {
    }

    // Null when the font has no readable data, the engine fails or the
    // glyph has no points.
    static std::unique_ptr<GlyphOutline> buildEngineOutline(const SCharacter& font, uint16_t glyphIndex,
                                                            float outlineSize);

    std::unique_ptr<GlyphOutline> buildOutline() override;
    bool keepsOutline() const override { return true; }

private:
    const SCharacter& m_font;
    uint16_t m_glyph;
    float m_outlineSize;
};

} // namespace coreplayer
