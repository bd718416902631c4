// The script half of the profiler's Telemetry class: its natives.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/system/TelemetryClass.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;
using razuvez::builtin::native;
using T = TelemetryClass;
namespace m = methods;

// Each entry carries its own method id, so a new native needs an entry here as well as its
// function in TelemetryClass. The two properties are bound through their getters' ids. The second
// list covers the script, class and instance initializers, all shared helpers, since this class
// sets up no constants of its own.
const ApiBindings kTelemetryBindings{
    {
        native<&T::spanMarker>(m::zephyl_profiler_Telemetry_static_spanMarker_get),
        native<&T::connected>(m::zephyl_profiler_Telemetry_static_connected_get),
        native<&T::sendMetric>(m::zephyl_profiler_Telemetry_static_sendMetric),
        native<&T::sendSpanMetric>(m::zephyl_profiler_Telemetry_static_sendSpanMetric),
        native<&T::registerCommandHandler>(m::zephyl_profiler_Telemetry_static_registerCommandHandler),
        native<&T::unregisterCommandHandler>(m::zephyl_profiler_Telemetry_static_unregisterCommandHandler),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_profiler_Telemetry>>(m::Telemetry_as_init),
        compiled<&emptyClassInit>(m::zephyl_profiler_Telemetry_cinit),
        compiled<&superOnlyInstanceInit>(m::zephyl_profiler_Telemetry_iinit),
    },
    {}};

} // namespace

} // namespace coreplayer::api
