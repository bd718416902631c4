/*
 * Walks a text character's data as a stream, one record header at a time, with each record's glyph
 * entries read on demand. The constructor reads the matrix and the two entry widths that nextGlyph
 * uses for every record. After each next, exactly glyphCount entries must be read or skipped
 * before the following next, since that call takes its flags from wherever the stream stands. Any
 * failure sticks: later reads return false, and failed() tells it from the normal end.
 */
#include "player/display/StaticTextRecords.h"

#include "player/display/SCharacter.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

namespace {

constexpr uint8_t kHasFont = 0x08;
constexpr uint8_t kHasColor = 0x04;
constexpr uint8_t kHasY = 0x02;
constexpr uint8_t kHasX = 0x01;
constexpr uint16_t kDefineText2 = 33;
constexpr uint16_t kDefineFont4 = 91;
constexpr int32_t kMostEntryBits = 32;

} // namespace

StaticTextRecords::StaticTextRecords(const SCharacter& text, FontUse fontUse)
    : m_text(text)
    , m_fontUse(fontUse)
{
    if (!text.data || text.dataLength <= 0 || text.kind != SCharacter::kStaticText) {
        m_failed = true;
        return;
    }
    m_stream.attachRaw(text.data, 0, text.dataLength);
    m_stream.readMatrix(m_textMatrix);
    m_glyphBits = m_stream.readU8();
    m_advanceBits = m_stream.readU8();
    m_failed = m_stream.error() || m_glyphBits > kMostEntryBits || m_advanceBits > kMostEntryBits;
}

bool StaticTextRecords::next(Record& record)
{
    if (m_failed)
        return false;
    // The previous record's glyph entries end at a byte boundary.
    m_stream.alignToByte();
    m_stream.resetBits();
    const uint8_t flags = m_stream.readU8();
    if (m_stream.error())
        return fail();
    // A zero flag byte ends the records, so this returns false without marking a failure.
    if (!flags)
        return false;
    record.namesFont = flags & kHasFont;
    if (record.namesFont) {
        record.font = fontOf(m_stream.readU16());
        // With kUnusableFontsAreNull the record goes on with a null font, replacing any inherited
        // one.
        if (!record.font && m_fontUse == kFontsMustBeUsable)
            return fail();
    }
    if (flags & kHasColor)
        record.color = m_stream.readRgb(m_text.tagCode == kDefineText2);
    record.hasX = flags & kHasX;
    record.hasY = flags & kHasY;
    // Offsets are signed 16-bit values: 0xFFEC becomes -20, not 65516.
    if (record.hasX)
        record.x = int16_t(m_stream.readU16());
    if (record.hasY)
        record.y = int16_t(m_stream.readU16());
    // The height is stored only with a font, but after the colour and offsets, so it cannot be
    // read in the font branch above.
    if (record.namesFont)
        record.height = m_stream.readU16();
    record.glyphCount = m_stream.readU8();
    return m_stream.error() ? fail() : true;
}

bool StaticTextRecords::nextGlyph(uint32_t& glyphIndex, int32_t& advance)
{
    if (m_failed)
        return false;
    glyphIndex = m_stream.readUBits(m_glyphBits);
    advance = m_stream.readSBits(m_advanceBits);
    return m_stream.error() ? fail() : true;
}

void StaticTextRecords::skipGlyphs(int32_t count)
{
    uint32_t glyphIndex = 0;
    int32_t advance = 0;
    // Stops at the first failed read, so a large count on short data does not keep looping.
    for (int32_t i = 0; i < count && nextGlyph(glyphIndex, advance); ++i) {
    }
}

// Fonts the text code cannot read codes from without a font engine
// (DefineFont4) fail the records as a missing font does.
const SCharacter* StaticTextRecords::fontOf(uint16_t id) const
{
    const SCharacter* font = m_text.movie ? m_text.movie->findCharacter(id) : nullptr;
    if (!font || font->kind != SCharacter::kFont || font->tagCode == kDefineFont4)
        return nullptr;
    return font;
}

bool StaticTextRecords::fail()
{
    m_failed = true;
    return false;
}

} // namespace coreplayer
