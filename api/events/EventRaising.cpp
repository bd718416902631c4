#include "api/events/EventRaising.h"

#include <csetjmp>
#include <string_view>
#include <vector>

#include "api/ApiIndices.h"
#include "api/events/EventObject.h"
#include "api/events/ResponseHeaderScripts.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/SObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmCore.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/exec/DispatchTable.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/TryFrame.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer::api {

namespace {

PlayerVmCore* coreOf(EventDispatcherObject* dispatcher) { return static_cast<PlayerVmCore*>(dispatcher->core()); }

std::string_view beforeQuery(std::string_view url) { return url.substr(0, url.find('?')); }

// The environment EventDispatcher's instances run the private method in.
razuvez::MethodEnv* httpStatusMethodEnv(EventDispatcherObject* dispatcher)
{
    return ownMethodEnv(dispatcher->toplevel(), classes::zephyl_events_EventDispatcher,
                        methods::zephyl_events_EventDispatcher_private_dispatchHttpStatusEvent);
}

} // namespace

bool EventRaising::redirected(razuvez::String* requestUrl, razuvez::String* responseUrl)
{
    if (!requestUrl || !responseUrl)
        return false;
    const razuvez::StringUtf8View request(requestUrl);
    const razuvez::StringUtf8View response(responseUrl);
    return beforeQuery({request.c_str(), size_t(request.length())})
           != beforeQuery({response.c_str(), size_t(response.length())});
}

void EventRaising::dispatchHttpStatusEventThroughScript(EventDispatcherObject* dispatcher, int32_t status,
                                                        razuvez::String* requestUrl, razuvez::String* responseUrl,
                                                        razuvez::String* headers)
{
    razuvez::MethodEnv* env = httpStatusMethodEnv(dispatcher);
    const bool wasRedirected = redirected(requestUrl, responseUrl);
    reported(dispatcher, [&] {
        ResponseHeaderScripts::dispatchHttpStatusEvent(dispatcher, uint32_t(status), wasRedirected, responseUrl,
                                                       headers, env);
    }, false);
}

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

namespace {

EventDispatcherObject* dispatcherOfNode(const SObject* node)
{
    return EventDispatcherObject::fromObject(static_cast<razuvez::VmObject*>(node->getScriptObject()));
}

// Who could hear an event of one type that a subtree's nodes are sent: a
// node's own listeners, an ancestor's capture listeners, and for a bubbling
// event any listener of an ancestor, or the application object's. Deep
// subtrees would otherwise build each node's whole flow only to find it
// silent.
class SubtreeHearing {
public:
    SubtreeHearing(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles) : m_type(type), m_bubbles(bubbles)
    {
        EventDispatcherObject* application = EventDispatcherObject::fromObject(coreOf(dispatcher)->applicationObject());
        m_applicationListens = application && application->hasListenersFor(type, false);
    }

    // Whether an event passing through the node on its way down is heard there.
    bool heardPassing(const SObject* node) const
    {
        EventDispatcherObject* dispatcher = dispatcherOfNode(node);
        return dispatcher
            && (dispatcher->hasPhaseListenersFor(m_type, true) || (m_bubbles && dispatcher->hasPhaseListenersFor(m_type, false)));
    }

    bool heardAboveChildrenOf(const SObject* parent) const
    {
        if (m_applicationListens)
            return true;
        for (const SObject* at = parent; at; at = at->parent()) {
            if (heardPassing(at))
                return true;
        }
        return false;
    }

    bool heardByItself(const SObject* node) const
    {
        EventDispatcherObject* dispatcher = dispatcherOfNode(node);
        return dispatcher && dispatcher->hasListenersFor(m_type, false);
    }

private:
    razuvez::String* m_type;
    bool m_bubbles;
    bool m_applicationListens = false;
};

// Whether anything above one level of the walk hears its nodes' events,
// as of the sending that ran last: a listener may register others anywhere.
struct LevelHearing {
    bool heard;
    uint32_t sending;
};

} // namespace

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
    const SubtreeHearing hearing(dispatcher, type, bubbles);
    uint32_t sendings = 1;
    EventFlow path(dispatcher->gc(), kEventFlowRoom);
    // For the children of node, then of each node on the path.
    std::vector<LevelHearing> levels{{false, 0}};
    SObject* next = node->firstChild();
    for (;;) {
        if (next) {
            if (EventDispatcherObject* childDispatcher = dispatcherOfNode(next)) {
                LevelHearing& level = levels.back();
                if (level.sending != sendings)
                    level = {hearing.heardAboveChildrenOf(next->parent()), sendings};
                if (level.heard || hearing.heardByItself(next)) {
                    dispatchSimpleEvent(childDispatcher, type, bubbles, cancelable);
                    ++sendings;
                    // Worked out again, after what the listeners did.
                    levels.push_back({false, 0});
                } else {
                    // Silent above and silent here: silent for the children.
                    levels.push_back({false, sendings});
                }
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
        levels.pop_back();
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

bool EventRaising::dispatchProgressEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                         bool cancelable, uint64_t bytesLoaded, uint64_t bytesTotal)
{
    PlayerVmCore* core = coreOf(dispatcher);
    const bool output = type && type->equalsLatin1("outputProgress");
    return raise(dispatcher, output ? classes::zephyl_events_OutputProgressEvent : classes::zephyl_events_ProgressEvent,
                 type, bubbles, cancelable,
                 {core->atomFromDouble(double(bytesLoaded)), core->atomFromDouble(double(bytesTotal))});
}

bool EventRaising::dispatchHTTPStatusEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                           bool cancelable, int32_t status, razuvez::String* requestUrl,
                                           razuvez::String* responseUrl)
{
    return raise(dispatcher, classes::zephyl_events_HTTPStatusEvent, type, bubbles, cancelable,
                 {razuvez::VmCore::atomFromInt32(status), razuvez::booleanAtom(redirected(requestUrl, responseUrl))});
}

bool EventRaising::dispatchAccelerometerEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                              bool cancelable, double x, double y, double z, double timestamp)
{
    PlayerVmCore* core = coreOf(dispatcher);
    return raise(dispatcher, classes::zephyl_events_AccelerometerEvent, type, bubbles, cancelable,
                 {core->atomFromDouble(timestamp), core->atomFromDouble(x), core->atomFromDouble(y),
                  core->atomFromDouble(z)});
}

bool EventRaising::dispatchDeviceRotationEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                               bool cancelable, razuvez::VmObject* quaternion, double roll,
                                               double pitch, double yaw, double timestamp)
{
    PlayerVmCore* core = coreOf(dispatcher);
    return raise(dispatcher, classes::zephyl_events_DeviceRotationEvent, type, bubbles, cancelable,
                 {core->atomFromDouble(timestamp), core->atomFromDouble(roll), core->atomFromDouble(pitch),
                  core->atomFromDouble(yaw), quaternion ? quaternion->toAtom() : razuvez::nullObjectAtom});
}

bool EventRaising::acceptsEventsReduced(EventDispatcherObject* dispatcher)
{
    CorePlayer* player = coreOf(dispatcher)->player();
    return player && !player->life().tearingDown && !player->life().aborting;
}

bool EventRaising::dispatchStageOrientationEvent(EventDispatcherObject* dispatcher, razuvez::String* type,
                                                 bool bubbles, bool cancelable, razuvez::String* beforeOrientation,
                                                 razuvez::String* afterOrientation)
{
    if (!type || !acceptsEventsReduced(dispatcher))
        return false;
    EventFlow flow(dispatcher->gc(), kEventFlowRoom);
    if (!dispatcher->hasListenersOnFlow(type, false, flow))
        return false;
    bool prevented = false;
    reported(dispatcher, [&] {
        EventObject* event = construct(dispatcher, classes::zephyl_events_StageOrientationEvent, type, bubbles,
                                       cancelable,
                                       {beforeOrientation ? beforeOrientation->toAtom() : razuvez::nullObjectAtom,
                                        afterOrientation ? afterOrientation->toAtom() : razuvez::nullObjectAtom});
        dispatcher->dispatchThroughFlow(event, flow);
        prevented = event->defaultPrevented();
    });
    return prevented;
}

bool EventRaising::dispatchPermissionEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                           bool cancelable, razuvez::String* status)
{
    if (!type || !EventDispatcherObject::canDispatchEvents(coreOf(dispatcher)))
        return false;
    bool prevented = false;
    reported(dispatcher, [&] {
        EventFlow flow(dispatcher->gc(), kEventFlowRoom);
        if (!dispatcher->hasListenersOnFlow(type, false, flow))
            return;
        EventObject* event = construct(dispatcher, classes::zephyl_events_PermissionEvent, type, bubbles, cancelable,
                                       {status ? status->toAtom() : razuvez::nullObjectAtom});
        prevented = dispatchAndReadDefault(dispatcher, event, flow);
    });
    return prevented;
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
