#include <algorithm>

#include "host/clipboard/Clipboard.h"
#include "player/core/player/ZephylKey.h"
#include "player/core/util/TextEncodings.h"
#include "player/text/field/EditCommandTable.h"
#include "player/text/field/FieldScriptEvents.h"
#include "player/text/field/RichEditField.h"
#include "player/text/field/TextInputController.h"

namespace coreplayer {

namespace {

// The key record's flags after the special flag.
constexpr int32_t kShiftFlag = 1;
constexpr int32_t kControlFlag = 2;
constexpr int32_t kAltFlag = 3;
constexpr int32_t kCommandFlag = 4;

uint32_t modifierMask(const ZephylKey& key)
{
    return (key.flags[kControlFlag] ? EditCommandTable::kControl : 0) | (key.flags[kAltFlag] ? EditCommandTable::kAlt : 0)
        | (key.flags[kShiftFlag] ? EditCommandTable::kShift : 0) | (key.flags[kCommandFlag] ? EditCommandTable::kCommand : 0);
}

// Multiline content from 13 takes lone CRs as LFs; older multiline content
// takes the text as it is; a single line takes no break at all.
std::string pastedLineBreaks(const std::string& text, bool multiline, int32_t version)
{
    if (multiline && version < 13)
        return text;
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!multiline && (c == '\r' || c == '\n'))
            continue;
        if (multiline && c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))
            out += '\n';
        else
            out += c;
    }
    return out;
}

} // namespace

bool RichEditField::selectionIsEmpty() const { return int32_t(m_selStart) == int32_t(m_selEnd); }

bool RichEditField::canCopy() const { return !(m_flags & kPassword) && !selectionIsEmpty(); }

// Cutting deletes what it copied: where the clipboard keeps nothing, the
// text would be lost.
bool RichEditField::canCut() const
{
    return !(m_flags & kPassword) && isEditable() && !selectionIsEmpty() && host::Clipboard::current().storesText();
}

bool RichEditField::canClear() const { return !selectionIsEmpty() && isEditable(); }

bool RichEditField::canPaste() const { return isEditable() && host::Clipboard::current().hasText(); }

bool RichEditField::handleKeyDown(const ZephylKey& key)
{
    const bool blocked = !isEditable();
    if ((m_flags & kPassword) && m_textInputController)
        m_textInputController->passwordKey(key.flag(ZephylKey::kSpecial));
    if (key.flag(ZephylKey::kSpecial)) {
        const char* command = EditCommandTable::commandForKey(key.code, modifierMask(key));
        return command && performEditCommand(command);
    }
    if (key.flags[kCommandFlag])
        return false;
    const bool typed = !blocked && typeChar(uint16_t(key.code));
    scrollCaretIntoView();
    return typed;
}

bool RichEditField::performEditCommand(const char* name)
{
    const EditCommand* command = EditCommandTable::instance().find(name);
    return command && command->canPerform(*this) && command->perform(*this);
}

void RichEditField::copy()
{
    if (selectionIsEmpty())
        return;
    const std::string text = getTextRange(std::min(m_selStart, m_selEnd), std::max(m_selStart, m_selEnd), "\r");
    host::Clipboard& clipboard = host::Clipboard::current();
    if (m_scriptEvents && (m_flags & kRichTextClipboard)) {
        if (const std::optional<std::string> rich = m_scriptEvents->copyRichText()) {
            clipboard.setRichAndPlainText(*rich, text, contentSwfVersion());
            return;
        }
    }
    clipboard.setPlainText(text, contentSwfVersion());
}

void RichEditField::cut()
{
    if (!isEditable())
        return;
    copy();
    deleteSelection(false);
}

bool RichEditField::paste()
{
    if (!isEditable())
        return true;
    const int32_t version = contentSwfVersion();
    const std::optional<std::string> clipboardText = host::Clipboard::current().plainText(version);
    if (!clipboardText)
        return true;
    const std::string text = pastedLineBreaks(*clipboardText, m_flags & kMultiline, version);
    bool allowed = true;
    if (m_scriptEvents) {
        allowed = !m_scriptEvents->dispatchTextEvent("textInput", true, true, narrowToUnits(text.data(), int32_t(text.size())));
    }
    if (allowed && !pasteRichTextThroughScript())
        insertNarrowText(text.data(), int32_t(text.size()), true);
    scrollCaretIntoView();
    return allowed;
}

bool RichEditField::pasteRichTextThroughScript()
{
    if (!m_scriptEvents || !(m_flags & kRichTextClipboard))
        return false;
    const std::optional<std::string> rich = host::Clipboard::current().richText();
    return rich && m_scriptEvents->pasteRichText(*rich);
}

bool RichEditField::selectAll(bool keepScroll)
{
    if (!isSelectable())
        return false;
    const bool changed = setSelection(0, m_textLength);
    if (!keepScroll)
        m_scrollH = 0;
    if (m_textInputController && m_textInputController->selectionChanged(this, 0, m_textLength))
        m_pointer.selecting = true;
    return changed;
}

} // namespace coreplayer
