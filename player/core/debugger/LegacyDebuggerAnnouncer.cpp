#include "player/core/debugger/LegacyDebuggerAnnouncer.h"

#include <string>

#include "player/core/debugger/DataRecorder.h"
#include "player/core/debugger/DebuggerMessageWriter.h"
#include "player/core/debugger/DebuggerMessages.h"
#include "player/core/debugger/PlayerDebugger.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptVariable.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

using enum debugger::ValueType;

uint64_t idOf(const void* debugId) { return uint64_t(reinterpret_cast<uintptr_t>(debugId)); }

// A text of the engine as UTF-8.
std::string utf8Of(ScriptAtom text)
{
    char* copy = text.toUtf8CopyWide();
    std::string made = copy ? copy : "";
    TVgc::systemFree(copy);
    return made;
}

} // namespace

LegacyDebuggerAnnouncer::LegacyDebuggerAnnouncer(CorePlayer& player, PlayerDebugger& session)
    : m_player(player), m_session(session)
{
}

bool LegacyDebuggerAnnouncer::announcing() const { return m_session.isConnected() && !m_session.squelched(); }

void LegacyDebuggerAnnouncer::sendId(uint32_t type, const void* debugId)
{
    DataRecorder payload;
    payload.appendU64(idOf(debugId));
    debugger::appendMessage(m_session.recorder(), type, payload);
    m_session.flushMessage();
}

void LegacyDebuggerAnnouncer::objectCreated(ScriptObject* object)
{
    if (announcing())
        sendId(debugger::kObjectCreated, object->debugId());
}

void LegacyDebuggerAnnouncer::objectRemoved(const void* debugId)
{
    if (announcing())
        sendId(debugger::kObjectRemoved, debugId);
}

// A text value goes as text (10), any other typed (28).
void LegacyDebuggerAnnouncer::variableSet(const void* debugId, ScriptAtom name, ScriptAtom value, uint32_t flags)
{
    const std::string text = utf8Of(name);
    if (!m_session.isConnected() || (m_session.squelched() && text != "$version")
        || ((flags & ScriptVariable::kDontEnum) && !m_session.options().enumerateOverride))
        return;
    DataRecorder payload;
    payload.appendU64(idOf(debugId));
    payload.appendText(text);
    const int32_t kind = value.valueKind();
    if (value.isText()) {
        payload.appendU16(kStringValue);
        payload.appendU32(flags);
        payload.appendText(utf8Of(value));
        debugger::appendMessage(m_session.recorder(), debugger::kVariableText, payload);
        m_session.flushMessage();
        return;
    }
    if (value.isNumeric()) {
        payload.appendU16(kNumberValue);
        payload.appendU32(flags);
        payload.appendDouble(value.toNumber(m_player));
    } else if (kind == ScriptAtom::kBooleanKind) {
        payload.appendU16(kBooleanValue);
        payload.appendU32(flags);
        payload.appendByte(value.seen().bits == ScriptAtom::kTrue ? 1 : 0);
    } else if (kind == ScriptAtom::kObjectKind || kind == ScriptAtom::kHandleKind) {
        const ScriptObject* object = kind == ScriptAtom::kObjectKind ? value.asObject() : value.toObject(true);
        payload.appendU16(kind == ScriptAtom::kObjectKind ? kObjectValue : kClipValue);
        payload.appendU32(flags);
        payload.appendU64(object ? idOf(object->debugId()) : 0);
    } else {
        payload.appendU16(kind == ScriptAtom::kNullKind ? kNullValue : kUndefinedValue);
        payload.appendU32(flags);
    }
    debugger::appendMessage(m_session.recorder(), debugger::kVariableTyped, payload);
    m_session.flushMessage();
}

void LegacyDebuggerAnnouncer::variableDeleted(const void* debugId, ScriptAtom name)
{
    if (!announcing())
        return;
    DataRecorder payload;
    payload.appendU64(idOf(debugId));
    payload.appendText(utf8Of(name));
    debugger::appendMessage(m_session.recorder(), debugger::kVariableDeleted, payload);
    m_session.flushMessage();
}

void LegacyDebuggerAnnouncer::warning(int32_t type) { m_session.reportError(type, {}); }

void LegacyDebuggerAnnouncer::trace(const char* text) { m_session.sendTrace(text ? text : ""); }

void LegacyDebuggerAnnouncer::globalCreated(ScriptObject*)
{
    if (!m_session.isConnected())
        return;
    DataRecorder payload;
    payload.appendU64(kGlobalId);
    payload.appendText("_global");
    debugger::appendMessage(m_session.recorder(), debugger::kObjectPath, payload);
    m_session.flushMessage();
}

} // namespace coreplayer
