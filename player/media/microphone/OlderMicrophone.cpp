/*
 * Joins a microphone instance to the two kinds of script object that can stand for it. The older
 * object carries the instance's address as native data, which instanceOf() checks against the
 * player's manager. Events go to the current script object's listener; only activity falls back to
 * the older object's "onActivity". The destructor breaks the link from the older object, so a
 * variable that still holds it no longer leads to an instance.
 */
#include "player/media/microphone/OlderMicrophone.h"

#include "player/core/legacy/LegacyCallbacks.h"
#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/sensors/PermissionManager.h"
#include "player/media/microphone/MicrophoneInstanceManager.h"
#include "player/media/microphone/OlderMicrophoneNatives.h"
#include "vm/core/VmObject.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

OlderMicrophone::OlderMicrophone(CorePlayer& player, MicrophoneInstance& instance)
    : GCRoot(player.gc(), Tracing::Exact)
    , m_player(player)
{
    m_object = ScriptObject::create(player, 0);
    m_objectSlot.setObject(m_object);
    LegacyPlayerState::GlobalLookup lookup = player.legacy().globalLookup();
    NativeClassIdTable::linkToGlobalClass(player, lookup ? lookup(player) : nullptr, m_object, "Microphone", false);
    m_object->setKind(ScriptObject::kMicrophoneKind);
    m_object->setNativeData(&instance);
    OlderMicrophoneNatives::registerProperties(*m_object);
}

OlderMicrophone::~OlderMicrophone()
{
    // Gives back the counted reference that setScriptMicrophone() stored through the write
    // barrier.
    TVgc::GC::clearRCSlot(&m_script);
    // The older object may outlive the instance in a script's variable: it
    // is no microphone any more.
    m_object->setNativeData(nullptr);
    m_object->setKind(ScriptObject::kObjectKind);
    m_objectSlot.clear();
}

// Both objects are marked by hand here; a new field that refers to a collected object has to be
// marked as well.
bool OlderMicrophone::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_object);
    gc->markReference(m_script);
    return false;
}

MicrophoneInstance* OlderMicrophone::instanceOf(CorePlayer& player, ScriptAtom value)
{
    return instanceOf(player, value.asObject());
}

// Kind and native data are only a first filter. The manager's find() decides by address, so an
// object that belongs to another player's instance gives null.
MicrophoneInstance* OlderMicrophone::instanceOf(CorePlayer& player, const ScriptObject* object)
{
    if (!object || object->kind() != ScriptObject::kMicrophoneKind || !object->nativeData())
        return nullptr;
    return player.microphones().find(object->nativeData());
}

// The player's manager gives every instance it makes this side.
OlderMicrophone* OlderMicrophone::of(MicrophoneInstance& instance)
{
    // The cast is unchecked: it holds only for instances whose script side is an OlderMicrophone.
    // An instance without a side gives null.
    return static_cast<OlderMicrophone*>(instance.scriptSide());
}

// A null object also drops the listener, so scriptEvents() turns null and activity goes to the
// older object again. The separate atomic flag lets the capture thread ask hasScriptObject()
// without reading the collected pointer.
void OlderMicrophone::setScriptMicrophone(razuvez::VmObject* object, MicrophoneScriptEvents* events)
{
    TVgc::GC::writeBarrierRCAtSlot(&m_script, object);
    m_events = object ? events : nullptr;
    m_hasScript = object != nullptr;
}

bool OlderMicrophone::hasSampleDataListener() const
{
    MicrophoneScriptEvents* events = scriptEvents();
    return events && events->hearsSampleData();
}

// The older handler is called only while no script listener is set and the object has an
// "onActivity" variable, so one change never reaches both.
void OlderMicrophone::activity(bool active)
{
    if (MicrophoneScriptEvents* events = scriptEvents())
        events->dispatchActivity(active);
    else if (m_object->getVariableByName("onActivity"))
        LegacyCallbacks::callByName(m_player, *m_object, "onActivity", {ScriptAtom::fromBool(active)});
}

void OlderMicrophone::unavailable()
{
    if (MicrophoneScriptEvents* events = scriptEvents())
        events->dispatchUnavailable();
}

void OlderMicrophone::sampleData(const float* samples, int32_t count, int32_t position)
{
    if (MicrophoneScriptEvents* events = scriptEvents())
        events->dispatchSampleData(samples, count, position);
}

void OlderMicrophone::requestPermission()
{
    m_asks.ask(m_player.permissions(), PermissionManager::kMicrophone);
}

// The listener is looked up when the answer arrives, not when the request was made. Without a
// script object at that moment the answer is dropped.
void OlderMicrophone::permissionAnswered(int32_t status)
{
    if (MicrophoneScriptEvents* events = scriptEvents())
        events->dispatchPermissionStatus(status);
}

} // namespace coreplayer
