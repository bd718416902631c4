/*
 * Gives methods their two entries, an invoker for calls with atoms and a machine entry for calls
 * with 64-bit slots, and replaces them as more becomes known. Normally setupMethod installs
 * verify-first entries, whose first call runs establishEntries and then repeats the call through
 * the final ones. An environment adds its own first-call trampoline, which copies the method's
 * machine entry into it. In verify-all mode setupMethod leaves the entries null; onAbcReady
 * verifies what it reaches through two queues and gives the rest verify-first entries.
 */
#include "vm/exec/ExecutionManager.h"

#include <csetjmp>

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
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/core/TryFrame.h"
#include "vm/exec/BytecodeVerifier.h"
#include "vm/exec/VerifierListener.h"
#include "vm/exec/VerifyAllStage.h"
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

// Answers false for an unresolved method, so the signature has to be resolved before the answer
// picks an entry. The two kinds of machine entry differ in their C++ return type, uintptr_t or
// double, and a call through the wrong one would yield a wrong result.
bool returnsNumber(MethodInfo* method)
{
    return method->isResolved() && NativeMarshaller::returnsNumber(method->getMethodSignature()->returnType());
}

// Also refreshes the environment's copy of the machine entry; without that, calls through this
// environment would come back to the verify-first entry.
void establishFor(MethodEnv* env)
{
    MethodInfo* method = env->method();
    method->pool()->core()->execMgr()->establishEntries(method, env->toplevel(), env->abcEnv());
    env->setImplEntry(method->machineEntry());
}

Atom verifyFirstInvoker(MethodEnv* env, int32_t argc, Atom* argv)
{
    establishFor(env);
    // establishFor has replaced the invoker by now, so the same arguments go on to the final one.
    // After a verification error this line is not reached.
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

// The invoker of methods verified by the queues under verifyOnly: a call with atoms runs none of
// their code.
Atom answerUndefined(MethodEnv*, int32_t, Atom*) { return undefinedAtom; }

// Takes the fifth variable-length number at the body pointer as the code length. A native method
// keeps the address of its thunk in the same field, so isNative() has to be tested before this is
// called.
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
    // Reads the method's entry at the call, not when the environment was made. If another
    // environment's call has established the method in between, this one goes straight to the
    // final entry; otherwise it lands in the verify-first entry.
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
    // In verify-all mode the entries stay null here, and installRemainingEntries later takes a
    // null invoker as the sign that a method was not reached.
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
    // Fills in the machine entry that setupMethod left null for want of a return type, which is
    // read from the signature passed in.
    if (!m_core->config().verifyAll)
        installVerifyFirstEntries(method, NativeMarshaller::returnsNumber(signature->returnType()));
}

// In verify-all mode the block's scripts are verified when the block is
// complete, and through them whatever their code creates; a refusal fails the
// load. What the walk does not reach gets the entry that establishes it at
// its first call, where a method without a body or with an empty one fails as
// it would without verify-all (the builtin block declares such methods).
void ExecutionManager::onAbcReady(Toplevel* toplevel, AbcEnv* abcEnv)
{
    if (!m_core->config().verifyAll)
        return;
    PoolObject* pool = abcEnv->pool();
    TVgc::GCList<Traits> traits(m_core->gc(), 0);
    TVgc::GCList<MethodInfo> methods(m_core->gc(), 0);
    VerifyQueues queues{traits, methods};
    // Opens the queues: queueTraits and queueMethod do nothing while m_queues is null. The lists
    // are on this stack frame, so both ways out must set it back to null.
    m_queues = &queues;
    TryFrame frame;
    frame.enter(m_core);
    frame.setKind(TryFrame::kTransparent);
    if (setjmp(frame.jmpbuf()) == 0) {
        for (int32_t i = 0; i < pool->scriptCount(); ++i)
            queueTraits(pool->scriptAt(i));
        drainVerifyQueue(toplevel, abcEnv);
        frame.leave();
    } else {
        ExceptionRecord* record = m_core->currentException();
        frame.resumeInCatch();
        m_queues = nullptr;
        m_core->raiseException(record);
    }
    m_queues = nullptr;
    installRemainingEntries(pool);
}

void ExecutionManager::queueTraits(Traits* traits)
{
    // Only types still waiting are compared. A type already drained can be queued again, and
    // queueMethod then turns away its methods that are verified or queued.
    if (!m_queues || !traits || traits->isInterface() || m_queues->traits.indexOf(traits) >= 0)
        return;
    m_queues->traits.add(traits);
}

void ExecutionManager::queueMethod(MethodInfo* method)
{
    // kVerifyQueued stays set while a method is set aside between rounds, so a second reference to
    // it adds no second entry.
    if (!m_queues || !method || (method->flags() & (MethodInfo::kVerified | MethodInfo::kVerifyQueued)))
        return;
    method->setFlags(MethodInfo::kVerifyQueued);
    m_queues->methods.add(method);
}

// Rounds until one verifies nothing: a method whose declaring type has no
// scope yet waits for a later round, in which the code that creates the type
// may have been verified.
void ExecutionManager::drainVerifyQueue(Toplevel* toplevel, AbcEnv* abcEnv)
{
    TVgc::GCList<MethodInfo>& queued = m_queues->methods;
    for (;;) {
        // Types go first because they feed the method queue; verifying a method may in turn queue
        // more types, which the next round picks up.
        while (!m_queues->traits.isEmpty())
            queueMethodsOf(m_queues->traits.removeAt(0), toplevel);
        // Methods still without a scope go to a separate list; put straight back into queued, they
        // would keep the inner loop from ending.
        TVgc::GCList<MethodInfo> setAside(m_core->gc(), 0);
        bool verifiedAny = false;
        while (!queued.isEmpty()) {
            MethodInfo* method = queued.removeAt(0);
            if (method->flags() & MethodInfo::kVerified || method->isNative() || !carriesCode(method)) {
                method->clearFlags(MethodInfo::kVerifyQueued);
                continue;
            }
            if (verifyQueuedMethod(method, toplevel, abcEnv))
                verifiedAny = true;
            else
                setAside.add(method);
        }
        for (uint32_t i = 0; i < setAside.length(); ++i)
            queued.add(setAside.get(i));
        // Suppose A is first in the queue and waits for a scope that verifying B provides. Round
        // one sets A aside and verifies B, round two verifies A, and round three verifies nothing
        // and ends the loop. Types still waiting force another round.
        if (!verifiedAny && m_queues->traits.isEmpty())
            break;
    }
    // Methods still here found no scope; installRemainingEntries leaves them to be verified at
    // their first call.
    for (uint32_t i = 0; i < queued.length(); ++i)
        queued.get(i)->clearFlags(MethodInfo::kVerifyQueued);
}

void ExecutionManager::queueMethodsOf(Traits* traits, Toplevel* toplevel)
{
    traits->resolveTraitsSignatures(toplevel);
    queueMethod(traits->init());
    const TraitsBindings* bindings = traits->getBindings();
    for (uint32_t i = 0; i < bindings->methodCount(); ++i) {
        MethodInfo* method = bindings->method(i);
        // Only methods of the type's own pool are queued, since the drain verifies everything it
        // takes with one abcEnv.
        if (method && method->pool() == traits->pool())
            queueMethod(method);
    }
}

bool ExecutionManager::verifyQueuedMethod(MethodInfo* method, Toplevel* toplevel, AbcEnv* abcEnv)
{
    Traits* declarer = method->declaringTraits();
    const bool hasScope = method->declaringScope() || (declarer && declarer->declaringScope());
    // An initializer of its type is verified without a scope; any other method needs one, its own
    // or its type's.
    if (!method->isInitializerOf(declarer) && !hasScope)
        return false;
    establishEntries(method, toplevel, abcEnv);
    method->clearFlags(MethodInfo::kVerifyQueued);
    // Comes after establishEntries, which would overwrite the invoker.
    if (m_core->config().verifyOnly)
        method->setEntries(answerUndefined, method->machineEntry());
    return true;
}

void ExecutionManager::installRemainingEntries(PoolObject* pool)
{
    for (int32_t i = 0; i < pool->methodCount(); ++i) {
        MethodInfo* method = pool->methodAt(i);
        if (!method || method->invoker())
            continue;
        if (method->isResolved())
            installVerifyFirstEntries(method, returnsNumber(method));
        else
            method->setEntries(verifyFirstInvoker, nullptr);
    }
}

Atom ExecutionManager::callWithArgs(MethodEnv* env, Atom receiver, int32_t argc, const Atom* argv)
{
    MethodInfo* method = env->method();
    // With no arguments the receiver's address serves as a one-element array. Bound methods take
    // receiver and arguments apart, so neither case needs the copy below.
    if (argc == 0 || (method->flags2() & MethodInfo::kBindingApplied)) {
        if (method->flags2() & MethodInfo::kBindingApplied)
            return invokeNativeWithArgs(env, receiver, argc, argv);
        return method->invoker()(env, 0, &receiver);
    }
    // For two arguments the buffer holds receiver, argv[0], argv[1], three slots, while argc stays
    // 2: the receiver is not counted. The count is widened before the 1 is added, so the largest
    // argc does not overflow.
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
    NullListenerStage ignoring;
    // Raises the error out of this function when the verifier refuses, so the entries and the flag
    // below are set only for a method that passed.
    prepareMethodForExecution(method, toplevel, abcEnv, &ignoring);
    if (m_core->isVerbose(VmCore::kVerboseExecPolicy))
        m_core->console().writeString("execpolicy interp ").writeStringOrNull(method->qualifiedName()).writeChar('\n');
    method->setEntries(InterpreterInvokers::choose(method), InterpreterInvokers::machineEntry(returnsNumber(method)));
    method->setFlags(MethodInfo::kInterpreted);
}

// The listener hears that verification was abandoned before the error goes on.
void ExecutionManager::prepareMethodForExecution(MethodInfo* method, Toplevel* toplevel, AbcEnv* abcEnv,
                                                 VerifierListener* listener)
{
    // While the queues are live the verifier reports to verifyAll, built on listener and this
    // manager; at other times it reports to listener directly.
    VerifyAllStage verifyAll(listener, method->pool(), this);
    // Read again after the long jump: kept in memory.
    VerifierListener* volatile chain = m_queues ? static_cast<VerifierListener*>(&verifyAll) : listener;
    TryFrame frame;
    frame.enter(m_core);
    frame.setKind(TryFrame::kTransparent);
    if (setjmp(frame.jmpbuf()) == 0) {
        BytecodeVerifier verifier(method, toplevel, abcEnv);
        verifier.verifyMethodBody(chain);
        frame.leave();
    } else {
        ExceptionRecord* record = m_core->currentException();
        frame.resumeInCatch();
        chain->onAbort();
        m_core->raiseException(record);
    }
}

void ExecutionManager::establishNativeEntries(MethodInfo* method, bool numberResult)
{
    // Compiled code arrives without a thunk; the one that enters it depends
    // on the declared return type, known only now.
    if (!method->abcBody())
        method->setAbcBody(numberResult ? entryOf(aotInvokeFpr) : entryOf(aotInvokeGpr));
    // Without a debugger the thunk is itself the machine entry; with one, machine calls pass
    // through a wrapper. The choice is made when the entries are installed.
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
    // 0 means off: setupMethod sets kOsrEnabled just for a nonzero threshold.
    if (config.runMode != VmConfig::kRunModeInterpretFirst || !config.osrEnabled)
        return 0;
    return uint32_t(config.osrThreshold);
}

} // namespace razuvez
