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
#include FT_LCD_FILTER_H

#include "BenchSupport.h"
#include "FontEngineBenchSupport.h"
#include "FreeTypeBenchSupport.h"

namespace {

using namespace fontengine;

FontEngineClientCallbacks gClient = {bench::allocateBlock, bench::reallocateBlock, bench::freeBlock, nullptr};
FT_Library gLibrary = nullptr;

struct Case {
    bench::FontPair* font;
    int32_t mode; // GlyphScaler render mode
    int ppem;
    bool hinted;
    bool sizeChange;
};

bench::FontPair* openFont(const char* path, int faceIndex, uint32_t glyphLimit)
{
    return bench::openFontPair(&gClient, gLibrary, path, faceIndex, glyphLimit);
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
    const FT_Int32 target = bench::freeTypeLoadTarget(c->mode);
    const FT_Render_Mode render = bench::freeTypeRenderMode(c->mode);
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
    const std::pair<const char*, bench::FontPair*> fonts[] = {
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
