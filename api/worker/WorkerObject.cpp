#include "api/worker/WorkerObject.h"

#include "api/events/EventRaising.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerIsolate.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

namespace {

razuvez::VmObject* newWorkerObject(razuvez::Toplevel* toplevel, razuvez::Isolate* isolate)
{
    return WorkerObject::wrapperOf(toplevel, isolate);
}

// The player's isolates make their Worker objects, and raise their events, here.
struct WorkerObjectMakerRegistration {
    WorkerObjectMakerRegistration()
    {
        PlayerIsolate::setWorkerObjectMaker(&newWorkerObject);
        PlayerIsolate::setWorkerStateDispatcher(&WorkerObject::dispatchWorkerState);
    }
} workerObjectMakerRegistration;

constexpr const char* kWorkerStateType = "workerState";

} // namespace

WorkerObject::WorkerObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

razuvez::VmObject* WorkerObject::createInstance(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        WorkerObject(table, classObject->prototype());
}

WorkerObject* WorkerObject::wrapperOf(razuvez::Toplevel* toplevel, razuvez::Isolate* isolate)
{
    const razuvez::Atom held = toplevel->findWrapper(isolate);
    if (held != razuvez::undefinedAtom)
        return static_cast<WorkerObject*>(razuvez::atomObject(held));
    auto* workerClass = static_cast<razuvez::ClassClosure*>(PlayerToplevel::from(toplevel)->workerClass());
    auto* made = static_cast<WorkerObject*>(createInstance(workerClass));
    made->m_isolate.set(isolate);
    toplevel->wrapperFor(isolate, made);
    return made;
}

bool WorkerObject::isWorkerStateType(razuvez::String* type) { return type->equalsLatin1(kWorkerStateType); }

uint64_t WorkerObject::listeningTask()
{
    PlayerVmCore* core = PlayerToplevel::from(toplevel())->playerCore();
    auto* here = static_cast<PlayerIsolate*>(core->isolate());
    return here ? here->ensureMessageTask(core->player()) : 0;
}

void WorkerObject::listenerAdded(razuvez::String* type)
{
    if (!m_isolate || !isWorkerStateType(type))
        return;
    if (const uint64_t task = listeningTask()) {
        CorePlayer* player = PlayerToplevel::from(toplevel())->playerCore()->player();
        static_cast<PlayerIsolate*>(m_isolate.get())->addStateListener(player->globals(), task);
    }
}

void WorkerObject::listenerRemoved(razuvez::String* type)
{
    if (!m_isolate || !isWorkerStateType(type))
        return;
    if (const uint64_t task = listeningTask())
        static_cast<PlayerIsolate*>(m_isolate.get())->removeStateListener(task);
}

void WorkerObject::dispatchWorkerState(PlayerToplevel* toplevel, razuvez::Isolate* isolate)
{
    const razuvez::Atom held = toplevel->findWrapper(isolate);
    if (held == razuvez::undefinedAtom)
        return;
    auto* worker = static_cast<WorkerObject*>(razuvez::atomObject(held));
    EventRaising::dispatchSimpleEvent(worker, toplevel->core()->internCString(kWorkerStateType), false, false);
}

} // namespace coreplayer::api
