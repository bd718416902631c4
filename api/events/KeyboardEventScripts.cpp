// The script halves of the keyboard, soft keyboard, input method, context
// menu and activity events: their classes, type constants, constructors,
// copies and text forms.

#include "api/ApiIndices.h"
#include "api/events/EventFieldNatives.h"
#include "api/events/EventInstances.h"
#include "api/events/EventShape.h"
#include "api/events/KeyboardEventObject.h"
#include "api/events/PointerEventObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

constexpr TypeConstant kKeyboardTypes[] = {{"KEY_DOWN"}, {"KEY_UP"}};
constexpr CloneValue kKeyboardClone[] = {getter("charCode"), getter("keyCode"),  getter("keyLocation"),
                                         getter("ctrlKey"),  getter("altKey"),   getter("shiftKey"),
                                         getter("controlKey"), getter("commandKey")};
constexpr const char* kKeyboardPrinted[] = {"type",     "bubbles", "cancelable", "eventPhase",
                                            "charCode", "keyCode", "keyLocation", "ctrlKey",
                                            "altKey",   "shiftKey", "controlKey", "commandKey"};
constexpr EventShape kKeyboard{classes::zephyl_events_KeyboardEvent, "KeyboardEvent", kKeyboardTypes, 0, 0, {},
                               kKeyboardClone, kKeyboardPrinted};

constexpr TypeConstant kSoftKeyboardTypes[] = {
    {"SOFT_KEYBOARD_ACTIVATE"}, {"SOFT_KEYBOARD_DEACTIVATE"}, {"SOFT_KEYBOARD_ACTIVATING"}};
constexpr CloneValue kSoftKeyboardClone[] = {ownSlot(0), ownSlot(1)};
constexpr const char* kSoftKeyboardPrinted[] = {"type", "bubbles", "cancelable", "relatedObject", "triggerType"};
constexpr EventShape kSoftKeyboard{classes::zephyl_events_SoftKeyboardEvent, "SoftKeyboardEvent", kSoftKeyboardTypes,
                                   2, 0, {}, kSoftKeyboardClone, kSoftKeyboardPrinted};

constexpr TypeConstant kImeTypes[] = {{"IME_COMPOSITION"}, {"IME_START_COMPOSITION"}};
constexpr CloneValue kImeClone[] = {getter("text"), getter("imeClient")};
constexpr const char* kImePrinted[] = {"type", "bubbles", "cancelable", "eventPhase", "text", "imeClient"};
constexpr EventShape kIme{classes::zephyl_events_IMEEvent, "IMEEvent", kImeTypes, 1, 1, {}, kImeClone, kImePrinted};

constexpr TypeConstant kContextMenuTypes[] = {{"MENU_ITEM_SELECT"}, {"MENU_SELECT"}};
constexpr CloneValue kContextMenuClone[] = {ownSlot(0), ownSlot(1)};
constexpr const char* kContextMenuPrinted[] = {"type",       "bubbles",     "cancelable",
                                               "eventPhase", "mouseTarget", "contextMenuOwner"};
constexpr EventShape kContextMenu{classes::zephyl_events_ContextMenuEvent, "ContextMenuEvent", kContextMenuTypes, 3, 0,
                                  {}, kContextMenuClone, kContextMenuPrinted};

constexpr TypeConstant kActivityTypes[] = {{"ACTIVITY"}};
constexpr CloneValue kActivityClone[] = {getter("activating")};
constexpr const char* kActivityPrinted[] = {"type", "bubbles", "cancelable", "eventPhase", "activating"};
constexpr EventShape kActivity{classes::zephyl_events_ActivityEvent, "ActivityEvent", kActivityTypes, 1, 0, {},
                               kActivityClone, kActivityPrinted};

constexpr TypeConstant kFullScreenTypes[] = {{"FULL_SCREEN"}, {"FULL_SCREEN_INTERACTIVE_ACCEPTED"}};
constexpr CloneValue kFullScreenClone[] = {getter("fullScreen"), getter("interactive")};
constexpr const char* kFullScreenPrinted[] = {"type",       "bubbles",    "cancelable",
                                              "eventPhase", "fullScreen", "interactive"};
constexpr EventShape kFullScreen{classes::zephyl_events_FullScreenEvent, "FullScreenEvent", kFullScreenTypes, 2, 1, {},
                                 kFullScreenClone, kFullScreenPrinted};

// Every value goes through its setter, the native ones included.
Atom keyboardEventInstanceInit(VmObject* self, String* type, bool bubbles, bool cancelable, uint32_t charCode,
                               uint32_t keyCode, uint32_t keyLocation, bool ctrlKey, bool altKey, bool shiftKey,
                               bool controlKey, bool commandKey, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {valueAtom(frame, type), valueAtom(frame, bubbles), valueAtom(frame, cancelable)});
    const std::pair<const char*, Atom> values[] = {
        {"charCode", valueAtom(frame, charCode)},     {"keyCode", valueAtom(frame, keyCode)},
        {"keyLocation", valueAtom(frame, keyLocation)}, {"ctrlKey", valueAtom(frame, ctrlKey)},
        {"altKey", valueAtom(frame, altKey)},         {"shiftKey", valueAtom(frame, shiftKey)},
        {"controlKey", valueAtom(frame, controlKey)}, {"commandKey", valueAtom(frame, commandKey)}};
    for (const auto& [name, value] : values)
        frame.setProperty(frame.publicName(name), self->toAtom(), value);
    return razuvez::undefinedAtom;
}

// The ActivityEvent constructor is told activating is false.
Atom fullScreenEventInstanceInit(VmObject* self, String* type, bool bubbles, bool cancelable, bool fullScreen,
                                 bool interactive, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom values[] = {valueAtom(frame, type),       valueAtom(frame, bubbles),    valueAtom(frame, cancelable),
                           valueAtom(frame, false),      valueAtom(frame, fullScreen), valueAtom(frame, interactive)};
    constructShaped(frame, self, kFullScreen, values, 6);
    return razuvez::undefinedAtom;
}

using Keyboard = KeyboardEventObject;

const ApiBindings kKeyboardEventBindings{
    {
        native<&getUint<Keyboard, &Keyboard::charCode>>(methods::zephyl_events_KeyboardEvent_charCode_get),
        native<&setUint<Keyboard, &Keyboard::charCode>>(methods::zephyl_events_KeyboardEvent_charCode_set),
        native<&getUint<Keyboard, &Keyboard::keyCode>>(methods::zephyl_events_KeyboardEvent_keyCode_get),
        native<&setUint<Keyboard, &Keyboard::keyCode>>(methods::zephyl_events_KeyboardEvent_keyCode_set),
        native<&getUint<Keyboard, &Keyboard::keyLocation>>(methods::zephyl_events_KeyboardEvent_keyLocation_get),
        native<&setUint<Keyboard, &Keyboard::keyLocation>>(methods::zephyl_events_KeyboardEvent_keyLocation_set),
        native<&getFlag<Keyboard, &Keyboard::ctrlKey>>(methods::zephyl_events_KeyboardEvent_ctrlKey_get),
        native<&setFlag<Keyboard, &Keyboard::ctrlKey>>(methods::zephyl_events_KeyboardEvent_ctrlKey_set),
        native<&getFlag<Keyboard, &Keyboard::altKey>>(methods::zephyl_events_KeyboardEvent_altKey_get),
        native<&setFlag<Keyboard, &Keyboard::altKey>>(methods::zephyl_events_KeyboardEvent_altKey_set),
        native<&getFlag<Keyboard, &Keyboard::shiftKey>>(methods::zephyl_events_KeyboardEvent_shiftKey_get),
        native<&setFlag<Keyboard, &Keyboard::shiftKey>>(methods::zephyl_events_KeyboardEvent_shiftKey_set),
        native<&getFlag<Keyboard, &Keyboard::controlKey>>(methods::zephyl_events_KeyboardEvent_controlKey_get),
        native<&setFlag<Keyboard, &Keyboard::controlKey>>(methods::zephyl_events_KeyboardEvent_controlKey_set),
        native<&getFlag<Keyboard, &Keyboard::commandKey>>(methods::zephyl_events_KeyboardEvent_commandKey_get),
        native<&setFlag<Keyboard, &Keyboard::commandKey>>(methods::zephyl_events_KeyboardEvent_commandKey_set),
        native<&PointerEventObject::updateAfterEvent>(methods::zephyl_events_KeyboardEvent_updateAfterEvent),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_events_KeyboardEvent>>(methods::KeyboardEvent_as_init),
        compiled<&shapedClassInit<kKeyboard>>(methods::zephyl_events_KeyboardEvent_cinit),
        compiled<&keyboardEventInstanceInit>(methods::zephyl_events_KeyboardEvent_iinit),
        compiled<&shapedClone<kKeyboard>>(methods::zephyl_events_KeyboardEvent_clone),
        compiled<&shapedToString<kKeyboard>>(methods::zephyl_events_KeyboardEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_SoftKeyboardEvent>>(methods::SoftKeyboardEvent_as_init),
        compiled<&shapedClassInit<kSoftKeyboard>>(methods::zephyl_events_SoftKeyboardEvent_cinit),
        compiled<&shapedInstanceInit<kSoftKeyboard, VmObject*, String*>>(methods::zephyl_events_SoftKeyboardEvent_iinit),
        compiled<&shapedField<kSoftKeyboard, 1, String*>>(methods::zephyl_events_SoftKeyboardEvent_triggerType_get),
        compiled<&shapedClone<kSoftKeyboard>>(methods::zephyl_events_SoftKeyboardEvent_clone),
        compiled<&shapedToString<kSoftKeyboard>>(methods::zephyl_events_SoftKeyboardEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_IMEEvent>>(methods::IMEEvent_as_init),
        compiled<&shapedClassInit<kIme>>(methods::zephyl_events_IMEEvent_cinit),
        compiled<&shapedInstanceInit<kIme, String*, Atom>>(methods::zephyl_events_IMEEvent_iinit),
        compiled<&shapedClone<kIme>>(methods::zephyl_events_IMEEvent_clone),
        compiled<&shapedToString<kIme>>(methods::zephyl_events_IMEEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_ContextMenuEvent>>(methods::ContextMenuEvent_as_init),
        compiled<&shapedClassInit<kContextMenu>>(methods::zephyl_events_ContextMenuEvent_cinit),
        compiled<&shapedInstanceInit<kContextMenu, VmObject*, VmObject*>>(methods::zephyl_events_ContextMenuEvent_iinit),
        compiled<&shapedClone<kContextMenu>>(methods::zephyl_events_ContextMenuEvent_clone),
        compiled<&shapedToString<kContextMenu>>(methods::zephyl_events_ContextMenuEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_ActivityEvent>>(methods::ActivityEvent_as_init),
        compiled<&shapedClassInit<kActivity>>(methods::zephyl_events_ActivityEvent_cinit),
        compiled<&shapedInstanceInit<kActivity, bool>>(methods::zephyl_events_ActivityEvent_iinit),
        compiled<&shapedClone<kActivity>>(methods::zephyl_events_ActivityEvent_clone),
        compiled<&shapedToString<kActivity>>(methods::zephyl_events_ActivityEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_FullScreenEvent>>(methods::FullScreenEvent_as_init),
        compiled<&shapedClassInit<kFullScreen>>(methods::zephyl_events_FullScreenEvent_cinit),
        compiled<&fullScreenEventInstanceInit>(methods::zephyl_events_FullScreenEvent_iinit),
        compiled<&shapedField<kFullScreen, 0, bool>>(methods::zephyl_events_FullScreenEvent_fullScreen_get),
        compiled<&shapedField<kFullScreen, 1, bool>>(methods::zephyl_events_FullScreenEvent_interactive_get),
        compiled<&shapedClone<kFullScreen>>(methods::zephyl_events_FullScreenEvent_clone),
        compiled<&shapedToString<kFullScreen>>(methods::zephyl_events_FullScreenEvent_toString),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&createEventInstance<Keyboard>>, razuvez::ClassClosure,
                                       Keyboard>(classes::zephyl_events_KeyboardEvent),
    }};

} // namespace

} // namespace coreplayer::api
