/*
 * Keeps the selection and turns points into character indexes and indexes into lines, paragraphs
 * and rectangles. Selection changes made here end in setSelection, which clamps the range, can
 * take over the formats at the caret and can scroll it into view. Hit tests share two steps:
 * walkToLine finds the line from the first visible one down, then offsetUnder finds the cell.
 * Script points are in pixels and pass through scriptPointToLayout first, while pointer events
 * arrive in layout coordinates.
 */
#include <algorithm>

#include "player/core/player/CorePlayer.h"
#include "player/display/SObject.h"
#include "player/text/field/FieldScriptEvents.h"
#include "player/text/field/RichEditField.h"

namespace coreplayer {

namespace {

constexpr int32_t kRecordPointShiftX = 1;
constexpr int32_t kRecordPointShiftY = -1;
constexpr int32_t kPointShiftX = -1;
constexpr int32_t kPointShiftY = -2;
constexpr int32_t kRecordCorner = 40;


} // namespace

// Clamps both ends to the text and returns whether the range changed, also when evenIfUnchanged
// makes it do the work for the same range. start may lie behind end; m_selEnd is the end that
// carries the caret.
bool RichEditField::setSelection(int64_t start, int64_t end, bool noScroll, bool force, bool takeFormats, bool evenIfUnchanged)
{
    const int64_t clampedStart = std::clamp<int64_t>(start, 0, m_textLength);
    const int64_t clampedEnd = std::clamp<int64_t>(end, 0, m_textLength);
    const bool changed = clampedStart != m_selStart || clampedEnd != m_selEnd;
    if (!changed && !evenIfUnchanged)
        return false;
    m_selStart = clampedStart;
    m_selEnd = clampedEnd;
    // A plain move to 0, 0 does not replace the remembered selection unless it is forced.
    if (std::min(start, m_textLength) > 0 || std::min(end, m_textLength) > 0 || force) {
        m_lastSelStart = m_selStart;
        m_lastSelEnd = m_selEnd;
    }
    int32_t line = 0;
    int32_t offset = 0;
    locateChar(m_selEnd, line, offset);
    int64_t source = m_selEnd;
    const int32_t version = contentSwfVersion();
    const bool selecting = m_pointer.selecting;
    // The formats come from the cell before the caret when it is not at a line's start: from
    // version 9 for a bare caret or while selecting, in version 8 only while selecting. A caret at
    // index 3 then uses cell 2.
    if (offset > 0 && ((version >= 9 && (m_selStart == m_selEnd || selecting)) || (version == 8 && selecting)))
        --source;
    if (!m_caretXValid)
        m_caretX = int32_t(charX(line, offset, nullptr, false));
    // A caller's own m_caretX is kept for one call only; the next one computes it anew.
    m_caretXValid = false;
    const EChar* cell = charAt(source);
    if (takeFormats && cell) {
        // Saved only the first time, so that a second selection does not overwrite the saved
        // formats with ones taken from the text.
        if (!m_formatFromSelection) {
            savedCharFormat = charFormat;
            savedParaFormat = paraFormat;
        }
        charFormat = charFormatAt(cell->charFormat);
        if (version >= 9)
            paraFormat = paraFormatAt(cell->paraFormat);
        m_formatFromSelection = true;
    }
    revealCaret();
    if (!noScroll) {
        updateDeviceMatrix();
        scrollCaretIntoView();
    }
    return changed;
}

// Widens the range to the granularity: 0 takes it as it is, 1 extends to word boundaries and 2 to
// whole paragraphs. Only granularity 0 leaves the scroll position alone.
void RichEditField::selectRange(int32_t granularity, int64_t from, int64_t to)
{
    switch (granularity) {
    case 0:
        setSelection(from, to, true, false, true);
        break;
    case 1:
        setSelection(prevWordBoundary(from), nextWordBoundary(to), false, false, true);
        break;
    case 2:
        setSelection(getFirstCharInParagraph(from), paragraphEndOf(to), false, false, true);
        break;
    default:
        break;
    }
}

void RichEditField::selectWordAt(int32_t x, int32_t y)
{
    // A password field counts as a single word, so the whole text is selected.
    if (m_flags & kPassword) {
        selectRange(0, 0, m_textLength);
    } else {
        const int64_t at = charIndexAt(x, y);
        selectRange(1, at, at);
    }
    m_pointer.selectGranularity = 1;
}

void RichEditField::setTextInteractionMode(int32_t mode)
{
    // Without script events the mode cannot change at all.
    if (!m_scriptEvents || mode == m_textInteractionMode)
        return;
    m_textInteractionMode = mode;
    m_scriptEvents->dispatchEvent("textInteractionModeChange", false, false);
    m_pointer.selecting = mode == 1;
}

// ---- Hit testing ----------------------------------------------------------------

// The line the walk from the first visible line reaches at y; -1 when an
// exact walk runs out of lines. A non-exact walk stops at the last line and
// at the first one that reaches the bottom.
int32_t RichEditField::walkToLine(int32_t y, bool exact)
{
    int64_t top = m_layoutRect.ymin;
    for (int32_t i = std::max(m_scrollV, 0); i < lineCount(); ++i) {
        getLineMetrics(i);
        const ELine& line = *m_lines[size_t(i)];
        if (y >= top && y < top + line.height)
            return i;
        if (i == lineCount() - 1 || top + line.height >= m_layoutRect.ymax)
            return exact ? -1 : i;
        top += line.height;
    }
    return exact ? -1 : std::max(lineCount() - 1, 0);
}

// The offset of the cell under x (snap: the nearer cell edge) in the line.
int32_t RichEditField::offsetUnder(int32_t lineIndex, int32_t x, bool snap)
{
    const ELine& line = *m_lines[size_t(lineIndex)];
    // The offset found may be the edge to the right of x, so it is checked against the real
    // position. With a cell from 10 to 20, x 14 steps back to the cell's start either way; x 17
    // steps back only without snap.
    int32_t offset = std::min(charAtX(lineIndex, x, false), line.charCount());
    if (offset > 0) {
        const double at = charX(lineIndex, offset, nullptr, false);
        if (at > x) {
            const double before = charX(lineIndex, offset - 1, nullptr, false);
            if (!snap || x < (before + at) / 2)
                --offset;
        }
    }
    return offset;
}

void RichEditField::hitTest(int32_t x, int32_t y, bool snap, bool exact, int32_t& lineOut, int32_t& offsetOut)
{
    // Empty text gives 0, 0, while an exact miss gives -1 for both; callers have to tell these
    // apart.
    lineOut = offsetOut = 0;
    if (m_textLength == 0 || lineCount() == 0)
        return;
    DeviceBracket bracket(*m_device);
    // std::clamp needs its lower bound not above the upper one, which the inner max ensures for an
    // inverted rectangle.
    x = std::clamp(x, m_layoutRect.xmin, std::max(m_layoutRect.xmin, m_layoutRect.xmax));
    y = std::clamp(y, m_layoutRect.ymin, std::max(m_layoutRect.ymin, m_layoutRect.ymax));
    const int32_t line = walkToLine(y, exact);
    if (line < 0) {
        lineOut = offsetOut = -1;
        return;
    }
    lineOut = line;
    // Line positions do not include the horizontal scroll, so it is added to the point.
    offsetOut = offsetUnder(line, x + m_scrollH, snap);
}

int64_t RichEditField::charIndexAt(int32_t x, int32_t y)
{
    int32_t line = 0;
    int32_t offset = 0;
    hitTest(x, y, true, false, line, offset);
    return charIndexOf(line, offset);
}

// A script point in pixels as layout units, shifted as records of each
// version expect.
void RichEditField::scriptPointToLayout(double x, double y, int32_t& outX, int32_t& outY)
{
    const bool record = m_owner && contentSwfVersion() >= 9;
    const double shiftedX = x + (record ? kRecordPointShiftX : kPointShiftX);
    const double shiftedY = y + (record ? kRecordPointShiftY : kPointShiftY);
    // A pixel is 20 twips. From version 9, with an owner, x 10 is shifted to 11 and becomes 220
    // twips; otherwise it is shifted to 9 and becomes 180.
    outX = m_layoutRect.xmin + twipsToDevice(int32_t(shiftedX * 20), false);
    outY = m_layoutRect.ymin + twipsToDevice(int32_t(shiftedY * 20), true);
}

int64_t RichEditField::getCharIndexAtPoint(double x, double y)
{
    const int32_t line = getLineIndexAtPoint(x, y);
    if (line < 0)
        return -1;
    int32_t px = 0;
    int32_t py = 0;
    scriptPointToLayout(x, y, px, py);
    DeviceBracket bracket(*m_device);
    int32_t right = 0;
    const double left = charX(line, 0, &right, false);
    const int32_t at = px + m_scrollH;
    // A point beside the line's text is a miss here, unlike in getCharIndexNearestPoint.
    if (at < left || at > right)
        return -1;
    return charIndexOf(line, offsetUnder(line, at, false));
}

int64_t RichEditField::getCharIndexNearestPoint(double x, double y)
{
    if (m_textLength == 0 || lineCount() == 0)
        return 0;
    int32_t px = 0;
    int32_t py = 0;
    scriptPointToLayout(x, y, px, py);
    DeviceBracket bracket(*m_device);
    const int32_t line = walkToLine(std::clamp(py, m_layoutRect.ymin, std::max(m_layoutRect.ymin, m_layoutRect.ymax)), false);
    int64_t bottom = m_layoutRect.ymin;
    // The walk stops at the last line even for points below it, so the bottom edge is added up
    // here to recognise them; such a point gets the end of that line.
    for (int32_t i = std::max(m_scrollV, 0); i <= line; ++i) {
        getLineMetrics(i);
        bottom += m_lines[size_t(i)]->height;
    }
    if (py >= bottom)
        return getLineOffset(line) + m_lines[size_t(line)]->charCount();
    return charIndexOf(line, offsetUnder(line, px + m_scrollH, false));
}

int32_t RichEditField::getLineIndexAtPoint(double x, double y)
{
    if (m_textLength == 0 || lineCount() == 0)
        return -1;
    int32_t px = 0;
    int32_t py = 0;
    scriptPointToLayout(x, y, px, py);
    if (px < m_layoutRect.xmin || px > m_layoutRect.xmax || py < m_layoutRect.ymin || py > m_layoutRect.ymax)
        return -1;
    DeviceBracket bracket(*m_device);
    // The walk is not exact, so a point inside the rectangle but below the text gives the last
    // line rather than -1.
    return walkToLine(py, false);
}

int32_t RichEditField::getLineIndexOfChar(int64_t index) const
{
    // The position after the last character has no line here, though the paragraph queries below
    // accept it.
    if (index < 0 || index >= m_textLength)
        return -1;
    int32_t line = 0;
    int32_t offset = 0;
    locateChar(index, line, offset);
    return line;
}

int64_t RichEditField::getFirstCharInParagraph(int64_t index) const
{
    if (index < 0 || index > m_textLength)
        return -1;
    int32_t line = 0;
    int32_t offset = 0;
    locateChar(index, line, offset);
    if (line >= lineCount())
        return -1;
    // Climbs while the line above runs on into this one; an empty line above also stops it.
    while (line > 0 && !m_lines[size_t(line - 1)]->endsParagraph() && m_lines[size_t(line - 1)]->charCount() > 0)
        --line;
    return getLineOffset(line);
}

int64_t RichEditField::paragraphEndOf(int64_t index) const
{
    if (index < 0 || index > m_textLength)
        return -1;
    int32_t line = 0;
    int32_t offset = 0;
    locateChar(index, line, offset);
    if (line >= lineCount())
        return -1;
    while (line < lineCount() && !m_lines[size_t(line)]->endsParagraph())
        ++line;
    if (line >= lineCount())
        return m_textLength;
    // This is the index of the cell that ends the paragraph, not the one after it, so a paragraph
    // selection leaves that cell out. A last paragraph without such a cell ends at the text's
    // length.
    return getLineOffset(line) + m_lines[size_t(line)]->charCount() - 1;
}

int64_t RichEditField::getParagraphLength(int64_t index) const
{
    const int64_t first = getFirstCharInParagraph(index);
    if (first < 0)
        return -1;
    const int64_t end = paragraphEndOf(index);
    // Counts the ending cell when there is one. For five cells with the paragraph end at index 2,
    // index 0 gives 3 and index 3 gives 2.
    return end < m_textLength ? end + 1 - first : m_textLength - first;
}

// Device pixels back into the owner's twips.
void RichEditField::devicePixelsToOwner(SRECT& rect) const
{
    if (!m_owner || !m_player)
        return;
    SPOINT origin;
    m_owner->localToSurfacePixels(origin);
    SPOINT corners[2] = {{rect.xmin - origin.x, rect.ymin - origin.y}, {rect.xmax - origin.x, rect.ymax - origin.y}};
    for (SPOINT& corner : corners)
        m_player->globalToLocal(m_owner, corner, true);
    rect = SRECT{corners[0].x, corners[1].x, corners[0].y, corners[1].y};
}

bool RichEditField::getCharBoundaries(int64_t index, SRECT& out, bool caretMode)
{
    // The end of the text has no character, so only a caret may ask for it.
    if (index < 0 || index > m_textLength || (index == m_textLength && !caretMode))
        return false;
    int32_t line = 0;
    int32_t offset = 0;
    locateChar(index, line, offset);
    // Allows one line past those that fit completely, so a line cut off at the bottom still has
    // boundaries.
    if (line >= lineCount() || line < m_scrollV || line > m_scrollV + visibleLineCount())
        return false;
    DeviceBracket bracket(*m_device);
    int64_t top = m_layoutRect.ymin;
    for (int32_t i = contentSwfVersion() >= 13 ? m_scrollV : 0; i < line; ++i) {
        getLineMetrics(i);
        top += m_lines[size_t(i)]->height;
    }
    getLineMetrics(line);
    const ELine& at = *m_lines[size_t(line)];
    const int32_t left = int32_t(charX(line, offset, nullptr, false));
    // A caret has no width, so its two sides are equal; for a character, equal sides mean there is
    // nothing to report.
    const int32_t right = caretMode ? left : int32_t(charX(line, offset + 1, nullptr, false));
    if (!caretMode && right == left)
        return false;
    out = SRECT{left, right, int32_t(top), int32_t(top + at.ascent + at.descent)};
    if (!(m_flags & kUseOutlines))
        devicePixelsToOwner(out);
    if (m_owner && contentSwfVersion() >= 9) {
        // Moves all four sides by the same amount, so the size stays the same.
        out.xmin += kRecordCorner;
        out.ymin += kRecordCorner;
        out.xmax += kRecordCorner;
        out.ymax += kRecordCorner;
    }
    return true;
}

} // namespace coreplayer
