/*
 * Turns characters into glyph ids through one 'cmap' subtable picked when the face is built.
 * build() opens the table, the subtable and the optional variation sequences in that order, then
 * fills the U+0020..U+007F cache, which needs the subtable. Lookups that miss both caches end in
 * glyphFromSubtable(), which remembers good answers. The free functions at the end are the entry
 * points for a font that may be null.
 */
#include "player/text/fontengine/font/CharacterMap.h"

#include "player/text/fontengine/font/CmapSubtable.h"
#include "player/text/fontengine/font/CmapTable.h"
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/FontTableReader.h"

namespace fontengine {
namespace {

constexpr ErrorOrigin kOrigin{ErrorModule::kCharacterMap, 6000};

struct EncodingPair {
    uint16_t platformId;
    uint16_t encodingId;
};

// Full Unicode before the BMP, Windows before the older Unicode encodings,
// and the symbol encoding last.
constexpr EncodingPair kPreference[] = {{3, 10}, {0, 4}, {3, 1}, {0, 3}, {0, 2}, {0, 1}, {0, 0}, {3, 0}};
// The subtable format that holds variation sequences; it is looked for under platform 0, encoding
// 5.
constexpr int32_t kVariationFormat = 14;

struct VariationQuery {
    uint32_t selector;
    uint32_t glyph;
};

// Stores the glyph and returns 0 on the wanted selector, and returns 1 for the others.
int32_t takeSelectedGlyph(uint32_t selector, uint32_t glyph, int32_t, void* context)
{
    VariationQuery* query = static_cast<VariationQuery*>(context);
    if (selector != query->selector)
        return 1;
    query->glyph = glyph;
    return 0;
}

} // namespace

bool CharacterMap::build(FontEngineClientCallbacks* client, int32_t* error, FontTableReader* cmapReader)
{
    m_table = CmapTable::create(client, error, cmapReader);
    if (!m_table) {
        // CmapTable::create leaves the reader with its caller on failure, so it is released here.
        // After a success the table owns it, and destroy() releases both.
        if (cmapReader)
            cmapReader->destroy();
        return false;
    }
    if (!chooseSubtable(client, error))
        return false;
    openVariationSequences(client, error);
    fillCache(error);
    return !hasError(error);
}

// The first pair present decides, even if its subtable then fails to open: a face with (3, 10) and
// (3, 1) never falls back to (3, 1).
bool CharacterMap::chooseSubtable(FontEngineClientCallbacks* client, int32_t* error)
{
    for (const EncodingPair& pair : kPreference) {
        const int32_t index = m_table->findSubtable(pair.platformId, pair.encodingId);
        if (index < 0)
            continue;
        const CmapTable::Encoding& encoding = m_table->encoding(index);
        m_subtable = CmapSubtable::open(client, error, m_table->reader(), encoding.offset, encoding.format);
        m_symbol = pair.platformId == 3 && pair.encodingId == 0;
        return m_subtable != nullptr;
    }
    raiseError(error, kOrigin, ErrorKind::kMalformed);
    return false;
}

// A face without these sequences is normal: m_variations stays null and no error is raised.
void CharacterMap::openVariationSequences(FontEngineClientCallbacks* client, int32_t* error)
{
    const int32_t index = m_table->findSubtable(0, 5);
    if (index >= 0 && m_table->encoding(index).format == kVariationFormat)
        m_variations = VariationSequences::open(client, error, m_table->reader(), m_table->encoding(index).offset);
}

void CharacterMap::fillCache(int32_t* error)
{
    // Slot i answers for U+0020 + i, so 'A' (0x41) sits in slot 33. The inline lookup trusts these
    // slots without asking the subtable, so a read error here has to fail build().
    for (uint32_t i = 0; i < kCacheSize; ++i)
        m_cache[i] = uint16_t(m_subtable->lookup(error, kCacheFirst + i));
}

void CharacterMap::destroy()
{
    // The subtable unlocks its range on the table's reader as it dies, so the table goes last.
    if (m_subtable)
        m_subtable->destroy();
    if (m_variations)
        m_variations->destroy();
    if (m_table)
        m_table->destroy();
    m_subtable = nullptr;
    m_variations = nullptr;
    m_table = nullptr;
}

FontTableReader* CharacterMap::reader() const
{
    return m_table ? m_table->reader() : nullptr;
}

// Only answers found without an error are kept, so that a failing read
// fails again.
uint32_t CharacterMap::glyphFromSubtable(int32_t* error, uint32_t codePoint)
{
    if (!m_subtable)
        return 0;
    const uint32_t glyph = m_subtable->lookup(error, codePoint);
    // Glyph 0 is kept too, so missing characters are not searched for again. The code point limit
    // keeps the key, at most 1088, inside the upper 16 bits.
    if (codePoint <= kLastCodePoint && !hasError(error) && glyph <= kGlyphMask)
        keepRecent(codePoint, glyph);
    return glyph;
}

// The newest answer of a pair goes first, the older one second.
void CharacterMap::keepRecent(uint32_t codePoint, uint32_t glyph)
{
    // For U+4E00 (19968) the remainder by 1024 is 512, so the pair starts at word 1024, and the
    // key is 20 << 16.
    std::atomic<uint32_t>* pair = m_recent + codePoint % (kRecentSize / 2) * 2;
    pair[1].store(pair[0].load(std::memory_order_relaxed), std::memory_order_relaxed);
    pair[0].store(recentKey(codePoint) | glyph, std::memory_order_relaxed);
}

void CharacterMap::enumerateVariations(int32_t* error, uint32_t codePoint, VariationCallback callback, void* context)
{
    // Without sequences this raises an error, while glyphForVariation() quietly answers 0.
    if (!m_variations) {
        raiseError(error, kOrigin, ErrorKind::kInvalidArgument);
        return;
    }
    m_variations->enumerate(error, m_subtable, codePoint, callback, context);
}

uint32_t CharacterMap::glyphForVariation(int32_t* error, uint32_t codePoint, uint32_t selector)
{
    if (!m_variations || hasError(error))
        return 0;
    // The glyph starts at 0, which stays the answer when the selector is not listed.
    VariationQuery query{selector, 0};
    m_variations->enumerate(error, m_subtable, codePoint, takeSelectedGlyph, &query);
    return hasError(error) ? 0 : query.glyph;
}

uint32_t glyphForChar(int32_t* error, FontObject* font, uint32_t codePoint)
{
    return font ? font->characterMap.glyphForChar(error, codePoint) : 0;
}

uint32_t remapSymbolChar(int32_t* error, FontObject* font, uint32_t codePoint)
{
    if (!font || !font->characterMap.hasSubtable() || codePoint >= 256 || glyphForChar(error, font, codePoint) != 0)
        return codePoint;
    // The code point is below 256, so the OR only fills the low byte: 0x41 tries 0xF041, 0xF141,
    // then 0xF241. A lookup error reads as glyph 0 and gives the input back.
    for (uint32_t page : {0xF000u, 0xF100u, 0xF200u}) {
        if (glyphForChar(error, font, codePoint | page) != 0)
            return codePoint | page;
    }
    return codePoint;
}

uint32_t glyphForVariation(int32_t* error, FontObject* font, uint32_t codePoint, uint32_t selector)
{
    return font ? font->characterMap.glyphForVariation(error, codePoint, selector) : 0;
}

void enumerateVariations(int32_t* error, FontObject* font, uint32_t codePoint, VariationCallback callback,
                         void* context)
{
    if (!font) {
        raiseError(error, kOrigin, ErrorKind::kInvalidArgument);
        return;
    }
    font->characterMap.enumerateVariations(error, codePoint, callback, context);
}

bool isSymbolFont(const FontObject* font)
{
    return font && font->characterMap.isSymbolFont();
}

} // namespace fontengine
