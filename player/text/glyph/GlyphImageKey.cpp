/*
 * Flattens the inputs of a glyph image or outline into arrays of 32-bit words, so that a cache can
 * tell two glyphs apart by comparing words.
 */
#include "player/text/glyph/GlyphImageKey.h"

#include "player/text/glyph/SaturatingConversion.h"

namespace coreplayer {

namespace {

// The low 16 bits of round(value × 65536): the sub-pixel part of a pen.
uint32_t fraction16(float value) { return fixed16Word(value - std::floor(value)) & 0xFFFF; }

} // namespace

GlyphImageKey GlyphImageKey::of(const GlyphRenderRequest& request, uint32_t fontIdentity, uint32_t glyphCode,
                                int32_t currentSwfVersion, int32_t movieSwfVersion)
{
    GlyphImageKey key;
    key.words[0] = uint32_t(request.gridFit) | uint32_t(request.displayMode) << 8;
    key.words[1] = fontIdentity;
    key.words[2] = glyphCode;
    // Whole pixels of the pen are dropped, so pens at 3.25 and 7.25 share one image; -0.25 gives
    // 0.75, since floor rounds down.
    key.words[3] = fraction16(request.penX) << 16 | fraction16(request.penY);
    key.words[4] = fixed16Word(request.fontSize);
    key.words[5] = fixed16Word(request.xScale);
    key.words[6] = fixed16Word(request.yScale);
    key.words[7] = fixed16Word(request.insideCutoff);
    key.words[8] = fixed16Word(request.outsideCutoff);
    // The current version also covers the request's filter flag and fringe strength, which
    // glyphRenderRequest() derives from it.
    key.words[9] = uint32_t(currentSwfVersion) << 16 | (uint32_t(movieSwfVersion) & 0xFFFF);
    key.words[10] = fixed16Word(request.angle);
    key.words[11] = 1;
    return key;
}

GlyphOutlineKey GlyphOutlineKey::of(uint32_t fontIdentity, uint32_t glyphCode, float outlineSize)
{
    return {{fontIdentity, glyphCode, fixed16Word(outlineSize)}};
}

} // namespace coreplayer
