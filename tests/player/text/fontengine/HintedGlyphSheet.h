#pragma once

// A fixed set of glyphs rendered hinted and darkened in every render mode
// at text sizes: the tests keep checksums of it, and the contact sheet tool
// draws it for a person to look at when a checksum changes.

#include <cstdint>
#include <string>
#include <vector>

#include "player/text/fontengine/FontTestSupport.h"
#include "player/text/fontengine/font/CharacterMap.h"
#include "player/text/fontengine/scaler/GlyphScaler.h"

namespace fontengine::test {

struct SheetFace {
    const char* name;
    std::string path;
    int32_t faceIndex;
    const char32_t* text;
    int32_t renderFlags;
};

// CFF faces hinted and darkened; TrueType faces hinted by their programs.
inline std::vector<SheetFace> hintedSheetFaces()
{
    constexpr int32_t kHintedAndDarkened = GlyphScaler::kHinting | GlyphScaler::kStemDarkening;
    return {
        {"FreeSans", FONTENGINE_FREESANS, 0, U"Hamburgefontsiv 0123 &@%", kHintedAndDarkened},
        {"NotoSansCJKsc", FONTENGINE_NOTO_CJK, 2, U"\u6c38\u56fd\u5b57\u66f8\u9f8d\u3042\u30a2", kHintedAndDarkened},
        {"DejaVuSans", FONTENGINE_DEJAVU_SANS, 0, U"Hamburgefontsiv 0123 &@% \u00c4\u00e9\u00df", GlyphScaler::kHinting},
        {"LiberationSerif", FONTENGINE_LIBERATION_SERIF, 0, U"Hamburgefontsiv 0123 &@% \u00c4\u00e9\u00df",
         GlyphScaler::kHinting},
    };
}

constexpr int32_t kSheetSizes[] = {10, 12, 16, 24};
constexpr int32_t kSheetModes[] = {GlyphScaler::kMono, GlyphScaler::kGrey, GlyphScaler::kLcd};

struct SheetGlyph {
    GlyphBitmap bitmap;
    std::vector<uint8_t> pixels;
};

// One row of the sheet: the face's glyphs at one size in one mode.
struct SheetRow {
    std::string label;
    int32_t mode = 0;
    int32_t ppem = 0;
    int32_t error = 0;
    std::vector<SheetGlyph> glyphs;
};

inline std::vector<SheetRow> renderSheetRows(const SheetFace& face)
{
    OpenedFont font(readFile(face.path), face.faceIndex);
    std::vector<SheetRow> rows;
    for (int32_t mode : kSheetModes) {
        TestClient memory, output;
        int32_t error = 0;
        GlyphScaler* scaler = createGlyphScaler(&memory, &error, font.font, &output, mode, face.renderFlags);
        for (int32_t ppem : kSheetSizes) {
            SheetRow row;
            row.label = std::string(face.name) + " mode " + std::to_string(mode) + " " + std::to_string(ppem) + " ppem";
            row.mode = mode;
            row.ppem = ppem;
            GlyphBitmap bitmap;
            for (const char32_t* c = face.text; *c; ++c) {
                const uint32_t glyph = glyphForChar(&error, font.font, uint32_t(*c));
                renderGlyphBitmap(scaler, &error, glyph, {ppem << 16, 0, 0, -(ppem << 16), 0, 0}, &bitmap);
                SheetGlyph g;
                g.bitmap = bitmap;
                g.pixels.assign(bitmap.pixels, bitmap.pixels + int64_t(bitmap.rowBytes) * bitmap.height);
                g.bitmap.pixels = nullptr;
                row.glyphs.push_back(std::move(g));
            }
            row.error = error;
            output.free(&output, bitmap.pixels);
            rows.push_back(std::move(row));
        }
        destroyGlyphScaler(scaler);
    }
    return rows;
}

// FNV-1a over every glyph's box, placement, advance and rows.
inline uint64_t sheetRowChecksum(const SheetRow& row)
{
    uint64_t h = 0xCBF29CE484222325ull;
    auto mix = [&h](uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            h ^= (v >> (8 * i)) & 0xFF;
            h *= 0x100000001B3ull;
        }
    };
    for (const SheetGlyph& g : row.glyphs) {
        const GlyphBitmap& b = g.bitmap;
        for (int32_t v : {b.width, b.height, b.left, b.top, b.penX, b.penY, b.rowBytes})
            mix(uint32_t(v), 4);
        for (uint8_t p : g.pixels)
            mix(p, 1);
    }
    return h;
}

} // namespace fontengine::test
