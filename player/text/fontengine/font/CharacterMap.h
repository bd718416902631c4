#pragma once

#include <atomic>
#include <cstdint>

#include "player/text/fontengine/font/FontEngineClientCallbacks.h"
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/VariationSequences.h"

namespace fontengine {

class CmapSubtable;
class CmapTable;
class FontTableReader;
struct FontObject;

// A face's character map: the subtable chosen by the preference order, the
// variation sequences beside it, the glyphs of U+0020..U+007F and those of
// the characters last asked about.
class CharacterMap {
public:
    static constexpr uint32_t kCacheFirst = 0x20;
    static constexpr uint32_t kCacheSize = 96;
    static constexpr uint32_t kRecentSize = 2048;

    // Takes the 'cmap' reader (destroyed on failure too). A face without a
    // usable pair is refused (kind 7).
    bool build(FontEngineClientCallbacks* client, int32_t* error, FontTableReader* cmapReader);
    // Subtable first, then the variation sequences, then the table.
    void destroy();

    // Inline up to the subtable: text asks for every character it places.
    uint32_t glyphForChar(int32_t* error, uint32_t codePoint)
    {
        if (hasError(error))
            return 0;
        if (codePoint - kCacheFirst < kCacheSize)
            return m_cache[codePoint - kCacheFirst];
        if (codePoint <= kLastCodePoint) {
            const std::atomic<uint32_t>* pair = m_recent + codePoint % (kRecentSize / 2) * 2;
            const uint32_t key = recentKey(codePoint);
            const uint32_t first = pair[0].load(std::memory_order_relaxed);
            if ((first & ~kGlyphMask) == key)
                return first & kGlyphMask;
            const uint32_t second = pair[1].load(std::memory_order_relaxed);
            if ((second & ~kGlyphMask) == key)
                return second & kGlyphMask;
        }
        return glyphFromSubtable(error, codePoint);
    }
    uint32_t glyphForVariation(int32_t* error, uint32_t codePoint, uint32_t selector);
    void enumerateVariations(int32_t* error, uint32_t codePoint, VariationCallback callback, void* context);
    bool hasSubtable() const { return m_subtable != nullptr; }
    FontTableReader* reader() const;
    bool isSymbolFont() const { return m_symbol; }

private:
    bool chooseSubtable(FontEngineClientCallbacks* client, int32_t* error);
    void openVariationSequences(FontEngineClientCallbacks* client, int32_t* error);
    void fillCache(int32_t* error);
    uint32_t glyphFromSubtable(int32_t* error, uint32_t codePoint);
    void keepRecent(uint32_t codePoint, uint32_t glyph);
    static uint32_t recentKey(uint32_t codePoint) { return (codePoint / (kRecentSize / 2) + 1) << 16; }

    static constexpr uint32_t kLastCodePoint = 0x10FFFF;
    static constexpr uint32_t kGlyphMask = 0xFFFF;

    CmapTable* m_table = nullptr;
    CmapSubtable* m_subtable = nullptr;
    VariationSequences* m_variations = nullptr;
    bool m_symbol = false;
    uint16_t m_cache[kCacheSize] = {};
    // Pair code point % (kRecentSize / 2) holds two code points, the newest
    // first, each word the rest of its code point, plus one, above its glyph
    // (0: empty). Searching a large subtable costs a dozen scattered reads per
    // character, and text asks about a few hundred characters again and
    // again. Threads sharing the font read and write whole words, each of
    // which answers for itself.
    std::atomic<uint32_t> m_recent[kRecentSize] = {};
};

// Code point to glyph id (0: none) through the face's chosen subtable.
uint32_t glyphForChar(int32_t* error, FontObject* font, uint32_t codePoint);
// A symbol font's glyph for a character below 256 may sit at U+F0xx, U+F1xx
// or U+F2xx: the code point that has one, else the input.
uint32_t remapSymbolChar(int32_t* error, FontObject* font, uint32_t codePoint);
uint32_t glyphForVariation(int32_t* error, FontObject* font, uint32_t codePoint, uint32_t selector);
void enumerateVariations(int32_t* error, FontObject* font, uint32_t codePoint, VariationCallback callback,
                         void* context);
bool isSymbolFont(const FontObject* font);

} // namespace fontengine
