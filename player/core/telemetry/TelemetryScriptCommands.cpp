/*
 * Keeps the script Functions registered as telemetry commands and runs them for the peer. The map
 * holds a counted reference to each handler, while gcTrace() marks both handler and owner, so
 * entries have to be filled and emptied through the collector's slot calls. run() is static and
 * works without the map: it converts the parameters, calls the Function in an exception frame,
 * takes a snapshot of the result and replies with that or with an error.
 */
#include "player/core/telemetry/TelemetryScriptCommands.h"

#include <csetjmp>
#include <cmath>
#include <string>

#include "player/core/telemetry/Amf3Array.h"
#include "player/core/telemetry/Amf3Value.h"
#include "player/core/telemetry/ScriptValueSnapshot.h"
#include "player/core/telemetry/TelemetryCommands.h"
#include "player/core/telemetry/TelemetryRequest.h"
#include "player/core/telemetry/TelemetryScriptValues.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/net/security/SecurityContext.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/ErrorObject.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/gc/GC.h"

namespace coreplayer {

namespace {

// The request's parameters as a script Array, or null.
razuvez::Atom argumentOf(TelemetryRequest& request, PlayerToplevel* toplevel)
{
    Amf3Array* params = request.params();
    if (!params)
        return razuvez::nullObjectAtom;
    Amf3Value value;
    value.setObject(kAmf3Array, params, true);
    const razuvez::Atom made = fromAmf3Value(value, toplevel);
    // The conversion can give something other than an Array, and the handler is promised an Array
    // or null. The null test comes before atomObject() is used.
    const bool isArray = razuvez::isObjectAtom(made) && !razuvez::isNull(made) &&
                         razuvez::atomObject(made)->asArrayObject() != nullptr;
    return isArray ? made : razuvez::nullObjectAtom;
}

// The reply to a handler that raised: an Error's id and message, anything
// else the unknown error.
void replyRaised(TelemetryCommandCall& call, razuvez::VmCore* core, razuvez::Atom thrown)
{
    razuvez::ErrorObject* error = razuvez::ErrorObject::fromAtom(thrown);
    if (!error) {
        replyError(call, TelemetryScriptCommands::kUnknownErrorCode, TelemetryScriptCommands::kUnknownErrorMessage);
        return;
    }
    // The view is a named local because c_str() has to stay valid until replyError() returns.
    const razuvez::StringUtf8View message(core->convertToString(error->message()));
    replyError(call, error->errorId(), message.c_str());
}

} // namespace

TelemetryScriptCommands::~TelemetryScriptCommands()
{
    // Entry has no destructor of its own, so the counted handler references are given back here,
    // before the map goes.
    for (auto& [name, entry] : m_entries)
        TVgc::GC::clearRCSlot(&entry.handler);
}

bool TelemetryScriptCommands::gcTrace(TVgc::GC* gc, size_t)
{
    for (const auto& [name, entry] : m_entries) {
        gc->markReference(entry.handler);
        gc->markReference(entry.owner);
    }
    return false;
}

void TelemetryScriptCommands::add(const std::string& name, razuvez::VmObject* handler, SecurityContext* owner)
{
    auto [at, fresh] = m_entries.try_emplace(name);
    if (!fresh)
        return;
    // The slot of a fresh entry is null, so the barrier has no earlier handler to let go. A plain
    // assignment would leave out the reference count that remove() and the destructor give back.
    TVgc::GC::writeBarrierRCAtSlot(&at->second.handler, handler);
    at->second.owner = owner;
}

void TelemetryScriptCommands::remove(const std::string& name)
{
    auto at = m_entries.find(name);
    if (at == m_entries.end())
        return;
    // Has to come before the erase, which would drop the pointer without giving back its count.
    TVgc::GC::clearRCSlot(&at->second.handler);
    m_entries.erase(at);
}

razuvez::VmObject* TelemetryScriptCommands::handler(const std::string& name) const
{
    auto at = m_entries.find(name);
    return at == m_entries.end() ? nullptr : at->second.handler;
}

SecurityContext* TelemetryScriptCommands::owner(const std::string& name) const
{
    auto at = m_entries.find(name);
    return at == m_entries.end() ? nullptr : at->second.owner;
}

std::vector<std::string> TelemetryScriptCommands::names() const
{
    std::vector<std::string> listed;
    // The map is ordered by key, so the names come out sorted and not in the order they were
    // registered.
    for (const auto& [name, entry] : m_entries)
        listed.push_back(name);
    return listed;
}

void TelemetryScriptCommands::run(razuvez::VmObject* handler, PlayerToplevel* toplevel, TelemetryCommandCall& call)
{
    razuvez::VmCore* core = toplevel->core();
    razuvez::Atom result = razuvez::undefinedAtom;
    razuvez::Atom thrown = razuvez::undefinedAtom;
    bool raised = false;
    {
        razuvez::TryFrame frame;
        frame.enter(core);
        // setjmp answers 0 on the way in; a script exception jumps back here with a non-zero
        // answer and lands in the else branch. Both branches leave the frame, so it is closed
        // before any reply is made.
        if (setjmp(frame.jmpbuf()) == 0) {
            // argv[0] is the receiver, undefined here, and is not counted in argc: the handler
            // sees one argument.
            razuvez::Atom argv[2] = {razuvez::undefinedAtom, argumentOf(call.request, toplevel)};
            result = handler->call(1, argv);
            frame.leave();
        } else {
            razuvez::ExceptionRecord* record = core->currentException();
            frame.resumeInCatch();
            frame.leave();
            thrown = record ? record->value() : razuvez::undefinedAtom;
            raised = true;
        }
    }
    ScriptValueSnapshot snapshot;
    // take() is skipped after a raise. When taking the snapshot itself fails, thrown carries the
    // reason, and the peer gets the same kind of error reply as for a handler that raised.
    if (raised || !snapshot.take(toplevel, result, thrown)) {
        replyRaised(call, core, thrown);
        return;
    }
    replyValue(call, snapshot.value());
}

} // namespace coreplayer
