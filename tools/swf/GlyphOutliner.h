#pragma once

// Glyph outlines of a TrueType or OpenType file, read through FreeType, as
// font glyph shapes on an EM square of 1024 (DefineFont2) or 20480
// (DefineFont3) units, y growing downwards, with the font's layout: ascent,
// descent, leading, advances, bounds and the kerning of the character set.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/swf/MovieTags.h"

namespace swfbuild {

struct OutlinedFont {
    std::string family;
    bool bold = false, italic = false;
    std::vector<uint16_t> codes;
    std::vector<Shape> glyphs;
    FontLayout layout;
};

class GlyphOutliner {
public:
    // Throws std::runtime_error naming the file; characters the font lacks
    // get its missing glyph.
    static OutlinedFont outline(const std::string& path, const std::vector<uint16_t>& codes, int emSquare);
};

}
