#include "api/worker/WorkerObject.h"

#include "player/core/vm/PlayerIsolate.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

namespace {

razuvez::VmObject* newWorkerObject(razuvez::Toplevel* toplevel, razuvez::Isolate* isolate)
{
    return WorkerObject::wrapperOf(toplevel, isolate);
}

// The player's isolates make their Worker objects here.
struct WorkerObjectMakerRegistration {
    WorkerObjectMakerRegistration() { PlayerIsolate::setWorkerObjectMaker(&newWorkerObject); }
} workerObjectMakerRegistration;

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

} // namespace coreplayer::api
