// The soft keyboard after a release: raised for a tap on the focused
// editable field or an object whose script asks for it, lowered otherwise,
// with what must stay visible above it handed to the player.

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/RichEdit.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/view/PointerRoutes.h"
#include "player/view/View.h"

namespace coreplayer {

namespace {

bool alive(const SObject* object) { return object && !object->destroyed(); }

// From here a text field's bounds reach the keyboard in pixels.
constexpr int32_t kFirstVersionWithPixelFieldBounds = 8;

// The object's bounds in whole pixels, each edge truncated toward zero; an
// empty rectangle stays empty.
SRECT pixelBounds(const CorePlayer& player, const SObject* object)
{
    SRECT bounds;
    player.getObjectBounds(object, bounds, 0);
    if (bounds.isEmpty())
        return bounds;
    return SRECT{bounds.xmin / 20, bounds.xmax / 20, bounds.ymin / 20, bounds.ymax / 20};
}

} // namespace

void View::decideSoftKeyboard(SObject* focus, SObject* hit)
{
    const RichEdit* field = focus ? focus->aux().textField : nullptr;
    SObject* focused = m_displayList->focusNode();
    const bool needsKeyboard = alive(focused) && m_pointerRoutes && m_pointerRoutes->needsSoftKeyboard(focused);
    if (field && !field->isReadOnly()) {
        if (hit == focus && hit->kind() == SCharacter::kEditText)
            showTextFieldAboveKeyboard(focus);
    } else if (!needsKeyboard) {
        dropSoftKeyboard();
        return;
    } else if (hit == focused) {
        raiseKeyboardFor(focused);
        return;
    } else if (!m_player->focusAfterReleaseDispatch() || !m_player->vmCore()) {
        dropSoftKeyboard();
        return;
    }
    if (m_player->inputState().viewInput.softKeyboardRaised)
        dropSoftKeyboard();
}

void View::dropSoftKeyboard()
{
    m_client->lowerSoftKeyboard();
    m_player->inputState().viewInput.softKeyboardRaised = false;
}

void View::raiseKeyboardFor(SObject* focused)
{
    if (!m_client->raiseSoftKeyboard())
        return;
    SRECT area = m_pointerRoutes->softKeyboardInputArea(focused);
    if (!area.isEmpty()) {
        SPOINT topLeft{area.xmin * 20, area.ymin * 20};
        SPOINT bottomRight{area.xmax * 20, area.ymax * 20};
        m_player->localToGlobal(focused, topLeft, 0);
        m_player->localToGlobal(focused, bottomRight, 0);
        area = SRECT{topLeft.x, bottomRight.x, topLeft.y, bottomRight.y};
    }
    m_player->showRectAboveKeyboard(pixelBounds(*m_player, focused), area);
}

void View::showTextFieldAboveKeyboard(SObject* fieldNode)
{
    const RichEdit* field = fieldNode ? fieldNode->aux().textField : nullptr;
    if (!field || field->isReadOnly() || !m_client->raiseSoftKeyboard())
        return;
    SRECT bounds;
    if (m_player->swfVersion() >= kFirstVersionWithPixelFieldBounds)
        bounds = pixelBounds(*m_player, fieldNode);
    else
        m_player->getObjectBounds(fieldNode, bounds, 0);
    SRECT caret;
    if (field->caretRect(field->caretIndex(), caret)) {
        SPOINT topLeft{caret.xmin, caret.ymin};
        SPOINT bottomRight{caret.xmax, caret.ymax};
        m_player->localToGlobal(fieldNode, topLeft, 0);
        m_player->localToGlobal(fieldNode, bottomRight, 0);
        caret = SRECT{topLeft.x, bottomRight.x, topLeft.y, bottomRight.y};
    } else {
        caret = SRECT{bounds.xmin, bounds.xmin, bounds.ymin, bounds.ymin};
    }
    m_player->showRectAboveKeyboard(bounds, caret);
}

} // namespace coreplayer
