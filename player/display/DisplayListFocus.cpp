#include "player/core/player/ScriptEventReceiver.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"

namespace coreplayer {

namespace {

ScriptEventReceiver* receiverOf(const SObject* node) { return node ? node->scriptObject() : nullptr; }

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
    setTextFocusNode(node);
    if (!node) {
        clearFocusRect();
        return;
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
    setTextFocusNode(nullptr);
    clearFocusRect();
}

bool DisplayList::asksForFocusRect(const SObject* node) const
{
    const int32_t own = node->focusRectSetting();
    return own < 0 ? m_showsFocusRect : own != 0;
}

} // namespace coreplayer
