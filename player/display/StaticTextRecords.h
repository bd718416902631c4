#pragma once

// Reads the text records of a static text character (DefineText,
// DefineText2) in order: the text matrix, then each record's font, colour,
// offsets and height, then its glyph entries. Data that ends early, or bit
// counts past 32, fail the read; so does a record that names a missing
// character, one that is not a font or a font without outlines, unless the
// reader is asked to pass such a font on as null.

#include <cstdint>

#include "player/geom/Matrix.h"
#include "player/swf/SwfStream.h"

namespace coreplayer {

struct SCharacter;

class StaticTextRecords {
public:
    struct Record {
        // The last font named so far: a record that names none keeps it.
        const SCharacter* font = nullptr;
        bool namesFont = false;
        // 0xAARRGGBB; the last colour given so far.
        uint32_t color = 0;
        bool hasX = false;
        bool hasY = false;
        // Twips; the last offsets given so far.
        int32_t x = 0;
        int32_t y = 0;
        // Twips; the last height given so far.
        int32_t height = 0;
        int32_t glyphCount = 0;
    };

    enum FontUse : bool { kFontsMustBeUsable = false, kUnusableFontsAreNull = true };

    explicit StaticTextRecords(const SCharacter& text, FontUse fontUse = kFontsMustBeUsable);
    StaticTextRecords(const StaticTextRecords&) = delete;
    StaticTextRecords& operator=(const StaticTextRecords&) = delete;

    const MATRIX& textMatrix() const { return m_textMatrix; }
    // The next record over the one given, which carries the inherited
    // values; false at the end of the records or on failure.
    bool next(Record& record);
    // The next glyph entry of the current record; false on failure.
    bool nextGlyph(uint32_t& glyphIndex, int32_t& advance);
    // The entries of the current record left unread.
    void skipGlyphs(int32_t count);
    bool failed() const { return m_failed; }

private:
    const SCharacter* fontOf(uint16_t id) const;
    bool fail();

    const SCharacter& m_text;
    SwfStream m_stream;
    MATRIX m_textMatrix;
    int32_t m_glyphBits = 0;
    int32_t m_advanceBits = 0;
    bool m_failed = false;
    FontUse m_fontUse;
};

} // namespace coreplayer
