#pragma once

// The font tags that put fonts in a movie's dictionary: DefineFont,
// DefineFont2 and DefineFont3 make font records over their glyph offset
// tables with the kerning pairs of their layout, DefineFont4 over the font
// file it embeds, DefineFontInfo and
// DefineFontInfo2 give a DefineFont its codes. Each names its font in the
// movie's font table. What the text code reads of them is the record's
// FontParts.

#include <cstdint>

namespace coreplayer {

class ScriptThread;
struct SCharacter;

class FontTags {
public:
    // False for a code that is not one of these tags.
    static bool handle(ScriptThread& thread, int32_t code);

    // Where a DefineFont2 or 3 font's code table starts, counted from its
    // offset table: the offset table's entry after the last glyph's.
    // 0xffffffff when the data is shorter than the table and that entry.
    static uint32_t codeTableOffset(const SCharacter& font);

private:
    static void handleFont(ScriptThread& thread);
    static void handleFont2(ScriptThread& thread);
    static void handleFont4(ScriptThread& thread);
    static void handleFontInfo(ScriptThread& thread);
    static bool registerName(ScriptThread& thread, SCharacter& record, uint8_t style);
    static void registerInfoName(ScriptThread& thread, SCharacter& record);
    static void readKerning(ScriptThread& thread, SCharacter& record);
    static int64_t skipRect(const uint8_t* data, int64_t length, int64_t at);
};

} // namespace coreplayer
