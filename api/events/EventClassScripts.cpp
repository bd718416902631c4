// The script halves of the text, error and status events the dispatch flow
// knows: their classes, constructors, type constants, copies and text forms.

#include "api/ApiIndices.h"
#include "api/events/ErrorEventObject.h"
#include "api/events/EventFieldNatives.h"
#include "api/events/EventObject.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

Atom typeAtom(EventObject* event) { return event->type() ? event->type()->toAtom() : razuvez::nullObjectAtom; }

Atom apiClassAtom(razuvez::CompiledFrame& frame, uint32_t classId)
{
    return PlayerToplevel::from(frame.toplevel())->apiClass(classId)->toAtom();
}

Atom property(razuvez::CompiledFrame& frame, razuvez::VmObject* self, const char* name)
{
    return frame.getProperty(frame.publicName(name), self->toAtom());
}

// formatToString of the receiver with the class name and property names.
razuvez::String* formatted(razuvez::CompiledFrame& frame, razuvez::VmObject* self,
                           std::initializer_list<const char*> names)
{
    Atom argv[8];
    int32_t argc = 0;
    argv[argc++] = self->toAtom();
    for (const char* name : names)
        argv[argc++] = frame.core()->internCString(name)->toAtom();
    const razuvez::Multiname method = frame.publicName("formatToString");
    return frame.coerceToString(razuvez::aotCallProperty(frame.link(), &method, argc, argv));
}

// ---- TextEvent ----------------------------------------------------------------------

Atom textEventClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    storeTypeConstants(frame, self, {{"LINK"}, {"TEXT_INPUT"}});
    return razuvez::undefinedAtom;
}

Atom textEventInstanceInit(razuvez::VmObject* self, razuvez::String* type, bool bubbles, bool cancelable,
                           razuvez::String* text, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(),
                   {type ? type->toAtom() : razuvez::nullObjectAtom, razuvez::booleanAtom(bubbles),
                    razuvez::booleanAtom(cancelable)});
    frame.setProperty(frame.publicName("text"), self->toAtom(), text ? text->toAtom() : razuvez::nullObjectAtom);
    return razuvez::undefinedAtom;
}

// The copy carries a copy of the key-press record.
Atom textEventClone(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    auto* event = static_cast<TextEventObject*>(self);
    const Atom copy = frame.construct(apiClassAtom(frame, classes::zephyl_events_TextEvent), typeAtom(event),
                                      razuvez::booleanAtom(event->bubbles()),
                                      razuvez::booleanAtom(event->cancelable()), property(frame, self, "text"));
    TextEventObject::copyNativeData(static_cast<TextEventObject*>(razuvez::atomObject(copy)), event, env);
    return copy;
}

razuvez::String* textEventToString(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return formatted(frame, self, {"TextEvent", "type", "bubbles", "cancelable", "eventPhase", "text"});
}

// ---- ErrorEvent ----------------------------------------------------------------------

Atom errorEventClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    storeTypeConstants(frame, self, {{"ERROR"}});
    return razuvez::undefinedAtom;
}

Atom errorEventInstanceInit(razuvez::VmObject* self, razuvez::String* type, bool bubbles, bool cancelable,
                            razuvez::String* text, int32_t id, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(),
                   {type ? type->toAtom() : razuvez::nullObjectAtom, razuvez::booleanAtom(bubbles),
                    razuvez::booleanAtom(cancelable), text ? text->toAtom() : razuvez::nullObjectAtom});
    static_cast<ErrorEventObject*>(self)->setErrorID(id);
    return razuvez::undefinedAtom;
}

Atom errorEventClone(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    auto* event = static_cast<ErrorEventObject*>(self);
    return frame.construct(apiClassAtom(frame, classes::zephyl_events_ErrorEvent), typeAtom(event),
                           razuvez::booleanAtom(event->bubbles()), razuvez::booleanAtom(event->cancelable()),
                           property(frame, self, "text"), razuvez::intAtom(event->errorID()));
}

razuvez::String* errorEventToString(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return formatted(frame, self, {"ErrorEvent", "type", "bubbles", "cancelable", "eventPhase", "text", "errorID"});
}

// ---- StatusEvent ---------------------------------------------------------------------

Atom statusEventClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    storeTypeConstants(frame, self, {{"STATUS"}});
    return razuvez::undefinedAtom;
}

Atom statusEventInstanceInit(razuvez::VmObject* self, razuvez::String* type, bool bubbles, bool cancelable,
                             razuvez::String* code, razuvez::String* level, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(),
                   {type ? type->toAtom() : razuvez::nullObjectAtom, razuvez::booleanAtom(bubbles),
                    razuvez::booleanAtom(cancelable)});
    frame.setProperty(frame.publicName("code"), self->toAtom(), code ? code->toAtom() : razuvez::nullObjectAtom);
    frame.setProperty(frame.publicName("level"), self->toAtom(), level ? level->toAtom() : razuvez::nullObjectAtom);
    return razuvez::undefinedAtom;
}

Atom statusEventClone(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    auto* event = static_cast<EventObject*>(self);
    return frame.construct(apiClassAtom(frame, classes::zephyl_events_StatusEvent), typeAtom(event),
                           razuvez::booleanAtom(event->bubbles()), razuvez::booleanAtom(event->cancelable()),
                           property(frame, self, "code"), property(frame, self, "level"));
}

razuvez::String* statusEventToString(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return formatted(frame, self, {"StatusEvent", "type", "bubbles", "cancelable", "eventPhase", "code", "level"});
}

// ---- NetStatusEvent ------------------------------------------------------------------

Atom netStatusEventClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    storeTypeConstants(frame, self, {{"NET_STATUS"}});
    return razuvez::undefinedAtom;
}

Atom netStatusEventInstanceInit(razuvez::VmObject* self, razuvez::String* type, bool bubbles, bool cancelable,
                                Atom info, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(),
                   {type ? type->toAtom() : razuvez::nullObjectAtom, razuvez::booleanAtom(bubbles),
                    razuvez::booleanAtom(cancelable)});
    frame.setProperty(frame.publicName("info"), self->toAtom(), info);
    return razuvez::undefinedAtom;
}

Atom netStatusEventClone(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    auto* event = static_cast<EventObject*>(self);
    return frame.construct(apiClassAtom(frame, classes::zephyl_events_NetStatusEvent), typeAtom(event),
                           razuvez::booleanAtom(event->bubbles()), razuvez::booleanAtom(event->cancelable()),
                           property(frame, self, "info"));
}

razuvez::String* netStatusEventToString(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return formatted(frame, self, {"NetStatusEvent", "type", "bubbles", "cancelable", "eventPhase", "info"});
}

const ApiBindings kEventClassBindings{
    {
        native<&getText<TextEventObject, &TextEventObject::text>>(methods::zephyl_events_TextEvent_text_get),
        native<&setText<TextEventObject, &TextEventObject::text>>(methods::zephyl_events_TextEvent_text_set),
        native<&TextEventObject::copyNativeData>(methods::zephyl_events_TextEvent_private_copyNativeData),
        native<&ErrorEventObject::getErrorID>(methods::zephyl_events_ErrorEvent_errorID_get),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_events_TextEvent>>(methods::TextEvent_as_init),
        compiled<&textEventClassInit>(methods::zephyl_events_TextEvent_cinit),
        compiled<&textEventInstanceInit>(methods::zephyl_events_TextEvent_iinit),
        compiled<&textEventClone>(methods::zephyl_events_TextEvent_clone),
        compiled<&textEventToString>(methods::zephyl_events_TextEvent_toString),
        compiled<&classesScriptInit<classes::zephyl_events_ErrorEvent>>(methods::ErrorEvent_as_init),
        compiled<&errorEventClassInit>(methods::zephyl_events_ErrorEvent_cinit),
        compiled<&errorEventInstanceInit>(methods::zephyl_events_ErrorEvent_iinit),
        compiled<&errorEventClone>(methods::zephyl_events_ErrorEvent_clone),
        compiled<&errorEventToString>(methods::zephyl_events_ErrorEvent_toString),
        compiled<&classesScriptInit<classes::zephyl_events_StatusEvent>>(methods::StatusEvent_as_init),
        compiled<&statusEventClassInit>(methods::zephyl_events_StatusEvent_cinit),
        compiled<&statusEventInstanceInit>(methods::zephyl_events_StatusEvent_iinit),
        compiled<&statusEventClone>(methods::zephyl_events_StatusEvent_clone),
        compiled<&statusEventToString>(methods::zephyl_events_StatusEvent_toString),
        compiled<&classesScriptInit<classes::zephyl_events_NetStatusEvent>>(methods::NetStatusEvent_as_init),
        compiled<&netStatusEventClassInit>(methods::zephyl_events_NetStatusEvent_cinit),
        compiled<&netStatusEventInstanceInit>(methods::zephyl_events_NetStatusEvent_iinit),
        compiled<&netStatusEventClone>(methods::zephyl_events_NetStatusEvent_clone),
        compiled<&netStatusEventToString>(methods::zephyl_events_NetStatusEvent_toString),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&TextEventObject::createInstance>,
                                       razuvez::ClassClosure, TextEventObject>(classes::zephyl_events_TextEvent),
        razuvez::builtin::classBinding<&createClassWithInstances<&ErrorEventObject::createInstance>,
                                       razuvez::ClassClosure, ErrorEventObject>(classes::zephyl_events_ErrorEvent),
    }};

} // namespace

} // namespace coreplayer::api
