/*
 * Movie script sends metrics and spans, and offers commands, to the player's telemetry through
 * these functions. The metric calls first pass metricTelemetry, which answers null unless a
 * session is connected and custom metrics are active; the command calls need only the telemetry
 * object. Names are checked, then copied to UTF-8 before they are handed on. Command handlers are
 * stored together with the security context that registered them, and removal compares that
 * context with the caller's.
 */
#include "api/system/TelemetryClass.h"

#include <cmath>
#include <string>

#include "player/core/player/CorePlayer.h"
#include "player/core/telemetry/PlayerTelemetry.h"
#include "player/core/telemetry/Telemetry.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/security/SecurityContext.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrInvalidParameter = 2004;

// Null both for a toplevel whose core has no player and for a player without telemetry, so callers
// need a single test.
PlayerTelemetry* telemetryOf(razuvez::MethodEnv* env)
{
    CorePlayer* player = PlayerToplevel::from(env->toplevel())->playerCore()->player();
    return player ? player->playerTelemetry() : nullptr;
}

// The player telemetry while script may send metrics through it.
PlayerTelemetry* metricTelemetry(razuvez::MethodEnv* env)
{
    PlayerTelemetry* telemetry = telemetryOf(env);
    if (!telemetry || !telemetry->session().connected() || !telemetry->customMetricsActive())
        return nullptr;
    return telemetry;
}

// ArgumentError 2004 for a null name and for the player's own names.
void requireScriptName(razuvez::String* name, razuvez::MethodEnv* env)
{
    // The length is tested before the first character is read. An empty name passes; null and ".a"
    // throw.
    if (!name || (name->length() > 0 && name->charCodeAtIndex(0) == u'.'))
        env->toplevel()->throwArgumentError(kErrInvalidParameter);
}

// The copy is needed because the view, and the buffer c_str() points into, end with this
// expression.
std::string utf8Of(razuvez::String* text) { return razuvez::StringUtf8View(text).c_str(); }

// Rethrows to script a value that the telemetry handed back through its out parameter; the
// temporary frame exists only to throw it.
[[noreturn]] void raise(razuvez::MethodEnv* env, razuvez::Atom thrown)
{
    razuvez::CompiledFrame frame(env);
    frame.throwValue(thrown);
}

} // namespace

double TelemetryClass::spanMarker(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    PlayerTelemetry* telemetry = telemetryOf(env);
    return telemetry && telemetry->session().connected() ? double(telemetry->session().now()) : 0;
}

bool TelemetryClass::connected(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    PlayerTelemetry* telemetry = telemetryOf(env);
    // Asks about the transport, a separate question from the session().connected() that spanMarker
    // and the metrics depend on.
    return telemetry && telemetry->session().transportConnected();
}

void TelemetryClass::sendMetric(razuvez::ClassClosure*, razuvez::String* metric, razuvez::Atom value,
                                razuvez::MethodEnv* env)
{
    PlayerTelemetry* telemetry = metricTelemetry(env);
    if (!telemetry)
        return;
    // Checked only once metrics can go, so a bad name is ignored while they are off. It also
    // precedes the time record, so a rejected name sends nothing.
    requireScriptName(metric, env);
    telemetry->session().sendTime(".tlm.custom.metric.time");
    razuvez::Atom thrown = razuvez::undefinedAtom;
    // False means that sending the value threw; thrown then holds what was thrown, and it is
    // raised only after the call has returned.
    if (!telemetry->sendCustomMetric(utf8Of(metric).c_str(), value, PlayerToplevel::from(env->toplevel()), thrown))
        raise(env, thrown);
}

void TelemetryClass::sendSpanMetric(razuvez::ClassClosure*, razuvez::String* metric, double startSpanMarker,
                                    razuvez::Atom value, razuvez::MethodEnv* env)
{
    PlayerTelemetry* telemetry = metricTelemetry(env);
    if (!telemetry)
        return;
    requireScriptName(metric, env);
    // Truncated; a negative or NaN marker starts at 0.
    const uint64_t start = startSpanMarker > 0 ? uint64_t(std::trunc(startSpanMarker)) : 0;
    const std::string name = utf8Of(metric);
    razuvez::Atom thrown = razuvez::undefinedAtom;
    // With no value there is nothing of script's to convert, so this branch has no failure to
    // raise.
    if (razuvez::isNullOrUndefined(value))
        telemetry->session().endSpan(name.c_str(), start, false, true);
    else if (!telemetry->sendCustomSpanMetric(name.c_str(), start, value, PlayerToplevel::from(env->toplevel()), thrown))
        raise(env, thrown);
    // Reached after either kind of span, but not when raise leaves the function.
    telemetry->sendScriptCallDepth();
}

bool TelemetryClass::registerCommandHandler(razuvez::ClassClosure*, razuvez::String* commandName,
                                            razuvez::VmObject* handler, razuvez::MethodEnv* env)
{
    // A null handler also makes telemetry null, so the test below returns before it would
    // dereference the handler.
    PlayerTelemetry* telemetry = handler ? telemetryOf(env) : nullptr;
    if (!telemetry || !handler->asCallable())
        return false;
    requireScriptName(commandName, env);
    const std::string name = utf8Of(commandName);
    // The first registration wins; a handler must be unregistered before another can take its
    // name.
    if (telemetry->scriptCommandHandler(name))
        return false;
    // The context stored here is the owner that unregisterCommandHandler later compares with its
    // caller.
    telemetry->registerScriptCommand(name, handler,
                                     PlayerToplevel::from(env->toplevel())->currentSecurityContext());
    return true;
}

bool TelemetryClass::unregisterCommandHandler(razuvez::ClassClosure*, razuvez::String* commandName,
                                              razuvez::MethodEnv* env)
{
    PlayerTelemetry* telemetry = commandName ? telemetryOf(env) : nullptr;
    const std::string name = commandName ? utf8Of(commandName) : std::string();
    // Nothing is registered under the name, so the wanted state already holds and the answer is
    // true. A null name ends here too.
    if (!telemetry || !telemetry->scriptCommandHandler(name))
        return true;
    SecurityContext* owner = telemetry->scriptCommandOwner(name);
    SecurityContext* caller = PlayerToplevel::from(env->toplevel())->currentSecurityContext();
    // Records are compared, not context pointers, so different contexts that share an effective
    // record may remove each other's handlers. A command without an owner can't be removed this
    // way.
    if (!owner || owner->effectiveRecord() != caller->effectiveRecord())
        return false;
    telemetry->unregisterScriptCommand(name);
    return true;
}

} // namespace coreplayer::api
