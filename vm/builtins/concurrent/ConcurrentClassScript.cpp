// The script half of Mutex and Condition: their constructors; and the
// registration of the two classes and of the memory intrinsics.

#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/concurrent/ConditionClass.h"
#include "vm/builtins/concurrent/ConditionObject.h"
#include "vm/builtins/concurrent/MemoryIntrinsics.h"
#include "vm/builtins/concurrent/MutexClass.h"
#include "vm/builtins/concurrent/MutexObject.h"

namespace razuvez {

namespace {

// The base part is initialised before the native constructor runs. MutexClass::ctor is called
// directly here, and the same function is also registered below as the native of the private ctor
// method, so a change to it affects both routes.
Atom mutexConstructor(MutexObject* self, MethodEnv* env)
{
    ClassClosure::runBaseInitialiser(env, self->toAtom());
    MutexClass::ctor(self, env);
    return undefinedAtom;
}

// The mutex is handed on unchecked and may be null; ConditionClass::ctor tests it and raises. By
// then the base initialiser has already run, but the object is not yet bound to any condition.
Atom conditionConstructor(ConditionObject* self, MutexObject* mutex, MethodEnv* env)
{
    ClassClosure::runBaseInitialiser(env, self->toAtom());
    ConditionClass::ctor(self, mutex, env);
    return undefinedAtom;
}

namespace methods = builtin::methods;

// The instance types in the last list, MutexObject and ConditionObject, are the ones the two
// initialisers above take as self, so they have to change together. The memory intrinsics mfence
// and casi32 are bound by method index alone and have no entry among the classes.
const builtin::BuiltinBindings kConcurrentBindings{
    {
        builtin::native<&MutexClass::isSupported>(methods::zephyl_concurrent_Mutex_static_isSupported_get),
        builtin::native<&MutexClass::lock>(methods::zephyl_concurrent_Mutex_lock),
        builtin::native<&MutexClass::tryLock>(methods::zephyl_concurrent_Mutex_tryLock),
        builtin::native<&MutexClass::unlock>(methods::zephyl_concurrent_Mutex_unlock),
        builtin::native<&MutexClass::ctor>(methods::zephyl_concurrent_Mutex_private_ctor),
        builtin::native<&ConditionClass::isSupported>(methods::zephyl_concurrent_Condition_static_isSupported_get),
        builtin::native<&ConditionClass::getMutex>(methods::zephyl_concurrent_Condition_mutex_get),
        builtin::native<&ConditionClass::wait>(methods::zephyl_concurrent_Condition_wait),
        builtin::native<&ConditionClass::notify>(methods::zephyl_concurrent_Condition_notify),
        builtin::native<&ConditionClass::notifyAll>(methods::zephyl_concurrent_Condition_notifyAll),
        builtin::native<&ConditionClass::ctor>(methods::zephyl_concurrent_Condition_private_ctor),
        builtin::native<&MemoryIntrinsics::mfence>(methods::vm2_intrinsics_memory_mfence),
        builtin::native<&MemoryIntrinsics::casi32>(methods::vm2_intrinsics_memory_casi32),
    },
    {
        builtin::compiled<&mutexConstructor>(methods::zephyl_concurrent_Mutex_iinit),
        builtin::compiled<&conditionConstructor>(methods::zephyl_concurrent_Condition_iinit),
    },
    {
        builtin::classBinding<&MutexClass::createClass, MutexClass, MutexObject>(
            builtin::classes::zephyl_concurrent_Mutex),
        builtin::classBinding<&ConditionClass::createClass, ConditionClass, ConditionObject>(
            builtin::classes::zephyl_concurrent_Condition),
    },
};

} // namespace

} // namespace razuvez
