#pragma once

// The static natives of the profiler's Telemetry class: a movie's custom
// metrics and spans, and the commands its script offers the telemetry peer,
// all through the player's telemetry. A player without telemetry makes
// every member a no-op; metrics go only once the main movie asked for
// detailed metrics. Names that begin with "." are the player's own.

#include "vm/core/Atom.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
class VmObject;
} // namespace razuvez

namespace coreplayer::api {

class TelemetryClass {
public:
    // Microseconds since the session started; 0 without a connected session.
    static double spanMarker(razuvez::ClassClosure*, razuvez::MethodEnv* env);
    // Whether the transport's connection is up.
    static bool connected(razuvez::ClassClosure*, razuvez::MethodEnv* env);
    static void sendMetric(razuvez::ClassClosure*, razuvez::String* metric, razuvez::Atom value,
                           razuvez::MethodEnv* env);
    // Undefined or null: a plain span, sent only when at least the session's
    // threshold long.
    static void sendSpanMetric(razuvez::ClassClosure*, razuvez::String* metric, double startSpanMarker,
                               razuvez::Atom value, razuvez::MethodEnv* env);
    // False for no handler, no telemetry or a name already served.
    static bool registerCommandHandler(razuvez::ClassClosure*, razuvez::String* commandName,
                                       razuvez::VmObject* handler, razuvez::MethodEnv* env);
    // False, and nothing changes, when the handler was registered by code of
    // another security domain.
    static bool unregisterCommandHandler(razuvez::ClassClosure*, razuvez::String* commandName,
                                         razuvez::MethodEnv* env);
};

} // namespace coreplayer::api
