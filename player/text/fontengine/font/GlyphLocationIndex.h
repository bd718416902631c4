#pragma once

#include <cstdint>

namespace fontengine {

class FontTableReader;

// Where each TrueType glyph lies in 'glyf', from 'loca' in its short
// (halved 16-bit) or long (32-bit) form.
class GlyphLocationIndex {
public:
    struct Bounds {
        int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    };

    void build(FontTableReader* glyf, FontTableReader* loca, int32_t indexToLocFormat);
    bool exists() const { return m_glyf && m_loca; }

    // Offset and length of the glyph's data in 'glyf'; kind 3 without an index.
    void location(int32_t* error, uint32_t glyph, uint32_t& offset, uint32_t& length) const;
    // All zeros for an empty glyph.
    Bounds bounds(int32_t* error, uint32_t glyph) const;

private:
    FontTableReader* m_glyf = nullptr;
    FontTableReader* m_loca = nullptr;
    int32_t m_longOffsets = 0;
};

} // namespace fontengine
