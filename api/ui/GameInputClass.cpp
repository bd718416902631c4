/*
 * Turns what the player's game input manager reports about controllers into script events. When
 * the class object is created it makes itself the manager's announcer; from then on, added and
 * removed devices are told to the registered GameInput instances, while a control change goes
 * straight to the script object of that control. Two lists carry the state: the listening
 * instances and the script objects made for devices. A device gets its object only if someone is
 * listening when it arrives, and later lookups go through that same object.
 */
#include "api/ui/GameInputClass.h"

#include "api/ApiIndices.h"
#include "api/events/EventDispatcherObject.h"
#include "api/events/EventRaising.h"
#include "api/ui/GameInputControlObject.h"
#include "api/ui/GameInputDeviceObject.h"
#include "player/core/gameinput/GameInput.h"
#include "player/core/gameinput/GameInputControl.h"
#include "player/core/gameinput/GameInputDevice.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerVersions.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/abc/Traits.h"
#include "vm/core/MethodEnv.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

// The player's constant strings.
constexpr int32_t kChangeType = 11;
// Indices into the core's table of constant strings, looked up with constantString when an event
// is sent.
constexpr int32_t kDeviceAddedType = 345;
constexpr int32_t kDeviceRemovedType = 346;

} // namespace

GameInputClass::GameInputClass(razuvez::DispatchTable* classTable)
    : ClassClosure(classTable),
      m_listeners(TVgc::GC::collectorOf(classTable), 0),
      m_devices(TVgc::GC::collectorOf(classTable), 0)
{
}

GameInputClass::~GameInputClass()
{
    // Clears the manager only if it still points here. If a second class object has since
    // registered itself, destroying the first must leave that one in place.
    if (m_manager && m_manager->announcer() == this)
        m_manager->setAnnouncer(nullptr);
}

bool GameInputClass::gcTrace(TVgc::GC* gc, size_t cursor)
{
    ClassClosure::gcTrace(gc, cursor);
    m_listeners.gcTrace(gc);
    m_devices.gcTrace(gc);
    return false;
}

razuvez::ClassClosure* GameInputClass::createClass(razuvez::DispatchTable* classTable)
{
    // Instances are plain EventDispatcherObjects, which is what lets tellListeners cast every
    // listener to that type.
    classTable->instanceTable()->setInstanceFactory(&EventDispatcherObject::createInstance);
    const razuvez::Traits* classTraits = classTable->traits();
    // The traits' total size covers the C++ object and the slots behind it, so only the difference
    // is asked for as extra: a total of 200 bytes with an object of 160 gives 40. The total must
    // not be below sizeof, as the subtraction is unsigned.
    auto* classObject = new (TVgc::GC::collectorOf(classTable), classTraits->totalSize() - sizeof(GameInputClass))
        GameInputClass(classTable);
    classObject->createPrototype();
    CorePlayer* player = PlayerToplevel::from(classObject->toplevel())->playerCore()->player();
    // A worker's player hears no controllers.
    if (player && !player->isWorkerPlayer()) {
        // Stays null for a worker or a player without game input, and the natives below then
        // answer with false, 0 or null.
        classObject->m_manager = player->gameInput();
        if (classObject->m_manager)
            classObject->m_manager->setAnnouncer(classObject);
    }
    return classObject;
}

GameInputClass* GameInputClass::of(razuvez::Toplevel* toplevel)
{
    return static_cast<GameInputClass*>(PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_ui_GameInput));
}

void GameInputClass::addListener(razuvez::VmObject* instance)
{
    if (!m_manager)
        return;
    // Entries of collected instances go first, so the list does not grow with each GameInput a
    // script makes and drops.
    m_listeners.removeCollected();
    m_listeners.add(instance);
}

int32_t GameInputClass::numDevices(GameInputClass* self, razuvez::MethodEnv*)
{
    // Devices are counted only once an instance has registered; before that the answer is 0 even
    // with controllers connected.
    if (!self->m_manager || self->m_listeners.isEmpty())
        return 0;
    return self->m_manager->numDevices();
}

bool GameInputClass::isSupported(GameInputClass* self, razuvez::MethodEnv*)
{
    if (!self->m_manager)
        return false;
    // The content's API version: the descriptor's, which the runtime keeps
    // as the player's highest SWF version.
    CorePlayer* player = PlayerToplevel::from(self->toplevel())->playerCore()->player();
    return player->versions().swfVersionLimit >= GameInput::kFirstSupportedApiVersion;
}

GameInputDeviceObject* GameInputClass::getDeviceAt(GameInputClass* self, int32_t index, razuvez::MethodEnv* env)
{
    if (!self->m_manager)
        return nullptr;
    GameInputDevice* device = self->m_manager->gameInputDeviceAt(index);
    // The manager decides the range: an index it has no device for is a RangeError. Without a
    // manager any index gives null instead.
    if (!device)
        env->toplevel()->throwRangeError(kErrIndexOutOfRange);
    return self->objectOf(*device);
}

// Null when no object was made for the device, so callers must expect it.
GameInputDeviceObject* GameInputClass::objectOf(const GameInputDevice& device) const
{
    for (uint32_t i = 0; i < m_devices.length(); ++i) {
        if (m_devices.get(i)->standsFor(device))
            return m_devices.get(i);
    }
    return nullptr;
}

void GameInputClass::tellListeners(int32_t typeIndex, GameInputDeviceObject* device)
{
    razuvez::String* type = PlayerToplevel::from(toplevel())->playerCore()->constantString(typeIndex);
    const razuvez::Atom deviceAtom = device ? device->toAtom() : razuvez::nullObjectAtom;
    // A listener may make more GameInput instances; they hear the next device.
    const uint32_t count = m_listeners.length();
    for (uint32_t i = 0; i < count; ++i) {
        // A place in the list may be empty because its instance was collected, hence the test on
        // each entry.
        if (razuvez::VmObject* listener = m_listeners.get(i))
            EventRaising::dispatchGameInputEvent(static_cast<EventDispatcherObject*>(listener), type, false, false,
                                                 deviceAtom);
    }
}

void GameInputClass::deviceAdded(GameInputDevice& device)
{
    // Compacted before the test, so that collected instances do not count as listeners and no
    // object is made for nobody.
    m_listeners.removeCollected();
    if (m_listeners.isEmpty())
        return;
    GameInputDeviceObject* object = GameInputDeviceObject::create(toplevel(), device);
    // Listed before the event goes out, so a handler that calls getDeviceAt already finds the
    // object.
    m_devices.add(object);
    tellListeners(kDeviceAddedType, object);
}

void GameInputClass::deviceDetached(GameInputDevice& device)
{
    // The object is detached but keeps its place in m_devices; deviceRemoved takes it out.
    if (GameInputDeviceObject* object = objectOf(device))
        object->detach();
}

void GameInputClass::deviceRemoved(GameInputDevice& device)
{
    GameInputDeviceObject* object = objectOf(device);
    m_listeners.removeCollected();
    // Sent while the object is still listed. If the device never had one, listeners still hear the
    // event, with a null device.
    tellListeners(kDeviceRemovedType, object);
    // The position is looked up only now, since handlers may have changed the list during the
    // event.
    if (object)
        m_devices.removeAt(m_devices.indexOf(object));
}

void GameInputClass::controlChanged(GameInputControl& control)
{
    // Both lookups may fail, and then the change is dropped silently.
    GameInputDeviceObject* device = objectOf(control.gameInputDevice());
    GameInputControlObject* object = device ? device->objectOf(control) : nullptr;
    if (object)
        EventRaising::dispatchSimpleEvent(object, PlayerToplevel::from(toplevel())->playerCore()->constantString(kChangeType),
                                          false, false);
}

} // namespace coreplayer::api
