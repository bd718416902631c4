#include "vm/exec/ExecutionManager.h"

#include "vm/abc/AbcData.h"
#include "vm/abc/NativeMethodBinding.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/MethodSignature.h"
#include "vm/core/TextWriter.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/BytecodeVerifier.h"
#include "vm/exec/DebuggerNativeWrapper.h"
#include "vm/exec/InterpreterInvokers.h"
#include "vm/exec/NativeArgumentBuffer.h"
#include "vm/exec/NativeCallThunks.h"
#include "vm/exec/NativeInvoker.h"
#include "vm/exec/NativeMarshaller.h"

namespace razuvez {

namespace {

const void* entryOf(uintptr_t (*thunk)(MethodEnv*, int32_t, uint64_t*)) { return reinterpret_cast<const void*>(thunk); }
const void* entryOf(double (*thunk)(MethodEnv*, int32_t, uint64_t*)) { return reinterpret_cast<const void*>(thunk); }

bool returnsNumber(MethodInfo* method)
{
    return method->isResolved() && NativeMarshaller::returnsNumber(method->getMethodSignature()->returnType());
}

void establishFor(MethodEnv* env)
{
    MethodInfo* method = env->method();
    method->pool()->core()->execMgr()->establishEntries(method, env->toplevel(), env->abcEnv());
    env->setImplEntry(method->machineEntry());
}

Atom verifyFirstInvoker(MethodEnv* env, int32_t argc, Atom* argv)
{
    establishFor(env);
    return env->method()->invoker()(env, argc, argv);
}

uintptr_t verifyFirstEntry(MethodEnv* env, int32_t argc, uint64_t* args)
{
    establishFor(env);
    return reinterpret_cast<NativeThunk>(const_cast<void*>(env->method()->machineEntry()))(env, argc, args);
}

double verifyFirstEntryFpr(MethodEnv* env, int32_t argc, uint64_t* args)
{
    establishFor(env);
    return reinterpret_cast<NativeFprThunk>(const_cast<void*>(env->method()->machineEntry()))(env, argc, args);
}

Atom answerUndefined(MethodEnv*, int32_t, Atom*) { return undefinedAtom; }

bool carriesCode(MethodInfo* method)
{
    const uint8_t* p = static_cast<const uint8_t*>(method->abcBody());
    if (!p)
        return false;
    skipAbcU32(p, 4);
    return readAbcU32(p) > 0;
}

// The environment's first call: later calls go to the machine entry itself.
uintptr_t firstCallTrampoline(MethodEnv* env, int32_t argc, uint64_t* args)
{
    env->setImplEntry(env->method()->machineEntry());
    return reinterpret_cast<NativeThunk>(const_cast<void*>(env->implEntry()))(env, argc, args);
}

double firstCallTrampolineFpr(MethodEnv* env, int32_t argc, uint64_t* args)
{
    env->setImplEntry(env->method()->machineEntry());
    return reinterpret_cast<NativeFprThunk>(const_cast<void*>(env->implEntry()))(env, argc, args);
}

} // namespace

void ExecutionManager::setupMethod(MethodInfo* method, const NativeMethodBinding* record)
{
    if (record) {
        method->setFlags2(MethodInfo::kBindingApplied);
        method->setAbcBody(reinterpret_cast<const void*>(record->thunk));
        if (!(method->flags2() & MethodInfo::kHandlerSupplied))
            method->setNativeHandler(record->handler, record->handlerAdjustment);
    } else if (m_core->config().verifyOnly && method->isNative()) {
        method->clearFlags(MethodInfo::kAbcBody);
    }
    if (!method->isNative()) {
        const uint32_t threshold = osrThreshold();
        if (m_core->isVerbose(VmCore::kVerboseExecPolicy))
            m_core->console()
                .writeString("execpolicy OSR=")
                .writeUint(threshold)
                .writeString(" (")
                .writeInt(method->methodId())
                .writeString(") ")
                .writeStringOrNull(method->qualifiedName())
                .writeChar('\n');
        method->setOsrThreshold(threshold);
        if (threshold)
            method->setFlags2(MethodInfo::kOsrEnabled);
    }
    method->setEntries(nullptr, nullptr);
    if (m_core->config().verifyAll)
        return;
    // The machine entry waits for the declared return type; the invoker
    // resolves the signature itself, so a call by atoms never meets a null entry.
    if (method->isResolved())
        installVerifyFirstEntries(method, returnsNumber(method));
    else
        method->setEntries(verifyFirstInvoker, nullptr);
}

void ExecutionManager::setupMethodEnv(MethodEnv* env)
{
    MethodInfo* method = env->method();
    if (!method->isResolved())
        method->resolveSignature(env->toplevel());
    const bool numberResult = returnsNumber(method);
    // The trampoline hands on to the method's machine entry, which a method
    // resolved after it was made does not have yet.
    if (!method->machineEntry() && !m_core->config().verifyAll)
        installVerifyFirstEntries(method, numberResult);
    env->setImplEntry(numberResult ? entryOf(firstCallTrampolineFpr) : entryOf(firstCallTrampoline));
}

void ExecutionManager::onSignatureResolved(MethodInfo* method, MethodSignature* signature)
{
    if (!m_core->config().verifyAll)
        installVerifyFirstEntries(method, NativeMarshaller::returnsNumber(signature->returnType()));
}

// In verify-all mode every method with code in its body is verified once its
// block is complete, and a refusal fails the load; the others get the entry
// that establishes them at their first call, where a method without a body
// or with an empty one fails as it would without verify-all (the builtin
// block declares such methods). In verify-only mode a verified method
// answers undefined instead of running.
void ExecutionManager::onAbcReady(Toplevel* toplevel, AbcEnv* abcEnv)
{
    if (!m_core->config().verifyAll)
        return;
    PoolObject* pool = abcEnv->pool();
    for (int32_t i = 0; i < pool->methodCount(); ++i) {
        MethodInfo* method = pool->methodAt(i);
        if (!method || method->invoker())
            continue;
        if (!method->isNative() && carriesCode(method)) {
            establishEntries(method, toplevel, abcEnv);
            if (m_core->config().verifyOnly)
                method->setEntries(answerUndefined, method->machineEntry());
        } else if (method->isResolved()) {
            installVerifyFirstEntries(method, returnsNumber(method));
        } else {
            method->setEntries(verifyFirstInvoker, nullptr);
        }
    }
}

Atom ExecutionManager::callWithArgs(MethodEnv* env, Atom receiver, int32_t argc, const Atom* argv)
{
    MethodInfo* method = env->method();
    if (argc == 0 || (method->flags2() & MethodInfo::kBindingApplied)) {
        if (method->flags2() & MethodInfo::kBindingApplied)
            return invokeNativeWithArgs(env, receiver, argc, argv);
        return method->invoker()(env, 0, &receiver);
    }
    NativeArgumentBuffer atoms(m_core->gc(), uint64_t(argc) + 1);
    Atom* all = reinterpret_cast<Atom*>(atoms.slots());
    all[0] = receiver;
    for (int32_t i = 0; i < argc; ++i)
        all[i + 1] = argv[i];
    return method->invoker()(env, argc, all);
}

void ExecutionManager::establishEntries(MethodInfo* method, Toplevel* toplevel, AbcEnv* abcEnv)
{
    if (!method->isResolved())
        method->resolveSignature(toplevel);
    if (!method->isNative()) {
        establishInterpreterEntries(method, toplevel, abcEnv);
        return;
    }
    establishNativeEntries(method, returnsNumber(method));
}

// A failed verification leaves the verify-first entries, so the method fails
// again at its next call. Compiled code and thunks call the machine entry:
// it boxes their arguments and runs the interpreter.
void ExecutionManager::establishInterpreterEntries(MethodInfo* method, Toplevel* toplevel, AbcEnv* abcEnv)
{
    BytecodeVerifier verifier(method, toplevel, abcEnv);
    verifier.verifyMethodBody();
    if (m_core->isVerbose(VmCore::kVerboseExecPolicy))
        m_core->console().writeString("execpolicy interp ").writeStringOrNull(method->qualifiedName()).writeChar('\n');
    method->setEntries(InterpreterInvokers::choose(method), InterpreterInvokers::machineEntry(returnsNumber(method)));
    method->setFlags(MethodInfo::kInterpreted);
}

void ExecutionManager::establishNativeEntries(MethodInfo* method, bool numberResult)
{
    // Compiled code arrives without a thunk; the one that enters it depends
    // on the declared return type, known only now.
    if (!method->abcBody())
        method->setAbcBody(numberResult ? entryOf(aotInvokeFpr) : entryOf(aotInvokeGpr));
    if (m_core->debugger())
        method->setEntries(nativeInvoker,
                           numberResult ? entryOf(debuggerNativeWrapperFpr) : entryOf(debuggerNativeWrapper));
    else
        method->setEntries(nativeInvoker, method->abcBody());
}

void ExecutionManager::installVerifyFirstEntries(MethodInfo* method, bool numberResult)
{
    method->setEntries(verifyFirstInvoker, numberResult ? entryOf(verifyFirstEntryFpr) : entryOf(verifyFirstEntry));
}

uint32_t ExecutionManager::osrThreshold() const
{
    const VmConfig& config = m_core->config();
    if (config.runMode != VmConfig::kRunModeInterpretFirst || !config.osrEnabled)
        return 0;
    return uint32_t(config.osrThreshold);
}

} // namespace razuvez
