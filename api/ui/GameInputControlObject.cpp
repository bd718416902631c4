#include "api/ui/GameInputControlObject.h"

#include <string>

#include "api/ApiIndices.h"
#include "api/ui/GameInputDeviceObject.h"
#include "player/core/gameinput/GameInputControl.h"
#include "player/core/gameinput/GameInputDevice.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

GameInputControlObject::GameInputControlObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

GameInputControlObject::~GameInputControlObject()
{
    m_control = nullptr;
    TVgc::GC::writeBarrierRC(gc(), this, &m_device, static_cast<GameInputDeviceObject*>(nullptr));
}

bool GameInputControlObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_device);
    return false;
}

razuvez::VmObject* GameInputControlObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        GameInputControlObject(table, classObject->prototype());
}

GameInputControlObject* GameInputControlObject::create(razuvez::Toplevel* toplevel, GameInputControl& control,
                                                       GameInputDeviceObject* device)
{
    razuvez::VmObject* controlClass = PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_ui_GameInputControl);
    razuvez::Atom argv[1] = {controlClass->toAtom()};
    auto* object = static_cast<GameInputControlObject*>(razuvez::atomObject(controlClass->construct(0, argv)));
    object->m_control = &control;
    TVgc::GC::writeBarrierRC(object->gc(), object, &object->m_device, device);
    return object;
}

void GameInputControlObject::detach() { m_control = nullptr; }

double GameInputControlObject::value(GameInputControlObject* self, razuvez::MethodEnv* env)
{
    if (!self->m_control)
        return 0;
    if (!self->m_control->gameInputDevice().isEnabled())
        env->toplevel()->throwIOError(GameInputDeviceObject::kErrNotEnabled);
    return self->m_control->value();
}

double GameInputControlObject::minValue(GameInputControlObject* self, razuvez::MethodEnv*)
{
    return self->m_control ? self->m_control->minValue() : 0;
}

double GameInputControlObject::maxValue(GameInputControlObject* self, razuvez::MethodEnv*)
{
    return self->m_control ? self->m_control->maxValue() : 0;
}

GameInputDeviceObject* GameInputControlObject::device(GameInputControlObject* self, razuvez::MethodEnv*)
{
    return self->m_control ? self->m_device : nullptr;
}

razuvez::String* GameInputControlObject::id(GameInputControlObject* self, razuvez::MethodEnv* env)
{
    if (!self->m_control)
        return nullptr;
    const std::string& id = self->m_control->id();
    return env->core()->newStringFromUtf8(id.data(), int32_t(id.size()));
}

} // namespace coreplayer::api
