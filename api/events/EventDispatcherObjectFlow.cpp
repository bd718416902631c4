// The dispatch flow of an event: the display objects it travels through,
// the capture, at-target and bubbling phases with their stop rules, and
// the calling of each object's listeners in priority order.

#include <csetjmp>
#include <optional>

#include "api/ApiIndices.h"
#include "api/events/DispatcherListenerTable.h"
#include "api/events/EventDispatcherObject.h"
#include "api/events/EventObject.h"
#include "api/events/ListenerEntry.h"
#include "api/events/ListenerList.h"
#include "api/events/PriorityBucket.h"
#include "api/events/UncaughtErrorRouting.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/ObjectAccess.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/core/vm/ScriptTimeoutClock.h"
#include "player/display/SObject.h"
#include "player/net/security/SecurityContext.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/StackTrace.h"
#include "vm/core/String.h"
#include "vm/core/TryFrame.h"
#include "vm/exec/AotHelpers.h"
#include "vm/gc/TelemetrySpan.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrUnhandledEvent = 2044;
constexpr int32_t kErrDispatchRecursion = 2094;
bool isA(razuvez::VmObject* object, uint32_t classId)
{
    auto* classObject =
        static_cast<razuvez::ClassClosure*>(PlayerToplevel::from(object->toplevel())->apiClass(classId));
    return object->traits()->isSubtypeOf(classObject->instanceTraits());
}

razuvez::VmObject* scriptObjectOf(const SObject* node)
{
    return node ? static_cast<razuvez::VmObject*>(node->getScriptObject()) : nullptr;
}

// Both ways: each context's code may reach the other's objects.
bool mutualAccess(const AccessContext* a, const AccessContext* b)
{
    if (a == b)
        return true;
    return a && b && a->mayAccess(b) && b->mayAccess(a);
}

const AccessContext* accessOf(const SecurityContext* context) { return context; }

// The sandbox of the code that made the node's script object.
const AccessContext* accessOf(const SObject* node)
{
    EventDispatcherObject* dispatcher = EventDispatcherObject::fromObject(scriptObjectOf(node));
    return dispatcher ? accessOf(dispatcher->securityContext()) : nullptr;
}

bool hostsNativeView(const SObject* node)
{
    EventDispatcherObject* dispatcher = EventDispatcherObject::fromObject(scriptObjectOf(node));
    return dispatcher && dispatcher->isInternalView();
}

// A listener's code reaches what its own sandbox may script.
bool mayReach(const ListenerEntry* entry, const AccessContext* target)
{
    PlayerCodeContext* code = entry->codeContext();
    const AccessContext* own = code ? accessOf(code->securityContext()) : nullptr;
    return own == target || (own && own->mayAccess(target));
}

SObject* rootOf(SObject* node)
{
    while (node->parent())
        node = node->parent();
    return node;
}

} // namespace

bool EventDispatcherObject::canDispatchEvents(PlayerVmCore* core)
{
    CorePlayer* player = core ? core->player() : nullptr;
    if (!player || player->life().tearingDown || player->life().aborting)
        return false;
    return player->vmCore() == core && !core->gc()->isSweeping();
}

// The node of the events' target: the dispatcher's own, or that of the
// display object it dispatches for.
SObject* EventDispatcherObject::targetNode()
{
    if (!m_target)
        return coreNode();
    EventDispatcherObject* target = fromObject(m_target);
    return target ? target->coreNode() : nullptr;
}

bool EventDispatcherObject::isOnStage()
{
    SObject* node = targetNode();
    return node && targetIsA(classes::zephyl_display_DisplayObject) && node->onStage();
}

// The flow ends at the stage's root for an object on a stage; elsewhere at
// the highest ancestor reached through script objects whose code shares
// access both ways. Nodes join while their code and the target's share
// access; a host of a native view is the last to join, so that the runtime's
// own objects keep what happens in the view to themselves.
void EventDispatcherObject::buildEventFlow(EventFlow& flow)
{
    SObject* node = targetNode();
    if (!node)
        return;
    const AccessContext* context = accessOf(node);
    SObject* stop = node;
    if (isOnStage()) {
        stop = rootOf(node);
    } else {
        for (SObject* up = node->parent(); up && scriptObjectOf(up) && mutualAccess(accessOf(up), context);
             up = up->parent())
            stop = up;
    }
    for (SObject* at = node; at; at = at->parent()) {
        if (!scriptObjectOf(at) || !mutualAccess(accessOf(at), context))
            break;
        flow.add(at);
        if (at == stop || hostsNativeView(at))
            break;
    }
}

bool EventDispatcherObject::hasListenersOnFlow(razuvez::String* type, bool checkAccess, EventFlow& flow)
{
    if (!targetIsA(classes::zephyl_display_DisplayObject))
        return hasListenersFor(type, checkAccess);
    buildEventFlow(flow);
    if (EventDispatcherObject* application = fromObject(playerCore()->applicationObject());
        application && application->hasListenersFor(type, checkAccess))
        return true;
    for (uint32_t i = 0; i < flow.length(); ++i) {
        EventDispatcherObject* dispatcher = fromObject(scriptObjectOf(flow.get(i)));
        if (dispatcher && dispatcher->hasListenersFor(type, checkAccess))
            return true;
    }
    return false;
}

bool EventDispatcherObject::dispatchEvent(razuvez::VmObject* self, EventObject* event, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (!event)
        razuvez::aotThrowNullReference(env);
    if (event->target()) {
        const razuvez::Atom copy = frame.callProperty(frame.publicName("clone"), event->toAtom());
        event = razuvez::isObjectAtom(copy) && !razuvez::isNull(copy) ? static_cast<EventObject*>(razuvez::atomObject(copy))
                                                                      : nullptr;
    }
    return dispatchEventFunction(static_cast<EventDispatcherObject*>(self), event, env);
}

bool EventDispatcherObject::dispatchEventFunction(EventDispatcherObject* self, EventObject* event,
                                                  razuvez::MethodEnv* env)
{
    requireArgument(event, "event", env);
    if (event->target() || !canDispatchEvents(self->playerCore()) || !event->type())
        return true;
    EventFlow flow(self->gc(), kEventFlowRoom);
    if (!self->hasListenersOnFlow(event->type(), true, flow)) {
        self->reportUnhandledEvent(event);
        return true;
    }
    self->dispatchThroughFlow(event, flow);
    return !event->defaultPrevented();
}

// An error, or a status of level "error", that nobody on the flow hears
// goes to the console; a script error its getters raise ends the report.
void EventDispatcherObject::reportUnhandledEvent(EventObject* event)
{
    PlayerVmCore* core = playerCore();
    razuvez::TryFrame frame;
    frame.enter(core);
    if (setjmp(frame.jmpbuf()) == 0) {
        writeUnhandledEventReport(event);
        frame.leave();
        return;
    }
    frame.resumeInCatch();
    frame.leave();
}

void EventDispatcherObject::writeUnhandledEventReport(EventObject* event)
{
    PlayerVmCore* core = playerCore();
    razuvez::Toplevel* top = VmObject::toplevel();
    auto read = [&](razuvez::Atom object, const char* name) {
        return top->getPublicProperty(object, core->internCString(name));
    };
    auto isErrorLevel = [&](razuvez::Atom level) {
        return razuvez::isStringAtom(level) && razuvez::atomString(level)->equalsLatin1("error");
    };
    if (isA(event, classes::zephyl_events_ErrorEvent)) {
        const razuvez::Atom text = read(event->toAtom(), "text");
        if (razuvez::isStringAtom(text))
            writeUnhandledLine(event, event->type(), " text=", razuvez::atomString(text));
    }
    if (isA(event, classes::zephyl_events_StatusEvent) && isErrorLevel(read(event->toAtom(), "level"))) {
        const razuvez::Atom code = read(event->toAtom(), "code");
        writeUnhandledLine(event, core->internCString("StatusEvent"), " level=error, code=",
                           razuvez::isStringAtom(code) ? razuvez::atomString(code) : nullptr);
    }
    if (isA(event, classes::zephyl_events_NetStatusEvent)) {
        const razuvez::Atom info = read(event->toAtom(), "info");
        if (razuvez::isObjectAtom(info) && !razuvez::isNull(info) && isErrorLevel(read(info, "level"))) {
            const razuvez::Atom code = read(info, "code");
            writeUnhandledLine(event, core->internCString("NetStatusEvent"), " level=error, code=",
                               razuvez::isStringAtom(code) ? razuvez::atomString(code) : nullptr);
        }
    }
}

// Message 2044 naming what went unhandled, the detail, and the stack that
// made the dispatcher when one was kept; an uncaught-error listener of the
// loaders that prevents the event's default takes the line over.
void EventDispatcherObject::writeUnhandledLine(EventObject* event, razuvez::String* what, const char* label,
                                               razuvez::String* detail)
{
    if (!UncaughtErrorRouting::dispatchUncaughtErrorEvent(this, event->toAtom()))
        return;
    PlayerVmCore* core = playerCore();
    razuvez::String* line = core->formatErrorMessage(kErrUnhandledEvent, {what});
    line = core->concatStrings(line, core->newStringLatin1CString(label));
    if (detail)
        line = core->concatStrings(line, detail);
    if (m_creationStack) {
        line = core->concatStrings(line, core->newStringLatin1CString("\n"));
        line = core->concatStrings(line, m_creationStack->format(core));
    }
    core->trace(line);
}

bool EventDispatcherObject::stageTarget(razuvez::VmObject* object) { return object && isA(object, classes::zephyl_display_Stage); }

void EventDispatcherObject::dispatchThroughFlow(EventObject* event, EventFlow& flow)
{
    razuvez::VmObject* target = eventTarget();
    event->setTarget(target);
    if (!targetIsA(classes::zephyl_display_DisplayObject)) {
        event->setPhase(EventObject::kAtTarget);
        event->setCurrentTarget(target);
        invokeListeners(event, false);
        return;
    }
    if (flow.length() == 0)
        return;
    if (m_dispatchDepth >= player()->versions().maxCallDepth) {
        if (m_recursionReported)
            return;
        m_recursionReported = true;
        VmObject::toplevel()->throwError(kErrDispatchRecursion);
    }
    ++m_dispatchDepth;
    event->setPhase(EventObject::kCapturing);
    const uint32_t last = flow.length() - 1;
    // A keyboard event reaches the application first and last, unless a
    // native view's host took it.
    EventDispatcherObject* application = fromObject(playerCore()->applicationObject());
    if (!isA(event, classes::zephyl_events_KeyboardEvent) || hostsNativeView(flow.get(last)))
        application = nullptr;
    bool stopped = false;
    if (application) {
        event->setCurrentTarget(application->eventTarget());
        application->invokeListeners(event, false);
        stopped = event->stopped();
    }
    // An event at the stage reaches the stage's capture listeners first.
    razuvez::VmObject* only = flow.length() == 1 ? scriptObjectOf(flow.get(0)) : nullptr;
    if (!stopped && only && stageTarget(only) && isOnStage()) {
        event->setCurrentTarget(only);
        invokeListeners(event, true);
        stopped = event->stopped();
    }
    if (!stopped)
        runPhase(event, flow, last, 1, false);
    if (!event->stopped()) {
        event->setPhase(EventObject::kAtTarget);
        event->setCurrentTarget(target);
        invokeListeners(event, stageTarget(target));
    }
    if (!event->stopped() && event->bubbles()) {
        event->setPhase(EventObject::kBubbling);
        runPhase(event, flow, 1, last, true);
    }
    // The phase stays: the application's own listeners hear the end.
    if (application && !event->stopped()) {
        event->setCurrentTarget(application->eventTarget());
        application->invokeListeners(event, false);
    }
    --m_dispatchDepth;
    m_recursionReported = false;
}

// The ancestors between the two flow positions, in the phase's order;
// nodes collected or without a script object are passed over.
void EventDispatcherObject::runPhase(EventObject* event, EventFlow& flow, uint32_t first, uint32_t last,
                                     bool ascending)
{
    if (first < 1 || last < 1)
        return;
    const int32_t step = ascending ? 1 : -1;
    for (int32_t i = int32_t(first); ascending ? i <= int32_t(last) : i >= int32_t(last); i += step) {
        EventDispatcherObject* dispatcher = fromObject(scriptObjectOf(flow.get(uint32_t(i))));
        if (!dispatcher)
            continue;
        event->setCurrentTarget(dispatcher);
        dispatcher->invokeListeners(event, stageTarget(dispatcher));
        if (event->stopped())
            return;
    }
}

// At the stage, an event of another object reaches only the listeners whose
// code may reach the target's code: the stage hears every sandbox's events.
void EventDispatcherObject::invokeListeners(EventObject* event, bool currentTargetIsStage)
{
    const bool filtered = currentTargetIsStage && event->target() != event->currentTarget();
    EventDispatcherObject* target = filtered ? fromObject(event->target()) : nullptr;
    callListeners(event, ".as.event", ListenerErrors::kReport, filtered,
                  target ? accessOf(target->securityContext()) : nullptr);
}

// What they raise is dropped: an error of an uncaught-error listener would
// only come back to them.
void EventDispatcherObject::invokeUncaughtErrorListeners(EventObject* event)
{
    callListeners(event, ".as.eventdispatcheruncaughterror", ListenerErrors::kDiscard, false, nullptr);
}

void EventDispatcherObject::callListeners(EventObject* event, const char* spanName, ListenerErrors errors,
                                          bool filtered, const AccessContext* targetContext)
{
    DispatcherListenerTable* table = m_listenerTable;
    if (!event->type() || !table)
        return;
    const bool capture = event->phase() == EventObject::kCapturing;
    const uint32_t buckets = table->bucketCount(capture);
    if (buckets == 0)
        return;
    TVgc::TelemetrySpan span(spanName, player()->telemetry());
    // Buckets inserted meanwhile shift the ones above them: each position is
    // read when it is reached.
    for (uint32_t position = buckets; position-- > 0;) {
        const int32_t priority = table->bucketAt(capture, position)->priority();
        ListenerList* list = findListenerList(event->type(), capture, priority, false, true);
        const uint32_t length = list ? list->length() : 0;
        for (uint32_t i = 0; i < length; ++i) {
            ListenerEntry* entry = list->at(i);
            if (filtered && !mayReach(entry, targetContext))
                continue;
            if (razuvez::VmObject* listener = entry->liveListener())
                callListener(listener, event, errors);
            if (event->stoppedImmediately() || m_listenerTable != table)
                return;
        }
    }
}

// In its listener's code context and a try frame of its own: what the
// listener raised is reported and the dispatch goes on. Each listener's
// time limit starts with its call, inside the run of script that holds one.
void EventDispatcherObject::callListener(razuvez::VmObject* listener, EventObject* event, ListenerErrors errors)
{
    PlayerVmCore* core = playerCore();
    ScriptTimeoutClock& timeLimit = core->scriptTimeoutClock();
    if (timeLimit.isArmed() && !timeLimit.isPaused())
        core->armScriptTimeout();
    razuvez::CodeContext* context = listener->functionCodeContext();
    razuvez::TryFrame frame;
    frame.enter(core);
    if (setjmp(frame.jmpbuf()) == 0) {
        std::optional<CodeContextScope> scope;
        if (context)
            scope.emplace(core, PlayerCodeContext::from(context));
        razuvez::Atom argv[2] = {razuvez::nullObjectAtom, event->toAtom()};
        listener->call(1, argv);
        scope.reset();
        frame.leave();
        return;
    }
    razuvez::ExceptionRecord* record = core->currentException();
    frame.resumeInCatch();
    frame.leave();
    if (errors == ListenerErrors::kDiscard)
        return;
    // An uncaught error of the dispatcher's movie: its loaders hear of it.
    std::optional<CodeContextScope> reporting;
    if (m_codeContext)
        reporting.emplace(core, m_codeContext);
    core->reportUncaughtError(record, VmObject::toplevel());
}

} // namespace coreplayer::api
