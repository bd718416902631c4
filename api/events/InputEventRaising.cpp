/*
 * Turns player input into script events and answers whether a listener prevented the default. Each
 * raise hands a lambda to raiseOnFlow, which asks the gate and then runs it in a report frame; the
 * lambda builds the event from atoms in its constructor's parameter order and sends it over the
 * flow. Mouse, touch, gesture and keyboard raises also note the input first and close with
 * finishInput, which sets the caller's dispatched flag. dispatchPointerEvent and dispatchDeviceKey
 * choose a raise and its target for the player.
 */
#include "api/events/InputEventRaising.h"

#include <utility>

#include "api/ApiIndices.h"
#include "api/events/EventRaising.h"
#include "api/events/MouseEventObject.h"
#include "api/events/PressAndTapGestureEventObject.h"
#include "api/events/TouchEventObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/ObjectAccess.h"
#include "player/core/player/PointerInput.h"
#include "player/core/player/ScriptEventReceiver.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "player/display/SObject.h"
#include "player/net/security/SecurityContext.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/PseudoFrame.h"
#include "vm/core/String.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::booleanAtom;

constexpr float kTwipsPerPixel = 20;

// The cast requires that the dispatcher lives in a player's core.
PlayerVmCore* coreOf(EventDispatcherObject* dispatcher) { return static_cast<PlayerVmCore*>(dispatcher->core()); }

// The keys held with the input, as the player's key state tells them now.
struct ModifierKeys {
    bool control = false;
    bool command = false;
    bool alt = false;
    bool shift = false;

    // True for either key, while the two raw states are passed on separately: with only the
    // command key held, an event gets ctrl true, command true and control false.
    bool ctrl() const { return control || command; }
};

constexpr int32_t kCommandKey = 15;
constexpr int32_t kShiftKey = 16;
constexpr int32_t kControlKey = 17;
constexpr int32_t kAltKey = 18;

bool keyIsDown(EventDispatcherObject* dispatcher, int32_t keyCode)
{
    // Without a player, no key counts as held.
    CorePlayer* player = coreOf(dispatcher)->player();
    return player && player->keyIsDown(keyCode);
}

ModifierKeys readModifierKeys(EventDispatcherObject* dispatcher)
{
    // Positional, so the order must follow the fields of ModifierKeys: control, command, alt,
    // shift.
    return ModifierKeys{keyIsDown(dispatcher, kControlKey), keyIsDown(dispatcher, kCommandKey),
                        keyIsDown(dispatcher, kAltKey), keyIsDown(dispatcher, kShiftKey)};
}

// Input came: the application learns when, whatever becomes of the event.
void noteUserInput(EventDispatcherObject* dispatcher) { coreOf(dispatcher)->noteUserInput(); }

// The test is made on the event target, so a dispatcher that stands for another object is judged
// by that object's class. The class to compare with comes from the dispatcher's own toplevel.
bool isInteractive(EventDispatcherObject* dispatcher)
{
    auto* interactive = static_cast<razuvez::ClassClosure*>(
        PlayerToplevel::from(dispatcher->toplevel())->apiClass(classes::zephyl_display_InteractiveObject));
    return dispatcher->eventTarget()->traits()->isSubtypeOf(interactive->instanceTraits());
}

// The native text input control takes its own keys, though no display
// object.
bool isStageText(EventDispatcherObject* dispatcher)
{
    auto* stageText = static_cast<razuvez::ClassClosure*>(
        PlayerToplevel::from(dispatcher->toplevel())->apiClass(classes::zephyl_text_StageText));
    return dispatcher->eventTarget()->traits()->isSubtypeOf(stageText->instanceTraits());
}

// Null when the event target is no dispatcher or has no display node; localPoint then leaves out
// the conversion to local coordinates.
SObject* nodeOf(EventDispatcherObject* dispatcher)
{
    EventDispatcherObject* target = EventDispatcherObject::fromObject(dispatcher->eventTarget());
    return target ? target->coreNode() : nullptr;
}

// The sandbox of the code that made the dispatcher.
const AccessContext* accessOf(EventDispatcherObject* dispatcher)
{
    EventDispatcherObject* target = EventDispatcherObject::fromObject(dispatcher->eventTarget());
    // When the event target is no dispatcher itself, the context of the dispatcher at hand is
    // used.
    return (target ? target : dispatcher)->securityContext();
}

// The related object reaches the listeners when the code that made it and
// the code that made the dispatcher may reach each other's objects.
bool relatedVisible(EventDispatcherObject* dispatcher, EventDispatcherObject* related)
{
    const AccessContext* mine = accessOf(dispatcher);
    const AccessContext* theirs = accessOf(related);
    // Equal contexts pass, two nulls included. If just one is null the object is not visible, and
    // two different contexts must each grant access to the other.
    return mine == theirs || (mine && theirs && mine->mayAccess(theirs) && theirs->mayAccess(mine));
}

// A null atom can mean that there was no related object or that it was held back; withheld tells
// the two apart and is true only in the second case.
Atom relatedAtom(EventDispatcherObject* dispatcher, EventDispatcherObject* related, bool& withheld)
{
    withheld = related && !relatedVisible(dispatcher, related);
    return related && !withheld ? related->eventTarget()->toAtom() : razuvez::nullObjectAtom;
}

// An event told that its related object was withheld, when its class has
// the property: an error of the getter is dropped, one of the setter
// reaches the raise's own report.
void markRelatedInaccessible(EventDispatcherObject* dispatcher, EventObject* event)
{
    razuvez::Toplevel* toplevel = dispatcher->toplevel();
    razuvez::String* name = dispatcher->core()->internCString("isRelatedObjectInaccessible");
    Atom value = razuvez::undefinedAtom;
    EventRaising::reported(
        dispatcher, [&] { value = toplevel->getPublicProperty(event->toAtom(), name); }, false);
    // Still undefined when the getter failed or the read gave undefined; the property is then left
    // alone.
    if (value != razuvez::undefinedAtom)
        toplevel->setPublicProperty(event->toAtom(), name, razuvez::trueAtom);
}

// A locked pointer has no position, only movement.
bool pointerLocked(EventDispatcherObject* dispatcher)
{
    // With no display list or no view, the pointer counts as not locked.
    DisplayList* list = dispatcher->broadcastDisplayList();
    PlatformView* view = list ? list->view() : nullptr;
    return view && view->mouseLocked();
}

// A pointer's position in the target's own pixels, single precision as the
// player keeps points.
void localPoint(EventDispatcherObject* dispatcher, double stageX, double stageY, double& localX, double& localY)
{
    double x = stageX;
    double y = stageY;
    // Converts x and y in place, still in twips.
    if (SObject* node = nodeOf(dispatcher))
        node->localFromPointer(x, y);
    // Narrowed to float before the division: a local x of 150 twips becomes 7.5 pixels.
    localX = double(float(x) / kTwipsPerPixel);
    localY = double(float(y) / kTwipsPerPixel);
}

Atom number(EventDispatcherObject* dispatcher, double value) { return coreOf(dispatcher)->atomFromDouble(value); }

// After an input event: the caller learns it went out, and the display
// update script asked for is forgotten.
void finishInput(EventDispatcherObject* dispatcher, bool* dispatched)
{
    // Set only here and never cleared, so a caller that reads the flag must start it at false. The
    // pointer may be null.
    if (dispatched)
        *dispatched = true;
    if (CorePlayer* player = coreOf(dispatcher)->player())
        player->clearUpdateAfterEvent();
}

// What every input raise shares: the player's gate and the flow test, then
// `send` with the flow in the raise's report frame; `send` answers whether
// a listener prevented the default.
template <class Send>
bool raiseOnFlow(EventDispatcherObject* dispatcher, razuvez::String* type, Send send)
{
    // One flow serves the whole raise: shouldRaise gets it first, then send dispatches over it, so
    // it has to outlive both calls.
    EventFlow flow(dispatcher->gc(), kEventFlowRoom);
    // A refused raise answers false, just like an event nobody prevented; only the dispatched flag
    // tells the two apart.
    if (!EventRaising::shouldRaise(dispatcher, type, flow))
        return false;
    // Stays false if send is left by an error before it returns its answer.
    bool prevented = false;
    EventRaising::reported(dispatcher, [&] { prevented = send(flow); });
    return prevented;
}

// What a mouse or touch event carries besides its own record: the keys
// held, the related object as the listeners may see it, and the point in
// the target's own pixels.
struct PointerBasics {
    ModifierKeys keys;
    Atom related;
    bool relatedWithheld;
    double localX;
    double localY;
};

// Called inside the raise, after the gate, so neither keys nor access contexts are looked at for
// an event that will not go out.
PointerBasics pointerBasics(EventDispatcherObject* dispatcher, EventDispatcherObject* related, double stageX,
                            double stageY)
{
    PointerBasics basics{readModifierKeys(dispatcher), razuvez::nullObjectAtom, false, 0, 0};
    // Fills the atom and relatedWithheld together; dispatchTelling needs the flag later, once the
    // event exists.
    basics.related = relatedAtom(dispatcher, related, basics.relatedWithheld);
    localPoint(dispatcher, stageX, stageY, basics.localX, basics.localY);
    return basics;
}

// The event over the flow, told first when its related object was withheld.
bool dispatchTelling(EventDispatcherObject* dispatcher, EventObject* event, bool withheld, EventFlow& flow)
{
    // Comes before the dispatch, as listeners read the property while the event runs.
    if (withheld)
        markRelatedInaccessible(dispatcher, event);
    return EventRaising::dispatchAndReadDefault(dispatcher, event, flow);
}

} // namespace

bool InputEventRaising::dispatchMouseEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                           bool cancelable, EventDispatcherObject* related, int32_t delta,
                                           int32_t clickCount, double stageX, double stageY, bool buttonDown,
                                           bool* dispatched, bool relative)
{
    noteUserInput(dispatcher);
    return raiseOnFlow(dispatcher, type, [&](EventFlow& flow) {
        // Leaving here skips finishInput, so dispatched is not set and an update that script asked
        // for is not cleared.
        if (!isInteractive(dispatcher))
            return false;
        PointerBasics p = pointerBasics(dispatcher, related, stageX, stageY);
        // Only the local position is dropped; the movement below is taken from stageX and stageY
        // and is kept.
        if (pointerLocked(dispatcher))
            p.localX = p.localY = 0;
        // The list is positional and mixes types, so an exchanged pair of booleans would not be
        // noticed by the compiler. Command and control come apart from the other keys, after
        // delta, and the click count is last.
        EventObject* event = EventRaising::construct(
            dispatcher, classes::zephyl_events_MouseEvent, type, bubbles, cancelable,
            {number(dispatcher, p.localX), number(dispatcher, p.localY), p.related, booleanAtom(p.keys.ctrl()),
             booleanAtom(p.keys.alt), booleanAtom(p.keys.shift), booleanAtom(buttonDown), razuvez::intAtom(delta),
             booleanAtom(p.keys.command), booleanAtom(p.keys.control), razuvez::intAtom(clickCount)});
        auto* mouse = static_cast<MouseEventObject*>(event);
        // For relative input stageX and stageY hold the movement instead of a position; for other
        // input the movement is 0. Both fields are set natively after construction and before
        // listeners see the event.
        mouse->movementX = relative ? stageX : 0;
        mouse->movementY = relative ? stageY : 0;
        const bool prevented = dispatchTelling(dispatcher, event, p.relatedWithheld, flow);
        // Follows the dispatch, so a request for a display update made by a listener is already
        // there to be cleared.
        finishInput(dispatcher, dispatched);
        return prevented;
    });
}

namespace {

// The pen flag is tested first and wins if both are set; with neither the intent is "unknown".
razuvez::String* touchIntent(EventDispatcherObject* dispatcher, uint8_t auxFlags)
{
    const char* intent = (auxFlags & TouchEventData::kPen)      ? "pen"
                         : (auxFlags & TouchEventData::kEraser) ? "eraser"
                                                                 : "unknown";
    return dispatcher->core()->internCString(intent);
}

} // namespace

// The touch record is not const because its samples are moved into the event; the other fields are
// only read.
bool InputEventRaising::dispatchTouchEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                           bool cancelable, TouchEventData& touch, EventDispatcherObject* related,
                                           bool* dispatched)
{
    noteUserInput(dispatcher);
    return raiseOnFlow(dispatcher, type, [&](EventFlow& flow) {
        if (!isInteractive(dispatcher))
            return false;
        const PointerBasics p = pointerBasics(dispatcher, related, touch.x, touch.y);
        // Counted from the toplevel's start time: a touch stamped 1500 with a start time of 1000
        // gets 500.
        const double timestamp =
            double(touch.timestamp) - PlayerToplevel::from(dispatcher->toplevel())->startTime();
        EventObject* event = EventRaising::construct(
            dispatcher, classes::zephyl_events_TouchEvent, type, bubbles, cancelable,
            {razuvez::intAtom(touch.id), booleanAtom(touch.primaryPoint), number(dispatcher, p.localX),
             number(dispatcher, p.localY), number(dispatcher, touch.contactX), number(dispatcher, touch.contactY),
             number(dispatcher, touch.pressure), p.related, booleanAtom(p.keys.ctrl()), booleanAtom(p.keys.alt),
             booleanAtom(p.keys.shift), booleanAtom(p.keys.command), booleanAtom(p.keys.control),
             number(dispatcher, timestamp), touchIntent(dispatcher, touch.auxFlags)->toAtom(),
             razuvez::nullObjectAtom, booleanAtom((touch.auxFlags & TouchEventData::kCanceled) != 0)});
        auto* touchEvent = static_cast<TouchEventObject*>(event);
        // The exchange leaves the record's samples empty, so sending the same record a second time
        // would carry none. This runs before the dispatch, so that listeners find the samples in
        // the event.
        touchEvent->takePlayerSamples(std::exchange(touch.samples, {}));
        touchEvent->toolButtons = touch.buttonsDown;
        const bool prevented = dispatchTelling(dispatcher, event, p.relatedWithheld, flow);
        finishInput(dispatcher, dispatched);
        return prevented;
    });
}

namespace {

constexpr int32_t kPhaseUpdate = 1 << 0;
constexpr int32_t kPhaseBegin = 1 << 1;
constexpr int32_t kPhaseEnd = 1 << 2;
constexpr int32_t kPhaseAll = 1 << 3;

// The next phase the bits name, its bit cleared; "all" (or the previous
// phase) ends the walk.
const char* takePhase(int32_t& phases, const char* previous, bool& last)
{
    // The order of this list decides the order of the events, not the values of the bits: begin
    // goes before update although its bit is higher.
    for (const auto& [bit, name] : {std::pair{kPhaseBegin, "begin"}, {kPhaseUpdate, "update"}, {kPhaseEnd, "end"}}) {
        if (phases & bit) {
            phases &= ~bit;
            last = false;
            return name;
        }
    }
    // Reached when none of the three bits is left. With no bit at all on the first call, previous
    // is null and so is the phase.
    last = true;
    return (phases & kPhaseAll) ? "all" : previous;
}

// Picks the event class from the type and fills in its constructor's values. The keys are read
// anew for each event, so the phases of one gesture can differ in them; the local point is
// computed once by the caller.
EventObject* makeGestureEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                              bool cancelable, const GestureEventData& gesture, const char* phase, double localX,
                              double localY)
{
    const ModifierKeys keys = readModifierKeys(dispatcher);
    razuvez::VmCore* core = dispatcher->core();
    const Atom phaseAtom = phase ? core->internCString(phase)->toAtom() : razuvez::nullObjectAtom;
    const Atom x = number(dispatcher, localX);
    const Atom y = number(dispatcher, localY);
    const Atom ctrl = booleanAtom(keys.ctrl());
    const Atom alt = booleanAtom(keys.alt);
    const Atom shift = booleanAtom(keys.shift);
    const Atom command = booleanAtom(keys.command);
    const Atom control = booleanAtom(keys.control);
    // Compares pointers, which works only for an interned type, as dispatchPointerEvent makes it.
    // Another string with the same text would match neither comparison and end up as a
    // TransformGestureEvent.
    if (type == core->internCString("gesturePressAndTap"))
        return EventRaising::construct(dispatcher, classes::zephyl_events_PressAndTapGestureEvent, type, bubbles,
                                       cancelable,
                                       {phaseAtom, x, y, number(dispatcher, gesture.offsetX),
                                        number(dispatcher, gesture.offsetY), ctrl, alt, shift, command, control});
    // Every gesture but the two-finger tap carries a transform.
    if (type != core->internCString("gestureTwoFingerTap"))
        return EventRaising::construct(
            dispatcher, classes::zephyl_events_TransformGestureEvent, type, bubbles, cancelable,
            {phaseAtom, x, y, number(dispatcher, gesture.scaleX), number(dispatcher, gesture.scaleY),
             number(dispatcher, gesture.rotation), number(dispatcher, gesture.offsetX),
             number(dispatcher, gesture.offsetY), ctrl, alt, shift, command, control,
             number(dispatcher, gesture.velocity)});
    return EventRaising::construct(dispatcher, classes::zephyl_events_GestureEvent, type, bubbles, cancelable,
                                   {phaseAtom, x, y, ctrl, alt, shift, command, control});
}

} // namespace

bool InputEventRaising::dispatchGestureEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                             bool cancelable, const GestureEventData& gesture, bool* dispatched)
{
    noteUserInput(dispatcher);
    return raiseOnFlow(dispatcher, type, [&](EventFlow& flow) {
        if (!isInteractive(dispatcher))
            return false;
        double localX = 0;
        double localY = 0;
        localPoint(dispatcher, gesture.x, gesture.y, localX, localY);
        // A copy, since takePhase clears the bits it has used and the gesture record is const.
        int32_t phases = gesture.phase;
        const char* phase = nullptr;
        bool last = false;
        bool prevented = false;
        // One input can give several events. Bits begin and end (2 + 4) send "begin", then "end",
        // and stop as no bit is left; update and all (1 + 8) send "update", then "all". With 0 the
        // body still runs once and sends an event with a null phase.
        do {
            phase = takePhase(phases, phase, last);
            EventObject* event =
                makeGestureEvent(dispatcher, type, bubbles, cancelable, gesture, phase, localX, localY);
            // Each round overwrites the answer, so the caller learns only about the last event
            // sent.
            prevented = EventRaising::dispatchAndReadDefault(dispatcher, event, flow);
        } while (!last && phases != 0);
        // Called once, after the last phase, so update requests from any of the events are cleared
        // together.
        finishInput(dispatcher, dispatched);
        return prevented;
    });
}

bool InputEventRaising::dispatchKeyboardEvent(EventDispatcherObject* dispatcher, razuvez::String* type,
                                              bool bubbles, bool cancelable, uint32_t charCode, uint32_t keyCode,
                                              uint32_t keyLocation, bool* dispatched)
{
    // Lives until the method returns, so it encloses the gate, the construction and the listeners.
    razuvez::PseudoFrame frame(dispatcher->core(), "[keyboardEvent]");
    noteUserInput(dispatcher);
    // Read before the gate here, while the mouse and touch raises read the keys only after it.
    const ModifierKeys keys = readModifierKeys(dispatcher);
    return raiseOnFlow(dispatcher, type, [&](EventFlow& flow) {
        // StageText is let in beside interactive objects because it is not one of them and would
        // otherwise get no key events.
        if (!isInteractive(dispatcher) && !isStageText(dispatcher))
            return false;
        // Control comes before command in this list, the reverse of the mouse, touch and gesture
        // events; copying a list from one of those would swap the two keys.
        EventObject* event = EventRaising::construct(
            dispatcher, classes::zephyl_events_KeyboardEvent, type, bubbles, cancelable,
            {razuvez::VmCore::atomFromUint32(charCode), razuvez::VmCore::atomFromUint32(keyCode), razuvez::VmCore::atomFromUint32(keyLocation),
             booleanAtom(keys.ctrl()), booleanAtom(keys.alt), booleanAtom(keys.shift), booleanAtom(keys.control),
             booleanAtom(keys.command)});
        const bool prevented = EventRaising::dispatchAndReadDefault(dispatcher, event, flow);
        finishInput(dispatcher, dispatched);
        return prevented;
    });
}

bool InputEventRaising::dispatchDeviceKey(DisplayList& list, bool down, uint32_t keyCode)
{
    constexpr uint32_t kStandardLocation = 0;
    // Without a focused node, the key goes to the root of the display list.
    SObject* node = list.focusNode() ? list.focusNode() : list.rootNode();
    EventDispatcherObject* target =
        node ? EventDispatcherObject::fromObject(static_cast<razuvez::VmObject*>(node->getScriptObject())) : nullptr;
    // Either there is no node, or its script object is missing or no dispatcher; the key then
    // counts as not prevented.
    if (!target)
        return false;
    razuvez::String* type = target->core()->internCString(down ? "keyDown" : "keyUp");
    bool dispatched = false;
    // A device key has no character, so the character code is 0. The event is cancelable, and the
    // answer is true only if a listener prevented the default.
    return dispatchKeyboardEvent(target, type, true, true, 0, keyCode, kStandardLocation, &dispatched);
}

// Unlike the key raise, this neither notes user input nor calls finishInput, so it has no
// dispatched flag to offer and does not clear update requests.
bool InputEventRaising::dispatchTextEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                          bool cancelable, razuvez::String* text,
                                          const TextEventObject::NativeRecord* keyPress)
{
    razuvez::PseudoFrame frame(dispatcher->core(), "[textEvent]");
    return raiseOnFlow(dispatcher, type, [&](EventFlow& flow) {
        EventObject* event = EventRaising::construct(dispatcher, classes::zephyl_events_TextEvent, type, bubbles,
                                                     cancelable, {text ? text->toAtom() : razuvez::nullStringAtom});
        // The native record is optional and is attached before the dispatch, so it is in place
        // while listeners run.
        if (keyPress)
            static_cast<TextEventObject*>(event)->setNativeData(keyPress->data());
        return EventRaising::dispatchAndReadDefault(dispatcher, event, flow);
    });
}

bool InputEventRaising::dispatchSoftKeyboardEvent(EventDispatcherObject* dispatcher, razuvez::String* type,
                                                  bool bubbles, bool cancelable, EventDispatcherObject* related,
                                                  razuvez::String* triggerType)
{
    razuvez::PseudoFrame frame(dispatcher->core(), "[softKeyboardEvent]");
    return raiseOnFlow(dispatcher, type, [&](EventFlow& flow) {
        // A missing trigger type is passed as a null string and a missing related object as a null
        // object, so both arguments are present in either case.
        EventObject* event = EventRaising::construct(
            dispatcher, classes::zephyl_events_SoftKeyboardEvent, type, bubbles, cancelable,
            {related ? related->eventTarget()->toAtom() : razuvez::nullObjectAtom,
             triggerType ? triggerType->toAtom() : razuvez::nullStringAtom});
        return EventRaising::dispatchAndReadDefault(dispatcher, event, flow);
    });
}

namespace {

// A null direction becomes the string "none", so listeners do not get null.
Atom directionAtom(EventDispatcherObject* dispatcher, razuvez::String* direction)
{
    return (direction ? direction : dispatcher->core()->internCString("none"))->toAtom();
}

} // namespace

bool InputEventRaising::dispatchFocusEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                           bool cancelable, EventDispatcherObject* related, uint32_t keyCode,
                                           razuvez::String* direction)
{
    razuvez::PseudoFrame frame(dispatcher->core(), "[focusEvent]");
    return raiseOnFlow(dispatcher, type, [&](EventFlow& flow) {
        if (!isInteractive(dispatcher) && !isStageText(dispatcher))
            return false;
        bool withheld = false;
        // The check for visibility sets withheld, which dispatchTelling uses below to mark the
        // event before sending it.
        const Atom relatedObject = relatedAtom(dispatcher, related, withheld);
        EventObject* event = EventRaising::construct(
            dispatcher, classes::zephyl_events_FocusEvent, type, bubbles, cancelable,
            {relatedObject, booleanAtom(keyIsDown(dispatcher, kShiftKey)), number(dispatcher, double(keyCode)),
             directionAtom(dispatcher, direction)});
        return dispatchTelling(dispatcher, event, withheld, flow);
    });
}

// For a caller that must hide the related object: it takes none as a parameter, so the listeners
// cannot get it.
bool InputEventRaising::dispatchFocusEventHidingRelated(EventDispatcherObject* dispatcher, razuvez::String* type,
                                                        bool bubbles, bool cancelable, razuvez::String* direction)
{
    razuvez::PseudoFrame frame(dispatcher->core(), "[focusEvent]");
    return raiseOnFlow(dispatcher, type, [&](EventFlow& flow) {
        EventObject* event = EventRaising::construct(
            dispatcher, classes::zephyl_events_FocusEvent, type, bubbles, cancelable,
            {razuvez::nullObjectAtom, razuvez::falseAtom, razuvez::intAtom(0), directionAtom(dispatcher, direction)});
        // The fixed true marks the event as having a withheld related object, though its atom is
        // null and relatedAtom was not asked.
        return dispatchTelling(dispatcher, event, true, flow);
    });
}

bool InputEventRaising::dispatchPointerEvent(EventDispatcherObject* dispatcher, const PointerEvent& event)
{
    // Interned because makeGestureEvent tells the gesture types apart by pointer.
    razuvez::String* type = dispatcher->core()->internCString(event.type);
    // The player's receivers of script objects are dispatchers, related ones too.
    auto* related = static_cast<EventDispatcherObject*>(event.related);
    // Must start at false, as the raises only ever set it to true.
    bool dispatched = false;
    // A record with a gesture is sent as one even if it has touch data too, and the mouse is the
    // fallback for neither. Related objects reach touch and mouse events but not gestures.
    if (event.gesture)
        dispatchGestureEvent(dispatcher, type, event.bubbles, false, *event.gesture, &dispatched);
    else if (event.touch)
        dispatchTouchEvent(dispatcher, type, event.bubbles, false, *event.touch, related, &dispatched);
    else
        dispatchMouseEvent(dispatcher, type, event.bubbles, false, related, 0, event.clickCount, event.stageX,
                           event.stageY, event.buttonDown, &dispatched, event.relative);
    // Tells whether an event went out, not whether it was prevented: the events are sent as not
    // cancelable, and the answers of the raises above are dropped.
    return dispatched;
}

} // namespace coreplayer::api
