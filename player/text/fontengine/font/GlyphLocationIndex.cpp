/*
 * Finds a glyph's data in 'glyf' from two neighbouring 'loca' entries, and reads its bounding box
 * from the glyph header. The readers given to build are borrowed and must outlive the index.
 */
#include "player/text/fontengine/font/GlyphLocationIndex.h"

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontTableReader.h"

namespace fontengine {
namespace {
constexpr ErrorOrigin kOrigin{ErrorModule::kGlyphLocation, 0};
}

void GlyphLocationIndex::build(FontTableReader* glyf, FontTableReader* loca, int32_t indexToLocFormat)
{
    m_glyf = glyf;
    m_loca = loca;
    m_longOffsets = indexToLocFormat != 0;
}

void GlyphLocationIndex::location(int32_t* error, uint32_t glyph, uint32_t& offset, uint32_t& length) const
{
    offset = length = 0;
    if (!exists()) {
        raiseError(error, kOrigin, ErrorKind::kInvalidArgument);
        return;
    }
    uint32_t next = 0;
    if (m_longOffsets) {
        offset = m_loca->readU32(error, 4 * int64_t(glyph));
        // A glyph ends where the next one starts, so the last glyph needs one further entry.
        next = m_loca->readU32(error, 4 * int64_t(glyph) + 4);
    } else {
        // Short entries hold half the offset: 10 and 25 mean bytes 20 to 50, a length of 30.
        offset = 2 * m_loca->readU16(error, 2 * int64_t(glyph));
        next = 2 * m_loca->readU16(error, 2 * int64_t(glyph) + 2);
    }
    // Entries out of order count as an empty glyph, so the subtraction can't wrap.
    length = next > offset ? next - offset : 0;
}

GlyphLocationIndex::Bounds GlyphLocationIndex::bounds(int32_t* error, uint32_t glyph) const
{
    uint32_t offset = 0;
    uint32_t length = 0;
    location(error, glyph, offset, length);
    Bounds box;
    if (length == 0 || hasError(error))
        return box;
    // The box follows the 2-byte contour count.
    box.xMin = m_glyf->readS16(error, int64_t(offset) + 2);
    box.yMin = m_glyf->readS16(error, int64_t(offset) + 4);
    box.xMax = m_glyf->readS16(error, int64_t(offset) + 6);
    box.yMax = m_glyf->readS16(error, int64_t(offset) + 8);
    return box;
}

} // namespace fontengine
