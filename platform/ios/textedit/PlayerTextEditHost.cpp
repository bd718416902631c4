/*
 * Connects the native editor to the player: it finds the field being edited and turns keyboard and
 * editing actions into script events. The soft-keyboard and Enter calls enter the player's guard
 * themselves. textChanged and markDirty do not, so they must be called from work already passed to
 * guarded. TextEditController also makes some of the guarded calls from inside guarded, so guard
 * runs nest.
 */
#include "platform/ios/textedit/PlayerTextEditHost.h"

#include "api/events/EventDispatcherObject.h"
#include "api/events/InputEventRaising.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/SObjectAuxiliaryData.h"
#include "player/text/field/FieldScriptEvents.h"
#include "player/text/field/RichEditField.h"
#include "player/view/ViewClient.h"
#include "vm/core/VmCore.h"

namespace vyr {

using coreplayer::RichEditField;

namespace {

constexpr uint32_t kEnter = 13;
constexpr uint32_t kStandardLocation = 0;

// Null when there is no node, so callers test the result before using it.
coreplayer::api::EventDispatcherObject* dispatcherOf(coreplayer::SObject* node)
{
    return node ? coreplayer::api::EventDispatcherObject::fromObject(
                      static_cast<razuvez::VmObject*>(node->getScriptObject()))
                : nullptr;
}

} // namespace

PlayerTextEditHost::PlayerTextEditHost(coreplayer::CorePlayer& player, coreplayer::DisplayList& list,
                                       coreplayer::ViewClient* view)
    : m_player(player), m_list(list), m_view(view)
{
}

RichEditField* PlayerTextEditHost::focusedField()
{
    coreplayer::SObject* node = m_list.textFocusNode();
    // The kind is checked before the cast, as only an edit text's data is read as a RichEditField.
    if (!node || node->destroyed() || node->kind() != coreplayer::SCharacter::kEditText)
        return nullptr;
    return static_cast<RichEditField*>(node->aux().textField);
}

bool PlayerTextEditHost::fullScreenWithoutInteraction()
{
    return m_view && m_view->isFullScreen() && !m_view->isFullScreenInteractive();
}

bool PlayerTextEditHost::guarded(const std::function<void()>& work)
{
    auto body = [&] { work(); };
    // Returns what the guard returns, not a result of the work; work that has a result passes it
    // out through a captured variable.
    return coreplayer::PlayerEntryGuard::run(m_player, body);
}

bool PlayerTextEditHost::softKeyboardEvent(const char* type, bool cancelable, const char* triggerType)
{
    RichEditField* field = focusedField();
    coreplayer::api::EventDispatcherObject* target = dispatcherOf(field ? field->owner() : nullptr);
    // Without a focused field or a script object nobody can prevent the event, so it counts as not
    // prevented.
    if (!target)
        return false;
    razuvez::VmCore* core = target->core();
    return coreplayer::api::InputEventRaising::dispatchSoftKeyboardEvent(
        target, core->internCString(type), true, cancelable, nullptr, core->internCString(triggerType));
}

bool PlayerTextEditHost::softKeyboardActivating()
{
    // Stays false if the guard does not run the work, and the keyboard may then come up. This is
    // the only one of the three keyboard events that can be cancelled.
    bool prevented = false;
    guarded([&] { prevented = softKeyboardEvent("softKeyboardActivating", true, "contentTriggered"); });
    return prevented;
}

void PlayerTextEditHost::softKeyboardActivated(const coreplayer::SRECT&)
{
    guarded([&] { softKeyboardEvent("softKeyboardActivate", false, "contentTriggered"); });
}

void PlayerTextEditHost::softKeyboardDeactivated(int32_t triggerType)
{
    guarded([&] {
        // The controller sets 1 when Return ended the editing; other values count as the content's
        // doing.
        softKeyboardEvent("softKeyboardDeactivate", false, triggerType == 1 ? "userTriggered" : "contentTriggered");
    });
}

void PlayerTextEditHost::textChanged(RichEditField& field)
{
    // A field without script events changes silently.
    if (coreplayer::FieldScriptEvents* events = field.scriptEvents())
        events->dispatchEvent("change", true, false);
}

void PlayerTextEditHost::markDirty(RichEditField& field)
{
    if (field.owner())
        field.owner()->invalidateDrawnArea();
}

void PlayerTextEditHost::enterPressedAndFocusCleared()
{
    guarded([&] {
        // The key goes where a typed Enter goes: the focused object, else
        // the stage's root.
        coreplayer::SObject* node = m_list.focusNode() ? m_list.focusNode() : m_list.rootNode();
        // Without a script object no key events are raised, but the focus is cleared all the same.
        if (coreplayer::api::EventDispatcherObject* target = dispatcherOf(node)) {
            razuvez::VmCore* core = target->core();
            bool dispatched = false;
            // Both events go to the target found before keyDown, even if a listener of keyDown
            // moves the focus.
            for (const char* type : {"keyDown", "keyUp"})
                coreplayer::api::InputEventRaising::dispatchKeyboardEvent(target, core->internCString(type), true,
                                                                          true, kEnter, kEnter, kStandardLocation,
                                                                          &dispatched);
        }
        // Without the focus the stage view lets the native editor go.
        m_list.setFocus(nullptr, 0, 0);
    });
}

} // namespace vyr
