// The script half of Trace: its level and target constants, and its
// natives.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/system/TraceClass.h"
#include "vm/core/MethodEnv.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::VmObject;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using T = TraceClass;

struct LevelConstant {
    const char* name;
    int32_t value;
};

// FILE and LISTENER are untyped in the class but hold the same kind of
// integer as the levels.
constexpr LevelConstant kTraceConstants[] = {
    {"OFF", 0}, {"METHODS", 1}, {"METHODS_WITH_ARGS", 2}, {"METHODS_AND_LINES", 3},
    {"METHODS_AND_LINES_WITH_ARGS", 4}, {"FILE", 1}, {"LISTENER", T::kListenerTarget},
};

Atom traceClassInit(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    for (const LevelConstant& constant : kTraceConstants)
        frame.initProperty(frame.publicName(constant.name), self->toAtom(), razuvez::intAtom(constant.value));
    return razuvez::undefinedAtom;
}

const ApiBindings kTraceBindings{
    {
        native<&T::setLevel>(methods::zephyl_trace_Trace_static_setLevel),
        native<&T::getLevel>(methods::zephyl_trace_Trace_static_getLevel),
        native<&T::setListener>(methods::zephyl_trace_Trace_static_setListener),
        native<&T::getListener>(methods::zephyl_trace_Trace_static_getListener),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_trace_Trace>>(methods::Trace_as_init),
        compiled<&traceClassInit>(methods::zephyl_trace_Trace_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_trace_Trace_iinit),
    },
    {}};

} // namespace

} // namespace coreplayer::api
