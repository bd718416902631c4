// The script halves of the input and security error events the player
// raises: their classes, type constants, constructors, copies and text forms.

#include <initializer_list>
#include <utility>

#include "api/ApiIndices.h"
#include "api/events/ErrorEventObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotHelpers.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::booleanAtom;
using razuvez::builtin::compiled;

void storeConstants(razuvez::CompiledFrame& frame, razuvez::VmObject* classObject,
                    std::initializer_list<std::pair<const char*, const char*>> constants)
{
    for (const auto& [name, text] : constants)
        frame.initProperty(frame.publicName(name), classObject->toAtom(), frame.core()->internCString(text)->toAtom());
}

Atom stringAtom(razuvez::String* text) { return text ? text->toAtom() : razuvez::nullObjectAtom; }

Atom errorInstanceInit(razuvez::VmObject* self, razuvez::String* type, bool bubbles, bool cancelable,
                       razuvez::String* text, int32_t id, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(),
                   {stringAtom(type), booleanAtom(bubbles), booleanAtom(cancelable), stringAtom(text),
                    razuvez::intAtom(id)});
    return razuvez::undefinedAtom;
}

Atom cloneAs(razuvez::VmObject* self, uint32_t classId, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    auto* event = static_cast<ErrorEventObject*>(self);
    const Atom eventClass = PlayerToplevel::from(frame.toplevel())->apiClass(classId)->toAtom();
    return frame.construct(eventClass, stringAtom(event->type()), booleanAtom(event->bubbles()),
                           booleanAtom(event->cancelable()),
                           frame.getProperty(frame.publicName("text"), self->toAtom()),
                           razuvez::intAtom(event->errorID()));
}

razuvez::String* describeAs(razuvez::VmObject* self, const char* className, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    razuvez::VmCore* core = frame.core();
    const Atom text = frame.callProperty(
        frame.publicName("formatToString"), self->toAtom(), core->internCString(className)->toAtom(),
        core->internCString("type")->toAtom(), core->internCString("bubbles")->toAtom(),
        core->internCString("cancelable")->toAtom(), core->internCString("eventPhase")->toAtom(),
        core->internCString("text")->toAtom(), core->internCString("errorID")->toAtom());
    return frame.coerceToString(text);
}

Atom ioErrorClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    storeConstants(frame, self,
                   {{"IO_ERROR", "ioError"},
                    {"NETWORK_ERROR", "networkError"},
                    {"DISK_ERROR", "diskError"},
                    {"VERIFY_ERROR", "verifyError"},
                    {"STANDARD_INPUT_IO_ERROR", "standardInputIoError"},
                    {"STANDARD_OUTPUT_IO_ERROR", "standardOutputIoError"},
                    {"STANDARD_ERROR_IO_ERROR", "standardErrorIoError"}});
    return razuvez::undefinedAtom;
}

Atom ioErrorClone(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    return cloneAs(self, classes::zephyl_events_IOErrorEvent, env);
}

razuvez::String* ioErrorToString(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    return describeAs(self, "IOErrorEvent", env);
}

Atom securityErrorClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    storeConstants(frame, self, {{"SECURITY_ERROR", "securityError"}});
    return razuvez::undefinedAtom;
}

Atom securityErrorClone(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    return cloneAs(self, classes::zephyl_events_SecurityErrorEvent, env);
}

razuvez::String* securityErrorToString(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    return describeAs(self, "SecurityErrorEvent", env);
}

const ApiBindings kErrorEventBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_events_IOErrorEvent>>(methods::IOErrorEvent_as_init),
        compiled<&ioErrorClassInit>(methods::zephyl_events_IOErrorEvent_cinit),
        compiled<&errorInstanceInit>(methods::zephyl_events_IOErrorEvent_iinit),
        compiled<&ioErrorClone>(methods::zephyl_events_IOErrorEvent_clone),
        compiled<&ioErrorToString>(methods::zephyl_events_IOErrorEvent_toString),
        compiled<&classesScriptInit<classes::zephyl_events_SecurityErrorEvent>>(methods::SecurityErrorEvent_as_init),
        compiled<&securityErrorClassInit>(methods::zephyl_events_SecurityErrorEvent_cinit),
        compiled<&errorInstanceInit>(methods::zephyl_events_SecurityErrorEvent_iinit),
        compiled<&securityErrorClone>(methods::zephyl_events_SecurityErrorEvent_clone),
        compiled<&securityErrorToString>(methods::zephyl_events_SecurityErrorEvent_toString),
    }};

} // namespace

} // namespace coreplayer::api
