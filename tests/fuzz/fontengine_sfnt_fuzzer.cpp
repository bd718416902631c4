// Feeds arbitrary bytes to the font library as a font in memory: up to four
// faces are opened and asked what text layout and rendering ask of them.
// Refusals are error words; anything that stops the process (a sanitizer
// report, an abort) or a block not handed back is a finding. The client caps
// what may be live at once, as a host with bounded memory does.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "player/text/fontengine/font/CharacterMap.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/MemoryFontSource.h"
#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/TextAnalysis.h"
#include "player/text/fontengine/layout/opentype/LookupEngine.h"
#include "player/text/fontengine/layout/opentype/OpenTypeTables.h"
#include "player/text/fontengine/layout/shaping/GlyphPlacement.h"
#include "player/text/fontengine/scaler/GlyphScaler.h"

namespace fontengine {
namespace {

// Opens the input as a font source and takes up to four faces through character and metric
// queries, rendering, layout tables run over invented glyphs, and placement of a fixed paragraph.
// One capped client supplies the memory for all of it. Error words are passed in but not examined:
// a pass gives up only when the object it needs comes back null. Objects are destroyed before the
// ones they were made from, and the client goes last, aborting if its map still holds a block.
constexpr uint64_t kMemoryCap = 64u << 20;
constexpr uint32_t kMaxFaces = 4;
constexpr uint32_t kGlyphsAsked = 64;

// Maps each live block to the size asked for it; m_live is the sum of those sizes, and the methods
// must change both together.
class CappedClient : public FontEngineClientCallbacks {
public:
    CappedClient() : FontEngineClientCallbacks{allocateBlock, reallocateBlock, freeBlock, nullptr} {}
    ~CappedClient()
    {
        if (!m_blocks.empty())
            std::abort();
    }

private:
    static CappedClient* self(FontEngineClientCallbacks* c) { return static_cast<CappedClient*>(c); }

    static void* allocateBlock(FontEngineClientCallbacks* c, uint64_t size)
    {
        return reallocateBlock(c, nullptr, size);
    }
    // Serves fresh requests too, with a null old block. On refusal the old block stays valid,
    // mapped and counted, so the caller still owns it.
    static void* reallocateBlock(FontEngineClientCallbacks* c, void* old, uint64_t size)
    {
        CappedClient* client = self(c);
        const uint64_t oldSize = old ? client->m_blocks[old] : 0;
        // The old size is taken off first, so only growth counts: with 60 MiB live, a 10 MiB block
        // may grow to 14 MiB but not to 15.
        if (client->m_live - oldSize + size > kMemoryCap)
            return nullptr;
        // Asking for at least one byte keeps null as the sign of failure alone; the map still
        // records a size of 0.
        void* block = std::realloc(old, size ? size : 1);
        if (!block)
            return nullptr;
        // Erase before storing: realloc may return the same address, and the other order would
        // then drop the new entry.
        if (old)
            client->m_blocks.erase(old);
        client->m_blocks[block] = size;
        // Shrinking relies on unsigned wraparound: going from 100 to 40 adds 2^64 - 60, which
        // lowers the total by 60.
        client->m_live += size - oldSize;
        return block;
    }
    static void freeBlock(FontEngineClientCallbacks* c, void* block)
    {
        if (!block)
            return;
        CappedClient* client = self(c);
        // The size must be read before the entry is erased.
        client->m_live -= client->m_blocks[block];
        client->m_blocks.erase(block);
        std::free(block);
    }

    std::map<void*, uint64_t> m_blocks;
    uint64_t m_live = 0;
};

int32_t takeName(const uint16_t*, int32_t, int32_t, int32_t, int32_t, void*)
{
    return 1;
}

int32_t takeSequence(uint32_t, uint32_t, int32_t, void*)
{
    return 1;
}

void askFace(FontObject* font)
{
    constexpr uint32_t kCodePoints[] = {0x0, 0x20, 0x41, 0xE9, 0x141, 0x3A9, 0x4E00, 0x845B, 0xF041, 0xFFFF, 0x10005, 0x1F600};
    for (uint32_t c : kCodePoints) {
        int32_t error = 0;
        glyphForChar(&error, font, c);
        remapSymbolChar(&error, font, c);
        glyphForVariation(&error, font, c, 0xE0100);
        enumerateVariations(&error, font, c, takeSequence, nullptr);
    }
    // Indices run to 63 whatever the face's glyph count, so a small face is also asked about
    // glyphs it lacks.
    for (uint32_t glyph = 0; glyph < kGlyphsAsked; ++glyph) {
        int32_t error = 0;
        getAdvanceWidth(&error, font, glyph);
        getLeftSideBearing(&error, font, glyph);
        getAdvanceHeight(&error, font, glyph);
        getTopSideBearing(&error, font, glyph);
        getVerticalOrigin(&error, font, glyph);
        getPixelAdvance(&error, font, glyph, 12);
        int32_t h = 0;
        int32_t v = 0;
        // The second glyph is scattered but stays below 64: glyph 10 is paired with 70 % 64 = 6.
        getPairKerning(&error, font, glyph, (glyph * 7) % kGlyphsAsked, &h, &v);
    }
    int32_t error = 0;
    enumerateFontNames(&error, font, {takeName, nullptr});
    for (int32_t index = 0; index < 7; ++index) {
        int32_t baselineError = 0;
        getBaseline(&baselineError, font, index, index & 1);
    }
    // The loop above has already looked up 0x4E00; asking again after the release checks that the
    // face still answers once its table data is given up.
    releaseFontTableData(font);
    glyphForChar(&error, font, 0x4E00);
}

// Outlines and grey, LCD and mono bitmaps of a few glyphs, so that the
// charstrings and the TrueType programs of any input run, with hinting and
// darkening off and on.
void renderGlyphs(FontEngineClientCallbacks* client, FontObject* font)
{
    int32_t error = 0;
    GlyphScaler* scaler = createGlyphScaler(client, &error, font, client, GlyphScaler::kGrey, 0);
    if (!scaler)
        return;
    const GlyphTransform transforms[] = {
        {12 << 16, 0, 0, -(12 << 16), 0x8000, 20 << 16},
        {30 << 16, 9 << 16, 5 << 16, -(28 << 16), -(3 << 16), 0x4000},
    };
    // 300 may lie past the end, and the last entry is the highest valid index. The subtraction is
    // unsigned, so a count of 0 would give 0xFFFFFFFF.
    const uint32_t glyphs[] = {0, 1, 7, 300, getGlyphCount(scaler) - 1};
    // One outline and one bitmap are reused for all 20 outline and 60 bitmap calls, so their
    // blocks are freed once, after the loops.
    GlyphOutline outline;
    GlyphBitmap bitmap;
    for (int32_t flags : {0, 3}) {
        setRenderFlags(scaler, &error, flags);
        for (const GlyphTransform& transform : transforms) {
            for (uint32_t glyph : glyphs) {
                // The low two bits pick the mode: glyphs 0 and 300 give 0, 1 gives 1 and 7 gives
                // 3.
                setCurveMode(scaler, &error, int32_t(glyph & 3));
                renderGlyphOutline(scaler, &error, glyph, transform, &outline);
                for (int32_t mode : {GlyphScaler::kGrey, GlyphScaler::kLcd, GlyphScaler::kMono}) {
                    setRenderMode(scaler, &error, mode);
                    renderGlyphBitmap(scaler, &error, glyph, transform, &bitmap);
                }
            }
        }
    }
    client->free(client, outline.words);
    client->free(client, bitmap.pixels);
    destroyGlyphScaler(scaler);
}

// The face's 'GSUB', 'GPOS' and 'GDEF' applied to a run of glyphs, with the
// features text layout asks for, in both directions.
void applyLayoutTables(FontEngineClientCallbacks* client, FontObject* font)
{
    static const uint32_t kGsubFeatures[] = {openTypeTag("ccmp"), openTypeTag("locl"), openTypeTag("rlig"),
                                             openTypeTag("liga"), openTypeTag("init"), openTypeTag("vert"),
                                             openTypeTag("smcp")};
    static const uint32_t kGposFeatures[] = {openTypeTag("kern"), openTypeTag("mark"), openTypeTag("mkmk"),
                                             openTypeTag("curs"), openTypeTag("dist")};
    static const uint32_t kScripts[] = {openTypeTag("latn"), openTypeTag("arab"), openTypeTag("zzzz")};
    for (uint32_t script : kScripts) {
        int32_t error = 0;
        LayoutBuffer* buffer = createLayoutBuffer(client, &error, 0);
        if (!buffer)
            return;
        uint16_t glyphs[24];
        // The remainder plus one keeps the ids within 1 to 97, so glyph 0 is never in the run.
        for (uint16_t k = 0; k < 24; ++k)
            glyphs[k] = uint16_t((k * 37 + script) % 97 + 1);
        // The units are glyph ids already, so the decoder passes each through unchanged and steps
        // one unit.
        buffer->appendText(glyphs, 0, 24, [](const uint16_t* text, int32_t* position, int32_t) {
            return int32_t(text[(*position)++]);
        }, 0);
        for (int32_t i = 0; i < buffer->count(); ++i) {
            buffer->setPosition(i, 0, 0, 500, 0);
            buffer->element(i).flags |= uint32_t(i & 1) << element_flags::kLevelShift;
        }
        // Substitution can change the run's length, so positioning comes second and uses the
        // returned end. The literals 7 and 5 are the lengths of the feature arrays and must change
        // with them.
        int32_t end = applyFeatures(font, kGsubTag, script, openTypeTag("dflt"), kGsubFeatures, 7, buffer, 0,
                                    buffer->count(), 0, buffer->count(), nullptr);
        applyFeatures(font, kGposTag, script, openTypeTag("TRK "), kGposFeatures, 5, buffer, 0, end, 0, end, nullptr);
        int32_t carets[8];
        getLigatureCarets(&error, font, glyphs[3], carets, 8);
        destroyLayoutBuffer(buffer);
    }
}

// A fixed paragraph of several scripts placed with the face, so that its
// tables meet the shapers' features and joining forms.
void placeMixedText(FontEngineClientCallbacks* client, FontObject* font)
{
    static const char16_t kText[] = u"office \u0628\u064E\u0628\u0627\u200D\u0628 \u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD "
                                    u"\u0E01\u0E48\u0E33\u0E1B\u0E34\u0E48\t\u0F40\u0F74\u0F71\u0F77 "
                                    u"\u0915\u094D\u0937 e\u0301\u00A0\u845B\U000E0101(a)";
    int32_t error = 0;
    LayoutBuffer* buffer = createLayoutBuffer(client, &error, 1);
    if (!buffer)
        return;
    // The length counts UTF-16 units without the terminator; U+E0101 takes two units, which
    // decodeUtf16 joins.
    buffer->appendText(reinterpret_cast<const uint16_t*>(kText), 0, int32_t(sizeof(kText) / 2 - 1), decodeUtf16, 0);
    analyzeText(buffer, 0, buffer->count());
    // The call to placeGlyphs names no font or size, so both are set on the elements first.
    for (int32_t i = 0; i < buffer->count(); ++i) {
        buffer->element(i).fontOrGroupBox = font;
        buffer->element(i).fontSize = 12 * kLayoutUnit;
    }
    placeGlyphs(buffer, 0, buffer->count(), nullptr, kHintedAdvanceResolution);
    destroyLayoutBuffer(buffer);
}

} // namespace
} // namespace fontengine

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace fontengine;
    CappedClient client;
    int32_t error = 0;
    uint32_t faces = 0;
    FontSource* source = createMemoryFontSource(&client, &error, data, int64_t(size), FontSource::kMemory, &faces);
    // The face count comes from the input, hence the cap; a refused source skips the loop.
    for (uint32_t face = 0; source && face < faces && face < kMaxFaces; ++face) {
        int32_t faceError = 0;
        const FontStyleRequest style{nullptr, 0, 1, 1};
        FontObject* font = createFontObject(&client, &faceError, source, int32_t(face), &style);
        if (font) {
            askFace(font);
            renderGlyphs(&client, font);
            applyLayoutTables(&client, font);
            placeMixedText(&client, font);
        }
        // Reached with a null font too, when the face was refused. It must come before the source
        // is destroyed, since the font was made from it.
        destroyFontObject(font);
    }
    destroyFontSource(source);
    return 0;
}
