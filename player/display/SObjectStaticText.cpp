// The glyphs of a static text node and the text they spell. A text record's
// font gives each glyph index its character code: a DefineFont through its
// DefineFontInfo's code table, DefineFont2 and 3 through their own. 8-bit
// codes are in the system code page, shift-JIS codes in code page 932; wide
// codes are UTF-16 units.

#include <algorithm>
#include <string>
#include <vector>

#include "host/codepage/CodePage.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/TextEncodings.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/StaticTextRecords.h"
#include "player/display/TextSelection.h"
#include "player/swf/FontTags.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

constexpr uint16_t kDefineFont = 10;
constexpr uint16_t kDefineFont3 = 75;
constexpr uint16_t kDefineFont4 = 91;
constexpr uint8_t kFontHasLayout = 0x80;
constexpr uint16_t kDefineFontInfo2 = 62;
constexpr uint8_t kInfoWideCodes = 0x01;
constexpr uint8_t kInfoShiftJis = 0x10;
constexpr uint8_t kFontWideCodes = 0x04;
constexpr uint8_t kFontShiftJis = 0x40;
constexpr int kShiftJisCodePage = 932;
// The em square of glyph outlines; DefineFont3's is twenty times finer.
constexpr double kFontUnits = 1024.0;
constexpr double kFont3Units = 20480.0;

// Where a font's glyph indices find their character codes.
struct CodeSource {
    const uint8_t* codes = nullptr;
    int64_t length = 0;
    bool wide = false;
    bool shiftJis = false;

    // False for an index beyond the table.
    bool codeOf(uint32_t glyphIndex, uint16_t& code) const
    {
        const int64_t width = wide ? 2 : 1;
        const int64_t at = int64_t(glyphIndex) * width;
        if (at + width > length)
            return false;
        code = wide ? uint16_t(codes[at] | codes[at + 1] << 8) : codes[at];
        return true;
    }
};

// A DefineFont's codes follow its info's name and flags; content from
// version 6 on gives DefineFontInfo2 a language byte before them.
bool infoCodeSource(const SCharacter& font, CodeSource& out)
{
    const SCharacter::FontParts& parts = font.font;
    if (!parts.infoData || parts.infoDataLength < 1)
        return false;
    int64_t at = 1 + int64_t(parts.infoData[0]);
    if (at >= parts.infoDataLength)
        return false;
    const uint8_t flags = parts.infoData[at++];
    if (parts.infoTagCode == kDefineFontInfo2 && font.movie && font.movie->swfVersion() >= 6)
        ++at;
    if (at > parts.infoDataLength)
        return false;
    out = {parts.infoData + at, parts.infoDataLength - at, (flags & kInfoWideCodes) != 0,
           (flags & kInfoShiftJis) != 0};
    return true;
}

// A code table outside the font's data is corrupt content: the player's
// script work stops.
bool fontCodeSource(const SCharacter& font, CodeSource& out)
{
    const uint32_t offset = FontTags::codeTableOffset(font);
    if (offset == 0xffffffff || int64_t(offset) > int64_t(font.dataLength)) {
        if (font.movie && font.movie->player())
            font.movie->player()->abortExecution();
        return false;
    }
    const uint8_t flags = font.font.fontFlags;
    out = {font.data + offset, font.dataLength - int64_t(offset), (flags & kFontWideCodes) != 0,
           (flags & kFontShiftJis) != 0};
    return true;
}

bool codeSourceOf(const SCharacter& font, CodeSource& out)
{
    return font.tagCode == kDefineFont ? infoCodeSource(font, out) : fontCodeSource(font, out);
}

// One text record as the text sees it.
struct TextRun {
    CodeSource source;
    std::vector<uint32_t> glyphs;
    int32_t y = 0;
    bool startsLine = false;
};

// A record lower than the one before by more than its own height starts a
// line; the first record starts none.
bool readRuns(const SCharacter& text, std::vector<TextRun>& runs)
{
    StaticTextRecords records(text);
    StaticTextRecords::Record record;
    const SCharacter* sourceFont = nullptr;
    CodeSource source;
    while (records.next(record)) {
        if (record.font != sourceFont) {
            if (!codeSourceOf(*record.font, source))
                return false;
            sourceFont = record.font;
        }
        TextRun run{source, std::vector<uint32_t>(size_t(record.glyphCount)), record.y, false};
        run.startsLine = !runs.empty() && record.y > runs.back().y + record.height;
        for (uint32_t& glyph : run.glyphs) {
            int32_t advance = 0;
            if (!records.nextGlyph(glyph, advance))
                return false;
        }
        runs.push_back(std::move(run));
    }
    return !records.failed();
}

std::u16string decodeBytes(const std::string& bytes, bool shiftJis)
{
    if (shiftJis)
        return host::windowsCodePageToUtf16(kShiftJisCodePage, bytes.data(), bytes.size());
    const std::string utf8 = host::codePageToUtf8(bytes.c_str(), kEncodingSystem, false);
    char16_t* units = utf8ToUtf16(utf8.c_str());
    std::u16string decoded = units ? std::u16string(units) : std::u16string();
    TVgc::systemFree(units);
    return decoded;
}

// The run's glyphs numbered from..to appended (first is the number of its
// first glyph): the units appended, or -1 for a glyph without a code.
int32_t appendRun(const TextRun& run, int32_t first, int32_t from, int32_t to, std::u16string& out)
{
    const size_t before = out.size();
    std::string bytes;
    size_t glyphsInRange = 0;
    for (size_t i = 0; i < run.glyphs.size(); ++i) {
        const int64_t number = int64_t(first) + int64_t(i);
        if (number < from || number > to)
            continue;
        ++glyphsInRange;
        uint16_t code = 0;
        if (!run.source.codeOf(run.glyphs[i], code))
            return -1;
        if (run.source.shiftJis) {
            if (code > 0xff)
                bytes += char(code >> 8);
            bytes += char(code & 0xff);
        } else if (run.source.wide) {
            out += char16_t(code);
        } else {
            bytes += char(code);
        }
    }
    if (!bytes.empty()) {
        const std::u16string decoded = decodeBytes(bytes, run.source.shiftJis);
        out.append(decoded, 0, std::min(decoded.size(), glyphsInRange));
    }
    return int32_t(out.size() - before);
}

} // namespace

bool SObject::getStaticText(int32_t from, int32_t to, const char16_t* separator, std::u16string& out,
                            bool* hadLineBreaks) const
{
    out.clear();
    if (hadLineBreaks)
        *hadLineBreaks = false;
    std::vector<TextRun> runs;
    if (m_kind != SCharacter::kStaticText || !m_character || !readRuns(*m_character, runs))
        return false;
    int64_t glyphCount = 0;
    for (const TextRun& run : runs)
        glyphCount += int64_t(run.glyphs.size());
    if (!glyphCount)
        return false;
    from = int32_t(std::clamp<int64_t>(from, 0, glyphCount - 1));
    to = std::max(from, int32_t(std::clamp<int64_t>(to, 0, glyphCount - 1)));
    int32_t first = 0;
    int32_t glyphUnits = 0;
    bool breaks = false;
    for (const TextRun& run : runs) {
        if (separator && run.startsLine) {
            breaks = true;
            if (first > from && first <= to)
                out += separator;
        }
        const int32_t appended = appendRun(run, first, from, to, out);
        if (appended < 0) {
            out.clear();
            return false;
        }
        glyphUnits += appended;
        first += int32_t(run.glyphs.size());
    }
    if (glyphUnits != to - from + 1) {
        out.clear();
        return false;
    }
    if (hadLineBreaks)
        *hadLineBreaks = breaks;
    return true;
}

// The layout data follows the code table: ascent, descent and leading, then
// a signed advance per glyph.
bool SObject::staticGlyphBox(const SCharacter& font, uint32_t glyphIndex, SRECT& out)
{
    const SCharacter::FontParts& parts = font.font;
    if (font.tagCode == kDefineFont4 || !(parts.fontFlags & kFontHasLayout) || glyphIndex >= parts.glyphCount)
        return false;
    const uint32_t offset = FontTags::codeTableOffset(font);
    if (offset == 0xffffffff)
        return false;
    const int64_t metrics = int64_t(offset) + int64_t(parts.glyphCount) * ((parts.fontFlags & kFontWideCodes) ? 2 : 1);
    const int64_t advanceAt = metrics + 6 + int64_t(glyphIndex) * 2;
    if (advanceAt + 2 > font.dataLength)
        return false;
    const auto u16 = [&font](int64_t at) { return uint16_t(font.data[at] | font.data[at + 1] << 8); };
    out.xmin = 0;
    out.xmax = int16_t(u16(advanceAt));
    out.ymin = -int32_t(u16(metrics));
    out.ymax = u16(metrics + 2);
    return true;
}

bool SObject::forEachStaticGlyph(const MATRIX* matrix, const StaticGlyphVisitor& visit) const
{
    if (m_kind != SCharacter::kStaticText || !m_character)
        return false;
    StaticTextRecords records(*m_character);
    MATRIX textMatrix = records.textMatrix();
    MATRIX outer = matrix ? *matrix : m_matrix;
    MATRIX combined;
    MATRIX::concat(textMatrix, outer, combined);
    MATRIX placement;
    MATRIX::setIdentity(placement, m_player);
    StaticTextRecords::Record record;
    StaticGlyph glyph;
    const TextSelection* selection = aux().textSelection;
    if (selection && selection->selectedCount == 0)
        selection = nullptr;
    while (records.next(record)) {
        if (record.hasX)
            placement.tx = record.x;
        if (record.hasY)
            placement.ty = record.y;
        if (record.namesFont) {
            const double scale = record.height / (record.font->tagCode == kDefineFont3 ? kFont3Units : kFontUnits);
            MATRIX::setA(placement, scale);
            MATRIX::setD(placement, scale);
        }
        glyph.font = record.font;
        glyph.color = record.color;
        glyph.height = record.height;
        for (glyph.indexInRun = 0; glyph.indexInRun < record.glyphCount; ++glyph.indexInRun) {
            if (!records.nextGlyph(glyph.glyphIndex, glyph.advance))
                return false;
            MATRIX local = placement;
            MATRIX toOuter = combined;
            MATRIX::concat(local, toOuter, glyph.matrix);
            glyph.selected = selection && glyph.glyphNumber < selection->length()
                             && selection->flags[size_t(glyph.glyphNumber)] != 0;
            if (!visit(glyph))
                return false;
            placement.tx += glyph.advance;
            ++glyph.glyphNumber;
        }
    }
    return !records.failed();
}

} // namespace coreplayer
