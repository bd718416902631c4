// The script half of the application object's events: invocations kept and
// heard again by listeners that come late, the user's presence checked on
// a timer while "userIdle" listeners exist, network changes coalesced into
// one "networkChange".

#include <csetjmp>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <variant>

#include "api/ApiIndices.h"
#include "api/desktop/NativeApplicationObject.h"
#include "api/events/EventObject.h"
#include "api/events/EventRaising.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotHelpers.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;

// Event types are compared as whole strings by isType, and the same constants name the events
// sent, so one spelling serves both directions.
constexpr const char* kInvoke = "invoke";
constexpr const char* kBrowserInvoke = "browserInvoke";
constexpr const char* kUserIdle = "userIdle";
constexpr const char* kUserPresent = "userPresent";
constexpr const char* kNetworkChange = "networkChange";
constexpr const char* kTimer = "timer";
constexpr const char* kKeyDown = "keyDown";
// The priority of the application's own key listeners: after every other.
constexpr int32_t kLastPriority = INT32_MIN;
// The index a menu is asked a key equivalent at: its whole tree.
constexpr int32_t kWholeMenu = -1;

// The places of a replay record's elements.
enum ReplayField : uint32_t { kReplayTimer, kReplayType, kReplayListener, kReplayCapture, kReplayPriority,
                              // The last entry is no field but their number, seven. It sizes the
                              // array that addEventListener fills, so a new field goes before it,
                              // and the initializer there must keep this order.
                              kReplayWeak, kReplayEvents, kReplayFields };

// A null type matches no name, so callers can pass a script's argument on unchecked and leave null
// to the base dispatcher.
bool isType(razuvez::String* type, const char* name)
{
    return type && type->equalsLatin1(name);
}

// The two types that are kept and replayed. addEventListener and dispatchEvent both ask here, so
// what is queued and what triggers a replay stay the same set.
bool isInvocation(razuvez::String* type) { return isType(type, kInvoke) || isType(type, kBrowserInvoke); }

// Interning gives one String per spelling, so the repeated use of a name adds no further strings.
Atom text(CompiledFrame& frame, const char* value) { return frame.core()->internCString(value)->toAtom(); }

// The Array class is taken from the frame's toplevel, and the Array starts with no elements, ready
// for push.
razuvez::ArrayObject* newArray(CompiledFrame& frame) { return razuvez::ArrayClass::of(frame.toplevel())->newArray(0); }

// Null stays null. Callers that use the answer without a check rely on the two Arrays instanceInit
// stores.
razuvez::ArrayObject* asArray(razuvez::VmObject* object) { return object ? object->asArrayObject() : nullptr; }

// new Timer(delay, repeatCount), its "timer" heard by the application's
// method and started.
Atom startTimer(CompiledFrame& frame, NativeApplicationObject* app, double delayMs, int32_t repeatCount,
                uint32_t handler)
{
    // The class and its methods are reached as script objects, so the timer is an ordinary script
    // Timer. A repeatCount of 0 lets it run until it is stopped; 1 makes it fire once.
    const Atom timerClass = PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_utils_Timer)->toAtom();
    const Atom timer = frame.construct(timerClass, frame.toAtom(delayMs), frame.toAtom(repeatCount));
    // The handler is a method index of the application class, bound to this application, so the
    // method gets its receiver when the timer calls it.
    razuvez::VmObject* listener =
        boundMethod(frame.toplevel(), classes::zephyl_desktop_NativeApplication, handler, app->toAtom());
    // The listener is added before the start, so no firing can pass unheard.
    frame.callProperty(frame.publicName("addEventListener"), timer, text(frame, kTimer), listener->toAtom());
    frame.callProperty(frame.publicName("start"), timer);
    return timer;
}

void dispatchPlain(CompiledFrame& frame, NativeApplicationObject* app, const char* type)
{
    // The two false values make an event that neither bubbles nor can be cancelled. It is sent
    // through the public dispatchEvent property rather than a direct C++ call, so it takes the
    // same path as a script's own dispatch.
    const Atom eventClass = PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_events_Event)->toAtom();
    const Atom event = frame.construct(eventClass, text(frame, type), razuvez::falseAtom, razuvez::falseAtom);
    frame.callProperty(frame.publicName("dispatchEvent"), app->toAtom(), event);
}

} // namespace

// Calls that come from the player rather than from script bring no environment. This finds the one
// of a method of the application class, which a CompiledFrame needs.
razuvez::MethodEnv* NativeApplicationObject::methodEnv(uint32_t methodIndex)
{
    return ownMethodEnv(toplevel(), classes::zephyl_desktop_NativeApplication, methodIndex);
}

Atom NativeApplicationObject::instanceInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    auto* app = static_cast<NativeApplicationObject*>(self);
    // Both Arrays are in place before the super constructor runs, because addEventListener and
    // dispatchEvent push into them without a null check.
    app->store(&app->m_queuedEvents, newArray(frame));
    app->store(&app->m_replays, newArray(frame));
    constructSuper(env, self->toAtom(), {});
    // The closure is kept in a field so that callNetworkChangeClosure can call the private method
    // later without binding it again.
    app->store(&app->m_networkChangeClosure,
               boundMethod(frame.toplevel(), classes::zephyl_desktop_NativeApplication,
                           methods::zephyl_desktop_NativeApplication_private_onNetworkChange, self->toAtom()));
    // The same key event is heard in both phases, by one handler each. The lowest priority lets
    // other listeners of the same phase go first, and one that prevents the default keeps the key
    // from the menus, since both handlers test for that.
    for (const auto& [handler, capture] : {std::pair{methods::zephyl_desktop_NativeApplication_private__onKeyDownCapture, true},
                                           std::pair{methods::zephyl_desktop_NativeApplication_private__onKeyDownBubble, false}}) {
        razuvez::VmObject* listener =
            boundMethod(frame.toplevel(), classes::zephyl_desktop_NativeApplication, handler, self->toAtom());
        frame.callProperty(frame.publicName("addEventListener"), self->toAtom(), text(frame, kKeyDown),
                           listener->toAtom(), frame.toAtom(capture), frame.toAtom(kLastPriority), razuvez::falseAtom);
    }
    return razuvez::undefinedAtom;
}

Atom NativeApplicationObject::onKeyDownCapture(NativeApplicationObject* self, EventObject* event,
                                               razuvez::MethodEnv* env)
{
    // A null event raises the script's null reference error instead of being read below.
    if (!event)
        razuvez::aotThrowNullReference(env);
    if (event->defaultPrevented())
        return razuvez::undefinedAtom;
    CompiledFrame frame(env);
    PlayerToplevel* toplevel = PlayerToplevel::from(frame.toplevel());
    const Atom app = self->toAtom();
    const razuvez::Multiname supportsMenu = frame.publicName("supportsMenu");
    const razuvez::Multiname menuName = frame.publicName("menu");
    Atom menu = razuvez::nullObjectAtom;
    // Support is asked of the classes, the menu of the instances. The application's menu wins
    // where the platform has one; otherwise the active window's menu is used, if there is such a
    // window and windows support menus. With neither, menu stays null and the key goes on.
    if (frame.toBoolean(frame.getProperty(supportsMenu, toplevel->apiClass(classes::zephyl_desktop_NativeApplication)->toAtom()))) {
        menu = frame.getProperty(menuName, app);
    } else {
        const Atom window = frame.getProperty(frame.publicName("activeWindow"), app);
        if (!razuvez::isNullOrUndefined(window)
            && frame.toBoolean(frame.getProperty(supportsMenu, toplevel->apiClass(classes::zephyl_display_NativeWindow)->toAtom())))
            menu = frame.getProperty(menuName, window);
    }
    // The null test comes first, since atomObject needs an object atom. An event no menu took is
    // left untouched and travels on to its target.
    if (razuvez::isNullOrUndefined(menu)
        || !menuPerformKeyEquivalent(self, razuvez::atomObject(menu), event, env))
        return razuvez::undefinedAtom;
    // A key that served as a shortcut ends here: the default is prevented, which also makes
    // onKeyDownBubble pass it by, and the stopped propagation keeps it from the targets further
    // down.
    frame.callProperty(frame.publicName("preventDefault"), event->toAtom());
    frame.callProperty(frame.publicName("stopPropagation"), event->toAtom());
    return razuvez::undefinedAtom;
}

Atom NativeApplicationObject::onKeyDownBubble(NativeApplicationObject* self, EventObject* event,
                                              razuvez::MethodEnv* env)
{
    if (!event)
        razuvez::aotThrowNullReference(env);
    // An event already prevented was taken by a menu or refused by a listener, so it is not
    // offered a second time.
    if (!event->defaultPrevented())
        performKeyEquivalent(self, event, env);
    return razuvez::undefinedAtom;
}

// Asks the menu's script method performKeyEquivalent and turns an error thrown there into "not
// taken", so that a failing menu does not stop the key event.
bool NativeApplicationObject::menuPerformKeyEquivalent(NativeApplicationObject*, razuvez::VmObject* menu,
                                                       EventObject* event, razuvez::MethodEnv* env)
{
    razuvez::VmCore* core = env->core();
    // Set before setjmp and changed only after the call has returned, so the catch path finds it
    // still false.
    bool taken = false;
    razuvez::TryFrame guard;
    guard.enter(core);
    if (setjmp(guard.jmpbuf()) == 0) {
        CompiledFrame frame(env);
        const Atom answer = frame.callProperty(frame.publicName("performKeyEquivalent"),
                                               menu ? menu->toAtom() : razuvez::nullObjectAtom,
                                               event ? event->toAtom() : razuvez::nullObjectAtom,
                                               frame.toAtom(kWholeMenu));
        // Only the false atom itself counts as a refusal; any other answer, undefined included,
        // means the key was taken.
        taken = answer != razuvez::falseAtom;
        guard.leave();
    } else {
        // The frame must be put back into its catch state before it is left. The exception is then
        // dropped, not raised again.
        guard.resumeInCatch();
        guard.leave();
    }
    return taken;
}

Atom NativeApplicationObject::addEventListener(NativeApplicationObject* self, razuvez::String* type,
                                               razuvez::VmObject* listener, bool useCapture, int32_t priority,
                                               bool useWeakReference, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    // A listener for invocations gets two things: a record with the invocations so far, replayed
    // to it alone, and the ordinary registration at the end, for those still to come.
    if (isInvocation(type)) {
        razuvez::ArrayObject* record = newArray(frame);
        razuvez::ArrayObject* queued = asArray(self->m_queuedEvents);
        razuvez::ArrayObject* copy = newArray(frame);
        // The events are copied now because the queue goes on growing. An invocation that arrives
        // before the timer fires reaches the listener directly, and reading the live queue would
        // then replay it as well. With two events kept and a third arriving meanwhile, the replay
        // holds two.
        for (uint32_t i = 0; queued && i < queued->getLength(); ++i) {
            const Atom event = queued->getByIndex(i);
            copy->push(&event, 1);
        }
        // A delay of 0 and one repeat put the replay off until the timer fires, so the listener is
        // not called from inside addEventListener. The timer also serves as the record's key.
        const Atom timer = startTimer(frame, self, 0, 1, methods::zephyl_desktop_NativeApplication_private_onReplayTimer);
        const Atom fields[kReplayFields] = {timer,
                                            type->toAtom(),
                                            listener ? listener->toAtom() : razuvez::nullObjectAtom,
                                            razuvez::booleanAtom(useCapture),
                                            razuvez::intAtom(priority),
                                            razuvez::booleanAtom(useWeakReference),
                                            copy->toAtom()};
        // The elements go in by the order of ReplayField, and replay reads them back by those
        // names.
        record->push(fields, kReplayFields);
        const Atom kept = record->toAtom();
        asArray(self->m_replays)->push(&kept, 1);
    } else if (isType(type, kUserIdle)) {
        // Only the first "userIdle" listener starts the timer; later ones raise the count alone.
        // The threshold is in seconds and the timer's delay in milliseconds: 300 becomes 300000.
        // The timer repeats without end, and checkPresence adjusts its delay at each firing.
        if (self->m_presenceListeners == 0) {
            const Atom timer = startTimer(frame, self, double(self->m_idleThreshold) * 1000, 0,
                                          methods::zephyl_desktop_NativeApplication_private_onCheckForPresenceChange);
            self->store(&self->m_presenceTimer, razuvez::atomObject(timer));
        }
        ++self->m_presenceListeners;
    }
    // Reached for every type, so the special cases above add to the ordinary registration and do
    // not replace it.
    EventDispatcherObject::addEventListener(self, type, listener, useCapture, priority, useWeakReference, env);
    return razuvez::undefinedAtom;
}

Atom NativeApplicationObject::removeEventListener(NativeApplicationObject* self, razuvez::String* type,
                                                  razuvez::VmObject* listener, bool useCapture, razuvez::MethodEnv* env)
{
    if (isType(type, kUserIdle)) {
        --self->m_presenceListeners;
        // The last listener takes the timer with it. The field is cleared too, because
        // checkPresence reads it to see whether a next check is wanted.
        if (self->m_presenceListeners == 0 && self->m_presenceTimer) {
            CompiledFrame frame(env);
            frame.callProperty(frame.publicName("stop"), self->m_presenceTimer->toAtom());
            self->store(&self->m_presenceTimer, nullptr);
        }
        // A removal with no listener counted would leave -1. The next addEventListener would then
        // not find 0 and would start no timer, so the count is held at zero.
        if (self->m_presenceListeners < 0)
            self->m_presenceListeners = 0;
    }
    EventDispatcherObject::removeEventListener(self, type, listener, useCapture, env);
    return razuvez::undefinedAtom;
}

bool NativeApplicationObject::dispatchEvent(NativeApplicationObject* self, EventObject* event, razuvez::MethodEnv* env)
{
    // An invocation is kept before it is dispatched, so it is in the queue even if a listener
    // throws. While a replay runs, m_replaying keeps invocations sent through here from being
    // added. Other types, and a null event, go straight to the base class.
    if (!self->m_replaying && event && isInvocation(event->type())) {
        const Atom kept = event->toAtom();
        asArray(self->m_queuedEvents)->push(&kept, 1);
    }
    return EventDispatcherObject::dispatchEvent(self, event, env);
}

// The replay's timer fired: a dispatcher standing for the application
// hears the kept invocations, in order, with the listener alone.
Atom NativeApplicationObject::onReplayTimer(NativeApplicationObject* self, razuvez::VmObject* event,
                                            razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    // The handler is shared by all replays; the event's target tells which timer fired.
    const Atom timer = static_cast<EventObject*>(event)->target()->toAtom();
    razuvez::ArrayObject* replays = asArray(self->m_replays);
    for (uint32_t i = 0; i < replays->getLength(); ++i) {
        razuvez::ArrayObject* record = asArray(razuvez::atomObject(replays->getByIndex(i)));
        // Atoms of the same object are equal, so this compares identity. Each record has a timer
        // of its own, and at most one matches.
        if (record->getByIndex(kReplayTimer) != timer)
            continue;
        // The record goes first: a listener that throws leaves none behind.
        replays->removeAt(int32_t(i));
        // The loop ends after this call, so neither the removal above nor records that the
        // listener adds during the replay can upset the index.
        self->replay(frame, record);
        break;
    }
    return razuvez::undefinedAtom;
}

void NativeApplicationObject::replay(CompiledFrame& frame, razuvez::ArrayObject* record)
{
    const Atom dispatcherClass =
        PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_events_EventDispatcher)->toAtom();
    const Atom standIn = frame.construct(dispatcherClass, toAtom());
    const Atom type = record->getByIndex(kReplayType);
    const Atom listener = record->getByIndex(kReplayListener);
    const Atom capture = record->getByIndex(kReplayCapture);
    frame.callProperty(frame.publicName("addEventListener"), standIn, type, listener, capture,
                       record->getByIndex(kReplayPriority), record->getByIndex(kReplayWeak));
    razuvez::ArrayObject* events = asArray(razuvez::atomObject(record->getByIndex(kReplayEvents)));
    razuvez::VmCore* core = frame.core();
    // Each event runs under its own guard, because the flag must be reset whether the dispatch
    // returns or throws. Were it left set, dispatchEvent would stop keeping invocations.
    for (uint32_t i = 0; i < events->getLength(); ++i) {
        const Atom kept = events->getByIndex(i);
        m_replaying = true;
        razuvez::TryFrame guard;
        guard.enter(core);
        if (setjmp(guard.jmpbuf()) == 0) {
            frame.callProperty(frame.publicName("dispatchEvent"), standIn, kept);
            guard.leave();
        } else {
            // The exception is read before the guard is left and raised again afterwards, so it
            // reaches the handler outside this method. The events that remain are then not
            // replayed.
            razuvez::ExceptionRecord* raised = core->currentException();
            guard.resumeInCatch();
            guard.leave();
            m_replaying = false;
            core->raiseException(raised);
        }
        m_replaying = false;
    }
    // Removal needs the same type, listener and capture flag as the registration, hence the values
    // read once above.
    frame.callProperty(frame.publicName("removeEventListener"), standIn, type, listener, capture);
}

Atom NativeApplicationObject::onCheckForPresenceChange(NativeApplicationObject* self, razuvez::VmObject*,
                                                       razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    self->checkPresence(frame);
    return razuvez::undefinedAtom;
}

// The delay until the user would count as idle, or half a second while
// the idle state holds; the application is told each change.
void NativeApplicationObject::checkPresence(CompiledFrame& frame)
{
    const Atom app = toAtom();
    // Asks the script property anew each time, as the user may act between two questions. The
    // answer is in seconds, like the threshold.
    auto idleFor = [&] { return frame.toNumber(frame.getProperty(frame.publicName("timeSinceLastUserInput"), app)); };
    const double threshold = m_idleThreshold;
    // With a threshold of 300 and the last input 120 seconds ago, the next check is due in (300 -
    // 120) * 1000 = 180000 ms, the earliest moment the user could count as idle.
    int32_t delay = razuvez::VmCore::doubleToInt32((threshold - idleFor()) * 1000);
    if (m_userIdle) {
        if (idleFor() < threshold) {
            // The state changes before listeners hear of it, here and in the idle branch, so a
            // dispatch that throws does not make the next check announce the same change again.
            m_userIdle = false;
            dispatchPlain(frame, this, kUserPresent);
        } else {
            delay = kIdleRecheckMs;
        }
    } else if (idleFor() >= threshold) {
        m_userIdle = true;
        dispatchPlain(frame, this, kUserIdle);
        delay = kIdleRecheckMs;
    }
    // Listeners have just run and may have removed the last "userIdle" listener, which clears the
    // timer. The test therefore belongs after the dispatches.
    if (!m_presenceTimer)
        return;
    // The delay can still be negative if input arrived between the first question and a later one:
    // 301 seconds give -1000, then the user is found present. A whole threshold is waited instead.
    if (delay < 0)
        delay = m_idleThreshold * 1000;
    frame.setProperty(frame.publicName("delay"), m_presenceTimer->toAtom(), frame.toAtom(delay));
}

Atom NativeApplicationObject::onNetworkChange(NativeApplicationObject* self, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    // A change that comes while the timer is pending sets its delay again and starts no second
    // one, so a burst of changes ends in a single event.
    if (self->m_networkChangeTimer) {
        frame.setProperty(frame.publicName("delay"), self->m_networkChangeTimer->toAtom(),
                          frame.toAtom(kNetworkChangeWaitMs));
        return razuvez::undefinedAtom;
    }
    const Atom timer = startTimer(frame, self, kNetworkChangeWaitMs, 1,
                                  methods::zephyl_desktop_NativeApplication_private_onNetworkChangeTimer);
    self->store(&self->m_networkChangeTimer, razuvez::atomObject(timer));
    return razuvez::undefinedAtom;
}

Atom NativeApplicationObject::onNetworkChangeTimer(NativeApplicationObject* self, razuvez::VmObject*,
                                                   razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    // Cleared before the dispatch, so a change reported while listeners run starts a new timer
    // instead of touching the one that has just fired.
    self->store(&self->m_networkChangeTimer, nullptr);
    dispatchPlain(frame, self, kNetworkChange);
    return razuvez::undefinedAtom;
}

void NativeApplicationObject::callNetworkChangeClosure()
{
    // The closure exists only once instanceInit has stored it; a change reported earlier is
    // dropped.
    if (!m_networkChangeClosure)
        return;
    PlayerToplevel* own = PlayerToplevel::from(toplevel());
    // The call comes from outside script, so the application's own code context is entered first.
    // It must be in place before the frame is built and lasts until the method returns.
    CodeContextScope scope(own->playerCore(), own->codeContext());
    CompiledFrame frame(methodEnv(methods::zephyl_desktop_NativeApplication_private_onNetworkChange));
    frame.call(m_networkChangeClosure->toAtom(), toAtom());
}

bool NativeApplicationObject::dispatchInvokeEvent(const std::vector<const char*>& arguments, const char* reason)
{
    // The short form for plain texts: the folder is the root, and a null argument becomes a
    // default InvokeArgument, so the positions of the others do not shift. The other overload does
    // the dispatch.
    InvokeEventData event{"/", {}, reason ? reason : ""};
    for (const char* argument : arguments)
        event.arguments.push_back(argument ? InvokeArgument(std::string(argument)) : InvokeArgument());
    return dispatchInvokeEvent(event);
}

namespace {

// Turns one argument into a script value: a text into a String, a map into an Object with one
// String property per entry, and anything else into null. The pair "a" and "1" becomes an Object
// whose property a is "1". Texts pass as C strings and so end at their first zero byte.
Atom invokeArgument(CompiledFrame& frame, const InvokeArgument& argument)
{
    razuvez::VmCore* core = frame.core();
    if (const auto* value = std::get_if<std::string>(&argument))
        return core->newStringFromUtf8CString(value->c_str())->toAtom();
    const auto* properties = std::get_if<std::map<std::string, std::string>>(&argument);
    if (!properties)
        return razuvez::nullObjectAtom;
    const Atom object = frame.newObject({});
    for (const auto& [name, value] : *properties)
        frame.setProperty(frame.publicName(name.c_str()), object, core->newStringFromUtf8CString(value.c_str())->toAtom());
    return object;
}

} // namespace

bool NativeApplicationObject::dispatchInvokeEvent(const InvokeEventData& event)
{
    PlayerToplevel* own = PlayerToplevel::from(toplevel());
    PlayerVmCore* core = own->playerCore();
    CodeContextScope scope(core, own->codeContext());
    // Any method of the class would give a frame the right toplevel; this one is also the method
    // the event is sent through.
    razuvez::MethodEnv* env = methodEnv(methods::zephyl_desktop_NativeApplication_dispatchEvent);
    bool prevented = false;
    razuvez::TryFrame guard;
    // No script is waiting above this call to catch an error, so everything that can throw, from
    // building the arguments to the listeners, runs inside the guard.
    guard.enter(core);
    if (setjmp(guard.jmpbuf()) == 0) {
        CompiledFrame frame(env);
        PlayerToplevel* toplevel = PlayerToplevel::from(frame.toplevel());
        razuvez::ArrayObject* texts = newArray(frame);
        for (const InvokeArgument& argument : event.arguments) {
            const Atom value = invokeArgument(frame, argument);
            texts->push(&value, 1);
        }
        const Atom folder = frame.construct(toplevel->apiClass(classes::zephyl_filesystem_File)->toAtom(),
                                            core->newStringFromUtf8CString(event.currentDirectory.c_str())->toAtom());
        const Atom eventClass = toplevel->apiClass(classes::zephyl_events_InvokeEvent)->toAtom();
        // Without a reason the constructor gets five arguments, and its own default stands for the
        // sixth.
        const Atom invoke =
            event.reason.empty()
                ? frame.construct(eventClass, text(frame, kInvoke), razuvez::falseAtom, razuvez::falseAtom, folder,
                                  texts->toAtom())
                : frame.construct(eventClass, text(frame, kInvoke), razuvez::falseAtom, razuvez::falseAtom, folder,
                                  texts->toAtom(), core->newStringFromUtf8CString(event.reason.c_str())->toAtom());
        // The public dispatchEvent also keeps the event for listeners that come late.
        frame.callProperty(frame.publicName("dispatchEvent"), toAtom(), invoke);
        // Read from the event after all listeners have run. If anything threw before this, the
        // answer stays false.
        prevented = static_cast<EventObject*>(razuvez::atomObject(invoke))->defaultPrevented();
        guard.leave();
    } else {
        razuvez::ExceptionRecord* raised = core->currentException();
        guard.resumeInCatch();
        guard.leave();
        // The error is reported as uncaught once the guard is left, and the caller still gets a
        // normal return.
        core->reportUncaughtError(raised, toplevel());
    }
    return prevented;
}

void NativeApplicationObject::dispatchSuspendEvent()
{
    // The event can neither bubble nor be cancelled, and there is no answer to give back.
    EventRaising::dispatchSimpleEvent(this, core()->internCString("suspend"), false, false);
}

bool NativeApplicationObject::dispatchExitingEvent(bool cancelable)
{
    // The caller decides whether listeners may prevent the exit; the answer of dispatchSimpleEvent
    // is passed on unchanged.
    return EventRaising::dispatchSimpleEvent(this, core()->internCString("exiting"), false, cancelable);
}

} // namespace coreplayer::api
