// A field's style sheet: attaching it, formatting the HTML again by its
// current styles, the styles the HTML import asks for, and the hover and
// active styles of the link under the mouse.

#include <algorithm>
#include <cstring>

#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/render/raster/RasterContext.h"
#include "player/text/TextFormatRecord.h"
#include "player/text/field/HtmlTextImporter.h"
#include "player/text/field/RichEditField.h"
#include "player/text/field/TextFormatApplier.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// Only the letters A to Z change, so the bytes of a UTF-8 name pass through as they are: "Note"
// gives "note".
std::string loweredAscii(const char* name)
{
    std::string key(name);
    for (char& c : key)
        c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return key;
}

} // namespace

// Takes ownership of the sheet. Null detaches it: the kept source and the link style go, and
// refreshStyleSheet then returns at once, so the cells keep the formats they last had.
void RichEditField::setStyleSheet(std::unique_ptr<StyleSheetImpl> sheet)
{
    m_styleSheet = std::move(sheet);
    if (!m_styleSheet) {
        m_htmlSource.reset();
        resetAnchorStyle();
    }
    refreshStyleSheet();
}

// Imports the field's HTML again so that the cells take the formats of the present sheet. The
// source last kept is preferred; only a field without one is exported from its cells.
void RichEditField::refreshStyleSheet()
{
    if (!m_styleSheet)
        return;
    std::string source;
    if (m_htmlSource) {
        // Moved to a local before the import, so the pointer handed to importHtmlText does not
        // point into the member, which is reset here.
        source = std::move(*m_htmlSource);
        m_htmlSource.reset();
    } else {
        source = exportHtmlText(0, m_textLength);
    }
    // The styles changed, not the text: the import must not take the same
    // text for nothing to do.
    m_textNeverSet = true;
    // An import that answers false leaves no source behind, so the text is put back for the next
    // refresh and for getHtmlOrPlainText.
    if (!importHtmlText(source.c_str(), true))
        m_htmlSource = std::move(source);
}

// Merges one style into the current character and paragraph formats. False means that there is no
// sheet or no such style, and the formats are then untouched.
bool RichEditField::applyStyle(const char* name, bool elementName, HtmlFormatNode* innermost)
{
    if (!m_styleSheet)
        return false;
    // Classes are looked up with a leading dot and elements without: the class "Note" becomes
    // ".note", the element "P" becomes "p". The joined temporary lives until the end of this
    // statement, long enough for loweredAscii to copy it.
    const std::string key = loweredAscii(elementName ? name : (std::string(".") + name).c_str());
    const TextFormatRecord* style = m_styleSheet->lookupFormat(key.c_str());
    if (!style)
        return false;
    TextFormatApplier::toCharFormat(*style, charFormat, contentSwfVersion());
    TextFormatApplier::toParaFormat(*style, paraFormat);
    m_formatFromSelection = false;
    if (innermost)
        innermost->display = style->display;
    return true;
}

// The cells come from TVgc::systemAlloc, so they must go back through systemFree and not through
// delete.
void RichEditField::SavedCells::Free::operator()(EChar* cells) const { TVgc::systemFree(cells); }

// Copies the cells of [first, end), clamped to the text, with their formats. An empty range and a
// failed allocation both give nullopt, which the caller must take as "do not restyle".
std::optional<RichEditField::SavedCells> RichEditField::saveLinkChars(int64_t first, int64_t end) const
{
    first = std::max<int64_t>(first, 0);
    end = std::min(end, m_textLength);
    if (end <= first)
        return std::nullopt;
    SavedCells saved;
    saved.cells.reset(static_cast<EChar*>(TVgc::systemAlloc(size_t(end - first) * sizeof(EChar), TVgc::kSystemAllocCanFail)));
    if (!saved.cells)
        return std::nullopt;
    for (int64_t index = first; index < end; ++index)
        saved.cells[saved.count++] = *charAt(index);
    return saved;
}

// Writes the saved cells back by text position, not by the lines they came from, since the text
// may have been wrapped differently in between. With first at offset 5 of a 7-cell line, two cells
// go there and the third starts the next line.
void RichEditField::restoreLinkChars(int64_t first, const SavedCells& saved)
{
    int32_t line = 0;
    int32_t offset = 0;
    locateChar(first, line, offset);
    if (line < m_lineCount)
        m_lines[line]->invalidate();
    for (int64_t i = 0; i < saved.count; ++i) {
        // A loop and not a single test, so that empty lines are stepped over. Each line entered is
        // invalidated because its cells are about to change.
        while (line < m_lineCount && offset >= m_lines[line]->charCount()) {
            ++line;
            offset = 0;
            if (line < m_lineCount)
                m_lines[line]->invalidate();
        }
        if (line >= m_lineCount)
            return;
        m_lines[line]->chars()[offset++] = saved.cells[i];
    }
}

// A link may hold several formats, such as a bold word inside it, so cells belong together when
// their URLs match. Equal format indexes settle most of the walk without comparing strings. The
// index must be that of an existing cell.
int64_t RichEditField::linkRunStart(int64_t index, const ECharFormat& format) const
{
    const uint16_t formatIndex = charAt(index)->charFormat;
    while (index > 0) {
        const uint16_t before = charAt(index - 1)->charFormat;
        if (before != formatIndex && m_charFormats[before]->url() != format.url())
            break;
        --index;
    }
    return index;
}

// The end is exclusive. The cell at index matches itself, so the run holds at least one cell.
int64_t RichEditField::linkRunEnd(int64_t index, const ECharFormat& format) const
{
    const uint16_t formatIndex = charAt(index)->charFormat;
    while (index < m_textLength) {
        const uint16_t cell = charAt(index)->charFormat;
        if (cell != formatIndex && m_charFormats[cell]->url() != format.url())
            break;
        ++index;
    }
    return index;
}

RichEditField::AnchorStyle RichEditField::linkUnder(int32_t x, int32_t y, bool buttonDown)
{
    AnchorStyle next;
    // With outlines the point arrives in device space and has to go back through the inverse
    // matrix before it can be compared with the layout rectangle.
    if (m_flags & kUseOutlines) {
        SPOINT mapped;
        MATRIX::transformPoint(m_inverseDeviceMatrix, SPOINT{x, y}, mapped);
        x = mapped.x;
        y = mapped.y;
    }
    const SRECT& r = m_layoutRect;
    if (x < r.xmin || x > r.xmax || y < r.ymin || y > r.ymax || imageAt(x, y))
        return next;
    int32_t line = 0;
    int32_t offset = 0;
    hitTest(x, y, false, true, line, offset);
    // A hit after the last cell of a line gives an offset equal to the cell count, where there is
    // no cell to read.
    if (line < 0 || line >= m_lineCount || offset >= m_lines[line]->charCount())
        return next;
    const int64_t index = charIndexOf(line, offset);
    const ECharFormat& format = charFormatAt(m_lines[line]->chars()[offset].charFormat);
    if (format.url().empty())
        return next;
    next.state = buttonDown ? AnchorStyle::kActive : AnchorStyle::kHover;
    next.start = linkRunStart(index, format);
    next.end = linkRunEnd(index, format);
    return next;
}

void RichEditField::followPointerOverLinks(int32_t x, int32_t y, bool buttonDown)
{
    if (m_flags & kUseOutlines) {
        // The view's surface pixels to the rasterizer's sub-pixels, which
        // the device matrix maps the field to.
        SPOINT scaled{x, y};
        if (DisplayList* list = displayList())
            list->rasterContext().scalePoint(scaled);
        x = scaled.x;
        y = scaled.y;
    }
    updateLinkHover(x, y, buttonDown);
}

// Moves the hover or active style from the old link to the new one. The order matters: find the
// new link, give the old cells back, save the new cells, then style them.
void RichEditField::updateLinkHover(int32_t x, int32_t y, bool buttonDown)
{
    AnchorStyle next = linkUnder(x, y, buttonDown);
    // Moving within the same link in the same button state changes nothing, so no cells are copied
    // and nothing is laid out.
    if (next.state == m_anchorStyle.state && next.start == m_anchorStyle.start && next.end == m_anchorStyle.end)
        return;
    if (m_owner)
        m_owner->setDirty(SObject::kChanged);
    // The old cells go back before new ones are saved. When a hovered link is pressed the range
    // stays the same, and saving first would keep the hover format as the link's own.
    if (m_anchorStyle.savedChars) {
        restoreLinkChars(m_anchorStyle.start, *m_anchorStyle.savedChars);
        int32_t line = 0;
        int32_t offset = 0;
        locateChar(m_anchorStyle.start, line, offset);
        // Starts one line earlier, since restored cells may be narrower and fit on the line above.
        reflow(std::max(0, line - 1), 0);
    }
    m_anchorStyle = std::move(next);
    if (m_anchorStyle.state == AnchorStyle::kNone)
        return;
    m_anchorStyle.savedChars = saveLinkChars(m_anchorStyle.start, m_anchorStyle.end);
    // Cells that could not be kept could never be given back: such a link
    // stays as it is rather than keep the style for good.
    if (!m_anchorStyle.savedChars || !m_styleSheet)
        return;
    const bool active = m_anchorStyle.state == AnchorStyle::kActive;
    if (const TextFormatRecord* style = m_styleSheet->lookupFormat(active ? "a:active" : "a:hover"))
        TextFormatApplier::toRange(*style, *this, m_anchorStyle.start, m_anchorStyle.end);
}

} // namespace coreplayer
