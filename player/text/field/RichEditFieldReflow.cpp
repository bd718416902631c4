/*
 * Breaks the text into lines for the layout rectangle and keeps both scroll positions within what
 * those lines allow. setLayoutRect is the entry for a new size or place: it reflows, then clamps
 * the scroll, since the limits are measured from the finished lines. m_scrollV counts lines, while
 * m_scrollH is a distance in layout units. Several rules depend on the content's version, with the
 * main divide at 8.
 */
#include <algorithm>

#include "player/text/field/RichEditField.h"

namespace coreplayer {

namespace {

constexpr int32_t kEstimateCellsFrom8 = 100;
constexpr int32_t kMinScrollStep = 16;

} // namespace

// The average cell width of the line's first cells, so that the first break
// search starts near the line's end; 0 for no estimate.
int32_t RichEditField::averageCellWidth(int32_t lineIndex)
{
    if (!(m_flags & kWordWrap) || lineIndex >= lineCount())
        return 0;
    const ELine& line = *m_lines[size_t(lineIndex)];
    if (line.charCount() == 0)
        return 0;
    // From version 8 at most 100 cells are measured, which bounds the cost for a long unbroken
    // line; older content measures the whole line.
    const int32_t cells = contentSwfVersion() >= 8 ? std::min(line.charCount(), kEstimateCellsFrom8) : line.charCount();
    const double width = segmentWidth(lineIndex, 0, cells, nullptr, true, true);
    const int32_t average = EDevice::divide(int32_t(width), cells);
    // 0 is taken to mean no estimate, so a very narrow average becomes 1.
    return average == 0 ? 1 : average;
}

// Wraps again from firstLine on, without starting at the last keepTail lines. An out-of-range
// firstLine is clamped.
void RichEditField::reflow(int32_t firstLine, int32_t keepTail)
{
    DeviceBracket bracket(*m_device);
    firstLine = std::clamp(firstLine, 0, std::max(lineCount() - 1, 0));
    if (hasImages())
        resetImageFlow(firstLine);
    const int32_t estimate = averageCellWidth(firstLine);
    const bool current = contentSwfVersion() >= 8;
    // lineCount() is read afresh at each pass because wrapping may change it. From version 8,
    // wrapParagraph also moves the index on, and the loop continues with the line after the one it
    // returns.
    for (int32_t index = firstLine; index < lineCount() - keepTail; ++index) {
        if (current) {
            index = wrapParagraph(index, estimate);
        } else {
            wrapParagraphLegacy(index, estimate);
            if (hasImages() && index + 1 < lineCount() && line(index + 1).charCount() > 0)
                flowImages(line(index).charCount(), index);
        }
    }
    m_cachedTextWidth = -1;
    m_autoSizeValid = false;
}

// Returns true only when the lines were broken again. A pure move from version 8 stores the new
// rectangle but returns false, as an unchanged one does.
bool RichEditField::setLayoutRect(const SRECT& rect)
{
    const bool wordWrap = m_flags & kWordWrap;
    const bool sameSize = rect.xmax - rect.xmin == m_layoutRect.xmax - m_layoutRect.xmin
        && rect.ymax - rect.ymin == m_layoutRect.ymax - m_layoutRect.ymin && rect.isEmpty() == m_layoutRect.isEmpty();
    const bool sameOrigin = rect.xmin == m_layoutRect.xmin && rect.ymin == m_layoutRect.ymin;
    if (sameSize && sameOrigin && wordWrap == m_layoutWordWrap)
        return false;
    const bool onlyMoved = sameSize && wordWrap == m_layoutWordWrap;
    m_layoutRect = rect;
    m_layoutWordWrap = wordWrap;
    if (onlyMoved && contentSwfVersion() >= 8) {
        // The lines keep their breaks; their runs start from the new corner.
        for (int32_t i = 0; i < lineCount(); ++i)
            m_lines[size_t(i)]->runCache.reset();
        return false;
    }
    invalidateFormats();
    if (hasImages())
        resetImageInsets();
    reflow(0, 0);
    if (m_scrollV != 0)
        m_scrollV = std::max(std::min(m_scrollV, maxScroll()), 0);
    setScrollH(m_scrollH);
    refreshImagesAfterLayout();
    return true;
}

// ---- Scrolling ----------------------------------------------------------------

int32_t RichEditField::maxScroll()
{
    if (lineCount() < 2)
        return 0;
    DeviceBracket bracket(*m_device);
    int32_t last = lineCount() - 1;
    // In a read-only field an empty last line does not add to the scroll range.
    if ((m_flags & kReadOnly) && m_lines[size_t(last)]->charCount() == 0)
        --last;
    if (last < 0)
        return 0;
    const bool from8 = contentSwfVersion() >= 8;
    const int64_t room = int64_t(m_layoutRect.ymax) - m_layoutRect.ymin;
    getLineMetrics(last);
    // Cancels the last line's leading, which is added again in the loop, so space below the final
    // line does not count.
    int64_t below = from8 && last >= 1 ? -std::max(m_lines[size_t(last)]->leading, 0) : 0;
    for (int32_t k = last; k >= 0; --k) {
        getLineMetrics(k);
        const ELine& line = *m_lines[size_t(k)];
        const int64_t needed = below + line.ascent + line.descent + (from8 ? std::max(line.leading, 0) : 0);
        if (needed > room)
            return std::min(k + 1, lineCount() - 1);
        below += line.height;
    }
    return 0;
}

void RichEditField::setScrollV(int32_t v)
{
    // 0 is always in range, so it skips the measuring in maxScroll.
    m_scrollV = v == 0 ? 0 : std::max(std::min(v, maxScroll()), 0);
}

int32_t RichEditField::scrollBy(int32_t delta)
{
    const int32_t most = maxScroll();
    m_scrollV = std::max(std::min(int32_t(int64_t(m_scrollV) + delta), most), 0);
    // The result is the largest scroll position, not the new one.
    return most;
}

int32_t RichEditField::visibleLineCount()
{
    DeviceBracket bracket(*m_device);
    int64_t top = m_layoutRect.ymin;
    int32_t count = 0;
    for (int32_t i = std::max(m_scrollV, 0); i < lineCount(); ++i) {
        getLineMetrics(i);
        const ELine& line = *m_lines[size_t(i)];
        // A line counts when its ascent and descent fit; its leading may hang over the bottom.
        if (top + line.ascent + line.descent > m_layoutRect.ymax)
            break;
        ++count;
        top += line.height;
    }
    // At least 1, even for an empty field or a first line that is too tall.
    return std::max(count, 1);
}

int32_t RichEditField::heightAboveScroll()
{
    int64_t total = 0;
    for (int32_t i = 0; i < std::min(m_scrollV, lineCount()); ++i) {
        getLineMetrics(i);
        total += m_lines[size_t(i)]->height;
    }
    return int32_t(total);
}

int32_t RichEditField::scrollStep() const
{
    // A quarter of the width but at least 16: a width of 200 gives 50, a width of 40 gives 16.
    return std::max((m_layoutRect.xmax - m_layoutRect.xmin) / 4, kMinScrollStep);
}

int32_t RichEditField::maxScrollH()
{
    if (m_flags & kWordWrap)
        return 0;
    DeviceBracket bracket(*m_device);
    int32_t xmin = m_layoutRect.xmin;
    if (contentSwfVersion() >= 9 && m_layoutRect.isEmpty())
        xmin = 0;
    int64_t width = 0;
    // Measures the right edge of each line, so the cost grows with the text.
    for (int32_t i = 0; i < lineCount(); ++i) {
        int32_t right = 0;
        charX(i, 0, &right, false);
        width = std::max<int64_t>(width, int64_t(right) - xmin);
    }
    // An editable field gets one more step of range past its longest line.
    if (!(m_flags & kReadOnly))
        width += scrollStep();
    return int32_t(std::max<int64_t>(0, xmin + width - m_layoutRect.xmax));
}

void RichEditField::setScrollH(int32_t h)
{
    // Wrapped fields and those with kNoSelect stay at 0 unless kScrollHSet is set.
    const bool locked = (m_flags & (kWordWrap | kNoSelect)) && !(m_flags & kScrollHSet);
    m_scrollH = h == 0 || locked ? 0 : std::max(std::min(h, maxScrollH()), 0);
}

void RichEditField::scrollCaretIntoView()
{
    int32_t lineIndex = 0;
    int32_t offset = 0;
    locateChar(m_selEnd, lineIndex, offset);
    if (lineIndex >= lineCount())
        return;
    DeviceBracket bracket(*m_device);
    const int32_t visible = visibleLineCount();
    if (lineIndex < m_scrollV)
        m_scrollV = lineIndex;
    else if (lineIndex >= m_scrollV + visible)
        m_scrollV = std::max(std::min(lineIndex - visible + 1, maxScroll()), 0);
    if (m_flags & kWordWrap)
        return;
    const int32_t xmin = m_layoutRect.xmin;
    const int32_t xmax = m_layoutRect.xmax;
    if (textWidth() < xmax - xmin) {
        m_scrollH = 0;
        return;
    }
    const int32_t caret = int32_t(charX(lineIndex, offset, nullptr, false)) - m_scrollH;
    const int32_t step = scrollStep();
    const bool right = paraFormat.align == EParaFormat::kRight;
    // Right-aligned text is scrolled to hold the caret exactly at this edge, even when the caret
    // is left of it; other text moves only when the caret leaves the view.
    const int32_t edge = right ? xmax - 1 : contentSwfVersion() >= 9 && m_autoSize != kAutoSizeNone ? xmax : xmax - 4;
    // Rounds up to full steps, so the caret does not cause a scroll at every character: with a
    // step of 50, a distance of 50 gives 50 and 60 gives 100.
    const auto wholeSteps = [step](int32_t distance) { return step * ((step + distance - 1) / step); };
    if (caret < xmin)
        setScrollH(right ? m_scrollH - (xmin - caret) : m_scrollH - wholeSteps(xmin - caret));
    else if (caret < edge && right)
        setScrollH(m_scrollH + caret - edge);
    else if (caret >= edge)
        setScrollH(right ? m_scrollH + caret - edge : m_scrollH + wholeSteps(caret - edge));
}

} // namespace coreplayer
