// Glyphs per second of the glyph scaler's CFF engine against FreeType
// (FT_Load_Glyph plus FT_Render_Glyph) on the same fonts and glyphs: grey,
// LCD and mono bitmaps, hinted and unhinted, at 12, 16, 24 and 48 pixels per
// em, for FreeSans and the first 3000 glyphs of Noto Sans CJK SC. FreeType
// hints with its CFF hinter, as ours does only vertically. A last pair per
// font measures a size change per glyph (the set-up with its blue zones),
// alternating 12 and 13 ppem, hinted.

#include <cstdlib>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_LCD_FILTER_H

#include "BenchSupport.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/MemoryFontSource.h"
#include "player/text/fontengine/scaler/GlyphScaler.h"

namespace {

using namespace fontengine;

void* allocateBlock(FontEngineClientCallbacks*, uint64_t size) { return std::malloc(size); }
void* reallocateBlock(FontEngineClientCallbacks*, void* block, uint64_t size) { return std::realloc(block, size); }
void freeBlock(FontEngineClientCallbacks*, void* block) { std::free(block); }

FontEngineClientCallbacks gClient = {allocateBlock, reallocateBlock, freeBlock, nullptr};
FT_Library gLibrary = nullptr;

struct Font {
    std::string path;
    int faceIndex;
    uint32_t glyphCount;
    std::vector<uint8_t> bytes;
    FontSource* source = nullptr;
    FontObject* object = nullptr;
    FT_Face face = nullptr;
};

struct Case {
    Font* font;
    int32_t mode; // GlyphScaler render mode
    int ppem;
    bool hinted;
    bool sizeChange;
};

Font* openFont(const char* path, int faceIndex, uint32_t glyphLimit)
{
    Font* font = new Font{path, faceIndex, 0, {}};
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
    font->source = createMemoryFontSource(&gClient, &error, font->bytes.data(), int64_t(font->bytes.size()),
                                          FontSource::kMemory);
    font->object = openFontObject(&gClient, &error, font->source, faceIndex);
    if (!font->object || FT_New_Memory_Face(gLibrary, font->bytes.data(), FT_Long(font->bytes.size()), faceIndex,
                                            &font->face)) {
        std::fprintf(stderr, "cannot open face %d of %s\n", faceIndex, path);
        std::exit(1);
    }
    font->glyphCount = uint32_t(font->face->num_glyphs) < glyphLimit ? uint32_t(font->face->num_glyphs) : glyphLimit;
    return font;
}

int ppemFor(const Case& c, uint32_t glyph) { return c.sizeChange ? 12 + int(glyph & 1) : c.ppem; }

void ours(benchmark::State& state, const Case* c)
{
    int32_t error = 0;
    GlyphScaler* scaler = createGlyphScaler(&gClient, &error, c->font->object, &gClient, c->mode,
                                            c->hinted ? GlyphScaler::kHinting : 0);
    GlyphBitmap bitmap;
    for (auto _ : state) {
        for (uint32_t glyph = 0; glyph < c->font->glyphCount; ++glyph) {
            const int32_t ppem = ppemFor(*c, glyph) << 16;
            renderGlyphBitmap(scaler, &error, glyph, {ppem, 0, 0, -ppem, 0, 0}, &bitmap);
        }
        benchmark::DoNotOptimize(bitmap.pixels);
    }
    std::free(bitmap.pixels);
    destroyGlyphScaler(scaler);
    state.SetItemsProcessed(int64_t(state.iterations() * c->font->glyphCount));
}

void freeType(benchmark::State& state, const Case* c)
{
    FT_Face face = c->font->face;
    const FT_Int32 target = c->mode == GlyphScaler::kLcd ? FT_LOAD_TARGET_LCD
                          : c->mode == GlyphScaler::kMono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
    const FT_Render_Mode render = c->mode == GlyphScaler::kLcd ? FT_RENDER_MODE_LCD
                                : c->mode == GlyphScaler::kMono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL;
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(c->ppem));
    for (auto _ : state) {
        for (uint32_t glyph = 0; glyph < c->font->glyphCount; ++glyph) {
            if (c->sizeChange)
                FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppemFor(*c, glyph)));
            FT_Load_Glyph(face, glyph, (c->hinted ? 0 : FT_LOAD_NO_HINTING) | FT_LOAD_NO_BITMAP | target);
            FT_Render_Glyph(face->glyph, render);
        }
        benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * c->font->glyphCount));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    FT_Init_FreeType(&gLibrary);
    FT_Library_SetLcdFilter(gLibrary, FT_LCD_FILTER_DEFAULT);
    const std::pair<const char*, Font*> fonts[] = {
        {"freesans", openFont(FONTENGINE_FREESANS, 0, 100000)},
        {"noto-cjk-sc", openFont(FONTENGINE_NOTO_CJK, 2, 3000)},
    };
    const std::pair<const char*, int32_t> modes[] = {
        {"grey", GlyphScaler::kGrey}, {"lcd", GlyphScaler::kLcd}, {"mono", GlyphScaler::kMono}};
    for (const auto& [fontName, font] : fonts) {
        for (const auto& [modeName, mode] : modes) {
            for (int ppem : {12, 16, 24, 48}) {
                for (bool hinted : {false, true}) {
                    const std::string name = std::string(fontName) + "/" + modeName + "/" + std::to_string(ppem) +
                                             "ppem/" + (hinted ? "hinted" : "unhinted");
                    bench::registerPair(name + "/ours", ours, name + "/freetype", freeType, 0,
                                        new Case{font, mode, ppem, hinted, false});
                }
            }
        }
        const std::string name = std::string(fontName) + "/grey/size-change/hinted";
        bench::registerPair(name + "/ours", ours, name + "/freetype", freeType, 0,
                            new Case{font, GlyphScaler::kGrey, 12, true, true});
    }
    bench::runWithRatios({"/ours", "/freetype", "FreeType time / our time (glyphs rendered, same fonts and glyphs)",
                          true, 48, "Geometric mean"});
    benchmark::Shutdown();
    return 0;
}
