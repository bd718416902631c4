/*
 * Filters characters and writes them into the field's lines at the caret. typeChar hands a
 * keystroke to insertText, which deletes the selection, finds the caret's line with locateChar,
 * interns the current formats and lets cellsToInsert drop or recase units by embedded glyphs and,
 * for typed text, by the restrict pattern. The remaining cells go in one paragraph at a time, and
 * word wrap and the new caret follow once all are in. setRestrict stores the pattern that
 * cellsToInsert and isTextAllowed both read.
 */
#include <algorithm>
#include <optional>
#include <vector>

#include "player/text/field/FieldInputHost.h"
#include "player/text/field/FieldScriptEvents.h"
#include "player/text/field/RestrictSet.h"
#include "player/text/field/RichEditField.h"

namespace coreplayer {

bool RichEditField::typeChar(uint16_t code)
{
    // False is returned only when the text event reports true and the character is withheld; a
    // field that cannot be edited yields true although nothing goes in.
    if (!isEditable())
        return true;
    if (contentSwfVersion() >= 6) {
        if (m_scriptEvents && m_scriptEvents->dispatchTextEvent("textInput", true, true, std::u16string(1, char16_t(code))))
            return false;
        // The event comes first, so its handler can stop the character before the field changes.
        // Below version 6 no event is sent and a zero code is ignored.
        insertText(&code, 1, true, true);
    } else if (code != 0) {
        insertText(&code, 1, true, true);
    }
    scrollCaretIntoView();
    return true;
}

// Before version 9 a pattern that was emptied allows every character.
bool RichEditField::restrictAllows(const RestrictSet& set, uint16_t& unit)
{
    if (!set.hasBits() && contentSwfVersion() < 9)
        return true;
    // Paragraph ends pass whatever the pattern says.
    if (set.allows(unit) || isParagraphEnd(unit))
        return true;
    // The caller's unit is rewritten: where the pattern allows 'A' but not 'a', a typed 'a' goes
    // in as 'A'.
    const uint16_t other = otherLatinCase(unit);
    if (other != unit && set.allows(other)) {
        unit = other;
        return true;
    }
    return false;
}

// The unit, or its other case when typed and only that has a glyph, in the
// embedded font of the current format; false when neither has one.
bool RichEditField::embeddedGlyphFor(uint16_t& unit, bool typed)
{
    uint32_t codeTable = 0;
    const SCharacter* font = m_device->findEmbeddedFont(charFormat, codeTable);
    if (!font)
        return false;
    if (EDevice::glyphIndexOf(*font, codeTable, unit) != EDevice::kNoGlyph)
        return true;
    const uint16_t other = otherLatinCase(unit);
    if (typed && other != unit && EDevice::glyphIndexOf(*font, codeTable, other) != EDevice::kNoGlyph) {
        unit = other;
        return true;
    }
    return false;
}

// The units as cells of the current formats, less those the font, the
// restrict set or (typed) the glyph's case refuse.
std::vector<EChar> RichEditField::cellsToInsert(const uint16_t* units, int32_t count, bool typed, uint16_t charIndex,
                                                uint16_t paraIndex)
{
    std::optional<RestrictSet> restrict;
    if (m_hasRestrict && typed)
        restrict.emplace(m_restrict, true);
    const bool outlines = m_flags & kUseOutlines;
    const int32_t version = contentSwfVersion();
    std::vector<EChar> cells;
    cells.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        uint16_t unit = units[i];
        bool accepted = true;
        if (outlines || restrict) {
            // A missing glyph drops typed units in every version, but other text only below
            // version 6.
            if (outlines && !embeddedGlyphFor(unit, typed))
                accepted = !typed && version >= 6;
            // The pattern sees the unit after a possible change of case by embeddedGlyphFor, so
            // the two tests cannot be swapped freely.
            if (accepted && restrict)
                accepted = restrictAllows(*restrict, unit);
            // insertText splits lines at these units, so they survive both tests.
            accepted = accepted || isParagraphEnd(unit);
        }
        if (accepted)
            cells.push_back({unit, charIndex, paraIndex});
    }
    return cells;
}

void RichEditField::insertText(const uint16_t* units, int32_t count, bool typed, bool noScroll)
{
    DeviceBracket bracket(*m_device);
    const int32_t version = contentSwfVersion();
    // From version 8 on an empty insertion goes on and still deletes the selection.
    if (count < 0 || (count == 0 && version < 8))
        return;
    deleteSelection(true);
    int64_t caret = m_selEnd;
    int32_t line = 0;
    int32_t offset = 0;
    locateChar(caret, line, offset);
    if (line == lineCount() && !insertLine(line))
        return;
    // Cells carry 16-bit positions in the format tables, not the formats themselves.
    const uint16_t charIndex = uint16_t(internCharFormat(charFormat));
    const uint16_t paraIndex = uint16_t(internParaFormat(paraFormat));
    const std::vector<EChar> cells = cellsToInsert(units, count, typed, charIndex, paraIndex);
    const bool overwrite = typed && m_inputHost && !m_inputHost->insertMode();
    m_autoSizeValid = false;
    m_cachedTextWidth = m_cachedMaxLinePixels = -1;
    const int32_t firstLine = line;
    size_t at = 0;
    while (at < cells.size()) {
        size_t end = at;
        while (end < cells.size() && !isParagraphEnd(cells[end].code))
            ++end;
        // A piece includes its paragraph end: "ab\ncd" goes in as 3 cells, then 2.
        int32_t piece = int32_t(std::min(end + 1, cells.size()) - at);
        if (typed && m_maxChars > 0) {
            const int64_t room = std::max<int64_t>(0, m_maxChars - m_textLength);
            // Overwritten cells free their places. With a limit of 10, 9 characters present and 3
            // cells behind the caret, up to 4 may be typed.
            const int64_t replaced = overwrite ? m_lines[size_t(line)]->charCount() - offset : 0;
            piece = int32_t(std::min<int64_t>(piece, room + replaced));
            if (piece <= 0)
                break;
        }
        // caret and at advance only after success, so on failure they still tell what really went
        // in.
        if (!m_lines[size_t(line)]->insertChars(offset, cells.data() + at, piece, overwrite))
            break;
        caret += piece;
        at += size_t(piece);
        // Without a paragraph end this was the last piece, or the length limit cut it short;
        // either way nothing may follow.
        if (!isParagraphEnd(cells[at - 1].code)) {
            offset += piece;
            break;
        }
        // Cells behind the new paragraph end move to a line of their own; with none left, an empty
        // line is opened for the caret.
        const bool tail = offset + piece < m_lines[size_t(line)]->charCount();
        if (!(tail ? moveTailToNewLine(line, offset + piece) : insertLine(line + 1)))
            break;
        ++line;
        offset = 0;
    }
    // From version 8 on the importer's pieces are not wrapped here; only the caret moves, ready
    // for the next piece.
    if (m_importingHtml && version >= 8) {
        m_selStart = m_selEnd = m_lastSelStart = m_lastSelEnd = caret;
        return;
    }
    if (m_flags & kWordWrap) {
        const int32_t first = version >= 7 ? std::max(firstLine - 1, 0) : firstLine;
        const int32_t keepTail = version >= 7 ? 0 : std::max(lineCount() - 1 - line, 0);
        reflow(first, keepTail);
        if (version <= 6 && first > 0)
            reflowLegacy(first - 1);
    }
    if (caret != m_selEnd && !m_settingPlainText)
        setSelection(caret, caret, noScroll, false, true);
}

void RichEditField::setRestrict(const std::u16string* pattern)
{
    if (pattern && !pattern->empty()) {
        m_restrict = *pattern;
        m_hasRestrict = true;
    } else if (contentSwfVersion() >= 9) {
        m_restrict.clear();
        m_hasRestrict = true;
    } else {
        // m_hasRestrict keeps its old value here, so a field that once had a pattern still builds
        // a set; restrictAllows then lets everything through because that set has no bits.
        m_restrict.clear();
    }
}

bool RichEditField::isTextAllowed(const uint16_t* units, int32_t count, bool check)
{
    if (!check)
        return true;
    const RestrictSet set(m_hasRestrict ? std::u16string_view(m_restrict) : std::u16string_view(), m_hasRestrict);
    if (count <= 0)
        return true;
    // From version 9 on the flag alone tells whether there is a restriction, so an emptied pattern
    // still reaches the test below.
    if (contentSwfVersion() >= 9 ? !m_hasRestrict : !set.hasBits())
        return true;
    // One refused unit refuses the whole run, and no unit is changed.
    for (int32_t i = 0; i < count; ++i) {
        if (!set.passes(units[i]))
            return false;
    }
    return true;
}

} // namespace coreplayer
