/*
 * Connects script Condition objects with the native conditions that workers share. An object gets
 * its condition in one of two ways: ctor makes a new one over the given mutex, while wrapperOf
 * builds an object around one that exists. Both record the pair in the toplevel, where wrapperOf
 * looks first. The wait and notify calls then pass through conditionOwnedBy, which raises the
 * caller's own error number unless the current thread holds the mutex.
 */
#include "vm/builtins/concurrent/ConditionClass.h"

#include <cmath>

#include "vm/abc/Traits.h"
#include "vm/builtins/Aggregate.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/concurrent/ConditionObject.h"
#include "vm/builtins/concurrent/MutexClass.h"
#include "vm/builtins/concurrent/MutexObject.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/TelemetrySpan.h"

namespace razuvez {

namespace {
constexpr int32_t kErrInvalidTimeout = 1515;
constexpr int32_t kErrNotifyWithoutMutex = 1516;
constexpr int32_t kErrNotifyAllWithoutMutex = 1517;
constexpr int32_t kErrWaitWithoutMutex = 1518;
constexpr int32_t kErrConditionNotInitialized = 1519;

WorkerCondition* conditionOwnedBy(ConditionObject* self, MethodEnv* env, int32_t errorId)
{
    WorkerCondition* condition = self->workerCondition();
    if (!condition->mutex()->ownedByCurrentThread())
        env->toplevel()->throwIllegalOperationError(errorId);
    return condition;
}

} // namespace

ClassClosure* ConditionClass::createClass(DispatchTable* classTable)
{
    classTable->instanceTable()->setInstanceFactory(&conditionInstanceFactory);
    const Traits* classTraits = classTable->traits();
    // The extra bytes are for what the traits count beyond the native object, which new already
    // allots: a total of 120 with 80 native asks for 40 more.
    return new (TVgc::GC::collectorOf(classTable), classTraits->totalSize() - classTraits->nativeSize())
        ConditionClass(classTable);
}

VmObject* ConditionClass::conditionInstanceFactory(ClassClosure* classObject)
{
    DispatchTable* table = classObject->instanceTable();
    const Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        ConditionObject(table, classObject->prototype());
}

ConditionObject* ConditionClass::wrapperOf(Toplevel* toplevel, WorkerCondition* condition)
{
    const Atom held = toplevel->findWrapper(condition);
    if (held != undefinedAtom)
        return static_cast<ConditionObject*>(atomObject(held));
    auto* conditionClass =
        static_cast<ClassClosure*>(toplevel->builtinClass(builtin::classes::zephyl_concurrent_Condition));
    // Goes through the factory and not ctor, which would create a second WorkerCondition.
    auto* made = static_cast<ConditionObject*>(conditionInstanceFactory(conditionClass));
    made->bind(condition);
    toplevel->wrapperFor(condition, made);
    return made;
}

bool ConditionClass::isSupported(ClassClosure*, MethodEnv* env) { return env->toplevel()->isConcurrencySupported(); }

void ConditionClass::ctor(ConditionObject* self, MutexObject* mutex, MethodEnv* env)
{
    Toplevel* toplevel = env->toplevel();
    if (!toplevel->isConcurrencySupported())
        toplevel->throwError(kErrConditionNotInitialized);
    if (!mutex)
        toplevel->throwArgumentErrorCString(kErrNullArgument, "mutex");
    self->setMutexObject(mutex);
    self->bind(new WorkerCondition(mutex->workerMutex()));
    toplevel->wrapperFor(self->workerCondition(), self);
}

MutexObject* ConditionClass::getMutex(ConditionObject* self, MethodEnv* env)
{
    // An object made by wrapperOf has no mutex object yet, so the first read obtains one and keeps
    // it.
    if (!self->mutexObject())
        self->setMutexObject(MutexClass::wrapperOf(env->toplevel(), self->workerCondition()->mutex()));
    return self->mutexObject();
}

int64_t ConditionClass::waitMilliseconds(double timeout)
{
    if (timeout == -1)
        return -1;
    if (std::isnan(timeout))
        return 0;
    // Rounding up keeps a short wait from becoming 0: 0.2 gives 1. The cap is applied before the
    // cast, since converting an infinite or too large double to an integer is undefined.
    const double whole = std::ceil(timeout);
    return whole >= double(INT32_MAX) ? INT32_MAX : int64_t(whole);
}

bool ConditionClass::wait(ConditionObject* self, double timeout, MethodEnv* env)
{
    Toplevel* toplevel = env->toplevel();
    // Tested before ownership, so -5 without the mutex raises 1515 and not 1518. NaN passes, as it
    // compares false.
    if (timeout < 0 && timeout != -1)
        toplevel->throwArgumentError(kErrInvalidTimeout);
    WorkerCondition* condition = conditionOwnedBy(self, env, kErrWaitWithoutMutex);
    WorkerCondition::WaitResult result;
    {
        // The inner block ends the span with the wait, leaving the handling of an interruption out
        // of it.
        TVgc::TelemetrySpan span(".player.condition.wait", env->core()->gc()->telemetry());
        result = condition->wait(waitMilliseconds(timeout), env->core()->isolate());
    }
    if (result == WorkerCondition::WaitResult::kInterrupted)
        Aggregate::handleInterruptedWait(toplevel);
    return result == WorkerCondition::WaitResult::kTimedOut;
}

void ConditionClass::notify(ConditionObject* self, MethodEnv* env)
{
    conditionOwnedBy(self, env, kErrNotifyWithoutMutex)->notify();
}

void ConditionClass::notifyAll(ConditionObject* self, MethodEnv* env)
{
    conditionOwnedBy(self, env, kErrNotifyAllWithoutMutex)->notifyAll();
}

} // namespace razuvez
