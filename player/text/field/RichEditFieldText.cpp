/*
 * Reads ranges of the field's cells back as HTML, bytes, UTF-16 text or runs of equal format.
 * Except for HTML, which HtmlTextWriter makes, the readers share walkRange: it clamps the range,
 * steps from line to line and hands each position to a visitor. The visitor answers how many cells
 * it used, which lets one call take both halves of a surrogate pair.
 */
#include <algorithm>

#include "player/core/util/TextEncodings.h"
#include "player/text/field/HtmlTextWriter.h"
#include "player/text/field/RichEditField.h"

namespace coreplayer {

namespace {

// Calls visit(cell, line, offset, cellsLeftOnLine) for each cell of
// [first, end) clamped to the text; visit answers the cells it took.
template<typename Visit>
void walkRange(const RichEditField& field, int64_t first, int64_t end, const Visit& visit)
{
    end = std::min(end, field.textLength());
    first = std::max<int64_t>(first, 0);
    if (first >= end)
        return;
    int32_t lineIndex = 0, offset = 0;
    field.locateChar(first, lineIndex, offset);
    int64_t index = first;
    for (; index < end && lineIndex < field.lineCount(); ++lineIndex, offset = 0) {
        const ELine& line = field.line(lineIndex);
        // An offset into the line, not a count: in a 10-cell line entered at offset 4 with 3 cells
        // left in the range, it is 7.
        const int32_t available = int32_t(std::min<int64_t>(line.charCount(), offset + (end - index)));
        while (offset < available) {
            // The visitor must take at least one cell, or this loop would not end.
            const int32_t taken = visit(line.chars(), offset, available);
            offset += taken;
            index += taken;
        }
    }
}

} // namespace

std::string RichEditField::exportHtmlText(int64_t first, int64_t end) { return HtmlTextWriter(*this).write(first, end); }

std::string RichEditField::getHtmlOrPlainText()
{
    // With a sheet the HTML is given back as it was set, not rebuilt from cells that already carry
    // the styles.
    if (m_styleSheet && m_htmlSource)
        return *m_htmlSource;
    if (m_flags & kHtml)
        return exportHtmlText(0, m_textLength);
    return getTextRange(0, m_textLength, "\r");
}

std::string RichEditField::getTextRange(int64_t first, int64_t end, const char* separator)
{
    const bool utf8 = contentSwfVersion() >= 6;
    const std::string lineBreak = separator ? separator : "\r";
    std::string out;
    walkRange(*this, first, end, [&](const EChar* cells, int32_t at, int32_t available) {
        const uint16_t code = cells[at].code;
        // A CR is dropped and an LF writes the separator, so a CR LF pair gives one break.
        if (code == 13)
            return 1;
        if (code == 10) {
            out += lineBreak;
            return 1;
        }
        // Before version 6 a code is written as raw bytes, high byte first: 0x8140 gives 0x81 and
        // 0x40.
        if (!utf8) {
            if (code >= 256)
                out += char(code >> 8);
            out += char(code & 0xff);
            return 1;
        }
        uint8_t bytes[4];
        // The next cell is passed along so that a surrogate pair becomes one four-byte sequence,
        // and both cells are then taken. At the end of the line or range 0 is passed instead.
        const int32_t length = encodeUtf8Char(code, at + 1 < available ? cells[at + 1].code : 0, bytes, bytes + sizeof bytes);
        out.append(reinterpret_cast<const char*>(bytes), size_t(length));
        return length == 4 ? 2 : 1;
    });
    return out;
}

std::u16string RichEditField::copyText(int64_t first, int64_t end, std::optional<char16_t> lineFeed) const
{
    std::u16string out;
    walkRange(*this, first, end, [&](const EChar* cells, int32_t at, int32_t) {
        const uint16_t code = cells[at].code;
        if (code == 10)
            out += lineFeed.value_or(u'\n');
        else if (code != 13)
            out += char16_t(code);
        return 1;
    });
    return out;
}

std::vector<RichEditField::FormatRun> RichEditField::getFormatRuns(int64_t first, int64_t end) const
{
    std::vector<FormatRun> runs;
    // Clamped just as walkRange clamps it, so that index keeps step with the cells visited.
    int64_t index = std::max<int64_t>(first, 0);
    const EChar* previous = nullptr;
    walkRange(*this, first, end, [&](const EChar* cells, int32_t at, int32_t) {
        const EChar& cell = cells[at];
        // Formats are compared by index, and a run may go on over line ends.
        if (!previous || previous->charFormat != cell.charFormat || previous->paraFormat != cell.paraFormat)
            runs.push_back({index, index + 1});
        else
            runs.back().end = index + 1;
        previous = &cell;
        ++index;
        return 1;
    });
    return runs;
}

} // namespace coreplayer
