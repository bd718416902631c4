/*
 * Turns the outcome of an SQL operation into script objects and hands them to a responder, a
 * synchronous caller or the target's listeners. A failure has its result code mapped to an error
 * id, becomes an SQLError, and then takes exactly one of those routes. A success or a row change
 * becomes an event whose type is read from the API class's constant at that moment. Building
 * objects and raising events happens inside EventRaising::reported, because script may run there;
 * only the deliberate throw stands outside it. No state is kept between calls.
 */
#include "api/sql/SQLDelivery.h"

#include <iterator>

#include "api/ApiIndices.h"
#include "api/events/EventDispatcherObject.h"
#include "api/events/EventObject.h"
#include "api/events/EventRaising.h"
#include "api/events/UncaughtErrorRouting.h"
#include "api/library/CallerSupport.h"
#include "api/system/ResponderObject.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;

constexpr int32_t kErrUnhandledEvent = 2044;

// One row of the table below: SQLite's result code and the id of the error script sees for it.
struct CodeId {
    int32_t code;
    int32_t id;
};

// SQLite's primary result codes; 10 and 11 are not in id order.
constexpr CodeId kCodeIds[] = {
    {1, 3115},  {2, 3116},  {3, 3117},  {4, 3118},  {5, 3119},  {6, 3120},  {7, 3121},  {8, 3122},  {10, 3128},
    {11, 3123}, {13, 3124}, {14, 3125}, {15, 3126}, {16, 3127}, {17, 3129}, {18, 3130}, {19, 3131}, {20, 3132},
    {21, 3133}, {22, 3134}, {23, 3135}, {24, 3136}, {25, 3137}, {26, 3138}, {102, 3143},
};

PlayerVmCore* coreOfTarget(EventDispatcherObject* target) { return PlayerToplevel::from(target->toplevel())->playerCore(); }

razuvez::String* text(PlayerVmCore* core, const std::string& value)
{
    return core->newStringFromUtf8(value.c_str(), int32_t(value.size()));
}

// The constant of that name on the API class, read when it is delivered.
Atom classConstant(EventDispatcherObject* target, uint32_t classId, const char* name)
{
    razuvez::Toplevel* toplevel = target->toplevel();
    return toplevel->getPublicProperty(PlayerToplevel::from(toplevel)->apiClass(classId)->toAtom(),
                                       coreOfTarget(target)->internCString(name));
}

// Runs the SQLError constructor, which is script-visible code and may throw, so deliverError calls
// this inside reported.
Atom newSqlError(EventDispatcherObject* target, const SqlOutcome& outcome, const char* operationName)
{
    PlayerVmCore* core = coreOfTarget(target);
    razuvez::Toplevel* toplevel = target->toplevel();
    // For a code without a row the id is -1, and that same -1 goes into both the message lookup
    // and the error.
    const int32_t id = SQLDelivery::errorIdForResultCode(outcome.resultCode);
    razuvez::ArrayObject* arguments = razuvez::ArrayClass::of(toplevel)->newArray(0);
    uint32_t index = 0;
    for (const std::string& argument : outcome.detailArguments)
        arguments->setByIndex(index++, text(core, argument)->toAtom());
    razuvez::VmObject* errorClass = PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_errors_SQLError);
    // The first entry is the class itself as receiver; the six after it follow the parameter order
    // of SQLError's constructor: operation, details, message, id, detail id, detail arguments.
    // Reordering one side without the other would fill the wrong fields.
    Atom argv[] = {errorClass->toAtom(),
                   classConstant(target, classes::zephyl_errors_SQLErrorOperation, operationName),
                   text(core, outcome.details)->toAtom(),
                   core->formatErrorMessage(id, {})->toAtom(),
                   razuvez::intAtom(id),
                   razuvez::intAtom(outcome.detailId),
                   arguments->toAtom()};
    // The count leaves out the receiver: seven entries give six arguments.
    return errorClass->construct(int32_t(std::size(argv) - 1), argv);
}

// Error 2044's message for "SQLErrorEvent", then the error's id, operation,
// message and details; a missing text prints "(null)".
void traceUnhandled(EventDispatcherObject* target, Atom error)
{
    PlayerVmCore* core = coreOfTarget(target);
    razuvez::Toplevel* toplevel = target->toplevel();
    // Reads through the public property, so the error's own getters supply the value, and null or
    // undefined becomes "(null)".
    const auto part = [&](const char* name) {
        const Atom value = toplevel->getPublicProperty(error, core->internCString(name));
        return razuvez::isNullOrUndefined(value) ? core->internCString("(null)") : core->convertToString(value);
    };
    razuvez::String* line = core->formatErrorMessage(kErrUnhandledEvent, {core->internCString("SQLErrorEvent")});
    const auto append = [&](const char* literal, razuvez::String* value) {
        line = core->concatStrings(line, core->internCString(literal));
        line = core->concatStrings(line, value);
    };
    // The pieces are not spaced alike, some having a space before the comma; that is part of the
    // printed line.
    append(" errorID=", part("errorID"));
    append(", operation=", part("operation"));
    append(" , message=", part("message"));
    // Converted directly and not through part: SQLError's constructor stores an empty string for
    // missing details, so an error built here prints nothing after the equals sign.
    append(" , details=", core->convertToString(toplevel->getPublicProperty(error, core->internCString("details"))));
    core->trace(line);
}

// With a listener the event is simply raised. Without one, an event is still built, but it goes to
// the uncaught-error path, and the trace line is written only when that call returns true.
void sendErrorEvent(EventDispatcherObject* target, Atom error)
{
    PlayerVmCore* core = coreOfTarget(target);
    razuvez::String* type = core->internCString("error");
    if (target->hasListenersFor(type, false)) {
        EventRaising::raise(target, classes::zephyl_events_SQLErrorEvent, type, false, false,
                            {error});
        return;
    }
    EventRaising::reported(target, [&] {
        EventObject* event =
            EventRaising::construct(target, classes::zephyl_events_SQLErrorEvent, type, false, false,
                                    {error});
        if (UncaughtErrorRouting::dispatchUncaughtErrorEvent(target, event->toAtom()))
            traceUnhandled(target, error);
    });
}

} // namespace

// Matches whole codes only. 5 gives 3119, while 9 and 12 have no row and give -1, as does an
// extended code such as 266, which is not reduced to its primary code 10.
int32_t SQLDelivery::errorIdForResultCode(int32_t code)
{
    for (const CodeId& row : kCodeIds) {
        if (row.code == code)
            return row.id;
    }
    return -1;
}

void SQLDelivery::deliverError(EventDispatcherObject* target, const SqlOutcome& outcome, const char* operationName,
                               bool throwError, ResponderObject* responder)
{
    Atom error = razuvez::undefinedAtom;
    // If building the error fails, reported returns false and there is nothing to deliver, so
    // neither the responder nor the listeners hear of it.
    if (!EventRaising::reported(target, [&] { error = newSqlError(target, outcome, operationName); }))
        return;
    // The responder comes before throwError: when both are given, its status function gets the
    // error and nothing is thrown.
    if (responder) {
        ResponderObject::invokeResponderCallback(responder, responder->statusFunction(), error);
        return;
    }
    // Kept outside reported, which would otherwise catch the error meant for the caller. The throw
    // leaves the function, so no event is sent as well.
    if (throwError)
        coreOfTarget(target)->throwValue(error);
    sendErrorEvent(target, error);
}

void SQLDelivery::deliverEvent(EventDispatcherObject* target, const char* operationName, ResponderObject* responder,
                               Atom value)
{
    // Undefined is the mark for no value. A null value is still a value and goes to the result
    // function as it is.
    if (responder && value != razuvez::undefinedAtom) {
        ResponderObject::invokeResponderCallback(responder, responder->resultFunction(), value);
        return;
    }
    EventRaising::reported(target, [&] {
        const Atom type = classConstant(target, classes::zephyl_events_SQLEvent, operationName);
        razuvez::String* typeText = coreOfTarget(target)->convertToString(type);
        // The event is built but not dispatched: it is the argument of the result function, and
        // the target's listeners do not see it.
        if (responder) {
            EventObject* event =
                EventRaising::construct(target, classes::zephyl_events_SQLEvent, typeText, false, false, {});
            ResponderObject::invokeResponderCallback(responder, responder->resultFunction(), event->toAtom());
            return;
        }
        EventRaising::raise(target, classes::zephyl_events_SQLEvent, typeText, false, false, {});
    });
}

void SQLDelivery::deliverUpdate(EventDispatcherObject* connection, int32_t actionCode, razuvez::String* table,
                                double rowId)
{
    PlayerVmCore* core = coreOfTarget(connection);
    // These are SQLite's codes for delete, insert and update. The text chosen is the constant's
    // name; the event type is that constant's value, looked up below.
    const char* constant = actionCode == 9 ? "DELETE" : actionCode == 18 ? "INSERT" : actionCode == 23 ? "UPDATE" : nullptr;
    EventRaising::reported(connection, [&] {
        // Looked up inside reported, since reading a property of the class can run script.
        razuvez::String* kind = constant ? core->convertToString(classConstant(connection, classes::zephyl_events_SQLUpdateEvent, constant))
                                         : core->internCString("unknown");
        // A missing table name becomes script null. The row id travels as a double, like
        // lastInsertRowID.
        EventRaising::raise(connection, classes::zephyl_events_SQLUpdateEvent, kind, false, false,
                            {table ? table->toAtom() : razuvez::nullObjectAtom, core->atomFromDouble(rowId)});
    });
}

} // namespace coreplayer::api
