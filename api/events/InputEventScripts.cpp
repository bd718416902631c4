// The script halves of the events the player raises from pointer input,
// touches, gestures, focus changes, timers and throttling: their classes,
// type constants, constructors, copies, text forms and stage points.

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

#include "api/ApiIndices.h"
#include "api/events/EventFieldNatives.h"
#include "api/events/EventInstances.h"
#include "api/events/GestureEventObject.h"
#include "api/events/MouseEventObject.h"
#include "api/events/PressAndTapGestureEventObject.h"
#include "api/events/ThrottleEventObject.h"
#include "api/events/TouchEventObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotHelpers.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::booleanAtom;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

using Constants = std::initializer_list<std::pair<const char*, const char*>>;

void storeConstants(razuvez::CompiledFrame& frame, razuvez::VmObject* classObject, Constants constants)
{
    for (const auto& [name, text] : constants)
        frame.initProperty(frame.publicName(name), classObject->toAtom(), frame.core()->internCString(text)->toAtom());
}

Atom stringAtom(razuvez::String* text) { return text ? text->toAtom() : razuvez::nullObjectAtom; }
Atom objectAtom(razuvez::VmObject* object) { return object ? object->toAtom() : razuvez::nullObjectAtom; }
Atom number(razuvez::CompiledFrame& frame, double value) { return frame.core()->atomFromDouble(value); }

Atom typeAtom(EventObject* event) { return stringAtom(event->type()); }

Atom get(razuvez::CompiledFrame& frame, razuvez::VmObject* self, const char* name)
{
    return frame.getProperty(frame.publicName(name), self->toAtom());
}

void set(razuvez::CompiledFrame& frame, razuvez::VmObject* self, const char* name, Atom value)
{
    frame.setProperty(frame.publicName(name), self->toAtom(), value);
}

// Arguments on the stack: a getter's error leaves through the frame.
struct Arguments {
    Atom values[24];
    int32_t count = 0;

    void add(Atom value) { values[count++] = value; }
};

// The receiver's type, bubbles and cancelable, then the named properties,
// given to a new instance of the class.
Atom cloneOf(razuvez::CompiledFrame& frame, razuvez::VmObject* self, uint32_t classId,
             std::initializer_list<const char*> names)
{
    auto* event = static_cast<EventObject*>(self);
    razuvez::VmObject* eventClass = PlayerToplevel::from(frame.toplevel())->apiClass(classId);
    Arguments argv;
    for (Atom value : {eventClass->toAtom(), typeAtom(event), booleanAtom(event->bubbles()),
                       booleanAtom(event->cancelable())})
        argv.add(value);
    for (const char* name : names)
        argv.add(get(frame, self, name));
    return razuvez::aotConstruct(frame.link(), eventClass->toAtom(), argv.count, argv.values);
}

razuvez::String* formatted(razuvez::CompiledFrame& frame, razuvez::VmObject* self,
                           std::initializer_list<const char*> names)
{
    Arguments argv;
    argv.add(self->toAtom());
    for (const char* name : names)
        argv.add(frame.core()->internCString(name)->toAtom());
    const razuvez::Multiname method = frame.publicName("formatToString");
    return frame.coerceToString(razuvez::aotCallProperty(frame.link(), &method, argv.count, argv.values));
}

// NaN in either coordinate of the pair leaves the stage point unknown.
double stagePoint(EventObject* event, double x, double y, bool vertical)
{
    if (std::isnan(x) || std::isnan(y))
        return std::numeric_limits<double>::quiet_NaN();
    return PointerEventObject::stageCoordinate(event, x, y, vertical);
}

double pointerStageX(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    auto* event = static_cast<PointerEventObject*>(self);
    return stagePoint(event, event->localX(), event->localY(), false);
}

double pointerStageY(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    auto* event = static_cast<PointerEventObject*>(self);
    return stagePoint(event, event->localX(), event->localY(), true);
}

void constructEvent(razuvez::MethodEnv* env, razuvez::VmObject* self, razuvez::String* type, bool bubbles,
                    bool cancelable)
{
    constructSuper(env, self->toAtom(), {stringAtom(type), booleanAtom(bubbles), booleanAtom(cancelable)});
}

// ---- MouseEvent ----------------------------------------------------------------------

Atom mouseEventClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    storeConstants(frame, self,
                   {{"CLICK", "click"},
                    {"DOUBLE_CLICK", "doubleClick"},
                    {"MOUSE_DOWN", "mouseDown"},
                    {"MOUSE_MOVE", "mouseMove"},
                    {"MOUSE_OUT", "mouseOut"},
                    {"MOUSE_OVER", "mouseOver"},
                    {"MOUSE_UP", "mouseUp"},
                    {"RELEASE_OUTSIDE", "releaseOutside"},
                    {"MOUSE_WHEEL", "mouseWheel"},
                    {"ROLL_OUT", "rollOut"},
                    {"ROLL_OVER", "rollOver"},
                    {"MIDDLE_CLICK", "middleClick"},
                    {"MIDDLE_MOUSE_DOWN", "middleMouseDown"},
                    {"MIDDLE_MOUSE_UP", "middleMouseUp"},
                    {"RIGHT_CLICK", "rightClick"},
                    {"RIGHT_MOUSE_DOWN", "rightMouseDown"},
                    {"RIGHT_MOUSE_UP", "rightMouseUp"},
                    {"CONTEXT_MENU", "contextMenu"}});
    return razuvez::undefinedAtom;
}

Atom mouseEventInstanceInit(razuvez::VmObject* self, razuvez::String* type, bool bubbles, bool cancelable,
                            double localX, double localY, razuvez::VmObject* relatedObject, bool ctrlKey, bool altKey,
                            bool shiftKey, bool buttonDown, int32_t delta, bool commandKey, bool controlKey,
                            int32_t clickCount, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructEvent(env, self, type, bubbles, cancelable);
    auto* event = static_cast<MouseEventObject*>(self);
    event->setLocal(localX, localY);
    set(frame, self, "relatedObject", objectAtom(relatedObject));
    set(frame, self, "ctrlKey", booleanAtom(ctrlKey));
    set(frame, self, "altKey", booleanAtom(altKey));
    set(frame, self, "shiftKey", booleanAtom(shiftKey));
    set(frame, self, "buttonDown", booleanAtom(buttonDown));
    set(frame, self, "delta", razuvez::intAtom(delta));
    set(frame, self, "commandKey", booleanAtom(commandKey));
    set(frame, self, "controlKey", booleanAtom(controlKey));
    event->clickCount = clickCount;
    return razuvez::undefinedAtom;
}

Atom mouseEventClone(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return cloneOf(frame, self, classes::zephyl_events_MouseEvent,
                   {"localX", "localY", "relatedObject", "ctrlKey", "altKey", "shiftKey", "buttonDown", "delta",
                    "commandKey", "controlKey", "clickCount"});
}

razuvez::String* mouseEventToString(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return formatted(frame, self,
                     {"MouseEvent", "type", "bubbles", "cancelable", "eventPhase", "localX", "localY", "stageX",
                      "stageY", "relatedObject", "ctrlKey", "altKey", "shiftKey", "buttonDown", "delta",
                      "commandKey", "controlKey", "clickCount"});
}

// ---- TouchEvent ----------------------------------------------------------------------

Atom touchEventClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    storeConstants(frame, self,
                   {{"TOUCH_BEGIN", "touchBegin"},
                    {"TOUCH_END", "touchEnd"},
                    {"TOUCH_MOVE", "touchMove"},
                    {"TOUCH_OVER", "touchOver"},
                    {"TOUCH_OUT", "touchOut"},
                    {"TOUCH_ROLL_OVER", "touchRollOver"},
                    {"TOUCH_ROLL_OUT", "touchRollOut"},
                    {"TOUCH_TAP", "touchTap"},
                    {"PROXIMITY_BEGIN", "proximityBegin"},
                    {"PROXIMITY_END", "proximityEnd"},
                    {"PROXIMITY_MOVE", "proximityMove"},
                    {"PROXIMITY_OUT", "proximityOut"},
                    {"PROXIMITY_OVER", "proximityOver"},
                    {"PROXIMITY_ROLL_OUT", "proximityRollOut"},
                    {"PROXIMITY_ROLL_OVER", "proximityRollOver"}});
    return razuvez::undefinedAtom;
}

Atom touchEventInstanceInit(razuvez::VmObject* self, razuvez::String* type, bool bubbles, bool cancelable,
                            int32_t touchPointID, bool isPrimaryTouchPoint, double localX, double localY,
                            double sizeX, double sizeY, double pressure, razuvez::VmObject* relatedObject,
                            bool ctrlKey, bool altKey, bool shiftKey, bool commandKey, bool controlKey,
                            double timestamp, razuvez::String* touchIntent, razuvez::ByteArrayObject* samples,
                            bool isTouchPointCanceled, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructEvent(env, self, type, bubbles, cancelable);
    set(frame, self, "touchPointID", razuvez::intAtom(touchPointID));
    set(frame, self, "isPrimaryTouchPoint", booleanAtom(isPrimaryTouchPoint));
    static_cast<TouchEventObject*>(self)->setLocal(localX, localY);
    set(frame, self, "sizeY", number(frame, sizeY));
    set(frame, self, "sizeX", number(frame, sizeX));
    set(frame, self, "pressure", number(frame, pressure));
    set(frame, self, "relatedObject", objectAtom(relatedObject));
    set(frame, self, "ctrlKey", booleanAtom(ctrlKey));
    set(frame, self, "altKey", booleanAtom(altKey));
    set(frame, self, "shiftKey", booleanAtom(shiftKey));
    set(frame, self, "commandKey", booleanAtom(commandKey));
    set(frame, self, "controlKey", booleanAtom(controlKey));
    set(frame, self, "timestamp", number(frame, timestamp));
    set(frame, self, "touchIntent", stringAtom(touchIntent));
    set(frame, self, "isTouchPointCanceled", booleanAtom(isTouchPointCanceled));
    if (samples)
        TouchEventObject::setSamples(static_cast<TouchEventObject*>(self), samples, env);
    return razuvez::undefinedAtom;
}

// The receiver's samples, in a buffer of their own, read again from its
// start by the copy's constructor.
Atom samplesCopy(razuvez::CompiledFrame& frame, TouchEventObject* event, razuvez::MethodEnv* env)
{
    razuvez::VmObject* bytesClass = frame.toplevel()->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
    auto* bytes = static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(frame.construct(bytesClass->toAtom())));
    TouchEventObject::privateGetSamples(event, bytes, env);
    bytes->byteArray().setPosition(0);
    return bytes->toAtom();
}

Atom touchEventClone(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    auto* event = static_cast<TouchEventObject*>(self);
    const Atom samples = samplesCopy(frame, event, env);
    razuvez::VmObject* eventClass = PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_events_TouchEvent);
    Arguments argv;
    for (Atom value : {eventClass->toAtom(), typeAtom(event), booleanAtom(event->bubbles()),
                       booleanAtom(event->cancelable())})
        argv.add(value);
    for (const char* name : {"touchPointID", "isPrimaryTouchPoint", "localX", "localY", "sizeX", "sizeY", "pressure",
                             "relatedObject", "ctrlKey", "altKey", "shiftKey", "commandKey", "controlKey", "timestamp",
                             "touchIntent"})
        argv.add(get(frame, self, name));
    argv.add(samples);
    argv.add(get(frame, self, "isTouchPointCanceled"));
    return razuvez::aotConstruct(frame.link(), eventClass->toAtom(), argv.count, argv.values);
}

razuvez::String* touchEventToString(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return formatted(frame, self,
                     {"TouchEvent", "type", "bubbles", "cancelable", "eventPhase", "touchPointID",
                      "isPrimaryTouchPoint", "localX", "localY", "stageX", "stageY", "sizeX", "sizeY", "pressure",
                      "relatedObject", "ctrlKey", "altKey", "shiftKey", "commandKey", "controlKey", "timestamp",
                      "touchIntent", "isTouchPointCanceled"});
}

// ---- GestureEvent and its subclasses ---------------------------------------------------

Atom gestureEventClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    storeConstants(frame, self, {{"GESTURE_TWO_FINGER_TAP", "gestureTwoFingerTap"}});
    return razuvez::undefinedAtom;
}

Atom gestureEventInstanceInit(razuvez::VmObject* self, razuvez::String* type, bool bubbles, bool cancelable,
                              razuvez::String* phase, double localX, double localY, bool ctrlKey, bool altKey,
                              bool shiftKey, bool commandKey, bool controlKey, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructEvent(env, self, type, bubbles, cancelable);
    set(frame, self, "phase", stringAtom(phase));
    static_cast<PointerEventObject*>(self)->setLocal(localX, localY);
    set(frame, self, "ctrlKey", booleanAtom(ctrlKey));
    set(frame, self, "altKey", booleanAtom(altKey));
    set(frame, self, "shiftKey", booleanAtom(shiftKey));
    set(frame, self, "commandKey", booleanAtom(commandKey));
    set(frame, self, "controlKey", booleanAtom(controlKey));
    return razuvez::undefinedAtom;
}

Atom gestureEventClone(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return cloneOf(frame, self, classes::zephyl_events_GestureEvent,
                   {"phase", "localX", "localY", "ctrlKey", "altKey", "shiftKey", "commandKey", "controlKey"});
}

razuvez::String* gestureEventToString(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return formatted(frame, self,
                     {"GestureEvent", "type", "bubbles", "cancelable", "phase", "localX", "localY", "stageX",
                      "stageY", "ctrlKey", "altKey", "shiftKey", "commandKey", "controlKey"});
}

// The base constructor with the gesture's own arguments.
void constructGesture(razuvez::MethodEnv* env, razuvez::VmObject* self, razuvez::String* type, bool bubbles,
                      bool cancelable, razuvez::String* phase, double localX, double localY, bool ctrlKey, bool altKey,
                      bool shiftKey, bool commandKey, bool controlKey)
{
    razuvez::VmCore* core = self->core();
    constructSuper(env, self->toAtom(),
                   {stringAtom(type), booleanAtom(bubbles), booleanAtom(cancelable), stringAtom(phase),
                    core->atomFromDouble(localX), core->atomFromDouble(localY), booleanAtom(ctrlKey),
                    booleanAtom(altKey), booleanAtom(shiftKey), booleanAtom(commandKey), booleanAtom(controlKey)});
}

Atom pressAndTapClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    storeConstants(frame, self, {{"GESTURE_PRESS_AND_TAP", "gesturePressAndTap"}});
    return razuvez::undefinedAtom;
}

Atom pressAndTapInstanceInit(razuvez::VmObject* self, razuvez::String* type, bool bubbles, bool cancelable,
                             razuvez::String* phase, double localX, double localY, double tapLocalX, double tapLocalY,
                             bool ctrlKey, bool altKey, bool shiftKey, bool commandKey, bool controlKey,
                             razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructGesture(env, self, type, bubbles, cancelable, phase, localX, localY, ctrlKey, altKey, shiftKey,
                     commandKey, controlKey);
    auto* event = static_cast<PressAndTapGestureEventObject*>(self);
    PressAndTapGestureEventObject::setTapLocalX(event, tapLocalX, env);
    PressAndTapGestureEventObject::setTapLocalY(event, tapLocalY, env);
    return razuvez::undefinedAtom;
}

Atom pressAndTapClone(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return cloneOf(frame, self, classes::zephyl_events_PressAndTapGestureEvent,
                   {"phase", "localX", "localY", "tapLocalX", "tapLocalY", "ctrlKey", "altKey", "shiftKey",
                    "commandKey", "controlKey"});
}

razuvez::String* pressAndTapToString(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return formatted(frame, self,
                     {"PressAndTapGestureEvent", "type", "bubbles", "cancelable", "phase", "localX", "localY",
                      "tapLocalX", "tapLocalY", "ctrlKey", "altKey", "shiftKey", "commandKey", "controlKey"});
}

double tapStageX(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    auto* event = static_cast<PressAndTapGestureEventObject*>(self);
    return stagePoint(event, PressAndTapGestureEventObject::getTapLocalX(event, env),
                      PressAndTapGestureEventObject::getTapLocalY(event, env), false);
}

double tapStageY(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    auto* event = static_cast<PressAndTapGestureEventObject*>(self);
    return stagePoint(event, PressAndTapGestureEventObject::getTapLocalX(event, env),
                      PressAndTapGestureEventObject::getTapLocalY(event, env), true);
}

Atom transformGestureClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    storeConstants(frame, self,
                   {{"GESTURE_ZOOM", "gestureZoom"},
                    {"GESTURE_PAN", "gesturePan"},
                    {"GESTURE_ROTATE", "gestureRotate"},
                    {"GESTURE_DIRECTIONAL_TAP", "gestureDirectionalTap"},
                    {"GESTURE_SWIPE", "gestureSwipe"}});
    return razuvez::undefinedAtom;
}

Atom transformGestureInstanceInit(razuvez::VmObject* self, razuvez::String* type, bool bubbles, bool cancelable,
                                  razuvez::String* phase, double localX, double localY, double scaleX, double scaleY,
                                  double rotation, double offsetX, double offsetY, bool ctrlKey, bool altKey,
                                  bool shiftKey, bool commandKey, bool controlKey, double velocity,
                                  razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructGesture(env, self, type, bubbles, cancelable, phase, localX, localY, ctrlKey, altKey, shiftKey,
                     commandKey, controlKey);
    for (const auto& [name, value] : {std::pair{"scaleX", scaleX}, {"scaleY", scaleY}, {"rotation", rotation},
                                      {"offsetX", offsetX}, {"offsetY", offsetY}, {"velocity", velocity}})
        set(frame, self, name, number(frame, value));
    return razuvez::undefinedAtom;
}

Atom transformGestureClone(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return cloneOf(frame, self, classes::zephyl_events_TransformGestureEvent,
                   {"phase", "localX", "localY", "scaleX", "scaleY", "rotation", "offsetX", "offsetY", "ctrlKey",
                    "altKey", "shiftKey", "commandKey", "controlKey", "velocity"});
}

razuvez::String* transformGestureToString(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return formatted(frame, self,
                     {"TransformGestureEvent", "type", "bubbles", "cancelable", "phase", "localX", "localY",
                      "stageX", "stageY", "scaleX", "scaleY", "rotation", "offsetX", "offsetY", "ctrlKey", "altKey",
                      "shiftKey", "commandKey", "controlKey", "velocity"});
}

// ---- TimerEvent and ThrottleEvent ------------------------------------------------------

Atom timerEventClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    storeConstants(frame, self, {{"TIMER", "timer"}, {"TIMER_COMPLETE", "timerComplete"}});
    return razuvez::undefinedAtom;
}

Atom timerEventInstanceInit(razuvez::VmObject* self, razuvez::String* type, bool bubbles, bool cancelable,
                            razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructEvent(env, self, type, bubbles, cancelable);
    return razuvez::undefinedAtom;
}

Atom timerEventClone(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return cloneOf(frame, self, classes::zephyl_events_TimerEvent, {});
}

razuvez::String* timerEventToString(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return formatted(frame, self, {"TimerEvent", "type", "bubbles", "cancelable", "eventPhase"});
}

Atom throttleEventClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    storeConstants(frame, self, {{"THROTTLE", "throttle"}});
    return razuvez::undefinedAtom;
}

Atom throttleEventInstanceInit(razuvez::VmObject* self, razuvez::String* type, bool bubbles, bool cancelable,
                               razuvez::String* state, double targetFrameRate, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructEvent(env, self, type, bubbles, cancelable);
    static_cast<ThrottleEventObject*>(self)->setState(state, targetFrameRate);
    return razuvez::undefinedAtom;
}

Atom throttleEventClone(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return cloneOf(frame, self, classes::zephyl_events_ThrottleEvent, {"state", "targetFrameRate"});
}

razuvez::String* throttleEventToString(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return formatted(frame, self,
                     {"ThrottleEvent", "type", "bubbles", "cancelable", "eventPhase", "state", "targetFrameRate"});
}

// ---- FocusEvent ----------------------------------------------------------------------

Atom focusEventClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    storeConstants(frame, self,
                   {{"FOCUS_IN", "focusIn"},
                    {"FOCUS_OUT", "focusOut"},
                    {"KEY_FOCUS_CHANGE", "keyFocusChange"},
                    {"MOUSE_FOCUS_CHANGE", "mouseFocusChange"}});
    return razuvez::undefinedAtom;
}

Atom focusEventInstanceInit(razuvez::VmObject* self, razuvez::String* type, bool bubbles, bool cancelable,
                            razuvez::VmObject* relatedObject, bool shiftKey, uint32_t keyCode,
                            razuvez::String* direction, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructEvent(env, self, type, bubbles, cancelable);
    set(frame, self, "relatedObject", objectAtom(relatedObject));
    set(frame, self, "shiftKey", booleanAtom(shiftKey));
    set(frame, self, "keyCode", frame.core()->atomFromDouble(double(keyCode)));
    set(frame, self, "direction", stringAtom(direction));
    return razuvez::undefinedAtom;
}

Atom focusEventClone(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return cloneOf(frame, self, classes::zephyl_events_FocusEvent, {"relatedObject", "shiftKey", "keyCode", "direction"});
}

razuvez::String* focusEventToString(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return formatted(frame, self,
                     {"FocusEvent", "type", "bubbles", "cancelable", "eventPhase", "relatedObject", "shiftKey",
                      "keyCode", "direction"});
}

template <typename Instance>
razuvez::NativeClassBinding eventClass(int32_t classId)
{
    return razuvez::builtin::classBinding<&createClassWithInstances<&createEventInstance<Instance>>,
                                          razuvez::ClassClosure, Instance>(classId);
}

const ApiBindings kInputEventBindings{
    {
        native<&PointerEventObject::getLocalX>(methods::zephyl_events_MouseEvent_localX_get),
        native<&PointerEventObject::setLocalX>(methods::zephyl_events_MouseEvent_localX_set),
        native<&PointerEventObject::getLocalY>(methods::zephyl_events_MouseEvent_localY_get),
        native<&PointerEventObject::setLocalY>(methods::zephyl_events_MouseEvent_localY_set),
        native<&getObject<MouseEventObject, &MouseEventObject::relatedObject>>(methods::zephyl_events_MouseEvent_relatedObject_get),
        native<&setObject<MouseEventObject, &MouseEventObject::relatedObject>>(methods::zephyl_events_MouseEvent_relatedObject_set),
        native<&getFlag<MouseEventObject, &MouseEventObject::ctrlKey>>(methods::zephyl_events_MouseEvent_ctrlKey_get),
        native<&setFlag<MouseEventObject, &MouseEventObject::ctrlKey>>(methods::zephyl_events_MouseEvent_ctrlKey_set),
        native<&getFlag<MouseEventObject, &MouseEventObject::altKey>>(methods::zephyl_events_MouseEvent_altKey_get),
        native<&setFlag<MouseEventObject, &MouseEventObject::altKey>>(methods::zephyl_events_MouseEvent_altKey_set),
        native<&getFlag<MouseEventObject, &MouseEventObject::shiftKey>>(methods::zephyl_events_MouseEvent_shiftKey_get),
        native<&setFlag<MouseEventObject, &MouseEventObject::shiftKey>>(methods::zephyl_events_MouseEvent_shiftKey_set),
        native<&getFlag<MouseEventObject, &MouseEventObject::buttonDown>>(methods::zephyl_events_MouseEvent_buttonDown_get),
        native<&setFlag<MouseEventObject, &MouseEventObject::buttonDown>>(methods::zephyl_events_MouseEvent_buttonDown_set),
        native<&getInt<MouseEventObject, &MouseEventObject::delta>>(methods::zephyl_events_MouseEvent_delta_get),
        native<&setInt<MouseEventObject, &MouseEventObject::delta>>(methods::zephyl_events_MouseEvent_delta_set),
        native<&getFlag<MouseEventObject, &MouseEventObject::isRelatedObjectInaccessible>>(methods::zephyl_events_MouseEvent_isRelatedObjectInaccessible_get),
        native<&setFlag<MouseEventObject, &MouseEventObject::isRelatedObjectInaccessible>>(methods::zephyl_events_MouseEvent_isRelatedObjectInaccessible_set),
        native<&getFlag<MouseEventObject, &MouseEventObject::commandKey>>(methods::zephyl_events_MouseEvent_commandKey_get),
        native<&setFlag<MouseEventObject, &MouseEventObject::commandKey>>(methods::zephyl_events_MouseEvent_commandKey_set),
        native<&getFlag<MouseEventObject, &MouseEventObject::controlKey>>(methods::zephyl_events_MouseEvent_controlKey_get),
        native<&setFlag<MouseEventObject, &MouseEventObject::controlKey>>(methods::zephyl_events_MouseEvent_controlKey_set),
        native<&getNumber<MouseEventObject, &MouseEventObject::movementX>>(methods::zephyl_events_MouseEvent_movementX_get),
        native<&setNumber<MouseEventObject, &MouseEventObject::movementX>>(methods::zephyl_events_MouseEvent_movementX_set),
        native<&getNumber<MouseEventObject, &MouseEventObject::movementY>>(methods::zephyl_events_MouseEvent_movementY_get),
        native<&setNumber<MouseEventObject, &MouseEventObject::movementY>>(methods::zephyl_events_MouseEvent_movementY_set),
        native<&MouseEventObject::getClickCount>(methods::zephyl_events_MouseEvent_clickCount_get),
        native<&PointerEventObject::updateAfterEvent>(methods::zephyl_events_MouseEvent_updateAfterEvent),
        native<&PointerEventObject::getStageX>(methods::zephyl_events_MouseEvent_private_getStageX),
        native<&PointerEventObject::getStageY>(methods::zephyl_events_MouseEvent_private_getStageY),
        native<&PointerEventObject::getLocalX>(methods::zephyl_events_TouchEvent_localX_get),
        native<&PointerEventObject::setLocalX>(methods::zephyl_events_TouchEvent_localX_set),
        native<&PointerEventObject::getLocalY>(methods::zephyl_events_TouchEvent_localY_get),
        native<&PointerEventObject::setLocalY>(methods::zephyl_events_TouchEvent_localY_set),
        native<&PointerEventObject::updateAfterEvent>(methods::zephyl_events_TouchEvent_updateAfterEvent),
        native<&TouchEventObject::isToolButtonDown>(methods::zephyl_events_TouchEvent_isToolButtonDown),
        native<&TouchEventObject::getSamples>(methods::zephyl_events_TouchEvent_getSamples),
        native<&TouchEventObject::privateGetSamples>(methods::zephyl_events_TouchEvent_private_privateGetSamples),
        native<&TouchEventObject::setSamples>(methods::zephyl_events_TouchEvent_private_setSamples),
        native<&getInt<TouchEventObject, &TouchEventObject::touchPointID>>(methods::zephyl_events_TouchEvent_touchPointID_get),
        native<&setInt<TouchEventObject, &TouchEventObject::touchPointID>>(methods::zephyl_events_TouchEvent_touchPointID_set),
        native<&getFlag<TouchEventObject, &TouchEventObject::isPrimaryTouchPoint>>(methods::zephyl_events_TouchEvent_isPrimaryTouchPoint_get),
        native<&setFlag<TouchEventObject, &TouchEventObject::isPrimaryTouchPoint>>(methods::zephyl_events_TouchEvent_isPrimaryTouchPoint_set),
        native<&getNumber<TouchEventObject, &TouchEventObject::sizeX>>(methods::zephyl_events_TouchEvent_sizeX_get),
        native<&setNumber<TouchEventObject, &TouchEventObject::sizeX>>(methods::zephyl_events_TouchEvent_sizeX_set),
        native<&getNumber<TouchEventObject, &TouchEventObject::sizeY>>(methods::zephyl_events_TouchEvent_sizeY_get),
        native<&setNumber<TouchEventObject, &TouchEventObject::sizeY>>(methods::zephyl_events_TouchEvent_sizeY_set),
        native<&getNumber<TouchEventObject, &TouchEventObject::pressure>>(methods::zephyl_events_TouchEvent_pressure_get),
        native<&setNumber<TouchEventObject, &TouchEventObject::pressure>>(methods::zephyl_events_TouchEvent_pressure_set),
        native<&getObject<TouchEventObject, &TouchEventObject::relatedObject>>(methods::zephyl_events_TouchEvent_relatedObject_get),
        native<&setObject<TouchEventObject, &TouchEventObject::relatedObject>>(methods::zephyl_events_TouchEvent_relatedObject_set),
        native<&getFlag<TouchEventObject, &TouchEventObject::isRelatedObjectInaccessible>>(methods::zephyl_events_TouchEvent_isRelatedObjectInaccessible_get),
        native<&setFlag<TouchEventObject, &TouchEventObject::isRelatedObjectInaccessible>>(methods::zephyl_events_TouchEvent_isRelatedObjectInaccessible_set),
        native<&getFlag<TouchEventObject, &TouchEventObject::ctrlKey>>(methods::zephyl_events_TouchEvent_ctrlKey_get),
        native<&setFlag<TouchEventObject, &TouchEventObject::ctrlKey>>(methods::zephyl_events_TouchEvent_ctrlKey_set),
        native<&getFlag<TouchEventObject, &TouchEventObject::altKey>>(methods::zephyl_events_TouchEvent_altKey_get),
        native<&setFlag<TouchEventObject, &TouchEventObject::altKey>>(methods::zephyl_events_TouchEvent_altKey_set),
        native<&getFlag<TouchEventObject, &TouchEventObject::shiftKey>>(methods::zephyl_events_TouchEvent_shiftKey_get),
        native<&setFlag<TouchEventObject, &TouchEventObject::shiftKey>>(methods::zephyl_events_TouchEvent_shiftKey_set),
        native<&getFlag<TouchEventObject, &TouchEventObject::commandKey>>(methods::zephyl_events_TouchEvent_commandKey_get),
        native<&setFlag<TouchEventObject, &TouchEventObject::commandKey>>(methods::zephyl_events_TouchEvent_commandKey_set),
        native<&getFlag<TouchEventObject, &TouchEventObject::controlKey>>(methods::zephyl_events_TouchEvent_controlKey_get),
        native<&setFlag<TouchEventObject, &TouchEventObject::controlKey>>(methods::zephyl_events_TouchEvent_controlKey_set),
        native<&getNumber<TouchEventObject, &TouchEventObject::timestamp>>(methods::zephyl_events_TouchEvent_timestamp_get),
        native<&setNumber<TouchEventObject, &TouchEventObject::timestamp>>(methods::zephyl_events_TouchEvent_timestamp_set),
        native<&getText<TouchEventObject, &TouchEventObject::touchIntent>>(methods::zephyl_events_TouchEvent_touchIntent_get),
        native<&setText<TouchEventObject, &TouchEventObject::touchIntent>>(methods::zephyl_events_TouchEvent_touchIntent_set),
        native<&getFlag<TouchEventObject, &TouchEventObject::isTouchPointCanceled>>(methods::zephyl_events_TouchEvent_isTouchPointCanceled_get),
        native<&setFlag<TouchEventObject, &TouchEventObject::isTouchPointCanceled>>(methods::zephyl_events_TouchEvent_isTouchPointCanceled_set),
        native<&PointerEventObject::getStageX>(methods::zephyl_events_TouchEvent_private_getStageX),
        native<&PointerEventObject::getStageY>(methods::zephyl_events_TouchEvent_private_getStageY),
        native<&PointerEventObject::getLocalX>(methods::zephyl_events_GestureEvent_localX_get),
        native<&PointerEventObject::setLocalX>(methods::zephyl_events_GestureEvent_localX_set),
        native<&PointerEventObject::getLocalY>(methods::zephyl_events_GestureEvent_localY_get),
        native<&PointerEventObject::setLocalY>(methods::zephyl_events_GestureEvent_localY_set),
        native<&PointerEventObject::updateAfterEvent>(methods::zephyl_events_GestureEvent_updateAfterEvent),
        native<&getText<GestureEventObject, &GestureEventObject::phase>>(methods::zephyl_events_GestureEvent_phase_get),
        native<&setText<GestureEventObject, &GestureEventObject::phase>>(methods::zephyl_events_GestureEvent_phase_set),
        native<&getFlag<GestureEventObject, &GestureEventObject::ctrlKey>>(methods::zephyl_events_GestureEvent_ctrlKey_get),
        native<&setFlag<GestureEventObject, &GestureEventObject::ctrlKey>>(methods::zephyl_events_GestureEvent_ctrlKey_set),
        native<&getFlag<GestureEventObject, &GestureEventObject::altKey>>(methods::zephyl_events_GestureEvent_altKey_get),
        native<&setFlag<GestureEventObject, &GestureEventObject::altKey>>(methods::zephyl_events_GestureEvent_altKey_set),
        native<&getFlag<GestureEventObject, &GestureEventObject::shiftKey>>(methods::zephyl_events_GestureEvent_shiftKey_get),
        native<&setFlag<GestureEventObject, &GestureEventObject::shiftKey>>(methods::zephyl_events_GestureEvent_shiftKey_set),
        native<&getFlag<GestureEventObject, &GestureEventObject::commandKey>>(methods::zephyl_events_GestureEvent_commandKey_get),
        native<&setFlag<GestureEventObject, &GestureEventObject::commandKey>>(methods::zephyl_events_GestureEvent_commandKey_set),
        native<&getFlag<GestureEventObject, &GestureEventObject::controlKey>>(methods::zephyl_events_GestureEvent_controlKey_get),
        native<&setFlag<GestureEventObject, &GestureEventObject::controlKey>>(methods::zephyl_events_GestureEvent_controlKey_set),
        native<&PointerEventObject::getStageX>(methods::zephyl_events_GestureEvent_private_getStageX),
        native<&PointerEventObject::getStageY>(methods::zephyl_events_GestureEvent_private_getStageY),
        native<&PressAndTapGestureEventObject::getTapLocalX>(
            methods::zephyl_events_PressAndTapGestureEvent_tapLocalX_get),
        native<&PressAndTapGestureEventObject::setTapLocalX>(
            methods::zephyl_events_PressAndTapGestureEvent_tapLocalX_set),
        native<&PressAndTapGestureEventObject::getTapLocalY>(
            methods::zephyl_events_PressAndTapGestureEvent_tapLocalY_get),
        native<&PressAndTapGestureEventObject::setTapLocalY>(
            methods::zephyl_events_PressAndTapGestureEvent_tapLocalY_set),
        native<&PressAndTapGestureEventObject::getTapStageX>(
            methods::zephyl_events_PressAndTapGestureEvent_private_getTapStageX),
        native<&PressAndTapGestureEventObject::getTapStageY>(
            methods::zephyl_events_PressAndTapGestureEvent_private_getTapStageY),
        native<&PointerEventObject::updateAfterEvent>(methods::zephyl_events_TimerEvent_updateAfterEvent),
        native<&ThrottleEventObject::getState>(methods::zephyl_events_ThrottleEvent_state_get),
        native<&ThrottleEventObject::getTargetFrameRate>(methods::zephyl_events_ThrottleEvent_targetFrameRate_get),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_events_MouseEvent>>(methods::MouseEvent_as_init),
        compiled<&mouseEventClassInit>(methods::zephyl_events_MouseEvent_cinit),
        compiled<&mouseEventInstanceInit>(methods::zephyl_events_MouseEvent_iinit),
        compiled<&mouseEventClone>(methods::zephyl_events_MouseEvent_clone),
        compiled<&mouseEventToString>(methods::zephyl_events_MouseEvent_toString),
        compiled<&pointerStageX>(methods::zephyl_events_MouseEvent_stageX_get),
        compiled<&pointerStageY>(methods::zephyl_events_MouseEvent_stageY_get),
        compiled<&classesScriptInit<classes::zephyl_events_TouchEvent>>(methods::TouchEvent_as_init),
        compiled<&touchEventClassInit>(methods::zephyl_events_TouchEvent_cinit),
        compiled<&touchEventInstanceInit>(methods::zephyl_events_TouchEvent_iinit),
        compiled<&touchEventClone>(methods::zephyl_events_TouchEvent_clone),
        compiled<&touchEventToString>(methods::zephyl_events_TouchEvent_toString),
        compiled<&pointerStageX>(methods::zephyl_events_TouchEvent_stageX_get),
        compiled<&pointerStageY>(methods::zephyl_events_TouchEvent_stageY_get),
        compiled<&classesScriptInit<classes::zephyl_events_GestureEvent>>(methods::GestureEvent_as_init),
        compiled<&gestureEventClassInit>(methods::zephyl_events_GestureEvent_cinit),
        compiled<&gestureEventInstanceInit>(methods::zephyl_events_GestureEvent_iinit),
        compiled<&gestureEventClone>(methods::zephyl_events_GestureEvent_clone),
        compiled<&gestureEventToString>(methods::zephyl_events_GestureEvent_toString),
        compiled<&pointerStageX>(methods::zephyl_events_GestureEvent_stageX_get),
        compiled<&pointerStageY>(methods::zephyl_events_GestureEvent_stageY_get),
        compiled<&classesScriptInit<classes::zephyl_events_PressAndTapGestureEvent>>(
            methods::PressAndTapGestureEvent_as_init),
        compiled<&pressAndTapClassInit>(methods::zephyl_events_PressAndTapGestureEvent_cinit),
        compiled<&pressAndTapInstanceInit>(methods::zephyl_events_PressAndTapGestureEvent_iinit),
        compiled<&pressAndTapClone>(methods::zephyl_events_PressAndTapGestureEvent_clone),
        compiled<&pressAndTapToString>(methods::zephyl_events_PressAndTapGestureEvent_toString),
        compiled<&tapStageX>(methods::zephyl_events_PressAndTapGestureEvent_tapStageX_get),
        compiled<&tapStageY>(methods::zephyl_events_PressAndTapGestureEvent_tapStageY_get),
        compiled<&classesScriptInit<classes::zephyl_events_TransformGestureEvent>>(
            methods::TransformGestureEvent_as_init),
        compiled<&transformGestureClassInit>(methods::zephyl_events_TransformGestureEvent_cinit),
        compiled<&transformGestureInstanceInit>(methods::zephyl_events_TransformGestureEvent_iinit),
        compiled<&transformGestureClone>(methods::zephyl_events_TransformGestureEvent_clone),
        compiled<&transformGestureToString>(methods::zephyl_events_TransformGestureEvent_toString),
        compiled<&classesScriptInit<classes::zephyl_events_TimerEvent>>(methods::TimerEvent_as_init),
        compiled<&timerEventClassInit>(methods::zephyl_events_TimerEvent_cinit),
        compiled<&timerEventInstanceInit>(methods::zephyl_events_TimerEvent_iinit),
        compiled<&timerEventClone>(methods::zephyl_events_TimerEvent_clone),
        compiled<&timerEventToString>(methods::zephyl_events_TimerEvent_toString),
        compiled<&classesScriptInit<classes::zephyl_events_ThrottleEvent>>(methods::ThrottleEvent_as_init),
        compiled<&throttleEventClassInit>(methods::zephyl_events_ThrottleEvent_cinit),
        compiled<&throttleEventInstanceInit>(methods::zephyl_events_ThrottleEvent_iinit),
        compiled<&throttleEventClone>(methods::zephyl_events_ThrottleEvent_clone),
        compiled<&throttleEventToString>(methods::zephyl_events_ThrottleEvent_toString),
        compiled<&classesScriptInit<classes::zephyl_events_FocusEvent>>(methods::FocusEvent_as_init),
        compiled<&focusEventClassInit>(methods::zephyl_events_FocusEvent_cinit),
        compiled<&focusEventInstanceInit>(methods::zephyl_events_FocusEvent_iinit),
        compiled<&focusEventClone>(methods::zephyl_events_FocusEvent_clone),
        compiled<&focusEventToString>(methods::zephyl_events_FocusEvent_toString),
    },
    {
        eventClass<MouseEventObject>(classes::zephyl_events_MouseEvent),
        eventClass<TouchEventObject>(classes::zephyl_events_TouchEvent),
        eventClass<GestureEventObject>(classes::zephyl_events_GestureEvent),
        eventClass<PressAndTapGestureEventObject>(classes::zephyl_events_PressAndTapGestureEvent),
        eventClass<ThrottleEventObject>(classes::zephyl_events_ThrottleEvent),
    }};

} // namespace

} // namespace coreplayer::api
