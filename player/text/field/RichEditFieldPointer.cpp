/*
 * Turns pointer input into selection, drag scrolling and followed links. Input enters through
 * handlePointer or onMouse, is mapped to layout coordinates in onMouse and goes to the press, drag
 * or release handler, while autoScrollTick works from the last stored position. The handlers share
 * m_pointer, where a press leaves the anchor, drag origin and flags that the drag and release
 * read. What a drag does depends on m_inputHost: with a host that owns the selection it selects,
 * with another it scrolls unless the text interaction mode is 1.
 */
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "player/core/net/URLRequest.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/TextEncodings.h"
#include "player/display/DisplayList.h"
#include "player/render/raster/RasterContext.h"
#include "player/swf/ScriptPlayer.h"
#include "player/text/field/FieldInputHost.h"
#include "player/text/field/FieldScriptEvents.h"
#include "player/text/field/RichEditField.h"

namespace coreplayer {

namespace {

// Compared with event positions as they were before the inverse device matrix, unlike the drag
// distances below, which are in layout coordinates.
constexpr int32_t kLinkSlop = 4;
constexpr int32_t kDragSlopX = 5;
constexpr int32_t kDragScrollStepX = 16;
constexpr int32_t kAutoScrollIntervalMs = 100;
constexpr const char* kEventScheme = "event:";
constexpr const char* kSelfTarget = "_self";

bool isHigh(uint16_t unit) { return unit >= 0xd800 && unit <= 0xdbff; }
bool isLow(uint16_t unit) { return unit >= 0xdc00 && unit <= 0xdfff; }

// The text after "event:" at the URL's start (leading white space and the
// scheme's case do not matter); null for another URL.
const char* eventLinkText(const std::string& url)
{
    size_t at = 0;
    while (at < url.size() && (url[at] == ' ' || url[at] == '\t' || url[at] == '\r' || url[at] == '\n'))
        ++at;
    const size_t length = std::char_traits<char>::length(kEventScheme);
    if (url.size() - at < length)
        return nullptr;
    for (size_t i = 0; i < length; ++i) {
        // Only the URL's side is lowered, so kEventScheme itself has to stay in lower case.
        if (std::tolower(static_cast<unsigned char>(url[at + i])) != kEventScheme[i])
            return nullptr;
    }
    // Points into the caller's string, so it is valid only while that string lives unchanged.
    return url.c_str() + at + length;
}

std::u16string utf16Of(const char* text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    const int32_t length = int32_t(std::char_traits<char>::length(text));
    // The first call, with no output buffer, only yields the number of units; the second fills the
    // string sized from it.
    std::u16string units(size_t(decodeUtf8(bytes, length, nullptr, 0)), u'\0');
    decodeUtf8(bytes, length, units.data(), int32_t(units.size()));
    return units;
}

} // namespace

// An index between the halves of a surrogate pair, moved past the pair
// forward or back to its start.
int64_t RichEditField::outsideSurrogatePair(int64_t index, bool forward) const
{
    const EChar* before = index > 0 ? charAt(index - 1) : nullptr;
    const EChar* at = charAt(index);
    // With a pair at 4 and 5, index 5 lies between the halves and becomes 6 forward or 4 back; 4
    // and 6 themselves are left alone.
    if (before && at && isHigh(before->code) && isLow(at->code))
        return forward ? index + 1 : index - 1;
    return index;
}

// A press or release of count 0 is a move, with the button held or not; a
// release also ends a press the field saw when it comes as a move. The
// field's own pointer entry takes device units.
bool RichEditField::handlePointer(int32_t x, int32_t y, int32_t mode, int32_t clickCount)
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
    switch (mode) {
    case kDoubleClick:
        // The count is raised to at least 2, since onMouseDown treats anything lower as a single
        // click; a count of 3 still reaches the triple click.
        return onMouse(x, y, FieldPointerEvent::kPress, std::max(clickCount, 2));
    case kPress:
        return onMouse(x, y, clickCount > 0 ? FieldPointerEvent::kPress : FieldPointerEvent::kDrag, clickCount);
    case kRelease:
        if (clickCount > 0 || m_pointer.mouseIsDown)
            return onMouse(x, y, FieldPointerEvent::kRelease, 0);
        // A plain move only stores the pointer position and is reported as not handled.
        onMouse(x, y, FieldPointerEvent::kRefresh, 0);
        return false;
    default:
        return false;
    }
}

bool RichEditField::onMouse(int32_t x, int32_t y, int32_t kind, int32_t clickCount)
{
    // Assumes a redraw; the handlers below clear the flag where they find that nothing visible
    // changed.
    m_needsRedraw = true;
    if (kind == FieldPointerEvent::kCancel) {
        m_needsRedraw = false;
        return true;
    }
    // Carries the point twice: x and y are replaced by layout coordinates below, while stageX and
    // stageY keep the incoming ones for the link slop test.
    FieldPointerEvent event{x, y, x, y, kind, clickCount};
    if (m_flags & kUseOutlines) {
        SPOINT mapped{x, y};
        MATRIX::transformPoint(m_inverseDeviceMatrix, SPOINT{x, y}, mapped);
        event.x = mapped.x;
        event.y = mapped.y;
    }
    m_pointer.mouseX = event.x;
    m_pointer.mouseY = event.y;
    switch (kind) {
    case FieldPointerEvent::kPress: {
        const bool handled = onMouseDown(event);
        // Set for fields that cannot be selected too, because dragScroll uses it as the sign that
        // a press is being held.
        m_pointer.dragSelecting = true;
        return handled;
    }
    case FieldPointerEvent::kDrag:
        onMouseDrag(event);
        return true;
    case FieldPointerEvent::kRelease:
        onMouseUp(event);
        m_pointer.dragSelecting = false;
        return true;
    default:
        return true;
    }
}

bool RichEditField::onMouseDown(const FieldPointerEvent& event)
{
    FieldPointerState& p = m_pointer;
    p.mouseDownTime = m_player ? m_player->getTimer() : 0;
    p.downX = p.dragX = event.x;
    p.downY = p.dragY = event.y;
    p.downStageX = event.stageX;
    p.downStageY = event.stageY;
    p.downInSelection = false;
    p.mouseIsDown = true;
    if (m_inputHost && !m_inputHost->ownsSelection() && isSelectable() && m_textInteractionMode == 1) {
        // A selection already under way keeps its anchor and granularity, so a new press can go on
        // extending it.
        if (!p.selecting) {
            p.selectGranularity = 0;
            p.selAnchor = charIndexAt(p.downX, p.downY);
            p.selecting = true;
        }
    } else {
        p.selecting = false;
    }
    if (event.clickCount <= 1)
        return onSingleClick(event);
    if (event.clickCount == 2)
        onDoubleClick(event);
    else
        onTripleClick(event);
    return true;
}

// Decides what a single press does to the selection: leave it, extend it, put off the caret until
// release, or place the caret now. A field that is not selectable reports the press as handled
// only when it lands on a link.
bool RichEditField::onSingleClick(const FieldPointerEvent& event)
{
    FieldPointerState& p = m_pointer;
    std::string url;
    std::string target;
    const bool link = linkUrlAt(event.x, event.y, url, target, false);
    if (!isSelectable()) {
        m_needsRedraw = false;
        return link;
    }
    const bool extend = !link && m_inputHost && m_inputHost->keyDown(FieldInputHost::kShiftKey);
    const int64_t hit = outsideSurrogatePair(charIndexAt(event.x, event.y), true);
    const int64_t low = std::min(m_selStart, m_selEnd);
    const int64_t high = std::max(m_selStart, m_selEnd);
    // A press inside the selection leaves it in place, and onMouseUp collapses it if no selecting
    // drag follows. With a selection of 3 to 8, hits 3 to 7 count as inside and 8 does not; a bare
    // caret has no inside.
    if (!extend && hit >= low && hit < high) {
        p.downInSelection = true;
        return true;
    }
    // A press outside the composition's range ends the composition; one within it hands the host
    // the current selection.
    if (isEditable() && m_inputHost && !m_imeComposing && m_imeStart < m_imeEnd) {
        if (hit < m_imeStart || hit > m_imeEnd)
            m_inputHost->endImeComposition();
        else
            m_inputHost->setImeSelection(m_selStart, m_selEnd - m_selStart);
    }
    if (extend) {
        // The lower end is the anchor. With 5 to 9 selected, a hit at 12 gives 5 to 12, at 7 gives
        // 5 to 7 and at 2 gives 2 to 9. A hit at exactly 5 would leave an empty range, so the
        // upper end is kept instead.
        p.selAnchor = std::min(hit, low);
        p.selActive = hit == p.selAnchor ? high : hit;
        selectRange(p.selectGranularity, std::min(p.selAnchor, p.selActive), std::max(p.selAnchor, p.selActive));
        p.selecting = true;
        return true;
    }
    if (m_inputHost && !m_inputHost->ownsSelection()) {
        // The caret waits for the release, because the gesture may still become a scroll, which
        // clears clickPending.
        p.clickPending = true;
        return true;
    }
    p.selectGranularity = 0;
    p.selAnchor = p.selActive = hit;
    selectRange(0, hit, hit);
    return true;
}

void RichEditField::onDoubleClick(const FieldPointerEvent& event)
{
    if (!isSelectable())
        return;
    // An existing range is kept for the following drag to extend; a bare caret selects the word
    // under the pointer.
    if (m_selStart != m_selEnd)
        m_pointer.selecting = true;
    else
        selectWordAt(event.x, event.y);
}

void RichEditField::onTripleClick(const FieldPointerEvent& event)
{
    if (!isSelectable())
        return;
    const int64_t at = charIndexAt(event.x, event.y);
    selectRange(2, at, at);
    // An empty paragraph gives no range, and then the anchor and granularity stay as they were.
    if (m_selStart != m_selEnd) {
        m_pointer.selAnchor = m_pointer.selActive = at;
        m_pointer.selectGranularity = 2;
        m_pointer.selecting = true;
    }
}

// Chooses between selecting and scrolling for each move. Fields that are not selectable can only
// scroll, and only with a host that does not own the selection.
void RichEditField::onMouseDrag(const FieldPointerEvent& event)
{
    FieldPointerState& p = m_pointer;
    const bool windowSelects = m_inputHost && m_inputHost->ownsSelection();
    if (!isSelectable()) {
        if (m_inputHost && !windowSelects)
            dragScroll(event);
        return;
    }
    if (!p.selecting && !p.mouseIsDown)
        return;
    if (!m_inputHost)
        return;
    if (!windowSelects && (m_textInteractionMode != 1 || !p.dragSelecting)) {
        dragScroll(event);
        return;
    }
    if (!p.selecting) {
        p.selecting = true;
        // The anchor comes from where the press began, not from the present position, so the text
        // crossed before this first drag event is included.
        p.selAnchor = outsideSurrogatePair(charIndexAt(p.downX, p.downY), true);
    }
    extendSelectionTo(event);
    p.clickPending = false;
}

void RichEditField::extendSelectionTo(const FieldPointerEvent& event)
{
    FieldPointerState& p = m_pointer;
    const int64_t active = charIndexAt(event.x, event.y);
    // An end that lands inside a surrogate pair moves away from the anchor, so the pair is
    // selected whole in either direction.
    p.selActive = outsideSurrogatePair(active, active > p.selAnchor);
    selectRange(p.selectGranularity, std::min(p.selAnchor, p.selActive), std::max(p.selAnchor, p.selActive));
}

// Scrolls the text along with the pointer, one line per event at most. The drag origin moves up to
// the pointer at each step, so the next step needs a further full line height of movement.
void RichEditField::dragScroll(const FieldPointerEvent& event)
{
    FieldPointerState& p = m_pointer;
    if (!p.dragSelecting)
        return;
    m_needsRedraw = false;
    p.clickPending = false;
    if (lineCount() == 0)
        return;
    DeviceBracket bracket(*m_device);
    getLineMetrics(0);
    const int32_t h = m_lines[0]->height;
    int32_t delta = 0;
    // With a line height of 20 and dragY at 100, y 121 scrolls one line back and sets dragY to
    // 121; the next step in that direction needs y above 141.
    if (event.y > p.dragY + h)
        delta = -1;
    else if (event.y < p.dragY - h)
        delta = 1;
    // Moved even when the scroll is already at its limit, so turning back takes effect after one
    // line height.
    if (delta != 0)
        p.dragY = event.y;
    const int32_t before = m_scrollV;
    if (delta != 0)
        m_scrollV = std::clamp(m_scrollV + delta, 0, maxScroll());
    if (m_scrollV != before) {
        m_needsRedraw = true;
        if (isSelectable())
            moveCaretByLines(m_scrollV - before);
        return;
    }
    // Wrapped text has no sideways scroll unless kScrollHSet is set.
    if ((m_flags & kWordWrap) && !(m_flags & kScrollHSet))
        return;
    int32_t h2 = m_scrollH;
    if (event.x < p.dragX - kDragSlopX)
        h2 += kDragScrollStepX;
    else if (event.x > p.dragX + kDragSlopX)
        h2 -= kDragScrollStepX;
    else
        return;
    p.dragX = event.x;
    h2 = std::clamp(h2, 0, maxScrollH());
    if (h2 != m_scrollH) {
        m_scrollH = h2;
        m_needsRedraw = true;
    }
}

// The caret the number of lines down (up when negative) at the same
// offset, to the text's ends past the first or last line.
void RichEditField::moveCaretByLines(int32_t lines)
{
    int32_t line = 0;
    int32_t offset = 0;
    locateChar(m_selEnd, line, offset);
    const int64_t target = int64_t(line) + lines;
    int64_t caret = 0;
    if (target >= lineCount())
        caret = m_textLength;
    else if (target >= 0)
        caret = charIndexOf(int32_t(target), offset);
    // The scroll position was just set by the caller, so setSelection is told not to scroll the
    // caret into view.
    setSelection(caret, caret, true);
}

// Settles what the press left open, in a fixed order: a link first, then a press inside the
// selection, then a pending caret. The host can refuse the release, and then mouseIsDown stays
// set.
void RichEditField::onMouseUp(const FieldPointerEvent& event)
{
    FieldPointerState& p = m_pointer;
    if (m_inputHost && !m_inputHost->acceptsRelease())
        return;
    p.mouseIsDown = false;
    std::string url;
    std::string target;
    if (linkUrlAt(event.x, event.y, url, target, false)) {
        // An image's link is followed wherever the press began.
        const bool onImage = (m_flags & kHtml) && imageAt(event.x, event.y);
        if (onImage) {
            openLink(url, target);
            // A selection under way is still finished below after the link is opened.
            if (!p.selecting)
                return;
        } else if (std::abs(event.stageX - p.downStageX) <= kLinkSlop && std::abs(event.stageY - p.downStageY) <= kLinkSlop) {
            openLink(url, target);
            return;
        }
    }
    if (p.downInSelection && !p.selecting) {
        const int64_t hit = outsideSurrogatePair(charIndexAt(event.x, event.y), true);
        setSelection(hit, hit);
        return;
    }
    if (m_inputHost && !m_inputHost->ownsSelection()) {
        if (!isSelectable() || !p.selecting) {
            if (p.clickPending) {
                const int64_t hit = outsideSurrogatePair(charIndexAt(event.x, event.y), true);
                p.selectGranularity = 0;
                selectRange(0, hit, hit);
                p.clickPending = false;
            } else {
                m_needsRedraw = false;
            }
        } else if (p.dragSelecting) {
            extendSelectionTo(event);
        }
        return;
    }
    // Reached only without a host or with one that owns the selection. Otherwise selecting
    // outlives the release, which is what lets the next press keep its anchor.
    p.selecting = false;
}

// Scrolls by a step while a selection is active and the last known pointer position is outside the
// layout rectangle, at most once every 100 ms. It changes only the scroll position; the selection
// is left to the drag events.
void RichEditField::autoScrollTick()
{
    FieldPointerState& p = m_pointer;
    if (!isSelectable() || !p.selecting)
        return;
    if (m_inputHost && !m_inputHost->ownsSelection() && m_textInteractionMode == 1 && !p.dragSelecting)
        return;
    const SRECT& r = m_layoutRect;
    if (p.mouseX >= r.xmin && p.mouseX <= r.xmax && p.mouseY >= r.ymin && p.mouseY <= r.ymax)
        return;
    const int32_t now = m_player ? m_player->getTimer() : 0;
    if (now - p.lastAutoScrollTime < kAutoScrollIntervalMs)
        return;
    p.lastAutoScrollTime = now;
    const int32_t scrollV = m_scrollV;
    const int32_t scrollH = m_scrollH;
    if (p.mouseY < r.ymin && m_selEnd >= 1 && m_scrollV >= 1)
        --m_scrollV;
    else if (p.mouseY > r.ymax && m_selEnd < m_textLength && m_scrollV < maxScroll())
        ++m_scrollV;
    if (!(m_flags & kWordWrap)) {
        int32_t line = 0;
        int32_t offset = 0;
        locateChar(m_selEnd, line, offset);
        if (line < lineCount()) {
            const int32_t step = scrollStep();
            int32_t right = 0;
            charX(line, 0, &right, false);
            const int32_t width = right - m_layoutRect.xmin;
            // The cell that ends a paragraph is not counted, so a caret in front of it is already
            // at the line's end.
            const int32_t end = m_lines[size_t(line)]->charCount() - (m_lines[size_t(line)]->endsParagraph() ? 1 : 0);
            if (p.mouseX > r.xmax && offset < end)
                m_scrollH = std::min(m_scrollH + step, std::max(0, width - step));
            else if (p.mouseX < r.xmin && offset > 0)
                m_scrollH = std::max(0, m_scrollH - step);
        }
    }
    if (m_scrollV != scrollV || m_scrollH != scrollH)
        m_needsRedraw = true;
}

// Finds the link under a point. An image is looked up first and hides any text link at the same
// place, even when its own URL is empty. Callers that hold layout coordinates pass false for
// transform, or the matrix would be applied twice.
bool RichEditField::linkUrlAt(int32_t x, int32_t y, std::string& url, std::string& target, bool transform)
{
    url.clear();
    target.clear();
    if (!(m_flags & kHtml))
        return false;
    if (transform && (m_flags & kUseOutlines)) {
        SPOINT mapped;
        MATRIX::transformPoint(m_inverseDeviceMatrix, SPOINT{x, y}, mapped);
        x = mapped.x;
        y = mapped.y;
    }
    const SRECT& r = m_layoutRect;
    if (x < r.xmin || x > r.xmax || y < r.ymin || y > r.ymax)
        return false;
    if (const ImageTag* image = imageAt(x, y)) {
        url = image->url;
        target = image->target;
        return !url.empty();
    }
    int32_t line = 0;
    int32_t offset = 0;
    // The exact walk gives line -1 below the last line, so empty space there does not count as
    // that line's link.
    hitTest(x, y, false, true, line, offset);
    if (line < 0 || line >= lineCount() || offset >= m_lines[size_t(line)]->charCount())
        return false;
    const ECharFormat& format = charFormatAt(m_lines[size_t(line)]->chars()[offset].charFormat);
    if (format.url().empty())
        return false;
    url = format.url();
    target = format.target();
    return true;
}

void RichEditField::openLink(const std::string& url, const std::string& target)
{
    if (!m_owner || !m_player)
        return;
    // An "event:" URL goes to script as a link event and is never queued as a request, not even
    // when there are no script events to take it.
    if (const char* text = eventLinkText(url)) {
        if (m_scriptEvents) {
            m_scriptEvents->dispatchTextEvent("link", true, false, utf16Of(text));
        }
        return;
    }
    ScriptPlayer* movie = ownerMovie();
    auto request = std::make_unique<URLRequest>(*m_player);
    request->url = url;
    request->target = target.empty() ? kSelfTarget : target;
    request->flags = URLRequest::kGet;
    request->securityContext = movie ? movie->securityContext() : nullptr;
    request->trusted = m_player->isContextTrusted(request->securityContext);
    // release() gives up ownership, so the request must not be used here after this call.
    m_player->queueUrlRequest(request.release());
}

} // namespace coreplayer
