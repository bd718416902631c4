// The script halves of the data and error events beside TextEvent and
// ErrorEvent, and of the dispatcher of uncaught errors: their classes,
// type constants, constructors, copies and text forms.

#include "api/ApiIndices.h"
#include "api/events/EventShape.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;

constexpr TypeConstant kDataTypes[] = {{"DATA"}, {"UPLOAD_COMPLETE_DATA"}};
constexpr CloneValue kDataClone[] = {getter("data")};
constexpr const char* kDataPrinted[] = {"type", "bubbles", "cancelable", "eventPhase", "data"};
constexpr EventShape kData{classes::zephyl_events_DataEvent, "DataEvent", kDataTypes, 0, 1, {}, kDataClone,
                           kDataPrinted};

constexpr TypeConstant kAsyncErrorTypes[] = {{"ASYNC_ERROR"}};
constexpr CloneValue kAsyncErrorClone[] = {getter("text"), getter("error")};
constexpr const char* kAsyncErrorPrinted[] = {"type", "bubbles", "cancelable", "eventPhase",
                                              "text", "error",   "errorID"};
constexpr EventShape kAsyncError{classes::zephyl_events_AsyncErrorEvent, "AsyncErrorEvent", kAsyncErrorTypes, 1, 2, {},
                                 kAsyncErrorClone, kAsyncErrorPrinted};

constexpr TypeConstant kUncaughtErrorTypes[] = {{"UNCAUGHT_ERROR"}};
constexpr CloneValue kOwnError[] = {ownSlot(0)};
constexpr EventShape kUncaughtError{classes::zephyl_events_UncaughtErrorEvent, "UncaughtErrorEvent",
                                    kUncaughtErrorTypes, 1, 2, {}, kOwnError, kEventPrinted};

constexpr TypeConstant kSqlErrorTypes[] = {{"ERROR"}};
constexpr const char* kSqlErrorPrinted[] = {"type", "bubbles", "cancelable", "error"};
constexpr EventShape kSqlError{classes::zephyl_events_SQLErrorEvent, "SQLErrorEvent", kSqlErrorTypes, 1, 2, {},
                               kOwnError, kSqlErrorPrinted};

// TextEvent's text property, which a subclass cannot override.
String* dataEventGetData(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return frame.coerceToString(frame.getProperty(frame.publicName("text"), self->toAtom()));
}

void dataEventSetData(VmObject* self, String* data, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    frame.setProperty(frame.publicName("text"), self->toAtom(), valueAtom(frame, data));
}

bool holdsObject(Atom value) { return !razuvez::isNull(value) && value != razuvez::undefinedAtom; }

// The number is read once, through the error's own getter.
Atom asyncErrorEventInstanceInit(VmObject* self, String* type, bool bubbles, bool cancelable, String* text,
                                 VmObject* error, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    self->writeSlot(firstOwnSlot(frame, kAsyncError), valueAtom(frame, error));
    const int32_t id = error ? frame.toInt32(frame.getProperty(frame.publicName("errorID"), error->toAtom())) : 0;
    const Atom values[] = {valueAtom(frame, type), valueAtom(frame, bubbles), valueAtom(frame, cancelable),
                           valueAtom(frame, text), valueAtom(frame, id)};
    constructShaped(frame, self, kAsyncError, values, 5);
    return razuvez::undefinedAtom;
}

// Text and number are always empty: the error is all the event carries.
Atom uncaughtErrorEventInstanceInit(VmObject* self, String* type, bool bubbles, bool cancelable, Atom error,
                                    razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom values[] = {valueAtom(frame, type), valueAtom(frame, bubbles), valueAtom(frame, cancelable),
                           frame.core()->emptyString()->toAtom(), valueAtom(frame, int32_t(0)), error};
    constructShaped(frame, self, kUncaughtError, values, 6);
    return razuvez::undefinedAtom;
}

// The text and number come from the error's message and errorID.
Atom sqlErrorEventInstanceInit(VmObject* self, String* type, bool bubbles, bool cancelable, Atom error,
                               razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    Atom text = frame.core()->emptyString()->toAtom();
    int32_t id = 0;
    if (holdsObject(error)) {
        const Atom message = frame.getProperty(frame.publicName("message"), error);
        text = holdsObject(message) ? frame.toString(message)->toAtom() : razuvez::nullObjectAtom;
        id = frame.toInt32(frame.getProperty(frame.publicName("errorID"), error));
    }
    const Atom values[] = {valueAtom(frame, type), valueAtom(frame, bubbles), valueAtom(frame, cancelable),
                           text, valueAtom(frame, id), error};
    constructShaped(frame, self, kSqlError, values, 6);
    return razuvez::undefinedAtom;
}

const ApiBindings kTextErrorEventBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_events_DataEvent>>(methods::DataEvent_as_init),
        compiled<&shapedClassInit<kData>>(methods::zephyl_events_DataEvent_cinit),
        compiled<&shapedInstanceInit<kData, String*>>(methods::zephyl_events_DataEvent_iinit),
        compiled<&dataEventGetData>(methods::zephyl_events_DataEvent_data_get),
        compiled<&dataEventSetData>(methods::zephyl_events_DataEvent_data_set),
        compiled<&shapedClone<kData>>(methods::zephyl_events_DataEvent_clone),
        compiled<&shapedToString<kData>>(methods::zephyl_events_DataEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_AsyncErrorEvent>>(methods::AsyncErrorEvent_as_init),
        compiled<&shapedClassInit<kAsyncError>>(methods::zephyl_events_AsyncErrorEvent_cinit),
        compiled<&asyncErrorEventInstanceInit>(methods::zephyl_events_AsyncErrorEvent_iinit),
        compiled<&shapedClone<kAsyncError>>(methods::zephyl_events_AsyncErrorEvent_clone),
        compiled<&shapedToString<kAsyncError>>(methods::zephyl_events_AsyncErrorEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_UncaughtErrorEvent>>(methods::UncaughtErrorEvent_as_init),
        compiled<&shapedClassInit<kUncaughtError>>(methods::zephyl_events_UncaughtErrorEvent_cinit),
        compiled<&uncaughtErrorEventInstanceInit>(methods::zephyl_events_UncaughtErrorEvent_iinit),
        compiled<&shapedField<kUncaughtError, 0, Atom>>(methods::zephyl_events_UncaughtErrorEvent_error_get),
        compiled<&shapedClone<kUncaughtError>>(methods::zephyl_events_UncaughtErrorEvent_clone),
        compiled<&shapedToString<kUncaughtError>>(methods::zephyl_events_UncaughtErrorEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_SQLErrorEvent>>(methods::SQLErrorEvent_as_init),
        compiled<&shapedClassInit<kSqlError>>(methods::zephyl_events_SQLErrorEvent_cinit),
        compiled<&sqlErrorEventInstanceInit>(methods::zephyl_events_SQLErrorEvent_iinit),
        compiled<&shapedField<kSqlError, 0, Atom>>(methods::zephyl_events_SQLErrorEvent_error_get),
        compiled<&shapedClone<kSqlError>>(methods::zephyl_events_SQLErrorEvent_clone),
        compiled<&shapedToString<kSqlError>>(methods::zephyl_events_SQLErrorEvent_toString),

        compiled<&classesScriptInit<classes::zephyl_events_UncaughtErrorEvents>>(methods::UncaughtErrorEvents_as_init),
        compiled<&emptyClassInit>(methods::zephyl_events_UncaughtErrorEvents_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_events_UncaughtErrorEvents_iinit),
    }};

} // namespace

} // namespace coreplayer::api
