/*
 * Turns callbacks of the older engine into debugger messages. A creation or removal first updates
 * the id table; then a payload is built in a recorder of its own, wrapped into the session's
 * recorder and flushed, so that each message leaves whole. The table holds bare pointers, which
 * stay usable only because the engine reports removals here. Unhooking breaks that tie from both
 * ends, and the destructor relies on it.
 */
#include "player/core/debugger/LegacyDebuggerAnnouncer.h"

#include <string>

#include "player/core/debugger/DataRecorder.h"
#include "player/core/debugger/DebuggerMessageWriter.h"
#include "player/core/debugger/DebuggerMessages.h"
#include "player/core/debugger/PlayerDebugger.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptVariable.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptThread.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

using enum debugger::ValueType;

// A text of the engine as UTF-8.
std::string utf8Of(ScriptAtom text)
{
    // The copy is in system memory and belongs to this function, so it is freed once its bytes are
    // in the string. A null copy gives an empty text.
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

LegacyDebuggerAnnouncer::~LegacyDebuggerAnnouncer() { unhook(); }

void LegacyDebuggerAnnouncer::hook() { m_player.legacy().setDebuggerHook(this); }

void LegacyDebuggerAnnouncer::unhook()
{
    // Another hook may have been installed since; it must stay in place when this one leaves.
    if (m_player.legacy().debuggerHook() == this)
        m_player.legacy().setDebuggerHook(nullptr);
    // The objects can outlive the announcer. Each must forget it before its pointer is dropped, or
    // its end would call back into an announcer that may be gone.
    for (const auto& [id, object] : m_objects)
        object->forgetDebuggerAnnouncement();
    m_objects.clear();
}

ScriptObject* LegacyDebuggerAnnouncer::find(uint64_t id) const
{
    // The id is compared with the table's keys and not cast back to a pointer, so a stale or
    // made-up number gives null.
    const auto found = m_objects.find(id);
    return found == m_objects.end() ? nullptr : found->second;
}

uint16_t LegacyDebuggerAnnouncer::typeOf(ScriptAtom value)
{
    // Kinds the switch below does not list, undefined among them, fall to kUndefinedValue, so each
    // value gets a code. The query records use these codes too.
    if (value.isNumeric())
        return kNumberValue;
    if (value.isText())
        return kStringValue;
    switch (value.valueKind()) {
    case ScriptAtom::kBooleanKind:
        return kBooleanValue;
    case ScriptAtom::kObjectKind:
        return kObjectValue;
    case ScriptAtom::kHandleKind:
        return kClipValue;
    case ScriptAtom::kNullKind:
        return kNullValue;
    default:
        return kUndefinedValue;
    }
}

bool LegacyDebuggerAnnouncer::announcing() const { return m_session.isConnected() && !m_session.squelched(); }

void LegacyDebuggerAnnouncer::sendId(uint32_t type, const void* debugId)
{
    DataRecorder payload;
    // Only the id is needed, so a removal can be sent without touching the object.
    payload.appendU64(idOf(debugId));
    debugger::appendMessage(m_session.recorder(), type, payload);
    m_session.flushMessage();
}

// Every object is registered, announced or not: the debugger may ask of
// one it heard of before a squelch.
void LegacyDebuggerAnnouncer::objectCreated(ScriptObject* object)
{
    // Assigned, not inserted: if an address is used again, the new object replaces the old entry.
    m_objects[idOf(object->debugId())] = object;
    if (announcing())
        sendId(debugger::kObjectCreated, object->debugId());
}

void LegacyDebuggerAnnouncer::objectRemoved(const void* debugId)
{
    // The entry goes whether or not a message does, so that no later request reaches the removed
    // object.
    m_objects.erase(idOf(debugId));
    if (announcing())
        sendId(debugger::kObjectRemoved, debugId);
}

// A text value goes as text (10), any other typed (28).
void LegacyDebuggerAnnouncer::variableSet(const void* debugId, ScriptAtom name, ScriptAtom value, uint32_t flags)
{
    const std::string text = utf8Of(name);
    // With the squelch on, "x" is dropped and "$version" passes, but a "$version" flagged
    // kDontEnum still needs the option.
    if (!m_session.isConnected() || (m_session.squelched() && text != "$version")
        || ((flags & ScriptVariable::kDontEnum) && !m_session.options().enumerateOverride))
        return;
    DataRecorder payload;
    payload.appendU64(idOf(debugId));
    payload.appendText(text);
    const uint16_t type = typeOf(value);
    payload.appendU16(type);
    payload.appendU32(flags);
    if (type == kStringValue) {
        payload.appendText(utf8Of(value));
        debugger::appendMessage(m_session.recorder(), debugger::kVariableText, payload);
        m_session.flushMessage();
        return;
    }
    // What follows the flags depends on the type code; null and undefined add nothing.
    if (type == kNumberValue) {
        payload.appendDouble(value.toNumber(m_player));
    } else if (type == kBooleanValue) {
        payload.appendByte(value.seen().bits == ScriptAtom::kTrue ? 1 : 0);
    } else if (type == kObjectValue || type == kClipValue) {
        // A clip's handle is resolved to its object here; when that gives none, the id sent is 0.
        const ScriptObject* object = type == kObjectValue ? value.asObject() : value.toObject(true);
        payload.appendU64(object ? idOf(object->debugId()) : 0);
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

// The type serves as the session's error kind; a kind the session does not know ends there without
// a message.
void LegacyDebuggerAnnouncer::warning(int32_t type) { m_session.reportError(type, {}); }

void LegacyDebuggerAnnouncer::trace(const char* text) { m_session.sendTrace(text ? text : ""); }

void LegacyDebuggerAnnouncer::sendPath(uint64_t id, const std::string& path)
{
    DataRecorder payload;
    payload.appendU64(id);
    payload.appendText(path);
    debugger::appendMessage(m_session.recorder(), debugger::kObjectPath, payload);
    m_session.flushMessage();
}

void LegacyDebuggerAnnouncer::globalCreated(ScriptObject*)
{
    // Only the connection is tested, so this goes out during a squelch too. The global id is not
    // put in the table.
    if (m_session.isConnected())
        sendPath(kGlobalId, "_global");
}

void LegacyDebuggerAnnouncer::clipCreated(ScriptObject* clipObject)
{
    ScriptThread* clip = clipObject->scriptThread();
    // Without a clip or a display node there is no path to send. The table is filled by
    // objectCreated, not here.
    SObject* node = clip ? clip->displayNode() : nullptr;
    if (node && announcing())
        sendPath(idOf(clipObject->debugId()), m_player.targetPathOf(node, '.'));
}

} // namespace coreplayer
