/*
 * Assembles small sfnt fonts and 'glyf' entries byte by byte for tests of the scaler. A test fills
 * a FrameFont, with glyph data from simpleGlyph or compositeGlyph if it needs outlines, and build
 * turns it into a complete font file. Values are written as given, without checks of one table
 * against another, so a test can also describe inconsistent fonts.
 */
#pragma once

// Small TrueType faces with the 'maxp', 'cvt ', 'fpgm' and 'prep' a test
// asks for, built by the sfnt builder.

#include <cstdint>
#include <optional>
#include <vector>

#include "player/text/fontengine/SfntBuilder.h"

namespace fontengine::test {

// The defaults describe three glyphs and leave no room for storage, definitions or stack cells; a
// test that runs instructions has to raise those it uses.
struct MaxpFields {
    uint16_t numGlyphs = 3, maxPoints = 10, maxContours = 2, maxCompositePoints = 0, maxCompositeContours = 0;
    uint16_t maxZones = 2, maxTwilightPoints = 0, maxStorage = 0, maxFunctionDefs = 0, maxInstructionDefs = 0;
    uint16_t maxStackElements = 0, maxSizeOfInstructions = 0, maxComponentElements = 0, maxComponentDepth = 0;
};

inline std::vector<uint8_t> maxpBytes(const MaxpFields& m, size_t length = 32)
{
    Bytes out;
    out.u32(0x00010000);
    // The order here is the table's byte order. With the 4-byte version the 14 fields come to 4 +
    // 28 = 32 bytes, the default length.
    for (uint16_t v : {m.numGlyphs, m.maxPoints, m.maxContours, m.maxCompositePoints, m.maxCompositeContours,
                       m.maxZones, m.maxTwilightPoints, m.maxStorage, m.maxFunctionDefs, m.maxInstructionDefs,
                       m.maxStackElements, m.maxSizeOfInstructions, m.maxComponentElements, m.maxComponentDepth})
        out.u16(v);
    std::vector<uint8_t> bytes = out;
    // A shorter length cuts the table off and a longer one pads it with zeros.
    bytes.resize(length);
    return bytes;
}

struct FrameFont {
    MaxpFields maxp;
    uint32_t unitsPerEm = 1000;
    std::optional<std::vector<uint8_t>> maxpTable; // in place of the fields
    std::vector<uint8_t> cvt, fpgm, prep;
    bool withMaxp = true;
    // Glyph data in 'glyf', one entry per glyph from 0 (padded to even
    // lengths for the short 'loca'); none: every glyph empty.
    std::vector<std::vector<uint8_t>> glyphs;

    std::vector<uint8_t> build() const
    {
        // The character map has just the closing 0xFFFF segment, so glyphs are reached by index
        // and not through characters.
        SfntBuilder font = minimalFace(cmapTable({{{3, 1}, format4({{0xFFFF, 0xFFFF, 1, 0}})}}), unitsPerEm);
        if (glyphs.empty()) {
            // Equal offsets in 'loca' make each glyph zero bytes long; numGlyphs + 1 entries of
            // two bytes are needed.
            font.add("glyf", std::vector<uint8_t>(4, 0)).add("loca", std::vector<uint8_t>(2u * (maxp.numGlyphs + 1), 0));
        } else {
            Bytes glyf, loca;
            for (const auto& glyph : glyphs) {
                // The short format stores half the byte offset, which is why odd glyph data is
                // padded below.
                loca.u16(uint32_t(glyf.size() / 2));
                glyf.append(glyph);
                if (glyph.size() & 1)
                    glyf.u8(0);
            }
            // Adds the end offset and repeats it for glyphs without data: one glyph of 13 bytes
            // with numGlyphs 3 gives 0, 7, 7, 7. The list must not be longer than maxp.numGlyphs,
            // which counts here even if maxpTable replaces the fields.
            for (size_t i = glyphs.size(); i <= maxp.numGlyphs; ++i)
                loca.u16(uint32_t(glyf.size() / 2));
            font.add("glyf", glyf).add("loca", loca);
        }
        if (withMaxp)
            font.add("maxp", maxpTable ? *maxpTable : maxpBytes(maxp));
        // An empty vector means that the table is absent, not present with length zero.
        for (auto [tag, bytes] : {std::pair{"cvt ", &cvt}, {"fpgm", &fpgm}, {"prep", &prep}})
            if (!bytes->empty())
                font.add(tag, *bytes);
        return font.build();
    }
};

struct GlyphPoint {
    int32_t x, y;
    bool onCurve = true;
};

// A simple glyph with every coordinate as a word, its box taken from the
// points unless given.
inline std::vector<uint8_t> simpleGlyph(const std::vector<std::vector<GlyphPoint>>& contours,
                                        const std::vector<uint8_t>& instructions = {})
{
    int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    // Lets the first point set the box, so that the initial zeros do not widen it. Without points
    // the box stays zero.
    bool first = true;
    for (const auto& contour : contours)
        for (const GlyphPoint& p : contour) {
            xMin = first || p.x < xMin ? p.x : xMin;
            yMin = first || p.y < yMin ? p.y : yMin;
            xMax = first || p.x > xMax ? p.x : xMax;
            yMax = first || p.y > yMax ? p.y : yMax;
            first = false;
        }
    Bytes out;
    out.u16(uint32_t(contours.size())).u16(uint32_t(xMin)).u16(uint32_t(yMin)).u16(uint32_t(xMax)).u16(uint32_t(yMax));
    // Starting at -1 turns running sizes into last point indices: contours of 3 and 4 points give
    // 2 and 6.
    int32_t end = -1;
    for (const auto& contour : contours)
        out.u16(uint32_t(end += int32_t(contour.size())));
    out.u16(uint32_t(instructions.size())).append(instructions);
    // Just the on-curve bit is set, so no flag is repeated and each coordinate follows as a
    // two-byte delta.
    for (const auto& contour : contours)
        for (const GlyphPoint& p : contour)
            out.u8(p.onCurve ? 1 : 0);
    for (int axis = 0; axis < 2; ++axis) {
        // Deltas run on across contours and restart for each axis: x values 100, 300, 50 are
        // written as 100, 200, -250. A delta has to fit in 16 signed bits.
        int32_t previous = 0;
        for (const auto& contour : contours)
            for (const GlyphPoint& p : contour) {
                const int32_t v = axis ? p.y : p.x;
                out.u16(uint32_t(v - previous));
                previous = v;
            }
    }
    return out;
}

struct GlyphComponent {
    uint16_t glyph;
    int32_t argument1, argument2;
    // Giving other flags replaces this value, so 0x2 must be repeated if the arguments are still
    // offsets.
    uint32_t flags = 0x2; // arguments are x/y values
    int32_t scale = 0;    // 2.14; 0: none
};

inline std::vector<uint8_t> compositeGlyph(const std::vector<GlyphComponent>& components)
{
    Bytes out;
    // A contour count of -1 marks a composite. The box is fixed at 0, 0, 100, 100 and does not
    // follow the components.
    out.u16(0xFFFF).u16(0).u16(0).u16(100).u16(100);
    for (size_t i = 0; i < components.size(); ++i) {
        const GlyphComponent& c = components[i];
        // Adds the bits that follow from the layout: 0x1 for word arguments, 0x20 on every
        // component but the last, and 0x8 when a scale is written. Without 0x20 a reader would
        // stop early.
        const uint32_t flags = c.flags | 0x1 | (i + 1 < components.size() ? 0x20 : 0) | (c.scale ? 0x8 : 0);
        out.u16(flags).u16(c.glyph).u16(uint32_t(c.argument1)).u16(uint32_t(c.argument2));
        if (c.scale)
            out.u16(uint32_t(c.scale));
    }
    return out;
}

} // namespace fontengine::test
