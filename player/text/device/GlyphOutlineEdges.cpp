/*
 * Finds a glyph's outline through the offset table at the start of the font data and turns its
 * shape records into raster edges. buildGlyphOutlineEdges takes the checked offset from
 * glyphOutlineOffset, then feeds curves to an EdgeBuilder while a fill is on.
 */
#include "player/text/device/GlyphOutlineEdges.h"

#include "player/display/EdgeBuilder.h"
#include "player/display/SCharacter.h"
#include "player/render/raster/REdge.h"
#include "player/swf/ShapeParser.h"

namespace coreplayer {

namespace {

constexpr uint8_t kWideOffsets = 0x08;

uint16_t readU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The top byte is widened before its shift, so a value of 0x80 or more does not run into the sign
// bit of an int.
uint32_t readU32(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16) | uint32_t(p[3]) << 24; }

} // namespace

int64_t glyphOutlineOffset(const SCharacter& font, uint32_t glyph)
{
    const bool wide = font.font.fontFlags & kWideOffsets;
    // Glyph 3 has its entry at byte 6 in a narrow table, which needs at least 8 bytes of data, and
    // at byte 12 in a wide one, which needs 16.
    const int64_t entryAt = int64_t(glyph) * (wide ? 4 : 2);
    if (!font.data || entryAt + (wide ? 4 : 2) > font.dataLength)
        return -1;
    // A wide offset with its top bit set comes out negative and passes the upper check below, so
    // callers test for any value under zero.
    const int64_t shapeAt = wide ? int64_t(int32_t(readU32(font.data + entryAt))) : int64_t(readU16(font.data + entryAt));
    return shapeAt < font.dataLength ? shapeAt : -1;
}

bool buildGlyphOutlineEdges(CorePlayer* player, DisplayList* list, const SCharacter& font, uint32_t glyph,
                            const MATRIX& matrix, RColor* color, const SRECT* clip, REdge** edges)
{
    const int64_t shapeAt = glyphOutlineOffset(font, glyph);
    if (shapeAt < 0)
        return false;
    ShapeParser parser(font.movie, list, font.data, int32_t(shapeAt), font.dataLength, matrix);
    parser.setGlyphFill(color);
    SwfStream& stream = parser.stream();
    stream.resetBits();
    // The two index widths precede the records and must be read before the first one.
    parser.fillBits = stream.readUBits(4);
    parser.lineBits = stream.readUBits(4);
    EdgeBuilder builder(player, list, edges);
    builder.clip = clip;
    builder.edgeStyle = REdge::kNonZero;
    for (;;) {
        CURVE curve;
        const int kind = parser.readShapeRecord(curve);
        if (kind == ShapeParser::kEndOfShape || parser.error())
            break;
        if (kind == 0) {
            if (builder.fill0)
                builder.addCurve(curve);
            continue;
        }
        // Either side counts as filled: indices 0 and 1 turn the colour on, 0 and 0 turn it off.
        if (kind & (ShapeParser::kFill0 | ShapeParser::kFill1))
            builder.fill0 = parser.fill0Index() || parser.fill1Index() ? color : nullptr;
    }
    return !parser.error();
}

} // namespace coreplayer
