// A whole paragraph laid out per 1,000 characters: appendText, analyzeText,
// analyzeBreaks, placeGlyphs, breakLine per 400-pixel line and recordLine,
// against hb_shape plus ICU's line break iterator over the same text, the
// least any layout does. Goal: within 3x. Peak bytes per character printed.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <hb.h>
#include <unicode/ubrk.h>

#include "BenchSupport.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/MemoryFontSource.h"
#include "player/text/fontengine/font/unicode/LanguageRecords.h"
#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/BreakAnalysis.h"
#include "player/text/fontengine/layout/JustifierRules.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/LineBreaking.h"
#include "player/text/fontengine/layout/LineRecording.h"
#include "player/text/fontengine/layout/TextAnalysis.h"
#include "player/text/fontengine/layout/shaping/GlyphPlacement.h"

namespace {

using namespace fontengine;

// Counts the bytes a placement holds at its peak.
struct MeasuringClient : FontEngineClientCallbacks {
    int64_t live = 0;
    int64_t peak = 0;
};

int64_t& sizeWord(void* block) { return *static_cast<int64_t*>(block); }

void* reallocateBlock(FontEngineClientCallbacks* client, void* block, uint64_t size)
{
    auto* measuring = static_cast<MeasuringClient*>(client);
    int64_t old = block ? sizeWord(static_cast<char*>(block) - 16) : 0;
    char* base = static_cast<char*>(std::realloc(block ? static_cast<char*>(block) - 16 : nullptr, size + 16));
    if (!base)
        return nullptr;
    sizeWord(base) = int64_t(size);
    measuring->live += int64_t(size) - old;
    if (measuring->live > measuring->peak)
        measuring->peak = measuring->live;
    return base + 16;
}
void* allocateBlock(FontEngineClientCallbacks* client, uint64_t size) { return reallocateBlock(client, nullptr, size); }
void freeBlock(FontEngineClientCallbacks* client, void* block)
{
    if (!block)
        return;
    char* base = static_cast<char*>(block) - 16;
    static_cast<MeasuringClient*>(client)->live -= sizeWord(base);
    std::free(base);
}
int32_t wholeBlock(FontEngineClientCallbacks*, int32_t) { return 1; }

struct ShapingCase {
    const char* path;
    int32_t face;
    int32_t paragraphLevel;
    std::u16string text;
    std::vector<uint8_t> bytes;
    MeasuringClient client;
    FontSource* source = nullptr;
    FontObject* font = nullptr;
    hb_font_t* hbFont = nullptr;
    JustifierRules* rules = nullptr;
};

constexpr int32_t kLineWidth = 400 * kLayoutUnit;

std::u16string paragraphOf(const std::u16string& sentence)
{
    std::u16string text;
    while (text.size() < 1000)
        text += sentence;
    text.resize(1000);
    return text;
}

void openCase(ShapingCase* c)
{
    std::ifstream file(c->path, std::ios::binary);
    c->bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    c->client = MeasuringClient{{allocateBlock, reallocateBlock, freeBlock, wholeBlock}};
    int32_t error = 0;
    c->source = createMemoryFontSource(&c->client, &error, c->bytes.data(), int64_t(c->bytes.size()), FontSource::kMemory);
    c->font = c->source ? openFontObject(&c->client, &error, c->source, c->face) : nullptr;
    if (!c->font) {
        std::fprintf(stderr, "cannot open %s\n", c->path);
        std::exit(1);
    }
    c->rules = createSpaceJustifierRules(&c->client, &error, parseLanguageTag("en", 2));
    hb_blob_t* blob = hb_blob_create_from_file(c->path);
    hb_face_t* face = hb_face_create(blob, unsigned(c->face));
    c->hbFont = hb_font_create(face);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}

int32_t placeOnce(ShapingCase* c)
{
    int32_t error = 0;
    LayoutBuffer* buffer = createLayoutBuffer(&c->client, &error, c->paragraphLevel);
    buffer->appendText(reinterpret_cast<const uint16_t*>(c->text.data()), 0, int32_t(c->text.size()), decodeUtf16, 0);
    analyzeText(buffer, 0, buffer->count());
    for (int32_t i = 0; i < buffer->count(); ++i) {
        buffer->element(i).fontOrGroupBox = c->font;
        buffer->element(i).fontSize = 12 * kLayoutUnit;
    }
    analyzeBreaks(buffer, 0, buffer->count(), c->rules);
    int32_t end = placeGlyphs(buffer, 0, buffer->count(), nullptr, 0);
    const int32_t values[2] = {0, 0};
    int32_t lines = 0;
    for (int32_t start = 0; start < end && buffer->error() == 0; ++lines) {
        LineBreakResult line{};
        end = breakLine(buffer, start, end, kLineWidth, true, 0, c->rules, nullptr, nullptr, nullptr, &line);
        if (line.nextLineStart == start)
            break;
        freeRecording(&c->client, recordLine(buffer, start, line.contentEnd, line.nextLineStart, values));
        start = line.nextLineStart;
    }
    destroyLayoutBuffer(buffer);
    return lines;
}

void ours(benchmark::State& state, ShapingCase* c)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(placeOnce(c));
    state.SetItemsProcessed(int64_t(state.iterations() * c->text.size()));
}

void harfBuzzAndIcu(benchmark::State& state, ShapingCase* c)
{
    for (auto _ : state) {
        hb_buffer_t* buffer = hb_buffer_create();
        hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(c->text.data()), int(c->text.size()), 0, -1);
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(c->hbFont, buffer, nullptr, 0);
        benchmark::DoNotOptimize(hb_buffer_get_length(buffer));
        hb_buffer_destroy(buffer);
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator* lines = ubrk_open(UBRK_LINE, "en", reinterpret_cast<const UChar*>(c->text.data()),
                                          int32_t(c->text.size()), &status);
        int32_t count = 0;
        for (int32_t at = ubrk_first(lines); at != UBRK_DONE; at = ubrk_next(lines))
            ++count;
        ubrk_close(lines);
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * c->text.size()));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    static ShapingCase cases[] = {
        {FONTENGINE_DEJAVU_SANS, 0, 0, paragraphOf(u"The quick brown fox jumps over the lazy dog; office waffles. "), {}, {}},
        {FONTENGINE_NOTO_NASKH_ARABIC, 0, 1,
         paragraphOf(u"\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645 \u0643\u062A\u0627\u0628 "
                     u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629 "),
         {}, {}},
        {FONTENGINE_NOTO_DEVANAGARI, 0, 0,
         paragraphOf(u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E \u0915\u093F\u0924\u093E\u092C "),
         {}, {}},
        {FONTENGINE_NOTO_CJK, 0, 0,
         paragraphOf(u"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3092\u89E3\u6790\u3057\u307E\u3059\u3002\u30AB\u30BF\u30AB\u30CA\u3082\u3002"),
         {}, {}},
    };
    const char* names[] = {"latin", "arabic", "devanagari", "japanese"};
    for (size_t k = 0; k < std::size(cases); ++k) {
        openCase(&cases[k]);
        cases[k].client.peak = cases[k].client.live;
        const int64_t before = cases[k].client.live;
        const int32_t lines = placeOnce(&cases[k]);
        std::printf("%-12s %d lines, %.1f bytes per character at the peak\n", names[k], lines,
                    double(cases[k].client.peak - before) / double(cases[k].text.size()));
        bench::registerPair(std::string(names[k]) + "/ours", ours, std::string(names[k]) + "/hb+icu",
                            harfBuzzAndIcu, 0, &cases[k]);
    }
    bench::runWithRatios({"/ours", "/hb+icu",
                          "HarfBuzz+ICU time / our time (whole paragraph against hb_shape + line breaks)", true, 20,
                          "Geometric mean"});
    benchmark::Shutdown();
    return 0;
}
