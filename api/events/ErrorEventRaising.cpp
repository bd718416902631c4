// The error and status events the player raises: an error nobody on the
// flow listens to is written to the console, where it is not lost.

#include "api/ApiIndices.h"
#include "api/events/EventObject.h"
#include "api/events/EventRaising.h"
#include "api/events/UncaughtErrorRouting.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/core/StackTrace.h"
#include "vm/core/String.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrUnhandledEvent = 2044;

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

} // namespace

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
