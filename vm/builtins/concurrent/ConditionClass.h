#pragma once

// The class object of Condition and the natives of its instances. Every
// operation but the constructor needs the calling thread to hold the
// condition's mutex.

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class ConditionObject;
class MethodEnv;
class MutexObject;
class WorkerCondition;

class ConditionClass final : public ClassClosure {
public:
    explicit ConditionClass(DispatchTable* classTable) : ClassClosure(classTable) { createPrototype(); }

    static ClassClosure* createClass(DispatchTable* classTable);
    static VmObject* conditionInstanceFactory(ClassClosure* classObject);

    // This toplevel's Condition object of the shared condition, made when it
    // has none.
    static ConditionObject* wrapperOf(Toplevel* toplevel, WorkerCondition* condition);

    static bool isSupported(ClassClosure* self, MethodEnv* env);
    // Error 1519 when workers are not supported; ArgumentError 2007 naming
    // "mutex" for a null mutex.
    static void ctor(ConditionObject* self, MutexObject* mutex, MethodEnv* env);
    static MutexObject* getMutex(ConditionObject* self, MethodEnv* env);
    // True when the time-out ended the wait. ArgumentError 1515 for a negative
    // time-out other than -1; IllegalOperationError 1518 without the mutex.
    static bool wait(ConditionObject* self, double timeout, MethodEnv* env);
    // IllegalOperationError 1516 / 1517 without the mutex.
    static void notify(ConditionObject* self, MethodEnv* env);
    static void notifyAll(ConditionObject* self, MethodEnv* env);

    // The wait's time-out in whole milliseconds: -1 stays, others round up
    // into the 32-bit range, NaN gives 0.
    static int64_t waitMilliseconds(double timeout);
};

} // namespace razuvez
