// The script halves of the screen's mouse events and of dragging between
// applications: their classes, type constants, constructors, copies and
// text forms.

#include "api/ApiIndices.h"
#include "api/events/EventShape.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;

constexpr TypeConstant kScreenMouseTypes[] = {{"CLICK"},       {"MOUSE_DOWN"},       {"MOUSE_UP"},
                                              {"RIGHT_CLICK"}, {"RIGHT_MOUSE_DOWN"}, {"RIGHT_MOUSE_UP"}};
constexpr CloneValue kScreenMouseClone[] = {getter("screenX"),    getter("screenY"),    getter("ctrlKey"),
                                            getter("altKey"),     getter("shiftKey"),   getter("buttonDown"),
                                            getter("commandKey"), getter("controlKey")};
constexpr const char* kScreenMousePrinted[] = {"type",     "bubbles",    "cancelable", "screenX",
                                               "screenY",  "ctrlKey",    "altKey",     "shiftKey",
                                               "buttonDown", "commandKey", "controlKey"};
// The eleven MouseEvent values after type, bubbles and cancelable go to the
// base; the screen point to the own slots.
constexpr EventShape kScreenMouse{classes::zephyl_events_ScreenMouseEvent, "ScreenMouseEvent", kScreenMouseTypes, 2,
                                  11, {}, kScreenMouseClone, kScreenMousePrinted};

constexpr TypeConstant kNativeDragTypes[] = {{"NATIVE_DRAG_ENTER"}, {"NATIVE_DRAG_OVER"},   {"NATIVE_DRAG_DROP"},
                                             {"NATIVE_DRAG_EXIT"},  {"NATIVE_DRAG_START"},  {"NATIVE_DRAG_UPDATE"},
                                             {"NATIVE_DRAG_COMPLETE"}};
constexpr CloneValue kNativeDragClone[] = {getter("localX"),     getter("localY"), getter("relatedObject"),
                                           ownSlot(0),           ownSlot(1),       ownSlot(2),
                                           getter("controlKey"), getter("altKey"), getter("shiftKey"),
                                           getter("commandKey")};
constexpr const char* kNativeDragPrinted[] = {"type",          "bubbles",   "cancelable",     "localX",
                                              "localY",        "stageX",    "stageY",         "relatedObject",
                                              "clipboard",     "allowedActions", "dropAction", "controlKey",
                                              "altKey",        "shiftKey",  "commandKey"};
constexpr EventShape kNativeDrag{classes::zephyl_events_NativeDragEvent, "NativeDragEvent", kNativeDragTypes, 3, 11,
                                 {}, kNativeDragClone, kNativeDragPrinted};

Atom screenMouseEventInstanceInit(VmObject* self, String* type, bool bubbles, bool cancelable, double screenX,
                                  double screenY, bool ctrlKey, bool altKey, bool shiftKey, bool buttonDown,
                                  bool commandKey, bool controlKey, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom values[] = {valueAtom(frame, type),       valueAtom(frame, bubbles),    valueAtom(frame, cancelable),
                           valueAtom(frame, 0.0),        valueAtom(frame, 0.0),        razuvez::nullObjectAtom,
                           valueAtom(frame, ctrlKey),    valueAtom(frame, altKey),     valueAtom(frame, shiftKey),
                           valueAtom(frame, buttonDown), valueAtom(frame, int32_t(0)), valueAtom(frame, commandKey),
                           valueAtom(frame, controlKey), valueAtom(frame, int32_t(0)), valueAtom(frame, screenX),
                           valueAtom(frame, screenY)};
    constructShaped(frame, self, kScreenMouse, values, 16);
    return razuvez::undefinedAtom;
}

void setByName(razuvez::CompiledFrame& frame, VmObject* self, const char* name, Atom value)
{
    frame.setProperty(frame.publicName(name), self->toAtom(), value);
}

// A drop or the drag's end: the types of the class's constants.
bool dragEnded(razuvez::CompiledFrame& frame, String* type)
{
    const Atom dragClass = PlayerToplevel::from(frame.toplevel())->apiClass(kNativeDrag.classId)->toAtom();
    for (const char* name : {"NATIVE_DRAG_DROP", "NATIVE_DRAG_COMPLETE"}) {
        String* ended = frame.coerceToString(frame.getProperty(frame.publicName(name), dragClass));
        if (String::equalsNullable(type, ended))
            return true;
    }
    return false;
}

// The button is down while the drag goes on; the keys go through setters.
Atom nativeDragEventInstanceInit(VmObject* self, String* type, bool bubbles, bool cancelable, double localX,
                                 double localY, VmObject* relatedObject, Atom clipboard, Atom allowedActions,
                                 String* dropAction, bool controlKey, bool altKey, bool shiftKey, bool commandKey,
                                 razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom no = valueAtom(frame, false);
    const Atom zero = valueAtom(frame, int32_t(0));
    const Atom values[] = {valueAtom(frame, type),   valueAtom(frame, bubbles), valueAtom(frame, cancelable),
                           valueAtom(frame, localX), valueAtom(frame, localY),  valueAtom(frame, relatedObject),
                           no,                       no,                        no,
                           no,                       zero,                      no,
                           no,                       zero};
    constructShaped(frame, self, kNativeDrag, values, 14);
    setByName(frame, self, "buttonDown", valueAtom(frame, !dragEnded(frame, type)));
    const uint32_t first = firstOwnSlot(frame, kNativeDrag);
    self->writeSlot(first, clipboard);
    self->writeSlot(first + 1, allowedActions);
    self->writeSlot(first + 2, valueAtom(frame, dropAction));
    setByName(frame, self, "controlKey", valueAtom(frame, controlKey));
    setByName(frame, self, "altKey", valueAtom(frame, altKey));
    setByName(frame, self, "shiftKey", valueAtom(frame, shiftKey));
    setByName(frame, self, "commandKey", valueAtom(frame, commandKey));
    return razuvez::undefinedAtom;
}

const ApiBindings kDesktopMouseEventBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_events_ScreenMouseEvent>>(methods::ScreenMouseEvent_as_init),
        compiled<&shapedClassInit<kScreenMouse>>(methods::zephyl_events_ScreenMouseEvent_cinit),
        compiled<&screenMouseEventInstanceInit>(methods::zephyl_events_ScreenMouseEvent_iinit),
        compiled<&shapedClone<kScreenMouse>>(methods::zephyl_events_ScreenMouseEvent_clone),
        compiled<&shapedToString<kScreenMouse>>(methods::zephyl_events_ScreenMouseEvent_toString),
        compiled<&shapedField<kScreenMouse, 0, double>>(methods::zephyl_events_ScreenMouseEvent_screenX_get),
        compiled<&shapedField<kScreenMouse, 1, double>>(methods::zephyl_events_ScreenMouseEvent_screenY_get),

        compiled<&classesScriptInit<classes::zephyl_events_NativeDragEvent>>(methods::NativeDragEvent_as_init),
        compiled<&shapedClassInit<kNativeDrag>>(methods::zephyl_events_NativeDragEvent_cinit),
        compiled<&nativeDragEventInstanceInit>(methods::zephyl_events_NativeDragEvent_iinit),
        compiled<&shapedClone<kNativeDrag>>(methods::zephyl_events_NativeDragEvent_clone),
        compiled<&shapedToString<kNativeDrag>>(methods::zephyl_events_NativeDragEvent_toString),
    }};

} // namespace

} // namespace coreplayer::api
