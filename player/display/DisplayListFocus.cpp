/*
 * Moves the focus of a display list, which is held in two slots: m_focusNode, whose script object
 * hears the focus events, and m_textFocusNode, which drives a text field's own focus state, the
 * view's text input and the focus rectangle. changeFocus moves the first slot and applyFocus the
 * second, while setFocus runs both and lets updateFocusHighlight ask script, select text or track
 * a button in between. Listeners run in the middle of these steps and may destroy nodes or move
 * the focus again, which is why nodes and slots are tested anew afterwards.
 */
#include "player/core/player/CorePlayer.h"
#include "player/core/player/ScriptEventReceiver.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "player/display/RichEdit.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "vm/gc/GC.h"

namespace coreplayer {

namespace {

// From here script hears of the focus moves it may refuse.
constexpr int32_t kFirstVersionAskingScript = 9;

ScriptEventReceiver* receiverOf(const SObject* node) { return node ? node->scriptObject() : nullptr; }

bool alive(const SObject* node) { return node && !node->destroyed(); }

RichEdit* textFieldOf(const SObject* node)
{
    return node && node->kind() == SCharacter::kEditText ? node->aux().textField : nullptr;
}

bool editable(const RichEdit* field) { return field && !field->isReadOnly() && !field->styleSheetObject(); }

// Who hears of a move the focus is about to make: the focused object, else
// the stage when the node has a script object.
ScriptEventReceiver* focusChangeAsker(DisplayList& list, const SObject* node)
{
    const DisplayNode* owner = alive(list.focusNode()) ? list.focusNode() : nullptr;
    // With nothing focused and no script object on the node there is nobody to ask, and the move
    // goes ahead unasked.
    if (!owner && receiverOf(node))
        owner = list.stage();
    return owner ? owner->scriptObject() : nullptr;
}

} // namespace

void DisplayList::applyFocus(SObject* node, bool notify)
{
    if (node == m_textFocusNode)
        return;
    if (notify)
        changeFocus(node, 0);
    // A focus listener may have destroyed the node meanwhile.
    if (node && node->destroyed())
        return;
    // Read after changeFocus, because a listener may itself have moved the text focus.
    SObject* old = m_textFocusNode;
    if (RichEdit* field = alive(old) ? textFieldOf(old) : nullptr)
        field->setFocus(false);
    // Input goes off before the new field may turn it on, so a move between two editable fields
    // ends with it on.
    if (old && m_view)
        m_view->setTextInputEnabled(false);
    setTextFocusNode(node);
    if (!node) {
        clearFocusRect();
        return;
    }
    if (RichEdit* field = textFieldOf(node)) {
        if (editable(field) && m_view)
            m_view->setTextInputEnabled(true);
        field->setFocus(true);
    }
    invalidateFocusRect();
    SRECT bounds;
    node->computeStageBounds(bounds, false);
    showFocusRect(node, bounds);
    if (asksForFocusRect(node))
        invalidateFocusRect();
}

void DisplayList::changeFocus(SObject* node, uint32_t keyCode)
{
    if (node == m_focusNode)
        return;
    SObject* old = m_focusNode;
    if (node && node->destroyed())
        node = nullptr;
    setFocusNode(node);
    // m_focusNode already names the new node here, so a listener that reads the focus sees the
    // move as done.
    if (ScriptEventReceiver* losing = old && !old->destroyed() ? receiverOf(old) : nullptr)
        losing->dispatchFocusChange(false, receiverOf(node), 0);
    // A focusOut listener may have destroyed the node, or moved the focus on.
    if (node && !node->destroyed() && node == m_focusNode) {
        if (ScriptEventReceiver* gaining = receiverOf(node))
            gaining->dispatchFocusChange(true, old && !old->destroyed() ? receiverOf(old) : nullptr, keyCode);
    }
}

void DisplayList::dropFocus()
{
    changeFocus(nullptr, 0);
    // Script has been told by changeFocus, so the text slot is emptied silently.
    applyFocus(nullptr, false);
    // applyFocus returns early when no node held the text focus, and would then leave the
    // rectangle standing.
    clearFocusRect();
}

bool DisplayList::asksForFocusRect(const SObject* node) const
{
    // A negative setting means the node has none and follows the list: -1 gives m_showsFocusRect,
    // 0 gives false, 1 gives true.
    const int32_t own = node->focusRectSetting();
    return own < 0 ? m_showsFocusRect : own != 0;
}

void DisplayList::setFocus(SObject* node, int32_t reason, uint32_t keyCode)
{
    updateFocusHighlight(nullptr, false, reason);
    if (node && node->destroyed())
        return;
    applyFocus(nullptr, false);
    if (node)
        updateFocusHighlight(node, false, reason);
    // Tested again because updateFocusHighlight may have run script that destroyed the node.
    SObject* highlighted = alive(node) ? node : nullptr;
    SRECT bounds;
    bounds.setEmpty();
    if (highlighted && highlighted->kind() != SCharacter::kTextObject)
        highlighted->computeStageBounds(bounds, false);
    showFocusRect(highlighted, bounds);
    // A text field that took the focus through applyFocus is already in m_focusNode, so this call
    // returns at once and no second event goes out.
    changeFocus(highlighted, keyCode);
}

bool DisplayList::dispatchMouseFocusChange(SObject* node)
{
    if (node && node == m_focusNode)
        return false;
    ScriptEventReceiver* receiver = focusChangeAsker(*this, node);
    // True means script refused the move; updateFocusHighlight then leaves the focus where it is.
    return receiver && receiver->dispatchMouseFocusChange(receiverOf(node));
}

bool DisplayList::dispatchKeyFocusChange(SObject* node)
{
    ScriptEventReceiver* receiver = focusChangeAsker(*this, node);
    return receiver && receiver->dispatchKeyFocusChange(receiverOf(node));
}

void DisplayList::updateFocusHighlight(SObject* node, bool pressed, int32_t reason)
{
    const bool scriptAsks = reason == kFocusByPointer && m_player->currentSwfVersion() >= kFirstVersionAskingScript;
    if (RichEdit* field = textFieldOf(node)) {
        if (node == m_textFocusNode)
            return;
        if (scriptAsks && dispatchMouseFocusChange(node))
            return;
        applyFocus(node, true);
        // A listener may have sent the focus elsewhere, and then this field's text must not be
        // selected.
        if (!alive(m_textFocusNode) || m_textFocusNode != node)
            return;
        field->selectOnFocus(reason == kFocusByScript || reason == kFocusByDeactivation);
        node->setDirty(SObject::kChanged);
        return;
    }
    const RichEdit* focused = alive(m_textFocusNode) ? textFieldOf(m_textFocusNode) : nullptr;
    // A press on something other than a text field takes the focus from the field that has it,
    // except while the pointer is still dragging out a selection there.
    if (pressed && focused && !focused->selectingWithPointer()) {
        if (scriptAsks && dispatchMouseFocusChange(node))
            return;
        applyFocus(nullptr, true);
    }
    trackHighlightedButton(node, pressed, reason);
}

// A highlighted button or sprite shows its over state, as under a resting
// pointer, and its focus rectangle is drawn while it is tracked.
void DisplayList::trackHighlightedButton(SObject* node, bool pressed, int32_t reason)
{
    const int32_t kind = node && node->character() ? node->kind() : -1;
    if (kind != SCharacter::kButton && kind != SCharacter::kSprite && kind != SCharacter::kMovieRoot)
        return;
    if (m_view && updateButtonTracking(collector()->weakRefFor(node), pressed, reason))
        invalidateFocusRect();
}

} // namespace coreplayer
