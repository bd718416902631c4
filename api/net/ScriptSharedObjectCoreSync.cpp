/*
 * Applies the changes a server sends for a shared object to the script's data object, and encodes
 * this side's changes for the way back. beginSyncList puts an empty list on the owner, each
 * applied change, acknowledgement, clear or delete adds an entry to it, and endSyncList detaches
 * it and may hand it to script in a sync event. The list lives on the owner, so changes made while
 * none is open still alter the data but leave no entry. Most methods do nothing when liveToplevel
 * gives null, and code that can throw runs inside EventRaising::reported.
 */
#include <vector>

#include "api/events/EventRaising.h"
#include "api/net/ScriptSharedObjectCore.h"
#include "api/net/SharedObjectObject.h"
#include "api/net/StringDataInput.h"
#include "api/net/StringDataOutput.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerAmf0Reader.h"
#include "player/core/vm/PlayerAmf0Writer.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/bytes/Amf3ReadSession.h"
#include "vm/builtins/bytes/Amf3Session.h"
#include "vm/builtins/bytes/Amf3Writer.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;

// In a message of the AMF3 kinds this AMF0 marker announces one AMF3 value.
constexpr uint8_t kAmf3Switch = 0x11;

// The size is passed along, so the text's length does not hang on a terminating zero.
razuvez::String* textOf(razuvez::Toplevel* toplevel, const std::string& text)
{
    return toplevel->core()->internUtf8(text.data(), static_cast<int32_t>(text.size()));
}

// argv[0] is the receiver and is not counted, which is why a call without arguments still passes
// an array of one.
razuvez::VmObject* newPlainObject(razuvez::Toplevel* toplevel)
{
    razuvez::VmObject* objectClass = toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
    Atom argv[1] = {objectClass->toAtom()};
    return razuvez::atomObject(objectClass->construct(0, argv));
}

void setMember(razuvez::Toplevel* toplevel, razuvez::VmObject* object, const char* name, Atom value)
{
    object->setByAtom(toplevel->core()->internCString(name)->toAtom(), value);
}

bool isUndefinedOrNull(Atom value)
{
    return value == razuvez::undefinedAtom || razuvez::isNull(value);
}

} // namespace

double ScriptSharedObjectCore::clockMilliseconds() const
{
    return m_player.getTimer();
}

// Without a live toplevel the work is not run and the result is false; otherwise the result is
// what reported gives for the run.
bool ScriptSharedObjectCore::guarded(const std::function<void(razuvez::Toplevel*)>& work)
{
    razuvez::Toplevel* toplevel = liveToplevel();
    if (!toplevel)
        return false;
    return EventRaising::reported(m_owner, [&] { work(toplevel); });
}

// Uses the owner's toplevel unchecked, so callers must have seen liveToplevel succeed first.
Atom ScriptSharedObjectCore::nameAtom(const std::string& name) const
{
    return textOf(m_owner->toplevel(), name)->toAtom();
}

bool ScriptSharedObjectCore::dispatchStatus(const std::string& code, const std::string& level)
{
    bool heard = false;
    guarded([&](razuvez::Toplevel* toplevel) {
        razuvez::String* type = toplevel->core()->internCString("netStatus");
        // Asked before the dispatch, so a listener that removes itself while handling the event
        // still counts as having heard it. The event is dispatched whatever the answer.
        heard = m_owner->hasListenersFor(type, false);
        razuvez::VmObject* info = newPlainObject(toplevel);
        setMember(toplevel, info, "code", textOf(toplevel, code)->toAtom());
        setMember(toplevel, info, "level", textOf(toplevel, level)->toAtom());
        EventRaising::dispatchNetStatusEvent(m_owner, type, false, false, info->toAtom());
    });
    return heard;
}

// Encodes the variable's present value into value. On false the caller must not send value, which
// may hold part of an encoding.
bool ScriptSharedObjectCore::writeChangeValue(const std::string& name, bool amf3, std::string& value)
{
    razuvez::Toplevel* toplevel = liveToplevel();
    if (!toplevel)
        return false;
    // A value the encoding cannot hold is not sent: no script hears of it,
    // as no script hears of a file that could not be written.
    return EventRaising::reported(m_owner, [&] {
        razuvez::VmObject* data = m_owner->dataObject();
        // With no data object the change is written as undefined.
        const Atom current = data ? data->getByAtom(nameAtom(name)) : razuvez::undefinedAtom;
        StringDataOutput output(toplevel, value);
        if (amf3) {
            // The marker goes out as a plain byte before the AMF3 session starts; readChangeValue
            // looks for this same byte and skips it.
            output.writeU8(kAmf3Switch);
            razuvez::Amf3Session session(toplevel);
            razuvez::Amf3Writer writer(session, output);
            writer.writeValue(current);
        } else {
            PlayerAmf0Writer writer(toplevel, output);
            writer.writeValue(current);
        }
    }, false);
}

void ScriptSharedObjectCore::beginSyncList()
{
    if (razuvez::Toplevel* toplevel = liveToplevel())
        m_owner->setSyncList(razuvez::ArrayClass::of(toplevel)->newArray(0));
}

// A null name or oldValue leaves that member off the entry instead of setting it to undefined, so
// script can tell a variable that was missing from one that held undefined. The toplevel is used
// unchecked, as callers have already found it live.
void ScriptSharedObjectCore::listSyncEntry(const char* code, const std::string* name, const Atom* oldValue)
{
    razuvez::Toplevel* toplevel = m_owner->toplevel();
    razuvez::ArrayObject* list = m_owner->syncList();
    if (!list)
        return;
    razuvez::VmObject* entry = newPlainObject(toplevel);
    setMember(toplevel, entry, "code", toplevel->core()->internCString(code)->toAtom());
    if (name)
        setMember(toplevel, entry, "name", textOf(toplevel, *name)->toAtom());
    if (oldValue)
        setMember(toplevel, entry, "oldValue", *oldValue);
    const Atom entryAtom = entry->toAtom();
    list->push(&entryAtom, 1);
}

// Reads one value from the half-open range start to end. In an AMF3 message with start 10, end 14
// and 0x11 at byte 10, the AMF3 reader gets bytes 11 to 13; with another first byte the AMF0
// reader gets bytes 10 to 13. Errors pass to the caller, which must run this inside reported.
Atom ScriptSharedObjectCore::readChangeValue(const std::string& bytes, size_t start, size_t end, bool amf3Message)
{
    razuvez::Toplevel* toplevel = m_owner->toplevel();
    // start < end is tested before the byte is read, so an empty range goes to the AMF0 reader
    // without indexing bytes.
    if (amf3Message && start < end && static_cast<uint8_t>(bytes[start]) == kAmf3Switch) {
        StringDataInput input(toplevel, bytes, start + 1, end);
        razuvez::Amf3Session session(toplevel);
        session.initForReading();
        razuvez::Amf3ReadSession reader(session, input);
        return reader.readValue();
    }
    StringDataInput input(toplevel, bytes, start, end);
    PlayerAmf0Reader reader(toplevel, input);
    return reader.readValue();
}

// Decodes first and touches the data only once that has worked, so an unreadable value leaves both
// the data and the sync list as they were. A rejected change takes the same path: the server's
// value replaces the local one, and only the entry's code differs.
bool ScriptSharedObjectCore::applyRemoteChange(const std::string& name, bool reject, const std::string& bytes,
    size_t start, size_t end, bool amf3Message)
{
    razuvez::Toplevel* toplevel = liveToplevel();
    razuvez::VmObject* data = m_owner ? m_owner->dataObject() : nullptr;
    if (!toplevel || !data)
        return false;
    Atom value = razuvez::undefinedAtom;
    // A value that cannot be read is dropped with its event.
    if (!EventRaising::reported(m_owner, [&] { value = readChangeValue(bytes, start, end, amf3Message); }, false))
        return false;
    const Atom key = nameAtom(name);
    const bool existed = data->hasByAtom(key);
    // Must be read before setByAtom overwrites it. If score holds 5 and 7 arrives, the entry
    // carries oldValue 5 and the data then holds 7; if score did not exist, the entry has no
    // oldValue.
    const Atom oldValue = existed ? data->getByAtom(key) : razuvez::undefinedAtom;
    listSyncEntry(reject ? "reject" : "change", &name, existed ? &oldValue : nullptr);
    data->setByAtom(key, value);
    return true;
}

// Reports success even when the variable is no longer in the data; false means only that there was
// no live toplevel or no data object.
bool ScriptSharedObjectCore::acknowledgeChange(const std::string& name)
{
    razuvez::VmObject* data = liveToplevel() ? m_owner->dataObject() : nullptr;
    if (!data)
        return false;
    const Atom key = nameAtom(name);
    // A variable deleted here reached the server as undefined.
    if (data->hasByAtom(key) && isUndefinedOrNull(data->getByAtom(key)))
        data->deleteByAtom(key);
    listSyncEntry("success", &name, nullptr);
    return true;
}

// The range holds AMF0 values back to back: the handler's name, then its arguments. They are all
// decoded before anything is called, so one unreadable value drops the whole call. An empty range
// or a first value that is not a string is ignored.
void ScriptSharedObjectCore::callHandler(const std::string& bytes, size_t start, size_t end)
{
    razuvez::Toplevel* toplevel = liveToplevel();
    if (!toplevel)
        return;
    razuvez::ArrayObject* values = razuvez::ArrayClass::of(toplevel)->newArray(0);
    const bool read = EventRaising::reported(m_owner, [&] {
        StringDataInput input(toplevel, bytes, start, end);
        PlayerAmf0Reader reader(toplevel, input);
        while (!input.atEnd()) {
            const Atom value = reader.readValue();
            values->push(&value, 1);
        }
    }, false);
    if (!read || values->getLength() == 0)
        return;
    const Atom handlerName = values->getByIndex(0);
    if (!razuvez::isStringAtom(handlerName))
        return;
    guarded([&](razuvez::Toplevel*) {
        const Atom client = m_owner->clientOrSelf();
        const Atom handler = toplevel->getPublicProperty(client, razuvez::atomString(handlerName));
        // An atom can carry the object tag and still be null, so both tests are needed before the
        // handler is used as an object. A client without such a handler is passed over silently.
        if (!razuvez::isObjectAtom(handler) || razuvez::isNull(handler))
            return;
        std::vector<Atom> argv(values->getLength());
        // The receiver takes the slot of the handler's name, so the array keeps the length of
        // values. The values "move", 3, 4 become client, 3, 4 and are called with a count of 2.
        argv[0] = client;
        for (uint32_t i = 1; i < values->getLength(); ++i)
            argv[i] = values->getByIndex(i);
        razuvez::atomObject(handler)->call(static_cast<int32_t>(argv.size() - 1), argv.data());
    });
}

// One entry without a name stands for all the variables at once; no delete entries are listed for
// them.
bool ScriptSharedObjectCore::clearRemoteData()
{
    if (!liveToplevel())
        return false;
    m_owner->replaceData();
    listSyncEntry("clear", nullptr, nullptr);
    return true;
}

// Deleting a variable that is not there returns false and lists nothing, unlike acknowledgeChange,
// which lists its entry either way.
bool ScriptSharedObjectCore::deleteRemoteVariable(const std::string& name)
{
    razuvez::VmObject* data = liveToplevel() ? m_owner->dataObject() : nullptr;
    if (!data)
        return false;
    const Atom key = nameAtom(name);
    if (!data->hasByAtom(key))
        return false;
    data->deleteByAtom(key);
    listSyncEntry("delete", &name, nullptr);
    return true;
}

// With tell false the list is dropped unseen. With tell true the event goes out even when the list
// is empty.
void ScriptSharedObjectCore::endSyncList(bool tell)
{
    if (!liveToplevel())
        return;
    razuvez::ArrayObject* list = m_owner->syncList();
    // Detached before the dispatch, so a list that a sync listener causes to be opened is not
    // wiped afterwards, and the list script receives gets no further entries from here.
    m_owner->setSyncList(nullptr);
    if (tell && list)
        EventRaising::dispatchSyncEvent(m_owner, m_owner->toplevel()->core()->internCString("sync"), false, false,
            list->toAtom());
}

} // namespace coreplayer::api
