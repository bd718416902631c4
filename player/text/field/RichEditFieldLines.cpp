/*
 * Owns the field's array of line pointers and its two format tables, and converts between an index
 * into the whole text and a line with an offset. Inserting or removing a line shifts only
 * pointers. The conversions add up line lengths from the top, so their cost grows with the number
 * of lines. Cells name formats by table position, which is why interning reuses an equal entry or
 * appends one and never reorders.
 */
#include <algorithm>
#include <cstring>
#include <new>

#include "player/text/field/RichEditField.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

bool RichEditField::insertLine(int32_t index)
{
    index = std::clamp(index, 0, lineCount());
    if (m_lineCount == m_lineCapacity) {
        // The array doubles while its capacity lies between the two growth bounds; an empty one
        // starts with kMinLineGrowth. The sum is 64-bit so that it cannot wrap before the size
        // check.
        const int64_t capacity = int64_t(m_lineCapacity) + std::clamp(m_lineCapacity, kMinLineGrowth, kMaxLineGrowth);
        auto* grown = static_cast<ELine**>(TVgc::systemAlloc(checkedArrayBytes(capacity, sizeof(ELine*)), TVgc::kSystemAllocCanFail));
        // The old array is still in place at this point, so a failed allocation loses no line.
        if (!grown)
            return false;
        if (m_lineCount)
            std::memcpy(grown, m_lines, size_t(m_lineCount) * sizeof(ELine*));
        TVgc::systemFree(m_lines);
        m_lines = grown;
        m_lineCapacity = int32_t(capacity);
    }
    // The line is made before any pointer moves, so a failure here leaves no gap in the array.
    auto* line = new (std::nothrow) ELine(this);
    if (!line)
        return false;
    // Source and target overlap, which memmove permits and memcpy does not.
    std::memmove(m_lines + index + 1, m_lines + index, size_t(m_lineCount - index) * sizeof(ELine*));
    m_lines[index] = line;
    ++m_lineCount;
    return true;
}

void RichEditField::removeLines(int32_t first, int32_t last)
{
    first = std::max(first, 0);
    last = std::min(last, lineCount() - 1);
    if (first > last)
        return;
    for (int32_t i = first; i <= last; ++i) {
        m_lines[i]->release();
        delete m_lines[i];
    }
    std::memmove(m_lines + first, m_lines + last + 1, size_t(m_lineCount - last - 1) * sizeof(ELine*));
    m_lineCount -= last - first + 1;
}

int32_t RichEditField::internCharFormat(const ECharFormat& format)
{
    for (size_t i = 0; i < m_charFormats.size(); ++i) {
        if (m_charFormats[i]->equals(format))
            return int32_t(i);
    }
    // Called for its size check alone, before the table grows by one entry.
    checkedArrayBytes(int64_t(m_charFormats.size()) + 1, sizeof(ECharFormat));
    m_charFormats.push_back(std::make_unique<ECharFormat>(format));
    return int32_t(m_charFormats.size() - 1);
}

int32_t RichEditField::internParaFormat(const EParaFormat& format)
{
    for (size_t i = 0; i < m_paraFormats.size(); ++i) {
        if (m_paraFormats[i]->equals(format))
            return int32_t(i);
    }
    checkedArrayBytes(int64_t(m_paraFormats.size()) + 1, sizeof(EParaFormat));
    m_paraFormats.push_back(std::make_unique<EParaFormat>(format));
    return int32_t(m_paraFormats.size() - 1);
}

void RichEditField::invalidateFormats()
{
    // Line heights are computed from format metrics, so formats, lines and cached widths have to
    // be dropped together.
    for (auto& format : m_charFormats)
        format->invalidateMetrics();
    charFormat.invalidateMetrics();
    for (int32_t i = 0; i < m_lineCount; ++i)
        m_lines[i]->invalidate();
    m_autoSizeValid = false;
    m_cachedTextWidth = m_cachedMaxLinePixels = -1;
}

void RichEditField::locateChar(int64_t index, int32_t& line, int32_t& offset) const
{
    line = offset = 0;
    if (m_textLength == 0 || m_lineCount == 0)
        return;
    int64_t start = 0;
    for (int32_t i = 0; i < lineCount(); ++i) {
        const int64_t end = start + m_lines[size_t(i)]->charCount();
        if (index < end) {
            line = i;
            offset = int32_t(std::max<int64_t>(index - start, 0));
            return;
        }
        start = end;
    }
    const ELine& last = *m_lines[m_lineCount - 1];
    if (last.endsParagraph()) {
        line = lineCount();
        offset = 0;
    } else {
        line = lineCount() - 1;
        offset = last.charCount();
    }
}

int64_t RichEditField::charIndexOf(int32_t line, int32_t offset) const
{
    if (line < 0)
        return 0;
    int64_t index = 0;
    const int32_t before = std::min(line, lineCount());
    for (int32_t i = 0; i < before; ++i)
        index += m_lines[size_t(i)]->charCount();
    if (line < lineCount()) {
        const ELine& at = *m_lines[size_t(line)];
        // The caret cannot stand behind a paragraph end on the same line: in "ab\n" an offset of 3
        // is cut to 2. A line past the last one yields the full text length.
        const int32_t usable = at.charCount() - (at.endsParagraph() ? 1 : 0);
        index += std::clamp(offset, 0, usable);
    }
    return index;
}

const EChar* RichEditField::charAt(int64_t index) const
{
    int32_t line = 0;
    int32_t offset = 0;
    locateChar(index, line, offset);
    // Null covers both ends of the text that locateChar can report: a line not yet there, and the
    // offset just behind the last cell.
    if (line >= lineCount() || offset >= m_lines[size_t(line)]->charCount())
        return nullptr;
    return &m_lines[size_t(line)]->chars()[offset];
}

int32_t RichEditField::lineLength(int32_t line) const
{
    // -1 asks for the caret's line; with the caret behind a closing paragraph end that line does
    // not exist, and the answer is -1 again.
    if (line == -1) {
        int32_t offset = 0;
        locateChar(m_selEnd, line, offset);
    }
    return line >= 0 && line < lineCount() ? m_lines[size_t(line)]->charCount() : -1;
}

int32_t RichEditField::getLineOffset(int32_t line) const
{
    if (line < 0 || line >= lineCount())
        return -1;
    int64_t index = 0;
    for (int32_t i = 0; i < line; ++i)
        index += m_lines[size_t(i)]->charCount();
    return int32_t(index);
}

std::u16string RichEditField::getLineText(int32_t line) const
{
    std::u16string text;
    if (line < 0 || line >= lineCount())
        return text;
    const ELine& at = *m_lines[size_t(line)];
    int32_t end = at.charCount();
    while (end > 0 && isParagraphEnd(at.chars()[end - 1].code))
        --end;
    for (int32_t i = 0; i < end; ++i)
        text += char16_t(at.chars()[i].code);
    // Whichever paragraph end closed the line, the caller gets a single CR: "ab\n" is returned as
    // "ab\r".
    if (end < at.charCount())
        text += u'\r';
    return text;
}

} // namespace coreplayer
