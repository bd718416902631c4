/*
 * Finds a glyph's shape through the font's offset table, parses its records and collects them as
 * points with their bounds. shapeStartOf checks the table entry, readShapeRecords drives the
 * parser, and OutlineCollector scales each pen position and flips its y. A glyph that is not in
 * the font and data that cannot be read both end in a null outline, but only the second sets the
 * unreadable flag and stops the script.
 */
#include "player/text/glyph/ShapeOutlineSource.h"

#include <algorithm>

#include "player/core/player/CorePlayer.h"
#include "player/display/SCharacter.h"
#include "player/swf/ShapeParser.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

namespace {

constexpr uint16_t kDefineFont = 10;
constexpr uint16_t kDefineFont3 = 75;
constexpr uint8_t kWideOffsets = 0x08;
// DefineFont3 glyphs lie on an em of 20480, the others on 1024.
constexpr float kFont3Units = 20.0f;

uint32_t readU16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

uint32_t readU32(const uint8_t* p) { return readU16(p) | readU16(p + 2) << 16; }

// An offset of -1 has two meanings: with unreadable false the font has no such glyph, with it true
// the table is broken.
struct ShapeStart {
    int64_t offset = -1;
    bool unreadable = false;
};

int64_t glyphCountOf(const SCharacter& font)
{
    if (font.font.glyphCount != 0 || font.tagCode != kDefineFont)
        return font.font.glyphCount;
    // DefineFont: the count follows from where the first shape starts.
    return font.dataLength >= 2 ? int64_t(readU16(font.data)) / 2 : 0;
}

ShapeStart shapeStartOf(const SCharacter& font, uint16_t glyph)
{
    const bool wide = font.font.fontFlags & kWideOffsets;
    const int64_t width = wide ? 4 : 2;
    if (!font.data || glyph >= glyphCountOf(font))
        return {};
    // With wide offsets glyph 3 has its entry at byte 12, and the whole entry must lie inside the
    // data.
    const int64_t entryAt = int64_t(glyph) * width;
    if (entryAt + width > font.dataLength)
        return {-1, true};
    const uint32_t offset = wide ? readU32(font.data + entryAt) : readU16(font.data + entryAt);
    // An accepted offset is below the data's length, so readShapeRecords can narrow it to 32 bits
    // without loss.
    if ((wide && (offset & 0x80000000u)) || int64_t(offset) >= font.dataLength)
        return {-1, true};
    return {int64_t(offset), false};
}

// Collects points in outline units, y turned upward.
class OutlineCollector {
public:
    OutlineCollector(GlyphOutline& outline, float units) : m_outline(outline), m_units(units) {}

    void moveTo(int32_t x, int32_t y)
    {
        // Dividing by the units brings both ems to 1024: in a DefineFont3 font x = 10240 becomes
        // 512, and y = -10240 becomes 512 upward.
        const float px = float(x) / m_units, py = -float(y) / m_units;
        // A move to where the pen already stands adds no point and opens no contour, so the
        // contour count matches the moves stored.
        if (m_havePen && px == m_penX && py == m_penY)
            return;
        add({GlyphPoint::kMove, px, py, 0, 0});
        ++m_outline.contourCount;
    }

    void edgeTo(int32_t x, int32_t y, const SPOINT* control)
    {
        // An edge before any move starts at the shape's origin.
        if (!m_havePen)
            moveTo(0, 0);
        GlyphPoint point{control ? GlyphPoint::kCurve : GlyphPoint::kLine, float(x) / m_units, -float(y) / m_units,
                         0, 0};
        if (control) {
            point.cx = float(control->x) / m_units;
            point.cy = -float(control->y) / m_units;
            // The control point counts towards the bounds, which may thus exceed the curve: with
            // ends at y = 0 and the control at 200, ymax is 200 though the curve peaks at 100.
            grow(point.cx, point.cy);
        }
        // A move does not widen the bounds itself. Its point is counted here, once an edge leaves
        // it, so stray moves have no effect on them.
        grow(m_penX, m_penY);
        add(point);
    }

private:
    void add(const GlyphPoint& point)
    {
        if (point.type != GlyphPoint::kMove)
            grow(point.x, point.y);
        m_outline.points.push_back(point);
        m_penX = point.x;
        m_penY = point.y;
        m_havePen = true;
    }

    void grow(float x, float y)
    {
        if (!m_haveBounds) {
            m_outline.xmin = m_outline.xmax = x;
            m_outline.ymin = m_outline.ymax = y;
            m_haveBounds = true;
            return;
        }
        m_outline.xmin = std::min(m_outline.xmin, x);
        m_outline.xmax = std::max(m_outline.xmax, x);
        m_outline.ymin = std::min(m_outline.ymin, y);
        m_outline.ymax = std::max(m_outline.ymax, y);
    }

    GlyphOutline& m_outline;
    float m_units;
    float m_penX = 0;
    float m_penY = 0;
    // Tells a pen that was really set to 0, 0 from one that has not moved yet.
    bool m_havePen = false;
    bool m_haveBounds = false;
};

bool readShapeRecords(const SCharacter& font, int64_t start, OutlineCollector& collector)
{
    ShapeParser parser(font.movie, nullptr, font.data, int32_t(start), font.dataLength, MATRIX());
    SwfStream& stream = parser.stream();
    // The shape opens with two four-bit widths, for fill and line indexes. They must be read from
    // a byte boundary and before any record, since the parser needs them to read style changes.
    stream.resetBits();
    parser.fillBits = stream.readUBits(4);
    parser.lineBits = stream.readUBits(4);
    // Glyph records name fill 1 without a style array.
    parser.setGlyphFill(nullptr);
    for (;;) {
        CURVE curve;
        const int kind = parser.readShapeRecord(curve);
        if (kind == ShapeParser::kEndOfShape || parser.error())
            break;
        // Zero is an edge, already applied to the pen, so the pen is its end point. Of the other
        // records only those with a move matter; a mere style change adds nothing.
        if (kind == 0) {
            const SPOINT control = parser.shapeControl();
            collector.edgeTo(parser.penX(), parser.penY(), curve.isLine ? nullptr : &control);
        } else if (kind & ShapeParser::kMoveTo) {
            collector.moveTo(parser.penX(), parser.penY());
        }
    }
    return !parser.error();
}

} // namespace

std::unique_ptr<GlyphOutline> ShapeOutlineSource::buildShapeOutline(const SCharacter& font, uint16_t glyphIndex,
                                                                    bool& unreadable)
{
    unreadable = false;
    const ShapeStart start = shapeStartOf(font, glyphIndex);
    auto outline = std::make_unique<GlyphOutline>();
    outline->glyphCode = glyphIndex;
    OutlineCollector collector(*outline, font.tagCode == kDefineFont3 ? kFont3Units : 1.0f);
    if (start.offset < 0 || !readShapeRecords(font, start.offset, collector)) {
        // A start that was found means the parser failed on the records, so this too is bad data.
        // Only a glyph missing from the font leaves the flag false.
        unreadable = start.unreadable || start.offset >= 0;
        if (unreadable && font.movie && font.movie->player())
            font.movie->player()->setAborting(true);
        return nullptr;
    }
    // A lone move draws nothing. The result is null with unreadable still false, so the script
    // goes on.
    if (outline->points.size() < 2)
        return nullptr;
    return outline;
}

std::unique_ptr<GlyphOutline> ShapeOutlineSource::buildOutline()
{
    return buildShapeOutline(m_font, m_glyph, m_unreadable);
}

} // namespace coreplayer
