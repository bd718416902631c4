// The error and status events the player raises: an error nobody on the
// flow listens to is written to the console, where it is not lost.

#include "api/ApiIndices.h"
#include "api/events/EventObject.h"
#include "api/events/EventRaising.h"
#include "api/events/UncaughtErrorRouting.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/core/StackTrace.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrUnhandledEvent = 2044;
constexpr int32_t kErrUnableToInvokeCallback = 2095;

PlayerVmCore* coreOf(EventDispatcherObject* dispatcher) { return static_cast<PlayerVmCore*>(dispatcher->core()); }

// The event of the row, made only while uncaught-error listeners exist,
// goes through the loaders; true when the console line should be written.
bool unheardDefaultStands(EventDispatcherObject* dispatcher, uint32_t classId, razuvez::String* type, bool bubbles,
                          bool cancelable, std::initializer_list<razuvez::Atom> arguments)
{
    if (!coreOf(dispatcher)->hasUncaughtErrorListeners())
        return true;
    EventObject* event = nullptr;
    if (!EventRaising::reported(dispatcher, [&] {
            event = EventRaising::construct(dispatcher, classId, type, bubbles, cancelable, arguments);
        }))
        return true;
    return UncaughtErrorRouting::dispatchUncaughtErrorEvent(dispatcher, event->toAtom());
}

razuvez::Atom stringAtom(razuvez::String* text) { return text ? text->toAtom() : razuvez::nullObjectAtom; }

// Message 2044 naming the event's class, the label and detail when there
// is a detail, and the stack that made the dispatcher when one was kept.
void writeUnhandled(EventDispatcherObject* dispatcher, const char* className, const char* label,
                    razuvez::String* detail)
{
    PlayerVmCore* core = coreOf(dispatcher);
    razuvez::String* line = core->formatErrorMessage(kErrUnhandledEvent, {core->internCString(className)});
    if (detail) {
        line = core->concatStrings(line, core->newStringLatin1CString(label));
        line = core->concatStrings(line, detail);
    }
    if (razuvez::StackTrace* stack = dispatcher->creationStack()) {
        line = core->concatStrings(line, core->newStringLatin1CString("\n"));
        line = core->concatStrings(line, stack->format(core));
    }
    core->trace(line);
}

void writeUnhandledError(EventDispatcherObject* dispatcher, const char* className, razuvez::String* text)
{
    writeUnhandled(dispatcher, className, " text=", text);
}

// The flow test runs in the try frame too: a getter of an ancestor may raise.
bool raiseError(EventDispatcherObject* dispatcher, uint32_t classId, const char* className, razuvez::String* type,
                bool bubbles, bool cancelable, razuvez::String* text, razuvez::String* consoleText, int32_t errorID)
{
    if (!type || !EventDispatcherObject::canDispatchEvents(coreOf(dispatcher)))
        return false;
    bool prevented = false;
    bool heard = false;
    const bool ran = EventRaising::reported(dispatcher, [&] {
        EventFlow flow(dispatcher->gc(), kEventFlowRoom);
        heard = dispatcher->hasListenersOnFlow(type, false, flow);
        if (!heard || !text)
            return;
        EventObject* event = EventRaising::construct(dispatcher, classId, type, bubbles, cancelable,
                                                     {text->toAtom(), razuvez::intAtom(errorID)});
        prevented = EventRaising::dispatchAndReadDefault(dispatcher, event, flow);
    });
    if (ran && !heard
        && unheardDefaultStands(dispatcher, classId, type, bubbles, cancelable,
                                {stringAtom(text), razuvez::intAtom(errorID)}))
        writeUnhandledError(dispatcher, className, consoleText);
    return prevented;
}

// The error an AsyncErrorEvent carries: an object as it stands, any other
// value in an Error that carries its text.
razuvez::Atom asError(EventDispatcherObject* dispatcher, razuvez::Atom value)
{
    if (razuvez::isObjectAtom(value) && !razuvez::isNull(value))
        return value;
    razuvez::VmObject* errorClass = dispatcher->toplevel()->builtinClass(razuvez::Toplevel::kErrorClass);
    razuvez::Atom argv[2] = {errorClass->toAtom(), coreOf(dispatcher)->convertToString(value)->toAtom()};
    return errorClass->construct(1, argv);
}

razuvez::String* asyncErrorText(EventDispatcherObject* dispatcher, int32_t errorID, razuvez::String* argument)
{
    PlayerVmCore* core = coreOf(dispatcher);
    razuvez::String* given = argument ? argument : core->newStringLatin1CString("");
    if (errorID == kErrUnableToInvokeCallback)
        return core->formatErrorMessage(errorID, {core->formatTraitsName(dispatcher->traits()), given});
    return core->formatErrorMessage(errorID, {given});
}

// " text=" and the text when there is one, " error=" and the error's text.
void writeUnhandledAsyncError(EventDispatcherObject* dispatcher, razuvez::String* text, razuvez::Atom error)
{
    PlayerVmCore* core = coreOf(dispatcher);
    razuvez::String* errorText = core->concatStrings(core->newStringLatin1CString(" error="), core->convertToString(error));
    if (!text) {
        writeUnhandled(dispatcher, "AsyncErrorEvent", "", errorText);
        return;
    }
    writeUnhandled(dispatcher, "AsyncErrorEvent", " text=", core->concatStrings(text, errorText));
}

} // namespace

bool EventRaising::dispatchAsyncErrorEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                           bool cancelable, int32_t errorID, razuvez::String* argument,
                                           std::optional<razuvez::Atom> error)
{
    if (!type || !EventDispatcherObject::canDispatchEvents(coreOf(dispatcher)))
        return false;
    razuvez::String* text = asyncErrorText(dispatcher, errorID, argument);
    bool prevented = false;
    bool heard = false;
    const bool ran = reported(dispatcher, [&] {
        EventFlow flow(dispatcher->gc(), kEventFlowRoom);
        heard = dispatcher->hasListenersOnFlow(type, false, flow);
        if (!heard || !error)
            return;
        EventObject* event = construct(dispatcher, classes::zephyl_events_AsyncErrorEvent, type, bubbles, cancelable,
                                       {stringAtom(text), asError(dispatcher, *error)});
        prevented = dispatchAndReadDefault(dispatcher, event, flow);
    });
    if (!ran || heard || !error)
        return prevented;
    razuvez::Atom carried = razuvez::nullObjectAtom;
    if (!reported(dispatcher, [&] { carried = asError(dispatcher, *error); }))
        return false;
    if (unheardDefaultStands(dispatcher, classes::zephyl_events_AsyncErrorEvent, type, bubbles, cancelable,
                             {stringAtom(text), carried}))
        writeUnhandledAsyncError(dispatcher, text, *error);
    return false;
}

bool EventRaising::dispatchNetStatusEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                          bool cancelable, razuvez::Atom info)
{
    if (!type || !EventDispatcherObject::canDispatchEvents(coreOf(dispatcher)))
        return false;
    EventFlow flow(dispatcher->gc(), kEventFlowRoom);
    if (dispatcher->hasListenersOnFlow(type, false, flow)) {
        bool prevented = false;
        reported(dispatcher, [&] {
            EventObject* event = construct(dispatcher, classes::zephyl_events_NetStatusEvent, type, bubbles,
                                           cancelable, {info});
            prevented = dispatchAndReadDefault(dispatcher, event, flow);
        });
        return prevented;
    }
    if (!razuvez::isObjectAtom(info) || razuvez::isNull(info))
        return false;
    // The info's getters may raise: that ends the report.
    PlayerVmCore* core = coreOf(dispatcher);
    razuvez::Toplevel* toplevel = dispatcher->toplevel();
    bool errorLevel = false;
    razuvez::String* code = core->newStringLatin1CString("");
    reported(dispatcher, [&] {
        const razuvez::Atom level = toplevel->getPublicProperty(info, core->internCString("level"));
        errorLevel = razuvez::isStringAtom(level) && razuvez::atomString(level)->equalsLatin1("error");
        const razuvez::Atom given = toplevel->getPublicProperty(info, core->internCString("code"));
        if (razuvez::isStringAtom(given))
            code = razuvez::atomString(given);
    }, false);
    if (errorLevel
        && unheardDefaultStands(dispatcher, classes::zephyl_events_NetStatusEvent, type, bubbles, cancelable, {info}))
        writeUnhandled(dispatcher, "NetStatusEvent", " level=error, code=", code);
    return false;
}

bool EventRaising::dispatchErrorEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                      bool cancelable, razuvez::String* text, int32_t errorID)
{
    return raiseError(dispatcher, classes::zephyl_events_ErrorEvent, "ErrorEvent", type, bubbles, cancelable, text,
                      text, errorID);
}

bool EventRaising::dispatchErrorEventById(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                          bool cancelable, int32_t errorID)
{
    return dispatchErrorEvent(dispatcher, type, bubbles, cancelable, coreOf(dispatcher)->getErrorMessage(errorID),
                              errorID);
}

bool EventRaising::dispatchIOErrorEventWithUrl(EventDispatcherObject* dispatcher, razuvez::String* type,
                                               bool bubbles, bool cancelable, int32_t errorID, razuvez::String* url)
{
    PlayerVmCore* core = coreOf(dispatcher);
    razuvez::String* message = core->formatErrorMessage(errorID, {});
    razuvez::String* text = message;
    if (message && url && url->length() > 0 && core->debugger()) {
        text = core->concatStrings(text, core->newStringLatin1CString(" URL: "));
        text = core->concatStrings(text, url);
    }
    return raiseError(dispatcher, classes::zephyl_events_IOErrorEvent, "IOErrorEvent", type, bubbles, cancelable, text,
                      message, errorID);
}

bool EventRaising::dispatchIOErrorEventWithFile(EventDispatcherObject* dispatcher, razuvez::String* type,
                                                bool bubbles, bool cancelable, int32_t errorID, razuvez::String* path)
{
    if (!type || !acceptsEventsReduced(dispatcher))
        return false;
    PlayerVmCore* core = coreOf(dispatcher);
    razuvez::String* message = core->formatErrorMessage(errorID, {});
    razuvez::String* text = message;
    if (message && path && path->length() > 0 && core->debugger()) {
        text = core->concatStrings(text, core->newStringLatin1CString(" file: "));
        text = core->concatStrings(text, path);
    }
    bool prevented = false;
    bool heard = false;
    const bool ran = reported(dispatcher, [&] {
        EventFlow flow(dispatcher->gc(), kEventFlowRoom);
        heard = dispatcher->hasListenersOnFlow(type, false, flow);
        if (!heard)
            return;
        EventObject* event = construct(dispatcher, classes::zephyl_events_IOErrorEvent, type, bubbles, cancelable,
                                       {stringAtom(text), razuvez::intAtom(errorID)});
        dispatcher->dispatchThroughFlow(event, flow);
        prevented = event->defaultPrevented();
    });
    if (ran && !heard
        && unheardDefaultStands(dispatcher, classes::zephyl_events_IOErrorEvent, type, bubbles, cancelable,
                                {stringAtom(text), razuvez::intAtom(errorID)}))
        writeUnhandledError(dispatcher, "IOErrorEvent", message);
    return prevented;
}

bool EventRaising::dispatchSecurityErrorEvent(EventDispatcherObject* dispatcher, int32_t errorID,
                                              std::initializer_list<razuvez::String*> arguments)
{
    PlayerVmCore* core = coreOf(dispatcher);
    razuvez::String* text = core->formatErrorMessage(errorID, arguments);
    return raiseError(dispatcher, classes::zephyl_events_SecurityErrorEvent, "SecurityErrorEvent",
                      core->internCString("securityError"), false, false, text, text, errorID);
}

bool EventRaising::dispatchStatusEvent(EventDispatcherObject* dispatcher, razuvez::String* type, bool bubbles,
                                       bool cancelable, razuvez::String* code, razuvez::String* level)
{
    if (!type || !EventDispatcherObject::canDispatchEvents(coreOf(dispatcher)))
        return false;
    EventFlow flow(dispatcher->gc(), kEventFlowRoom);
    if (dispatcher->hasListenersOnFlow(type, false, flow)) {
        bool prevented = false;
        reported(dispatcher, [&] {
            EventObject* event =
                construct(dispatcher, classes::zephyl_events_StatusEvent, type, bubbles, cancelable,
                          {code ? code->toAtom() : razuvez::nullObjectAtom, level ? level->toAtom() : razuvez::nullObjectAtom});
            prevented = dispatchAndReadDefault(dispatcher, event, flow);
        });
        return prevented;
    }
    if (level && level->equalsLatin1("error")
        && unheardDefaultStands(dispatcher, classes::zephyl_events_StatusEvent, type, bubbles, cancelable,
                                {stringAtom(code), stringAtom(level)})) {
        // The label stands without a code too.
        PlayerVmCore* core = coreOf(dispatcher);
        razuvez::String* detail = code ? code : core->newStringLatin1CString("");
        writeUnhandled(dispatcher, "StatusEvent", " level=error, code=", detail);
    }
    return false;
}

} // namespace coreplayer::api
