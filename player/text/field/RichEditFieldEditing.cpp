#include <algorithm>
#include <climits>

#include "player/text/field/RichEditField.h"

namespace coreplayer {

namespace {

bool isSpaceOrHyphen(const EChar* cell) { return cell && (cell->code == ' ' || cell->code == '-'); }

bool isHigh(uint16_t unit) { return unit >= 0xd800 && unit <= 0xdbff; }
bool isLow(uint16_t unit) { return unit >= 0xdc00 && unit <= 0xdfff; }

} // namespace

// ---- Deletion -------------------------------------------------------------------

void RichEditField::deleteRange(int64_t first, int64_t end)
{
    first = std::max<int64_t>(first, 0);
    end = std::min(end, m_textLength);
    if (first >= end || lineCount() == 0)
        return;
    m_autoSizeValid = false;
    m_cachedTextWidth = m_cachedMaxLinePixels = -1;
    int32_t firstLine = 0;
    int32_t firstOffset = 0;
    int32_t lastLine = 0;
    int32_t lastOffset = 0;
    locateChar(first, firstLine, firstOffset);
    locateChar(end, lastLine, lastOffset);
    removeImagesInRange(first, end);
    if (firstLine == lastLine) {
        m_lines[size_t(firstLine)]->removeChars(firstOffset, lastOffset - firstOffset);
    } else {
        ELine& head = *m_lines[size_t(firstLine)];
        head.removeChars(firstOffset, head.charCount() - firstOffset);
        if (lastLine < lineCount())
            m_lines[size_t(lastLine)]->removeChars(0, lastOffset);
        removeLines(firstLine + 1, lastLine - 1);
    }
    if (contentSwfVersion() < 7) {
        if (firstLine > 0)
            reflowLegacy(firstLine - 1);
        reflowLegacy(firstLine);
    } else {
        reflow(std::max(firstLine - 1, 0), 0);
    }
}

void RichEditField::deleteSelection(bool noScroll)
{
    if (m_selStart == m_selEnd)
        return;
    const int64_t low = std::min(m_selStart, m_selEnd);
    deleteRange(low, std::max(m_selStart, m_selEnd));
    setSelection(low, low, noScroll);
    scrollCaretIntoView();
}

void RichEditField::forwardDelete()
{
    if (!isEditable())
        return;
    if (m_selStart != m_selEnd) {
        deleteSelection(false);
        return;
    }
    const EChar* at = charAt(m_selEnd);
    const EChar* next = charAt(m_selEnd + 1);
    const int64_t end = m_selEnd + (at && next && isHigh(at->code) && isLow(next->code) ? 2 : 1);
    deleteRange(m_selStart, end);
    setSelection(m_selStart, m_selStart);
    scrollCaretIntoView();
}

void RichEditField::backwardDelete()
{
    if (!isEditable())
        return;
    if (m_selStart != m_selEnd) {
        deleteSelection(false);
        return;
    }
    if (m_selEnd > 0) {
        const int64_t caret = outsideSurrogatePair(m_selEnd - 1, false);
        deleteRange(caret, m_selEnd);
        setSelection(caret, caret);
    }
    scrollCaretIntoView();
}

void RichEditField::deleteWordBackward()
{
    if (!isEditable())
        return;
    const int64_t start = wordStartBefore(m_selStart);
    deleteRange(start, m_selEnd);
    setSelection(start, start);
    scrollCaretIntoView();
}

void RichEditField::deleteWordForward()
{
    if (!isEditable())
        return;
    const int64_t start = m_selStart;
    deleteRange(start, wordEndAfter(m_selEnd));
    setSelection(start, start);
    scrollCaretIntoView();
}

// ---- Word positions -------------------------------------------------------------

int64_t RichEditField::wordStartBefore(int64_t index)
{
    index = std::clamp<int64_t>(index, 0, m_textLength);
    while (index > 0 && isWordBreakAt(index - 1)) {
        const bool spacing = isSpaceOrHyphen(charAt(index - 1));
        --index;
        if (!spacing)
            break;
    }
    while (index > 0 && !isWordBreakAt(index - 1))
        --index;
    return outsideSurrogatePair(index, false);
}

int64_t RichEditField::wordEndAfter(int64_t index)
{
    index = std::clamp<int64_t>(index, 0, m_textLength);
    while (index < m_textLength && isWordBreakAt(index) && isSpaceOrHyphen(charAt(index)))
        ++index;
    return nextWordBoundary(index);
}

int64_t RichEditField::prevWordBoundary(int64_t index)
{
    index = std::clamp<int64_t>(index, 0, m_textLength);
    while (index > 0 && !isWordBreakAt(index - 1))
        --index;
    return outsideSurrogatePair(index, false);
}

int64_t RichEditField::nextWordBoundary(int64_t index)
{
    index = std::clamp<int64_t>(index, 0, m_textLength);
    while (index < m_textLength && !isWordBreakAt(index))
        ++index;
    if (index < m_textLength && !isSpaceOrHyphen(charAt(index)))
        ++index;
    return outsideSurrogatePair(index, true);
}

// ---- Caret movement -------------------------------------------------------------

void RichEditField::moveLeft(bool byWord, bool extend)
{
    if (!isSelectable())
        return;
    const bool selectionMode = m_textInteractionMode == 1;
    int64_t caret = 0;
    if (byWord)
        caret = wordStartBefore(m_selEnd);
    else if (m_selStart == m_selEnd || extend || selectionMode)
        caret = m_selEnd > 0 ? outsideSurrogatePair(m_selEnd - 1, false) : 0;
    else
        caret = std::min(m_selStart, m_selEnd);
    setSelection(extend || selectionMode ? m_selStart : caret, caret);
    scrollCaretIntoView();
}

void RichEditField::moveRight(bool byWord, bool extend)
{
    if (!isSelectable())
        return;
    const bool selectionMode = m_textInteractionMode == 1;
    int64_t caret = 0;
    if (byWord) {
        caret = wordEndAfter(m_selEnd);
        for (const EChar* cell = charAt(caret); cell && (cell->code == '\t' || cell->code == ' ' || isParagraphEnd(cell->code));
             cell = charAt(caret))
            ++caret;
    } else if (m_selStart == m_selEnd || extend || selectionMode) {
        caret = m_selEnd < m_textLength ? outsideSurrogatePair(m_selEnd + 1, true) : m_textLength;
    } else {
        caret = std::max(m_selStart, m_selEnd);
    }
    setSelection(extend || selectionMode ? m_selStart : caret, caret);
    scrollCaretIntoView();
}

void RichEditField::moveVertically(int32_t direction, bool extend)
{
    if (!isSelectable())
        return;
    int32_t line = 0;
    int32_t offset = 0;
    locateChar(m_selEnd, line, offset);
    const int32_t target = line + direction;
    if (target < 0 || target >= lineCount()) {
        scrollCaretIntoView();
        return;
    }
    m_caretXValid = true;
    const int64_t caret = outsideSurrogatePair(charIndexOf(target, offsetAtX(target, m_caretX, false)), direction > 0);
    setSelection(extend || m_textInteractionMode == 1 ? m_selStart : caret, caret);
    scrollCaretIntoView();
}

void RichEditField::moveUp(bool extend) { moveVertically(-1, extend); }

void RichEditField::moveDown(bool extend) { moveVertically(1, extend); }

void RichEditField::pageUp(bool extend)
{
    if (!isSelectable())
        return;
    const int32_t visible = visibleLineCount();
    m_scrollV = std::max(0, std::min(maxScroll(), m_scrollV - visible));
    int32_t line = 0;
    int32_t offset = 0;
    locateChar(m_selEnd, line, offset);
    const int64_t caret = line - visible < 0 ? 0 : charIndexOf(line - visible, offset);
    setSelection(extend ? m_selStart : caret, caret);
    scrollCaretIntoView();
}

void RichEditField::pageDown(bool extend)
{
    if (!isSelectable())
        return;
    const int32_t visible = visibleLineCount();
    m_scrollV = std::max(0, std::min(maxScroll(), m_scrollV + visible));
    int32_t line = 0;
    int32_t offset = 0;
    locateChar(m_selEnd, line, offset);
    const int32_t target = line + visible;
    const int64_t caret = target >= lineCount() ? charIndexOf(lineCount() - 1, INT_MAX) : charIndexOf(target, offset);
    setSelection(extend ? m_selStart : caret, caret);
    scrollCaretIntoView();
}

void RichEditField::moveToLineStart(bool extend)
{
    if (!isSelectable())
        return;
    int32_t line = 0;
    int32_t offset = 0;
    locateChar(m_selEnd, line, offset);
    const int64_t caret = charIndexOf(line, 0);
    setSelection(extend ? m_selStart : caret, caret);
    scrollCaretIntoView();
}

void RichEditField::moveToLineEnd(bool extend)
{
    if (!isSelectable())
        return;
    int32_t line = 0;
    int32_t offset = 0;
    locateChar(m_selEnd, line, offset);
    const int64_t caret = charIndexOf(line, INT_MAX);
    setSelection(extend ? m_selStart : caret, caret);
    scrollCaretIntoView();
}

void RichEditField::moveToParagraphStart()
{
    if (!isSelectable())
        return;
    const int64_t start = getFirstCharInParagraph(m_selEnd);
    setSelection(start, start);
    scrollCaretIntoView();
}

void RichEditField::extendToParagraphStart()
{
    if (!isSelectable())
        return;
    setSelection(getFirstCharInParagraph(m_selStart), m_selEnd);
    scrollCaretIntoView();
}

void RichEditField::moveToParagraphEnd()
{
    if (!isSelectable())
        return;
    const int64_t end = paragraphEndOf(m_selEnd);
    setSelection(end, end);
    scrollCaretIntoView();
}

void RichEditField::extendToParagraphEnd()
{
    if (!isSelectable())
        return;
    setSelection(m_selStart, paragraphEndOf(m_selEnd));
    scrollCaretIntoView();
}

int32_t RichEditField::offsetAtX(int32_t lineIndex, int32_t x, bool noAlign)
{
    if (lineIndex < 0 || lineIndex >= lineCount())
        return 0;
    DeviceBracket bracket(*m_device);
    const int32_t count = m_lines[size_t(lineIndex)]->charCount();
    int32_t low = 0;
    int32_t high = count;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        const double at = charX(lineIndex, middle, nullptr, noAlign);
        if (at == x)
            return middle;
        if (at < x)
            low = middle + 1;
        else
            high = middle - 1;
    }
    if (low == 0)
        return 0;
    if (low > count)
        return count;
    const double beyond = charX(lineIndex, low, nullptr, noAlign);
    const double before = charX(lineIndex, low - 1, nullptr, noAlign);
    return beyond - x > (beyond - before) / 2 ? low - 1 : low;
}

} // namespace coreplayer
