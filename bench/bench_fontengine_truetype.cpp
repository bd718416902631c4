// Glyphs per second of the glyph scaler's TrueType engine against FreeType
// (FT_Load_Glyph plus FT_Render_Glyph) on the same fonts and glyphs: grey,
// LCD and mono bitmaps, hinted and unhinted, at 10, 12, 16, 24, 48 and 96
// pixels per em, for the first 1000 glyphs of DejaVu Sans and Liberation
// Sans. Further cases, ours only: a size change at every glyph (hinting
// open, font program and pre-program), outlines hinted and unhinted (their
// difference is the glyph programs' time), and the scaler's memory per font.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_LCD_FILTER_H

#include "BenchSupport.h"
#include "FreeTypeBenchSupport.h"

namespace {

using namespace fontengine;

// The client's allocator, counting the bytes it holds and their peak.
struct CountingClient : FontEngineClientCallbacks {
    int64_t held = 0;
    int64_t peak = 0;
};

// Sits in front of every block handed out, because the free callback gets only a pointer and needs
// the size to lower `held`. Its 16 bytes also keep the payload on a 16-byte boundary wherever
// malloc returns one.
struct BlockHeader {
    uint64_t size;
    uint64_t pad;
};

void* allocateCounted(FontEngineClientCallbacks* client, uint64_t size)
{
    // The downcast holds only for a client that really is a CountingClient, as `gClient` is.
    auto* c = static_cast<CountingClient*>(client);
    auto* header = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
    if (!header)
        return nullptr;
    header->size = size;
    c->held += int64_t(size);
    c->peak = c->held > c->peak ? c->held : c->peak;
    // The caller gets the address just past the header. A request for 100 bytes takes 116 from
    // malloc but adds 100 to `held`.
    return header + 1;
}

void freeCounted(FontEngineClientCallbacks* client, void* block)
{
    // Null has no header in front of it to step back to.
    if (!block)
        return;
    BlockHeader* header = static_cast<BlockHeader*>(block) - 1;
    static_cast<CountingClient*>(client)->held -= int64_t(header->size);
    std::free(header);
}

// Always moves to a new block, so old and new count together for a moment: growing 100 bytes to
// 200 takes `held` to 300 before it drops to 200. On failure it returns null and the old block
// stays valid and counted.
void* reallocateCounted(FontEngineClientCallbacks* client, void* block, uint64_t size)
{
    void* grown = allocateCounted(client, size);
    if (grown && block) {
        const uint64_t old = (static_cast<BlockHeader*>(block) - 1)->size;
        // The smaller size bounds the copy, for shrinking as well as growing.
        std::memcpy(grown, block, old < size ? old : size);
        freeCounted(client, block);
    }
    return grown;
}

CountingClient gClient{{allocateCounted, reallocateCounted, freeCounted, nullptr}};
FT_Library gLibrary = nullptr;
constexpr uint32_t kGlyphLimit = 1000;

// Registered benchmarks receive a pointer to their Case and run after the registering loops have
// ended, so a Case must outlive the loop body that makes it.
struct Case {
    bench::FontPair* font;
    int32_t mode;
    int ppem;
    bool hinted;
};

bench::FontPair* openFont(const char* path) { return bench::openFontPair(&gClient, gLibrary, path, 0, kGlyphLimit); }

// Scale in 16.16 fixed point: 12 pixels per em gives 786432. The fourth entry is negative to turn
// the font's upward y axis into the downward one of bitmap rows.
GlyphTransform atPixelsPerEm(int ppem) { return {ppem << 16, 0, 0, -(ppem << 16), 0, 0}; }

// One scaler and one bitmap serve the whole run; creating and destroying them falls outside the
// timed loop.
void ours(benchmark::State& state, const Case* c)
{
    int32_t error = 0;
    // Taken before the scaler exists, so the memory of fonts already open stays out of the
    // difference.
    const int64_t before = gClient.held;
    GlyphScaler* scaler = createGlyphScaler(&gClient, &error, c->font->object, &gClient, c->mode,
                                            c->hinted ? GlyphScaler::kHinting : 0);
    GlyphBitmap bitmap;
    for (auto _ : state) {
        for (uint32_t glyph = 0; glyph < c->font->glyphCount; ++glyph)
            renderGlyphBitmap(scaler, &error, glyph, atPixelsPerEm(c->ppem), &bitmap);
        benchmark::DoNotOptimize(bitmap.pixels);
    }
    // Must be read before the two releases below; it covers the scaler and the bitmap's pixels.
    state.counters["scalerBytes"] = double(gClient.held - before);
    // The pixels have a BlockHeader in front, so they must go back through the client, not to
    // std::free.
    gClient.free(&gClient, bitmap.pixels);
    destroyGlyphScaler(scaler);
    state.SetItemsProcessed(int64_t(state.iterations() * c->font->glyphCount));
}

void freeType(benchmark::State& state, const Case* c)
{
    FT_Face face = c->font->face;
    const FT_Int32 target = bench::freeTypeLoadTarget(c->mode);
    const FT_Render_Mode render = bench::freeTypeRenderMode(c->mode);
    // The face is shared by all cases of its font, so each case sets its own size. Width 0 means
    // the same as the height.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(c->ppem));
    for (auto _ : state) {
        for (uint32_t glyph = 0; glyph < c->font->glyphCount; ++glyph) {
            // FT_LOAD_NO_BITMAP passes over embedded bitmaps, so the outline is scaled every time.
            FT_Load_Glyph(face, glyph, (c->hinted ? 0 : FT_LOAD_NO_HINTING) | FT_LOAD_NO_BITMAP | target);
            FT_Render_Glyph(face->glyph, render);
        }
        benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * c->font->glyphCount));
}

// Every glyph at another size: the per-size set-up each time.
void oursSizeChange(benchmark::State& state, const Case* c)
{
    int32_t error = 0;
    GlyphScaler* scaler = createGlyphScaler(&gClient, &error, c->font->object, &gClient, c->mode, GlyphScaler::kHinting);
    GlyphOutline outline;
    for (auto _ : state) {
        // `glyph` only counts here: glyph 36 is drawn each time, at 12 and 13 pixels per em in
        // turn. Count 199 ends on 13 and the next iteration starts on 12, so no two successive
        // calls share a size. The Case's `ppem` and `hinted` are not read.
        for (uint32_t glyph = 0; glyph < 200; ++glyph)
            renderGlyphOutline(scaler, &error, 36, atPixelsPerEm(12 + int(glyph & 1)), &outline);
        benchmark::DoNotOptimize(outline.words);
    }
    gClient.free(&gClient, outline.words);
    destroyGlyphScaler(scaler);
    // The 200 must match the loop's count above.
    state.SetItemsProcessed(int64_t(state.iterations() * 200));
}

// Outlines alone: hinted minus unhinted is the glyph programs' time.
void oursOutlines(benchmark::State& state, const Case* c)
{
    int32_t error = 0;
    GlyphScaler* scaler = createGlyphScaler(&gClient, &error, c->font->object, &gClient, c->mode,
                                            c->hinted ? GlyphScaler::kHinting : 0);
    GlyphOutline outline;
    for (auto _ : state) {
        for (uint32_t glyph = 0; glyph < c->font->glyphCount; ++glyph)
            renderGlyphOutline(scaler, &error, glyph, atPixelsPerEm(c->ppem), &outline);
        benchmark::DoNotOptimize(outline.words);
    }
    gClient.free(&gClient, outline.words);
    destroyGlyphScaler(scaler);
    state.SetItemsProcessed(int64_t(state.iterations() * c->font->glyphCount));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Must come before the `openFont` calls, which pass `gLibrary` on.
    FT_Init_FreeType(&gLibrary);
    FT_Library_SetLcdFilter(gLibrary, FT_LCD_FILTER_DEFAULT);
    const std::pair<const char*, bench::FontPair*> fonts[] = {
        {"dejavu-sans", openFont(FONTENGINE_DEJAVU_SANS)},
        {"liberation-sans", openFont(FONTENGINE_LIBERATION_SANS)},
    };
    const std::pair<const char*, int32_t> modes[] = {
        {"grey", GlyphScaler::kGrey}, {"lcd", GlyphScaler::kLcd}, {"mono", GlyphScaler::kMono}};
    for (const auto& [fontName, font] : fonts) {
        for (const auto& [modeName, mode] : modes) {
            for (int ppem : {10, 12, 16, 24, 48, 96}) {
                for (bool hinted : {false, true}) {
                    // Gives names such as "dejavu-sans/grey/12ppem/hinted"; the two sides of a
                    // pair differ only in the "/ours" or "/freetype" added to it.
                    const std::string name = std::string(fontName) + "/" + modeName + "/" + std::to_string(ppem) +
                                             "ppem/" + (hinted ? "hinted" : "unhinted");
                    bench::registerPair(name + "/ours", ours, name + "/freetype", freeType, 0,
                                        new Case{font, mode, ppem, hinted});
                }
            }
        }
        const std::string name = std::string(fontName) + "/only-ours/";
        benchmark::RegisterBenchmark((name + "size-change-per-glyph").c_str(), oursSizeChange,
                                     new Case{font, GlyphScaler::kMono, 12, true});
        // Both cases share mode and size, so the hinting flag is their only difference and the
        // times can be subtracted.
        for (bool hinted : {false, true})
            benchmark::RegisterBenchmark((name + "outlines-12ppem-" + (hinted ? "hinted" : "unhinted")).c_str(),
                                         oursOutlines, new Case{font, GlyphScaler::kMono, 12, hinted});
    }
    bench::runWithRatios({"/ours", "/freetype", "FreeType time / our time (glyphs rendered, same fonts and glyphs)",
                          true, 52, "Geometric mean"});
    benchmark::Shutdown();
    return 0;
}
