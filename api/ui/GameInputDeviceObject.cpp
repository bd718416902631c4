#include "api/ui/GameInputDeviceObject.h"

#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/library/ApiScriptSupport.h"
#include "api/ui/GameInputControlObject.h"
#include "player/core/gameinput/GameInputControl.h"
#include "player/core/gameinput/GameInputDevice.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/bytes/ByteArrayStream.h"
#include "vm/builtins/vector/ObjectVectorObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"

namespace coreplayer::api {

namespace {

razuvez::String* textOf(razuvez::MethodEnv* env, const std::string& text)
{
    return env->core()->newStringFromUtf8(text.data(), int32_t(text.size()));
}

// RangeError 1125 naming the value and the least it may be.
[[noreturn]] void throwOutOfRange(razuvez::MethodEnv* env, int32_t value, int32_t least)
{
    razuvez::VmCore* core = env->core();
    env->toplevel()->throwRangeErrorArgs(GameInputDeviceObject::kErrValueOutOfRange, core->stringFromInt(value),
                                         core->stringFromInt(least));
}

} // namespace

GameInputDeviceObject::GameInputDeviceObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : VmObject(dispatchTable, delegate), m_controls(TVgc::GC::collectorOf(dispatchTable), 0)
{
}

GameInputDeviceObject::~GameInputDeviceObject() { m_device = nullptr; }

bool GameInputDeviceObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    VmObject::gcTrace(gc, cursor);
    m_controls.gcTrace(gc);
    return false;
}

razuvez::VmObject* GameInputDeviceObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        GameInputDeviceObject(table, classObject->prototype());
}

GameInputDeviceObject* GameInputDeviceObject::create(razuvez::Toplevel* toplevel, GameInputDevice& device)
{
    razuvez::VmObject* deviceClass = PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_ui_GameInputDevice);
    razuvez::Atom argv[1] = {deviceClass->toAtom()};
    auto* object = static_cast<GameInputDeviceObject*>(razuvez::atomObject(deviceClass->construct(0, argv)));
    object->m_device = &device;
    object->m_madeFor = &device;
    return object;
}

void GameInputDeviceObject::detach()
{
    m_device = nullptr;
    for (uint32_t i = 0; i < m_controls.length(); ++i)
        m_controls.get(i)->detach();
}

GameInputControlObject* GameInputDeviceObject::objectOf(const GameInputControl& control) const
{
    for (uint32_t i = 0; i < m_controls.length(); ++i) {
        if (m_controls.get(i)->native() == &control)
            return m_controls.get(i);
    }
    return nullptr;
}

GameInputDevice& GameInputDeviceObject::enabledNative(razuvez::MethodEnv* env) const
{
    if (!m_device || !m_device->isEnabled())
        env->toplevel()->throwIOError(kErrNotEnabled);
    return *m_device;
}

int32_t GameInputDeviceObject::numControls(GameInputDeviceObject* self, razuvez::MethodEnv*)
{
    return self->m_device ? int32_t(self->m_device->numControls()) : 0;
}

GameInputControlObject* GameInputDeviceObject::getControlAt(GameInputDeviceObject* self, int32_t index,
                                                            razuvez::MethodEnv* env)
{
    if (!self->m_device)
        return nullptr;
    if (index < 0 || index >= int32_t(self->m_device->numControls()))
        env->toplevel()->throwRangeError(kErrIndexOutOfRange);
    GameInputControl* control = self->m_device->gameInputControlAt(index);
    if (!control)
        return nullptr;
    if (GameInputControlObject* made = self->objectOf(*control))
        return made;
    GameInputControlObject* object = GameInputControlObject::create(env->toplevel(), *control, self);
    self->m_controls.add(object);
    return object;
}

void GameInputDeviceObject::startCachingSamples(GameInputDeviceObject* self, int32_t numSamples,
                                                razuvez::ObjectVectorObject* controls, razuvez::MethodEnv* env)
{
    GameInputDevice& device = self->enabledNative(env);
    razuvez::Toplevel* toplevel = env->toplevel();
    const uint32_t count = controls ? controls->getLength() : 0;
    if (count == 0)
        toplevel->throwArgumentErrorCString(kErrInvalidArgument, "controls");
    if (numSamples < 1)
        throwOutOfRange(env, numSamples, 1);
    if (uint32_t(numSamples) > GameInputDevice::kMaxBufferBytes / (8 * count))
        toplevel->throwMemoryError(kErrOutOfMemory);
    // The error leaves by a long jump, past the ids' destructors.
    if (!startCaching(device, uint32_t(numSamples), controls, env))
        toplevel->throwArgumentErrorCString(kErrInvalidArgument, "controls");
}

bool GameInputDeviceObject::startCaching(GameInputDevice& device, uint32_t numSamples,
                                         razuvez::ObjectVectorObject* controls, razuvez::MethodEnv* env)
{
    std::vector<std::string> ids;
    const uint32_t count = controls->getLength();
    ids.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const razuvez::Atom id = controls->getByIndex(i);
        ids.emplace_back(razuvez::isNullOrUndefined(id) ? ""
                                                        : razuvez::StringUtf8View(env->core()->convertToString(id)).c_str());
    }
    return device.startCachingSamples(numSamples, ids);
}

void GameInputDeviceObject::stopCachingSamples(GameInputDeviceObject* self, razuvez::MethodEnv* env)
{
    self->enabledNative(env).stopCachingSamples();
}

int32_t GameInputDeviceObject::getCachedSamples(GameInputDeviceObject* self, razuvez::ByteArrayObject* data,
                                                bool append, razuvez::MethodEnv* env)
{
    if (!data)
        env->toplevel()->throwArgumentErrorCString(kErrInvalidArgument, "data");
    GameInputDevice& device = self->enabledNative(env);
    if (!device.caching())
        return 0;
    razuvez::ByteArray& bytes = data->byteArray();
    if (!append)
        bytes.setLength(0);
    const uint32_t start = bytes.length();
    bytes.setPosition(start);
    razuvez::ByteArrayStream& stream = data->stream();
    const uint32_t rows = device.takeCachedSamples([&stream](double value) { stream.writeDouble(value); });
    bytes.setPosition(start);
    return int32_t(rows);
}

int32_t GameInputDeviceObject::sampleInterval(GameInputDeviceObject* self, razuvez::MethodEnv*)
{
    return self->m_device ? int32_t(self->m_device->sampleInterval()) : 0;
}

void GameInputDeviceObject::setSampleInterval(GameInputDeviceObject* self, int32_t interval, razuvez::MethodEnv* env)
{
    GameInputDevice& device = self->enabledNative(env);
    if (interval < 0)
        throwOutOfRange(env, interval, 0);
    device.setSampleInterval(interval);
}

bool GameInputDeviceObject::enabled(GameInputDeviceObject* self, razuvez::MethodEnv*)
{
    return self->m_device && self->m_device->isEnabled();
}

void GameInputDeviceObject::setEnabled(GameInputDeviceObject* self, bool enabled, razuvez::MethodEnv*)
{
    if (self->m_device)
        self->m_device->setEnabled(enabled);
}

razuvez::String* GameInputDeviceObject::id(GameInputDeviceObject* self, razuvez::MethodEnv* env)
{
    return self->m_device ? textOf(env, self->m_device->id()) : nullptr;
}

razuvez::String* GameInputDeviceObject::name(GameInputDeviceObject* self, razuvez::MethodEnv* env)
{
    return self->m_device ? textOf(env, self->m_device->name()) : nullptr;
}

} // namespace coreplayer::api
