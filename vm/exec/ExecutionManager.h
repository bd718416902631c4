#pragma once

// Decides how each method runs and installs its entry points. A method bound
// to a native handler or to compiled code runs through the native invoker;
// any other is verified at its first call and then interpreted.

#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/exec/FfiInterfaceCache.h"
#include "vm/gc/GCList.h"

namespace razuvez {

class AbcEnv;
class DispatchTable;
class MethodEnv;
class MethodInfo;
class MethodSignature;
class PoolObject;
class Toplevel;
class Traits;
class VerifierListener;
class VmCore;
struct NativeMethodBinding;

class ExecutionManager {
public:
    explicit ExecutionManager(VmCore* core) : m_core(core) {}
    virtual ~ExecutionManager() = default;
    ExecutionManager(const ExecutionManager&) = delete;
    ExecutionManager& operator=(const ExecutionManager&) = delete;

    // Run when a method is made. record: the native binding, or the compiled
    // code shaped as one; null for a method that runs from its ABC body.
    virtual void setupMethod(MethodInfo* method, const NativeMethodBinding* record);
    // The environment's entry first goes through a trampoline that installs
    // the method's machine entry in the environment. Resolves the signature,
    // whose return type decides between the two trampolines.
    virtual void setupMethodEnv(MethodEnv* env);
    virtual void onSignatureResolved(MethodInfo* method, MethodSignature* signature);
    // Verify-all mode only: verifies the block's scripts and, through what
    // their code creates, the classes, activations and functions they reach
    // (a refusal raises its VerifyError out of the load).
    virtual void onAbcReady(Toplevel* toplevel, AbcEnv* abcEnv);
    // argv: the arguments without the receiver.
    virtual Atom callWithArgs(MethodEnv* env, Atom receiver, int32_t argc, const Atom* argv);
    // The final entries of the method, installed at its first call.
    virtual void establishEntries(MethodInfo* method, Toplevel* toplevel, AbcEnv* abcEnv);

    FfiInterfaceCache& ffiInterfaces() { return m_ffiInterfaces; }

    // What verify-all verifies next; nothing outside a drain of the queues.
    // Interfaces and what is queued already are left out.
    void queueTraits(Traits* traits);
    void queueMethod(MethodInfo* method);

private:
    // Live only while onAbcReady drains them: the lists are on its stack.
    struct VerifyQueues {
        TVgc::GCList<Traits>& traits;
        TVgc::GCList<MethodInfo>& methods;
    };

    void drainVerifyQueue(Toplevel* toplevel, AbcEnv* abcEnv);
    void queueMethodsOf(Traits* traits, Toplevel* toplevel);
    // Answers whether the method was verified; false when it waits for its scope.
    bool verifyQueuedMethod(MethodInfo* method, Toplevel* toplevel, AbcEnv* abcEnv);
    void prepareMethodForExecution(MethodInfo* method, Toplevel* toplevel, AbcEnv* abcEnv, VerifierListener* listener);
    void installRemainingEntries(PoolObject* pool);
    uint32_t osrThreshold() const;
    void installVerifyFirstEntries(MethodInfo* method, bool returnsNumber);
    void establishNativeEntries(MethodInfo* method, bool returnsNumber);
    void establishInterpreterEntries(MethodInfo* method, Toplevel* toplevel, AbcEnv* abcEnv);

    VmCore* m_core;
    FfiInterfaceCache m_ffiInterfaces;
    VerifyQueues* m_queues = nullptr;
};

} // namespace razuvez
