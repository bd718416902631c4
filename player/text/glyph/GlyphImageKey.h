#pragma once

// The image cache's key of one glyph image: everything that changes its
// pixels, with the pen reduced to its sub-pixel position.

#include <cstdint>

#include "player/text/glyph/GlyphPlacement.h"

namespace coreplayer {

struct GlyphImageKey {
    static constexpr int32_t kWords = 11;

    uint32_t words[kWords + 1];

    static GlyphImageKey of(const GlyphRenderRequest& request, uint32_t fontIdentity, uint32_t glyphCode,
                            int32_t currentSwfVersion, int32_t movieSwfVersion);
};

// The outline cache's key: the font, the glyph and the size it was fetched at
// (0 for outlines that do not depend on it).
struct GlyphOutlineKey {
    static constexpr int32_t kWords = 3;

    uint32_t words[kWords];

    static GlyphOutlineKey of(uint32_t fontIdentity, uint32_t glyphCode, float outlineSize);
};

} // namespace coreplayer
