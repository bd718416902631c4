// The player telemetry's side of the script's Telemetry class: custom
// metrics and the commands script registers for the peer.

#include "player/core/player/CorePlayer.h"
#include "player/core/telemetry/MemoryTelemetrySampler.h"
#include "player/core/telemetry/PlayerTelemetry.h"
#include "player/core/telemetry/ScriptValueSnapshot.h"
#include "player/core/telemetry/Telemetry.h"
#include "player/core/telemetry/TelemetryRequest.h"
#include "player/core/telemetry/TelemetryScriptCommands.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/core/VmObject.h"

namespace coreplayer {

// The snapshot is taken before the session is touched, so a conversion that raises sends nothing.
// It is a local because the session reads its value only during the call that sends it.
bool PlayerTelemetry::sendCustomMetric(const char* name, razuvez::Atom value, PlayerToplevel* toplevel,
                                       razuvez::Atom& thrown)
{
    ScriptValueSnapshot snapshot;
    if (!snapshot.take(toplevel, value, thrown))
        return false;
    m_session.sendAmf3Value(name, snapshot.value(), true);
    return true;
}

// Works as sendCustomMetric() does, but the span ends only after the conversion, so the time spent
// in the value's getters falls within it.
bool PlayerTelemetry::sendCustomSpanMetric(const char* name, uint64_t start, razuvez::Atom value,
                                           PlayerToplevel* toplevel, razuvez::Atom& thrown)
{
    ScriptValueSnapshot snapshot;
    if (!snapshot.take(toplevel, value, thrown))
        return false;
    m_session.endSpanWithAmf3Value(name, start, snapshot.value(), false, true);
    return true;
}

void PlayerTelemetry::sendScriptCallDepth()
{
    PlayerVmCore* core = m_player.vmCore();
    // The depth is taken only from the sampler this object made, and only while the core still has
    // it attached; otherwise the record is left out rather than sent as 0.
    if (!m_memorySampler || !core || core->memorySampler() != m_memorySampler.get() || !m_session.connected())
        return;
    m_session.sendUInt(".sampler.calldepth", uint32_t(m_memorySampler->callDepth()));
}

void PlayerTelemetry::registerScriptCommand(const std::string& name, razuvez::VmObject* handler,
                                            SecurityContext* owner)
{
    if (!m_scriptCommands)
        m_scriptCommands = std::make_unique<TelemetryScriptCommands>(m_player.gc());
    // Stored before the name is registered, so that a request arriving after registration finds
    // its handler. A name starting with a dot would not get here from the peer, since handle()
    // keeps those for the player.
    m_scriptCommands->add(name, handler, owner);
    m_session.registerCommand(name.c_str(), *this);
}

void PlayerTelemetry::unregisterScriptCommand(const std::string& name)
{
    // Without a single registration there is no table, and so nothing to take out of the session
    // either.
    if (!m_scriptCommands)
        return;
    m_scriptCommands->remove(name);
    m_session.unregisterCommand(name.c_str());
}

razuvez::VmObject* PlayerTelemetry::scriptCommandHandler(const std::string& name) const
{
    return m_scriptCommands ? m_scriptCommands->handler(name) : nullptr;
}

SecurityContext* PlayerTelemetry::scriptCommandOwner(const std::string& name) const
{
    return m_scriptCommands ? m_scriptCommands->owner(name) : nullptr;
}

PlayerToplevel* PlayerTelemetry::rootScriptEnvironment()
{
    ScriptPlayer* root = m_player.rootScriptMovie();
    PlayerVmCore* core = m_player.vmCore();
    return root && core ? core->toplevelForMovie(&root->scriptSide()) : nullptr;
}

// Commands of script are not run, and answer "Invalid method", until the
// main movie asked for detailed metrics.
bool PlayerTelemetry::handleScriptCommand(TelemetryCommandCall& call)
{
    // Without registered commands the main movie's toplevel is not asked for, which avoids making
    // one just to refuse a request.
    PlayerToplevel* toplevel = m_scriptCommands ? rootScriptEnvironment() : nullptr;
    razuvez::VmObject* handler = toplevel ? scriptCommandHandler(*call.request.method()) : nullptr;
    if (!m_customMetricsActive) {
        replyError(call, kInvalidMethodCode, kInvalidMethodMessage);
        // True because the error reply has already been written; a second answer from the command
        // table must not follow. The missing handler below returns false instead and leaves the
        // reply to the table.
        return true;
    }
    if (!handler)
        return false;
    TelemetryScriptCommands::run(handler, toplevel, call);
    return true;
}

} // namespace coreplayer
