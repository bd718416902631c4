#pragma once

// What the shaping and paragraph benchmarks share: a client that counts the
// bytes a layout holds at its peak, five 1,000-character paragraphs with
// their fonts opened both by the engine and by HarfBuzz, the engine's
// analysed buffer of a paragraph and HarfBuzz's shaping of it.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <hb.h>

#include "BenchSupport.h"
#include "FontEngineBenchSupport.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/MemoryFontSource.h"
#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/TextAnalysis.h"

namespace bench {

// Each block carries its size in front of it so that frees can be counted.
struct MeasuringClient : fontengine::FontEngineClientCallbacks {
    int64_t live = 0;
    int64_t peak = 0;

    MeasuringClient() : fontengine::FontEngineClientCallbacks{allocate, reallocate, release, everyOptionOn} {}

    static int64_t& sizeWord(void* base) { return *static_cast<int64_t*>(base); }
    static void* reallocate(fontengine::FontEngineClientCallbacks* client, void* block, uint64_t size)
    {
        auto* measuring = static_cast<MeasuringClient*>(client);
        const int64_t old = block ? sizeWord(static_cast<char*>(block) - 16) : 0;
        char* base = static_cast<char*>(std::realloc(block ? static_cast<char*>(block) - 16 : nullptr, size + 16));
        if (!base)
            return nullptr;
        sizeWord(base) = int64_t(size);
        measuring->live += int64_t(size) - old;
        if (measuring->live > measuring->peak)
            measuring->peak = measuring->live;
        return base + 16;
    }
    static void* allocate(fontengine::FontEngineClientCallbacks* client, uint64_t size)
    {
        return reallocate(client, nullptr, size);
    }
    static void release(fontengine::FontEngineClientCallbacks* client, void* block)
    {
        if (!block)
            return;
        char* base = static_cast<char*>(block) - 16;
        static_cast<MeasuringClient*>(client)->live -= sizeWord(base);
        std::free(base);
    }
};

struct ShapingCase {
    const char* name;
    const char* path;
    int32_t paragraphLevel;
    std::u16string text;
    std::vector<uint8_t> bytes;
    MeasuringClient client;
    fontengine::FontSource* source = nullptr;
    fontengine::FontObject* font = nullptr;
    hb_font_t* hbFont = nullptr;
};

inline void openShapingCase(ShapingCase* c)
{
    std::ifstream file(c->path, std::ios::binary);
    c->bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    int32_t error = 0;
    c->source = fontengine::createMemoryFontSource(&c->client, &error, c->bytes.data(), int64_t(c->bytes.size()),
                                                   fontengine::FontSource::kMemory);
    c->font = c->source ? fontengine::openFontObject(&c->client, &error, c->source, 0) : nullptr;
    if (!c->font) {
        std::fprintf(stderr, "cannot open %s\n", c->path);
        std::exit(1);
    }
    hb_blob_t* blob = hb_blob_create_from_file(c->path);
    hb_face_t* face = hb_face_create(blob, 0);
    c->hbFont = hb_font_create(face);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}

// A file of UTF-8 text as UTF-16, empty when it cannot be read.
inline std::u16string readUtf8Text(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::u16string text;
    for (size_t at = 0; at < bytes.size();) {
        const auto lead = uint8_t(bytes[at]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        uint32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
        for (int k = 1; k < length && at + size_t(k) < bytes.size(); ++k)
            code = code << 6 | (uint8_t(bytes[at + size_t(k)]) & 0x3Fu);
        at += size_t(length);
        if (code == '\n')
            continue;
        if (code >= 0x10000) {
            text += char16_t(0xD800 + ((code - 0x10000) >> 10));
            code = 0xDC00 + (code & 0x3FF);
        }
        text += char16_t(code);
    }
    return text;
}

// Prose of some 1,000 characters, 368 of them distinct, against the
// Japanese sentence repeated: runs of varied text repeat less.
inline std::u16string japaneseProse()
{
    const std::u16string text = readUtf8Text(VYR_BENCH_SOURCE_DIR "/japanese_prose.txt");
    if (text.size() < 1000) {
        std::fprintf(stderr, "cannot read %s\n", VYR_BENCH_SOURCE_DIR "/japanese_prose.txt");
        std::exit(1);
    }
    return text.substr(0, 1000);
}

// Latin, Arabic, Devanagari, Japanese and Japanese prose; each is opened where it stays.
inline std::array<ShapingCase, 5>& shapingCases()
{
    static std::array<ShapingCase, 5> cases = [] {
        std::array<ShapingCase, 5> made{{
            {"latin", FONTENGINE_DEJAVU_SANS, 0,
             paragraphOf(u"The quick brown fox jumps over the lazy dog; office waffles. "), {}, {}},
            {"arabic", FONTENGINE_NOTO_NASKH_ARABIC, 1,
             paragraphOf(u"\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645 \u0643\u062A\u0627\u0628 "
                         u"\u0627\u0644\u0639\u0631\u0628\u064A\u0629 "), {}, {}},
            {"devanagari", FONTENGINE_NOTO_DEVANAGARI, 0,
             paragraphOf(u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E "
                         u"\u0915\u093F\u0924\u093E\u092C "), {}, {}},
            {"japanese", FONTENGINE_NOTO_CJK, 0,
             paragraphOf(u"\u65E5\u672C\u8A9E\u306E\u6587\u7AE0\u3092\u89E3\u6790\u3057\u307E\u3059\u3002"
                         u"\u30AB\u30BF\u30AB\u30CA\u3082\u3002"), {}, {}},
            {"japanese-prose", FONTENGINE_NOTO_CJK, 0, japaneseProse(), {}, {}},
        }};
        return made;
    }();
    return cases;
}

// The paragraph appended, analysed and set in its font at 12 pixels.
inline fontengine::LayoutBuffer* analyzedParagraph(ShapingCase* c)
{
    using namespace fontengine;
    int32_t error = 0;
    LayoutBuffer* buffer = createLayoutBuffer(&c->client, &error, c->paragraphLevel);
    buffer->appendText(reinterpret_cast<const uint16_t*>(c->text.data()), 0, int32_t(c->text.size()), decodeUtf16, 0);
    analyzeText(buffer, 0, buffer->count());
    for (int32_t i = 0; i < buffer->count(); ++i) {
        buffer->element(i).fontOrGroupBox = c->font;
        buffer->element(i).fontSize = 12 * kLayoutUnit;
    }
    return buffer;
}

// Lays the paragraph out once so that the font derives what it keeps from
// its layout tables; returns the bytes that stay with the font.
// What one layout holds: the first one also derives what the font keeps
// once (its lookup cache), the second is measured at its peak.
struct LayoutFootprint {
    int64_t derivedBytes;
    double peakBytesPerCharacter;
    int32_t result;
};

inline LayoutFootprint measureLayout(ShapingCase* c, int32_t (*layOut)(ShapingCase*))
{
    const int64_t beforeDeriving = c->client.live;
    layOut(c);
    const int64_t derived = c->client.live - beforeDeriving;
    c->client.peak = c->client.live;
    const int64_t before = c->client.live;
    const int32_t result = layOut(c);
    return {derived, double(c->client.peak - before) / double(c->text.size()), result};
}

inline void shapeWithHarfBuzz(ShapingCase* c)
{
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(c->text.data()), int(c->text.size()), 0, -1);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(c->hbFont, buffer, nullptr, 0);
    benchmark::DoNotOptimize(hb_buffer_get_length(buffer));
    hb_buffer_destroy(buffer);
}

} // namespace bench
