// Character to glyph and advance, per character of Latin and CJK text: the
// font library's glyphForChar and getAdvanceWidth against FreeType's
// FT_Get_Char_Index and FT_Get_Advance (unscaled) on the same fonts.

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include "BenchSupport.h"
#include "FontEngineBenchSupport.h"
#include "player/text/fontengine/font/CharacterMap.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/MemoryFontSource.h"

namespace {

using namespace fontengine;

// Turns each character into a glyph and the glyph into its advance in font units, once through our
// library and once through FreeType. openFont loads a file into memory and opens it in both
// libraries over the same bytes, and main pairs each font with a text. FT_Init_FreeType has to run
// before openFont, which creates its face from gLibrary. Fonts and texts are handed to the
// benchmarks as pointers and stay alive until the runs are over.
FontEngineClientCallbacks gClient = {bench::allocateBlock, bench::reallocateBlock, bench::freeBlock, nullptr};

// Both libraries are given a pointer into bytes. FreeType does not copy a memory face, so the
// vector must not be resized or freed while face is open.
struct Font {
    std::vector<uint8_t> bytes;
    FontSource* source = nullptr;
    FontObject* font = nullptr;
    FT_Face face = nullptr;
};

FT_Library gLibrary = nullptr;

Font* openFont(const char* path)
{
    Font* f = new Font;
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators copy raw bytes without skipping whitespace. A file that cannot be
    // opened gives an empty vector, and the failure shows when the font is opened below.
    f->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    int32_t error = 0;
    f->source = createMemoryFontSource(&gClient, &error, f->bytes.data(), int64_t(f->bytes.size()), 0);
    f->font = openFontObject(&gClient, &error, f->source, 0);
    // The conditions run left to right, so the charmap is selected only once the face exists.
    // FreeType calls return nonzero on failure. The code printed is the one our library set.
    if (!f->font || FT_New_Memory_Face(gLibrary, f->bytes.data(), FT_Long(f->bytes.size()), 0, &f->face) ||
        FT_Select_Charmap(f->face, FT_ENCODING_UNICODE)) {
        std::fprintf(stderr, "cannot open %s (error %d)\n", path, error);
        std::exit(1);
    }
    return f;
}

std::vector<uint32_t> latinText()
{
    const char* text = "The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs. "
                       "Sphinx of black quartz, judge my vow! 0123456789 \"quotes\" (parentheses) & more.";
    std::vector<uint32_t> characters;
    for (int repeat = 0; repeat < 8; ++repeat) {
        // char may be signed; going through uint8_t keeps a byte above 127 from turning into a
        // huge code point.
        for (const char* c = text; *c; ++c)
            characters.push_back(uint8_t(*c));
    }
    // Two characters outside ASCII, each present once after the eight copies of the sentence.
    characters.push_back(0xE9);
    characters.push_back(0x2014);
    return characters;
}

// The most frequent ideographs spread over the unified block, with some kana.
std::vector<uint32_t> cjkText()
{
    std::vector<uint32_t> characters;
    // The fixed seed and the wrapping 32-bit arithmetic give the same text in every run.
    uint32_t state = 12345;
    for (int i = 0; i < 1024; ++i) {
        state = state * 1103515245 + 12345;
        // Every fifth character, 205 of the 1024, falls in 0x3041 to 0x3096, and the others in
        // 0x4E00 to 0x9DFF. The shifts drop the low bits of the state, which repeat with short
        // periods in a generator of this kind.
        characters.push_back(i % 5 == 0 ? 0x3041 + (state >> 16) % 0x56 : 0x4E00 + (state >> 12) % 0x5000);
    }
    return characters;
}

void ours(benchmark::State& state, Font* f, const std::vector<uint32_t>* text)
{
    int32_t error = 0;
    for (auto _ : state) {
        // The sum makes every lookup count towards a used result, and 64 bits leave ample room for
        // the advances of a whole text.
        int64_t sum = 0;
        for (uint32_t c : *text)
            sum += getAdvanceWidth(&error, f->font, glyphForChar(&error, f->font, c));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * text->size()));
}

void freeType(benchmark::State& state, Font* f, const std::vector<uint32_t>* text)
{
    for (auto _ : state) {
        int64_t sum = 0;
        for (uint32_t c : *text) {
            FT_Fixed advance = 0;
            // FT_LOAD_NO_SCALE asks for font units, so the face needs no pixel size. Because
            // advance starts at 0, a failed call adds nothing.
            FT_Get_Advance(f->face, FT_Get_Char_Index(f->face, c), FT_LOAD_NO_SCALE, &advance);
            sum += advance;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * text->size()));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    FT_Init_FreeType(&gLibrary);
    const std::vector<uint32_t> latin = latinText();
    const std::vector<uint32_t> cjk = cjkText();
    // openFont exits the program on failure, so the pointers need no check here.
    Font* dejaVu = openFont(FONTENGINE_DEJAVU_SANS);
    Font* liberation = openFont(FONTENGINE_LIBERATION_SANS);
    Font* noto = openFont(FONTENGINE_NOTO_CJK);
    const struct {
        const char* name;
        Font* font;
        const std::vector<uint32_t>* text;
    } cases[] = {{"latin/dejavu", dejaVu, &latin}, {"latin/liberation", liberation, &latin}, {"cjk/noto", noto, &cjk}};
    for (const auto& c : cases)
        bench::registerPair(std::string(c.name) + "/ours", ours, std::string(c.name) + "/freetype", freeType, 0, c.font,
                            c.text);
    bench::runWithRatios({"/ours", "/freetype",
                          "FreeType time / our time (glyphForChar + getAdvanceWidth against "
                          "FT_Get_Char_Index + FT_Get_Advance)",
                          true, 24, "Geometric mean"});
    benchmark::Shutdown();
    return 0;
}
