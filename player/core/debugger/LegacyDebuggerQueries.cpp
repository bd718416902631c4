/*
 * Answers the debugger's reads of older-engine objects and keeps one focus clip mirrored. The
 * session asks takesRequest first; an accepted request goes to handleRequest, which sets the
 * focus, changes one of its properties or builds the reply to a read. The focus is kept as an id
 * and looked up again at each use, so a clip that has gone simply stops being reported. Reads mark
 * the session as inside an evaluation, because getters they run may raise errors that must not
 * stop the player.
 */
#include "player/core/debugger/LegacyDebuggerQueries.h"

#include <utility>

#include "player/core/debugger/DataRecorder.h"
#include "player/core/debugger/DebuggerMessageWriter.h"
#include "player/core/debugger/DebuggerMessages.h"
#include "player/core/debugger/DebuggerPayloadReader.h"
#include "player/core/debugger/DebuggerRequests.h"
#include "player/core/debugger/DebuggerSessionOptions.h"
#include "player/core/debugger/LegacyDebuggerAnnouncer.h"
#include "player/core/debugger/PlayerDebugger.h"
#include "player/core/legacy/LegacyCalls.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/PropertyEntry.h"
#include "player/core/legacy/ScriptClipObject.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptVariableIterator.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptThread.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

using enum debugger::ValueType;

// What a record or report of an object that is not there carries.
constexpr uint32_t kNoObject = 0xffffffffu;

// Takes over a text in system memory: the pointer must not be used after the call. Null gives an
// empty text.
std::string ownedText(char* text)
{
    std::string made = text ? text : "";
    TVgc::systemFree(text);
    return made;
}

// The value the debugger reads for the object itself: a clip's handle, or
// the object.
ScriptAtom atomOf(CorePlayer& player, ScriptObject* object)
{
    // The handle makes typeOf report a clip; the object's own atom would be typed as an object.
    if (ScriptThread* clip = object->scriptThread())
        return ScriptAtom::fromScriptThread(player, *clip);
    return object->toAtom();
}

// While the debugger changes a property the main movie acts, as though its
// own code did.
class MainMovieActs {
public:
    // The exchange installs the root context and keeps the former one in a single step. The
    // destructor puts it back on each way out of the scope, so guards may nest.
    explicit MainMovieActs(CorePlayer& player)
        : m_player(player), m_saved(std::exchange(player.security().activeContext, player.rootSecurityContext()))
    {
    }
    ~MainMovieActs() { m_player.security().activeContext = m_saved; }
    MainMovieActs(const MainMovieActs&) = delete;
    MainMovieActs& operator=(const MainMovieActs&) = delete;

private:
    CorePlayer& m_player;
    SecurityContext* m_saved;
};

} // namespace

LegacyDebuggerQueries::LegacyDebuggerQueries(CorePlayer& player, const LegacyDebuggerAnnouncer& objects)
    : m_player(player), m_objects(objects)
{
}

bool LegacyDebuggerQueries::takesRequest(uint32_t type, const std::vector<uint8_t>& payload) const
{
    // Accepted without a look at the id, so a focus on an id that names nothing still arrives and
    // replaces the old focus.
    if (type == debugger::kSetProperty || type == debugger::kSetFocus)
        return true;
    if (type != debugger::kGetVariable && type != debugger::kGetVariableInvokingGetters)
        return false;
    // The parent id is the first field of a read. This reader is separate, so handleRequest starts
    // again at the first byte. Refusing an unknown parent leaves the request to the session's
    // other handler.
    DebuggerPayloadReader reader(payload.data(), payload.size());
    return m_objects.find(reader.readU64()) != nullptr;
}

void LegacyDebuggerQueries::handleRequest(PlayerDebugger& session, uint32_t type,
                                            const std::vector<uint8_t>& payload)
{
    DebuggerPayloadReader reader(payload.data(), payload.size());
    switch (type) {
    case debugger::kSetFocus:
        setFocus(session, reader.readU64());
        break;
    case debugger::kSetProperty: {
        // The id the message carries is not the one changed: the focus is.
        reader.readU64();
        // Each read moves the reader on, so the skipped id, index, type name and text must be
        // taken in this order. The index is read as 16 bits and cannot be negative, which is why
        // setFocusProperty tests only its upper bound.
        const int32_t index = reader.readU16();
        const std::string valueType = reader.readText();
        const std::string text = reader.readText();
        setFocusProperty(session, index, valueType, text);
        break;
    }
    default:
        // Relies on takesRequest having let through only the two kinds of read.
        serveGetVariable(session, type, payload);
    }
}

ScriptAtom LegacyDebuggerQueries::valueFromText(const std::string& type, const std::string& text) const
{
    const auto named = [&](const char* word) { return DebuggerSessionOptions::namesEqual(type, word); };
    // A type name not listed here gives undefined. For "boolean" any text other than "true" is
    // false, so "1" gives false; for "null" the text is ignored.
    if (named("string"))
        return ScriptAtom::fromUtf8(m_player, text.c_str(), m_player.currentSwfVersion());
    if (named("number"))
        return ScriptAtom::fromDouble(m_player, numberFromValueText(text));
    if (named("boolean"))
        return ScriptAtom::fromBool(DebuggerSessionOptions::namesEqual(text, "true"));
    if (named("null"))
        return ScriptAtom::null();
    return ScriptAtom::undefined();
}

ScriptThread* LegacyDebuggerQueries::focusClip() const
{
    // Zero stands for no focus. An object that is not a clip has no thread and counts as no focus
    // either.
    ScriptObject* object = m_focus ? m_objects.find(m_focus) : nullptr;
    return object ? object->scriptThread() : nullptr;
}

void LegacyDebuggerQueries::setFocus(PlayerDebugger& session, uint64_t id)
{
    m_focus = id;
    // Forgetting the old values makes the report send the new clip's properties even where they
    // equal the former clip's. Undefined ones match the empty entries and are not sent.
    m_lastValues.fill(std::nullopt);
    reportFocus(session);
}

void LegacyDebuggerQueries::setFocusProperty(PlayerDebugger& session, int32_t index, const std::string& type,
                                               const std::string& text)
{
    ScriptThread* clip = focusClip();
    // Nothing is sent back in these cases. With 22 properties, index 21 is the last one accepted.
    if (!clip || index >= kFocusPropertyCount)
        return;
    {
        // The scope ends before the report, so the former context is back when the properties are
        // read again.
        MainMovieActs acting(m_player);
        m_player.setClipProperty(*clip, index, valueFromText(type, text));
    }
    // What is sent is the value read back, not the text asked for, along with any other property
    // the change moved. If nothing differs, nothing goes.
    reportFocus(session);
}

void LegacyDebuggerQueries::reportFocus(PlayerDebugger& session)
{
    // Without a connection nothing is compared or remembered, so m_lastValues changes only along
    // with a message to the session.
    ScriptThread* clip = session.isConnected() ? focusClip() : nullptr;
    if (!clip)
        return;
    for (int32_t index = 0; index < kFocusPropertyCount; ++index) {
        ScriptAtom value = ScriptAtom::undefined();
        // A property that cannot be read keeps its last value and is not reported as undefined.
        if (!m_player.getPropertyByIndex(*clip, index, value))
            continue;
        // The comparison is made on the text. A property that reads "100" on two polls is sent
        // once; when it then reads "50", one more message goes.
        std::optional<std::string> text = valueText(value);
        if (text == m_lastValues[size_t(index)])
            continue;
        m_lastValues[size_t(index)] = text;
        DataRecorder payload;
        payload.appendU64(m_focus);
        payload.appendU16(uint16_t(index));
        // An undefined value goes as an empty text but is remembered as none, so a real empty text
        // after it still counts as a change.
        payload.appendText(text ? *text : std::string());
        debugger::appendMessage(session.recorder(), debugger::kFocusProperty, payload);
        session.flushMessage();
    }
}

// An object or a clip goes as its id in decimal, anything else as the
// player converts it to text.
std::optional<std::string> LegacyDebuggerQueries::valueText(ScriptAtom value) const
{
    if (value.isUndefined())
        return std::nullopt;
    const uint16_t type = LegacyDebuggerAnnouncer::typeOf(value);
    if (type == kObjectValue || type == kClipValue) {
        // A handle that resolves to no object is written as "0".
        const ScriptObject* object = type == kObjectValue ? value.asObject() : value.toObject(true);
        return std::to_string(object ? LegacyDebuggerAnnouncer::idOf(object->debugId()) : 0);
    }
    return ownedText(LegacyConversions::valueToCString(m_player, value));
}

void LegacyDebuggerQueries::serveGetVariable(PlayerDebugger& session, uint32_t type,
                                               const std::vector<uint8_t>& payload)
{
    DebuggerPayloadReader reader(payload.data(), payload.size());
    const GetVariableRequest request = GetVariableRequest::read(type, reader);
    // The reply is built apart from the session's recorder, since a getter run below can make the
    // session send a trace or an error, and each flush empties that recorder.
    DataRecorder reply;
    ScriptObject* parent = m_objects.find(request.parent);
    // The former state is saved, not taken to be false, so that a read served during another
    // evaluation does not end the outer one. While the mark is set, errors are still sent but
    // cause no stop.
    const bool wasInside = session.insideEvaluation();
    session.setInsideEvaluation(true);
    ScriptAtom value = ScriptAtom::undefined();
    bool found = true;
    if (!parent) {
        found = false;
    } else if (request.name.empty()) {
        // An empty name asks for the parent itself.
        value = atomOf(m_player, parent);
    } else {
        const ScriptAtom name = m_player.internAtom(request.name.c_str());
        ScriptVariable* variable = parent->findVariableByMovie(name);
        // A getter's result comes first. When getters are not asked for, or the call finds
        // nothing, the stored value is used and no script runs for it.
        found = (request.flags & GetVariableRequest::kInvokeGetters)
                    && LegacyCalls::getVariable(m_player, parent, name, value, 0);
        if (!found && variable) {
            value = variable->value;
            found = true;
        }
    }
    // When nothing was found the reply stays empty but is still sent below, so the debugger is not
    // left waiting for an answer.
    if (found) {
        appendRecord(reply, request.parent, request.name, value, 0);
        ScriptObject* object = value.toObject(true);
        if ((request.flags & GetVariableRequest::kWithMembers) && object) {
            // A clip is listed with its children, properties and parent as well as its variables.
            if (ScriptThread* clip = object->scriptThread())
                appendClip(reply, object, *clip);
            else
                appendMembers(reply, object, request.flags & GetVariableRequest::kInvokeGetters);
        }
    }
    session.setInsideEvaluation(wasInside);
    debugger::appendMessage(session.recorder(), debugger::kVariable, reply);
    session.flushMessage();
}

// Each variable with its own flags, and the marks of the getter and setter
// that back it; asked to, the getter runs and its result is the value.
void LegacyDebuggerQueries::appendMembers(DataRecorder& out, ScriptObject* object, bool invokeGetters)
{
    const uint64_t id = LegacyDebuggerAnnouncer::idOf(object->debugId());
    // Names and flags are copied before any value is read: a getter can add or delete variables,
    // which would upset a walk in progress.
    std::vector<std::pair<ScriptAtom, uint32_t>> members;
    ScriptVariableIterator walk;
    walk.init(object, false);
    while (ScriptVariable* variable = walk.next())
        members.emplace_back(variable->nameAtom(), variable->flags());
    for (const auto& [name, ownFlags] : members) {
        // The marks are added to the variable's own flags: flags of 0x1 with both a getter and a
        // setter go out as 0x180001.
        uint32_t flags = ownFlags;
        const PropertyEntry* entry =
            (object->flags() & ScriptObject::kHasAccessors) ? object->findPropertyEntry(name) : nullptr;
        if (entry && !entry->getter.isUndefined())
            flags |= kGetterMember;
        if (entry && !entry->setter.isUndefined())
            flags |= kSetterMember;
        ScriptAtom value = ScriptAtom::undefined();
        if (!(invokeGetters && LegacyCalls::getVariable(m_player, object, name, value, 0))) {
            // Looked up again by name, because an earlier getter may have deleted it since the
            // names were gathered; such a member is left out.
            ScriptVariable* variable = object->findVariableExact(name);
            if (!variable)
                continue;
            value = variable->value;
        }
        appendRecord(out, id, LegacyConversions::utf8Text(name), value, flags);
    }
}

// A clip's variables, its named child clips, its 22 properties (named "_"
// and the property's name) and its parent clip.
void LegacyDebuggerQueries::appendClip(DataRecorder& out, ScriptObject* object, ScriptThread& clip)
{
    // A clip's getters are not run even when the request asks for it; the stored values are
    // listed.
    appendMembers(out, object, false);
    const uint64_t id = LegacyDebuggerAnnouncer::idOf(object->debugId());
    // The node may be null. Then the children and the parent are left out, while the variables and
    // properties are still listed.
    SObject* node = clip.displayNode();
    for (SObject* child = node ? node->firstChild() : nullptr; child; child = child->nextSibling()) {
        // A child needs both a thread and a text name, as the record names it by the one and
        // carries a handle to the other.
        if (child->thread() && child->name().isText())
            appendRecord(out, id, LegacyConversions::utf8Text(child->name()),
                         ScriptAtom::fromScriptThread(m_player, *child->thread()), 0);
    }
    for (int32_t index = 0; index < kFocusPropertyCount; ++index) {
        ScriptAtom value = ScriptAtom::undefined();
        // A property that cannot be read is left out. One whose text is "x" is listed as "_x".
        if (m_player.getPropertyByIndex(clip, index, value))
            appendRecord(out, id, std::string("_") + PlayerNames::propertyText(index), value, 0);
    }
    SObject* parent = node ? node->parent() : nullptr;
    // A clip whose parent is absent or has no thread gets no "_parent" record.
    if (parent && parent->thread())
        appendRecord(out, id, "_parent", ScriptAtom::fromScriptThread(m_player, *parent->thread()), 0);
}

void LegacyDebuggerQueries::appendRecord(DataRecorder& out, uint64_t parent, const std::string& name,
                                           ScriptAtom value, uint32_t flags)
{
    const uint16_t type = LegacyDebuggerAnnouncer::typeOf(value);
    // Records follow one another with no length or count, so a reader finds the next one only by
    // knowing what each type code puts after the flags. A change to any branch below changes the
    // message format.
    out.appendU64(parent);
    out.appendText(name);
    out.appendU16(type);
    out.appendU32(flags);
    switch (type) {
    case kNumberValue:
    case kStringValue:
        // Numbers go as text here, while the announcer sends them as a double.
        out.appendText(ownedText(LegacyConversions::valueToCString(m_player, value)));
        break;
    case kBooleanValue:
        out.appendByte(value.seen().bits == ScriptAtom::kTrue ? 1 : 0);
        break;
    case kObjectValue:
    case kClipValue: {
        ScriptObject* object = type == kObjectValue ? value.asObject() : value.toObject(true);
        if (!object || (type == kClipValue && !object->scriptThread())) {
            // The marker ends the record: no kind, marks or type name follow it.
            out.appendU32(kNoObject);
            break;
        }
        out.appendU64(LegacyDebuggerAnnouncer::idOf(object->debugId()));
        out.appendU32(object->kind());
        // Both branches write 32 bits, so the type name starts at the same place for an object and
        // a clip.
        if (type == kObjectValue) {
            out.appendU16(object->isFunction() ? 1 : 0);
            out.appendU16(0);
        } else {
            out.appendU32(0);
        }
        out.appendText(LegacyConversions::utf8Text(object->typeName()));
        break;
    }
    default:
        // For null and undefined the type code says it all.
        break;
    }
}

} // namespace coreplayer
