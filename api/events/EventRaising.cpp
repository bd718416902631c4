#include "api/events/EventRaising.h"

#include <csetjmp>

#include "api/ApiIndices.h"
#include "api/events/EventObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/SObject.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/TryFrame.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer::api {

namespace {

PlayerVmCore* coreOf(EventDispatcherObject* dispatcher) { return static_cast<PlayerVmCore*>(dispatcher->core()); }

} // namespace

bool EventRaising::reported(EventDispatcherObject* dispatcher, const std::function<void()>& work, bool report)
{
    PlayerVmCore* core = coreOf(dispatcher);
    razuvez::TryFrame frame;
    frame.enter(core);
    if (setjmp(frame.jmpbuf()) == 0) {
        work();
        frame.leave();
        return true;
    }
    razuvez::ExceptionRecord* record = core->currentException();
    frame.resumeInCatch();
    frame.leave();
    if (report)
        core->reportUncaughtError(record, dispatcher->toplevel());
    return false;
}

bool EventRaising::shouldRaise(EventDispatcherObject* dispatcher, razuvez::String* type, EventFlow& flow)
{
    return type && EventDispatcherObject::canDispatchEvents(coreOf(dispatcher))
           && dispatcher->hasListenersOnFlow(type, false, flow);
}

EventObject* EventRaising::construct(EventDispatcherObject* dispatcher, uint32_t classId, razuvez::String* type,
                                     bool bubbles, bool cancelable, std::initializer_list<razuvez::Atom> arguments)
{
    razuvez::VmObject* eventClass = PlayerToplevel::from(dispatcher->toplevel())->apiClass(classId);
    // On the stack: a constructor's error leaves through this frame.
    razuvez::Atom argv[4 + kMostEventArguments] = {eventClass->toAtom(), type->toAtom(), razuvez::booleanAtom(bubbles),
                                                   razuvez::booleanAtom(cancelable)};
    int32_t argc = 3;
    for (razuvez::Atom argument : arguments) {
        if (argc == 3 + kMostEventArguments)
            TVgc::GCHeap::failInconsistentState("an event constructor with more arguments than any event class takes");
        argv[++argc] = argument;
    }
    const razuvez::Atom made = eventClass->construct(argc, argv);
    return static_cast<EventObject*>(razuvez::atomObject(made));
}

bool EventRaising::dispatchAndReadDefault(EventDispatcherObject* dispatcher, EventObject* event, EventFlow& flow)
{
    if (!event)
        return false;
    dispatcher->dispatchThroughFlow(event, flow);
    return event->defaultPrevented();
}

bool EventRaising::raise(EventDispatcherObject* dispatcher, uint32_t classId, razuvez::String* type, bool bubbles,
                         bool cancelable, std::initializer_list<razuvez::Atom> arguments,
                         const std::function<void(EventObject*)>& prepare)
{
    EventFlow flow(dispatcher->gc(), kEventFlowRoom);
    if (!shouldRaise(dispatcher, type, flow))
        return false;
    bool prevented = false;
    reported(dispatcher, [&] {
        EventObject* event = construct(dispatcher, classId, type, bubbles, cancelable, arguments);
        if (prepare)
            prepare(event);
        prevented = dispatchAndReadDefault(dispatcher, event, flow);
    });
    return prevented;
}

bool EventRaising::dispatchSimpleEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                       bool cancelable)
{
    return raise(dispatcher, classes::zephyl_events_Event, type, bubbles, cancelable, {});
}

// The children of a node are walked with a list of the nodes being walked
// at each depth, not the machine stack: a subtree may be as deep as its
// content makes it. Each next sibling is read once the subtree before it
// has heard the event, as listeners may change the tree.
void EventRaising::dispatchSimpleEventToSubtree(EventDispatcherObject* dispatcher, razuvez::String* type,
                                                bool bubbles, bool cancelable, SObject* node)
{
    dispatchSimpleEvent(dispatcher, type, bubbles, cancelable);
    if (!node)
        return;
    EventFlow path(dispatcher->gc(), kEventFlowRoom);
    SObject* next = node->firstChild();
    for (;;) {
        if (next) {
            auto* object = static_cast<razuvez::VmObject*>(next->getScriptObject());
            if (EventDispatcherObject* childDispatcher = EventDispatcherObject::fromObject(object)) {
                dispatchSimpleEvent(childDispatcher, type, bubbles, cancelable);
                path.add(next);
                next = next->firstChild();
            } else {
                next = next->nextSibling();
            }
            continue;
        }
        if (path.isEmpty())
            break;
        // A node collected meanwhile ends the walk of its siblings.
        SObject* done = path.last();
        path.removeLast();
        next = done ? done->nextSibling() : nullptr;
    }
}

namespace {

// At the target alone, whatever the target's ancestors hear.
void dispatchAtTarget(EventDispatcherObject* dispatcher, EventObject* event, razuvez::VmObject* target)
{
    razuvez::VmObject* at = target ? target : dispatcher->eventTarget();
    event->setTarget(at);
    event->setCurrentTarget(at);
    event->setPhase(EventObject::kAtTarget);
    dispatcher->invokeListeners(event, false);
}

} // namespace

void EventRaising::dispatchTargetOnlyEvent(EventDispatcherObject* dispatcher, razuvez::String* type,
                                           razuvez::VmObject* target)
{
    EventFlow flow(dispatcher->gc(), kEventFlowRoom);
    if (!shouldRaise(dispatcher, type, flow))
        return;
    reported(dispatcher, [&] {
        EventObject* event = construct(dispatcher, classes::zephyl_events_Event, type, false, false, {});
        dispatchAtTarget(dispatcher, event, target);
    });
}

void EventRaising::dispatchThrottleEvent(EventDispatcherObject* dispatcher, razuvez::String* type,
                                         razuvez::String* state, razuvez::VmObject* target, double targetFrameRate)
{
    EventFlow flow(dispatcher->gc(), kEventFlowRoom);
    if (!shouldRaise(dispatcher, type, flow))
        return;
    reported(dispatcher, [&] {
        EventObject* event =
            construct(dispatcher, classes::zephyl_events_ThrottleEvent, type, false, false,
                      {state ? state->toAtom() : razuvez::nullObjectAtom, coreOf(dispatcher)->atomFromDouble(targetFrameRate)});
        dispatchAtTarget(dispatcher, event, target);
    });
}

bool EventRaising::dispatchTimerEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                      bool cancelable)
{
    const bool prevented = raise(dispatcher, classes::zephyl_events_TimerEvent, type, bubbles, cancelable, {});
    if (CorePlayer* player = coreOf(dispatcher)->player())
        player->clearUpdateAfterEvent();
    return prevented;
}

} // namespace coreplayer::api
