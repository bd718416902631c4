// The script half of SQLError, the error a failed SQL operation raises or
// reports (the operation that failed and SQLite's details beside Error's
// message and id), and of SQLErrorOperation, the operations' names.

#include <iterator>

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/library/ScriptSlots.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/ErrorObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::ErrorObject;
using razuvez::MethodEnv;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;

// Only names are listed; constantsClassInit makes the class's constants from them. SQLDelivery
// looks up its operation name on this class, so each name it is given has to appear here. The
// length is taken with std::size where the table is bound, so a new row needs no other change.
constexpr TypeConstant kOperations[] = {
    {"ANALYZE"}, {"ATTACH"}, {"BEGIN"},   {"COMPACT"},   {"COMMIT"},       {"CLOSE"},
    {"DEANALYZE"}, {"DETACH"}, {"EXECUTE"}, {"OPEN"},    {"REENCRYPT"},    {"ROLLBACK"},
    {"SCHEMA"},  {"SET_SAVEPOINT"}, {"RELEASE_SAVEPOINT"}, {"ROLLBACK_TO_SAVEPOINT"}};

// Indexes of the error's own fields in its ScriptSlots. kSlotCount has to stay last, because it is
// passed as the number of slots.
enum Slot : uint32_t { kOperation, kDetails, kDetailId, kDetailArguments, kSlotCount };

ScriptSlots errorSlots(razuvez::CompiledFrame& frame)
{
    return ScriptSlots(frame, classes::zephyl_errors_SQLError, kSlotCount);
}

Atom sqlErrorScriptInit(VmObject* receiver, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom global = receiver->toAtom();
    // The global object goes on the scope stack before either class is defined, so that it is in
    // scope while they are made.
    frame.pushScope(global);
    const Atom classObject = defineClass(frame, global, classes::zephyl_errors_SQLError);
    const Atom prototype = static_cast<razuvez::ClassClosure*>(razuvez::atomObject(classObject))->prototype()->toAtom();
    // The name is put on the prototype, from where sqlErrorInit copies it into each instance.
    frame.setProperty(frame.publicName("name"), prototype, frame.core()->internCString("SQLError")->toAtom());
    // One script defines both classes, so the operation names come into being together with the
    // error.
    defineClass(frame, global, classes::zephyl_errors_SQLErrorOperation);
    return razuvez::undefinedAtom;
}

Atom sqlErrorInit(ErrorObject* self, String* operation, String* details, String* message, int32_t id,
                  int32_t detailId, VmObject* detailArguments, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The base constructor runs first and takes the message and id; the rest of this function adds
    // what SQLError has beyond Error.
    constructSuper(env, self->toAtom(), {frame.toAtom(message), frame.toAtom(id)});
    auto* ownClass = static_cast<razuvez::ClassClosure*>(
        PlayerToplevel::from(frame.toplevel())->apiClass(classes::zephyl_errors_SQLError));
    // Read from SQLError's own prototype and not through the instance, so an instance of a derived
    // class also gets SQLError's name here.
    self->setName(frame.getProperty(frame.publicName("name"), ownClass->prototype()->toAtom()));
    const ScriptSlots slots = errorSlots(frame);
    // Null and empty details are stored alike as an empty string, so after construction the
    // details getter does not return null.
    const bool noDetails = !details || details->length() == 0;
    slots.write(self, kDetails, noDetails ? frame.core()->internCString("")->toAtom() : details->toAtom());
    slots.write(self, kDetailId, frame.toAtom(detailId));
    // Without arguments a new empty array is stored, one for each error, so script can read its
    // length without a null test.
    slots.write(self, kDetailArguments, detailArguments ? detailArguments->toAtom()
                                                        : razuvez::ArrayClass::of(env->toplevel())->newArray(0)->toAtom());
    slots.write(self, kOperation, frame.toAtom(operation));
    return razuvez::undefinedAtom;
}

// Serves the operation and details getters. The value is taken as a string without conversion, so
// it may be used only for slots that hold a string or null; kDetailId holds a number and has its
// own getter.
template <Slot S>
String* textSlot(ErrorObject* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom value = errorSlots(frame).read(self, S);
    // Null and undefined both come back as a null string, which is what a null operation passed to
    // the constructor leads to.
    return razuvez::isNullOrUndefined(value) ? nullptr : razuvez::atomString(value);
}

int32_t detailIdSlot(ErrorObject* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The slot holds an atom, so the number is converted back on each read.
    return frame.toInt32(errorSlots(frame).read(self, kDetailId));
}

VmObject* detailArgumentsSlot(ErrorObject* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom value = errorSlots(frame).read(self, kDetailArguments);
    // The null test has to come first, because atomObject is meant for an atom that holds an
    // object.
    return razuvez::isNullOrUndefined(value) ? nullptr : razuvez::atomObject(value);
}

// "SQLError: 'message', details:'details', operation:'operation'", with
// ", detailID:'id'" only when there is a detail id.
String* sqlErrorToString(ErrorObject* self, MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::VmCore* core = frame.core();
    const ScriptSlots slots = errorSlots(frame);
    String* text = core->internCString("SQLError: '");
    // Adds a literal and then a value. The quote that closes one value is at the start of the next
    // literal, so the last value needs its closing quote added separately.
    const auto append = [&](const char* literal, Atom value) {
        text = core->concatStrings(text, core->internCString(literal));
        text = core->concatStrings(text, frame.toString(value));
    };
    // The empty literal is there because the opening text already ends with the message's first
    // quote. Message "x", empty details and operation "open" give SQLError: 'x', details:'',
    // operation:'open'.
    append("", self->message());
    append("', details:'", slots.read(self, kDetails));
    append("', operation:'", slots.read(self, kOperation));
    text = core->concatStrings(text, core->internCString("'"));
    const int32_t detailId = frame.toInt32(slots.read(self, kDetailId));
    // -1 means no detail id. Any other number is printed, 0 included: 7 adds , detailID:'7' after
    // the operation.
    if (detailId != -1) {
        append(", detailID:'", frame.toAtom(detailId));
        text = core->concatStrings(text, core->internCString("'"));
    }
    return text;
}

// The first list is empty because nothing here is bound as a native. textSlot is bound twice, once
// for each text getter, and SQLErrorOperation gets only its constants and an instance initializer
// that just calls its base.
const ApiBindings kSqlErrorBindings{
    {},
    {
        compiled<&sqlErrorScriptInit>(methods::SQLError_as_init),
        compiled<&emptyClassInit>(methods::zephyl_errors_SQLError_cinit),
        compiled<&sqlErrorInit>(methods::zephyl_errors_SQLError_iinit),
        compiled<&textSlot<kOperation>>(methods::zephyl_errors_SQLError_operation_get),
        compiled<&textSlot<kDetails>>(methods::zephyl_errors_SQLError_details_get),
        compiled<&detailIdSlot>(methods::zephyl_errors_SQLError_detailID_get),
        compiled<&detailArgumentsSlot>(methods::zephyl_errors_SQLError_detailArguments_get),
        compiled<&sqlErrorToString>(methods::zephyl_errors_SQLError_toString),
        compiled<&constantsClassInit<kOperations, std::size(kOperations)>>(methods::zephyl_errors_SQLErrorOperation_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_errors_SQLErrorOperation_iinit),
    }};

} // namespace

} // namespace coreplayer::api
