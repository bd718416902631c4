// The script half of zephyl.net::URLRequestHeader: a name and a value.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;

Atom stringAtom(razuvez::String* text) { return text ? text->toAtom() : razuvez::nullObjectAtom; }

Atom urlRequestHeaderInstanceInit(razuvez::VmObject* self, razuvez::String* name, razuvez::String* value,
                                  razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    frame.setProperty(frame.publicName("name"), self->toAtom(), stringAtom(name));
    frame.setProperty(frame.publicName("value"), self->toAtom(), stringAtom(value));
    return razuvez::undefinedAtom;
}

const ApiBindings kUrlRequestHeaderBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_net_URLRequestHeader>>(methods::URLRequestHeader_as_init),
        compiled<&emptyClassInit>(methods::zephyl_net_URLRequestHeader_cinit),
        compiled<&urlRequestHeaderInstanceInit>(methods::zephyl_net_URLRequestHeader_iinit),
    }};

} // namespace

} // namespace coreplayer::api
