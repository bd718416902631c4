#pragma once

// The class object of Mutex and the natives of its instances. Each toplevel
// keeps one Mutex object per shared WorkerMutex, so a mutex sent to a worker
// twice arrives as the same object.

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class MethodEnv;
class MutexObject;
class WorkerMutex;

class MutexClass final : public ClassClosure {
public:
    explicit MutexClass(DispatchTable* classTable) : ClassClosure(classTable) { createPrototype(); }

    static ClassClosure* createClass(DispatchTable* classTable);
    static VmObject* mutexInstanceFactory(ClassClosure* classObject);

    // This toplevel's Mutex object of the shared mutex, made when it has none.
    static MutexObject* wrapperOf(Toplevel* toplevel, WorkerMutex* mutex);

    static bool isSupported(ClassClosure* self, MethodEnv* env);
    // Error 1520 when workers are not supported or the platform refused the mutex.
    static void ctor(MutexObject* self, MethodEnv* env);
    static void lock(MutexObject* self, MethodEnv* env);
    static bool tryLock(MutexObject* self, MethodEnv* env);
    // IllegalOperationError 1514 unless the calling thread holds the mutex.
    static void unlock(MutexObject* self, MethodEnv* env);
};

} // namespace razuvez
