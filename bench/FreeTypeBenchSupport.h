#pragma once

// What the glyph scaler's comparisons with FreeType share: each font read
// once and opened by both sides from the same bytes, and the FreeType load
// and render modes that match a scaler render mode.

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/MemoryFontSource.h"
#include "player/text/fontengine/scaler/GlyphScaler.h"

namespace bench {

struct FontPair {
    std::vector<uint8_t> bytes;
    fontengine::FontSource* source = nullptr;
    fontengine::FontObject* object = nullptr;
    FT_Face face = nullptr;
    uint32_t glyphCount = 0; // the face's glyphs, at most the limit given
};

// Never fails: a benchmark without its font stops the program.
inline FontPair* openFontPair(fontengine::FontEngineClientCallbacks* client, FT_Library library, const char* path,
                              int faceIndex, uint32_t glyphLimit)
{
    FontPair* font = new FontPair;
    FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::fprintf(stderr, "cannot open %s\n", path);
        std::exit(1);
    }
    std::fseek(file, 0, SEEK_END);
    font->bytes.resize(size_t(std::ftell(file)));
    std::fseek(file, 0, SEEK_SET);
    if (std::fread(font->bytes.data(), 1, font->bytes.size(), file) != font->bytes.size())
        std::exit(1);
    std::fclose(file);
    int32_t error = 0;
    font->source = fontengine::createMemoryFontSource(client, &error, font->bytes.data(), int64_t(font->bytes.size()),
                                                      fontengine::FontSource::kMemory);
    font->object = fontengine::openFontObject(client, &error, font->source, faceIndex);
    if (!font->object ||
        FT_New_Memory_Face(library, font->bytes.data(), FT_Long(font->bytes.size()), faceIndex, &font->face)) {
        std::fprintf(stderr, "cannot open face %d of %s\n", faceIndex, path);
        std::exit(1);
    }
    font->glyphCount = uint32_t(font->face->num_glyphs) < glyphLimit ? uint32_t(font->face->num_glyphs) : glyphLimit;
    return font;
}

inline FT_Int32 freeTypeLoadTarget(int32_t mode)
{
    return mode == fontengine::GlyphScaler::kLcd    ? FT_LOAD_TARGET_LCD
         : mode == fontengine::GlyphScaler::kMono ? FT_LOAD_TARGET_MONO
                                                  : FT_LOAD_TARGET_NORMAL;
}

inline FT_Render_Mode freeTypeRenderMode(int32_t mode)
{
    return mode == fontengine::GlyphScaler::kLcd    ? FT_RENDER_MODE_LCD
         : mode == fontengine::GlyphScaler::kMono ? FT_RENDER_MODE_MONO
                                                  : FT_RENDER_MODE_NORMAL;
}

} // namespace bench
