/*
 * Connects script Mutex objects to the shared native mutex. A wrapper comes either from script
 * construction, where the constructor makes a new native mutex, or from wrapperOf, which binds an
 * existing one. Both paths record the wrapper with the toplevel, which is where wrapperOf looks
 * before it makes another. The lock natives then forward to the bound mutex and turn its false
 * results into script errors or interruption handling.
 */
#include "vm/builtins/concurrent/MutexClass.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/Aggregate.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/Isolate.h"
#include "vm/builtins/concurrent/MutexObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/TelemetrySpan.h"

namespace razuvez {

namespace {
constexpr int32_t kErrUnlockWithoutLock = 1514;
constexpr int32_t kErrMutexNotInitialized = 1520;
} // namespace

ClassClosure* MutexClass::createClass(DispatchTable* classTable)
{
    classTable->instanceTable()->setInstanceFactory(&mutexInstanceFactory);
    const Traits* classTraits = classTable->traits();
    // The extra size is what the traits need beyond the native C++ part of the object.
    return new (TVgc::GC::collectorOf(classTable), classTraits->totalSize() - classTraits->nativeSize())
        MutexClass(classTable);
}

VmObject* MutexClass::mutexInstanceFactory(ClassClosure* classObject)
{
    DispatchTable* table = classObject->instanceTable();
    const Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        MutexObject(table, classObject->prototype());
}

MutexObject* MutexClass::wrapperOf(Toplevel* toplevel, WorkerMutex* mutex)
{
    const Atom held = toplevel->findWrapper(mutex);
    if (held != undefinedAtom)
        return static_cast<MutexObject*>(atomObject(held));
    auto* mutexClass = static_cast<ClassClosure*>(toplevel->builtinClass(builtin::classes::zephyl_concurrent_Mutex));
    auto* made = static_cast<MutexObject*>(mutexInstanceFactory(mutexClass));
    // The factory leaves the wrapper without a mutex and does not run the script constructor's
    // native, so binding happens here, before the toplevel can hand the wrapper out.
    made->bind(mutex);
    toplevel->wrapperFor(mutex, made);
    return made;
}

bool MutexClass::isSupported(ClassClosure*, MethodEnv* env) { return env->toplevel()->isConcurrencySupported(); }

void MutexClass::ctor(MutexObject* self, MethodEnv* env)
{
    Toplevel* toplevel = env->toplevel();
    // Bound before the check, so that a throw leaves the new mutex attached to its wrapper; the
    // toplevel records the pair only once the check has passed.
    self->bind(new WorkerMutex());
    if (!toplevel->isConcurrencySupported() || !self->workerMutex()->initialized())
        toplevel->throwError(kErrMutexNotInitialized);
    toplevel->wrapperFor(self->workerMutex(), self);
}

void MutexClass::lock(MutexObject* self, MethodEnv* env)
{
    VmCore* core = env->core();
    TVgc::TelemetrySpan span(".player.mutex.lock", core->gc()->telemetry());
    // False means the wait was interrupted and the mutex not taken. The wait's registration has
    // already ended inside lock, as it must before anything raises.
    if (!self->workerMutex()->lock(core->isolate()))
        Aggregate::handleInterruptedWait(env->toplevel());
}

bool MutexClass::tryLock(MutexObject* self, MethodEnv* env)
{
    TVgc::TelemetrySpan span(".player.mutex.trylock", env->core()->gc()->telemetry());
    return self->workerMutex()->tryLock();
}

void MutexClass::unlock(MutexObject* self, MethodEnv* env)
{
    if (!self->workerMutex()->unlock())
        env->toplevel()->throwIllegalOperationError(kErrUnlockWithoutLock);
}

} // namespace razuvez
