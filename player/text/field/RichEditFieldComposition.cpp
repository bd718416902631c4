#include <algorithm>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/text/field/FieldInputHost.h"
#include "player/text/field/FieldScriptEvents.h"
#include "player/text/field/RichEditField.h"
#include "player/text/field/TextInputController.h"

namespace coreplayer {

void RichEditField::selectComposition()
{
    if (m_imeStart < m_imeEnd)
        setSelection(m_imeStart, m_imeEnd, true);
}

void RichEditField::setComposition(std::u16string_view text, int64_t selectionStart, int64_t selectionEnd)
{
    if (!isEditable())
        return;
    m_imeComposing = true;
    selectComposition();
    // An empty composition takes its text away in content of any version.
    if (text.empty())
        deleteSelection(true);
    else
        insertText(text, false, true);
    m_imeEnd = m_selEnd;
    m_imeStart = m_imeEnd - int64_t(text.size());
    setSelection(m_imeStart + selectionStart, m_imeStart + selectionEnd);
    m_imeComposing = false;
}

void RichEditField::endComposition(std::u16string_view text)
{
    m_imeComposing = true;
    selectComposition();
    if (text.empty())
        deleteSelection(true);
    else
        insertText(text, true, true);
    m_imeStart = m_imeEnd = 0;
    setSelection(m_selStart, m_selEnd, false, false, false, true);
    m_imeComposing = false;
}

void RichEditField::commitComposition(std::u16string_view text)
{
    if (!isEditable() || m_imeStart >= m_imeEnd)
        return;
    if (!m_scriptEvents) {
        endComposition(text);
        return;
    }
    if (m_scriptEvents->dispatchTextEvent("textInput", true, true, std::u16string(text))) {
        endComposition({});
        return;
    }
    endComposition(text);
    m_scriptEvents->dispatchEvent("change", true, false);
}

void RichEditField::setFocus(bool gained)
{
    DisplayList* list = displayList();
    if (gained)
        revealCaret();
    else
        onFocusLost();
    if (list)
        list->setNativeInputFocus(gained);
    m_pointer.mouseIsDown = m_pointer.dragSelecting = m_pointer.clickPending = m_pointer.downInSelection = false;
    if (m_textInteractionMode != 1)
        m_pointer.selecting = false;
    tellControllerOfFocus(gained, list);
}

// A password field's masking may change with the focus, and the view wants
// to know which kind of content its editor serves.
void RichEditField::tellControllerOfFocus(bool gained, const DisplayList* list)
{
    if (!m_textInputController)
        return;
    if ((m_flags & kPassword) && m_textInputController->formatsChanged(TextInputController::kPasswordFocus))
        invalidateFormats();
    if (!list || !m_owner || list->textFocusNode() != m_owner)
        return;
    if (gained)
        m_textInputController->setLegacyContent(contentSwfVersion() < 6);
    m_textInputController->setFieldFocus(gained);
}

void RichEditField::onFocusLost()
{
    if (m_scriptEvents) {
        m_lastSelStart = m_selStart;
        m_lastSelEnd = m_selEnd;
    }
    if (!m_alwaysShowSelection)
        setSelection(0, 0, true);
}

void RichEditField::saveSelection()
{
    m_lastSelStart = m_selStart;
    m_lastSelEnd = m_selEnd;
}

void RichEditField::restoreSelection()
{
    if (m_lastSelStart < 0 && m_lastSelEnd < 0)
        setSelection(0, m_textLength);
    else
        setSelection(m_lastSelStart, m_lastSelEnd);
}

void RichEditField::selectOnFocus(bool restoreLast)
{
    if (restoreLast)
        restoreSelection();
    else
        setSelection(0, m_textLength);
}

void RichEditField::revealCaret()
{
    if (!m_inputHost || !m_owner || !m_player || !m_inputHost->nativeInputActive())
        return;
    DisplayList* list = displayList();
    if (!list || list->focusNode() != m_owner)
        return;
    SRECT caret;
    if (!getCharBoundaries(m_selEnd, caret, true))
        return;
    const int32_t above = heightAboveScroll();
    const SRECT& r = m_layoutRect;
    SPOINT corners[2] = {{caret.xmin - m_scrollH, caret.ymin - above}, {caret.xmax - m_scrollH, caret.ymax - above}};
    for (SPOINT& corner : corners) {
        corner.x = std::clamp(corner.x, r.xmin, std::max(r.xmin, r.xmax));
        corner.y = std::clamp(corner.y, r.ymin, std::max(r.ymin, r.ymax));
        m_player->localToGlobal(m_owner, corner, 0);
    }
    m_inputHost->revealCaretRect(SRECT{corners[0].x, corners[1].x, corners[0].y, corners[1].y});
}

} // namespace coreplayer
