/*
 * Carries a call from atoms to machine slots and back. The signature is resolved first, because
 * the count check, the marshalling and the choice of result register all read it. The count is
 * checked before the buffer is sized, and an argument that fails its coercion stops the call
 * before the machine entry runs.
 */
#include "vm/exec/NativeInvoker.h"

#include "vm/abc/NativeMethodBinding.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/MethodSignature.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/NativeArgumentBuffer.h"
#include "vm/exec/NativeCallThunks.h"
#include "vm/exec/NativeMarshaller.h"

namespace razuvez {

namespace {

MethodSignature* resolvedSignature(MethodEnv* env)
{
    MethodInfo* method = env->method();
    if (!method->isResolved())
        method->resolveSignature(env->toplevel());
    return method->getMethodSignature();
}

void checkArgumentCount(MethodEnv* env, const MethodSignature* signature, int32_t argc)
{
    // With one required and three declared parameters, 1 to 3 arguments pass, and 4 pass only if
    // the signature needs the argument array.
    if (argc < signature->requiredParamCount() || (argc > signature->paramCount() && !signature->needsArgArray()))
        env->throwArgumentCountError(argc);
}

// Declared arguments by their types, extra ones as they are.
void marshal(Toplevel* toplevel, MethodSignature* signature, Atom receiver, int32_t argc, const Atom* args,
             uint64_t* slots)
{
    slots[0] = NativeMarshaller::receiverSlot(receiver, signature->paramType(0));
    // With three declared parameters and argc 5, slots 1 to 3 are converted and 4 and 5 stay
    // atoms.
    const int32_t declared = argc < signature->paramCount() ? argc : signature->paramCount();
    for (int32_t i = 1; i <= declared; ++i)
        slots[i] = NativeMarshaller::argumentSlot(toplevel, args[i - 1], signature->paramType(i));
    for (int32_t i = declared + 1; i <= argc; ++i)
        slots[i] = args[i - 1];
}

} // namespace

Atom invokeNativeWithArgs(MethodEnv* env, Atom receiver, int32_t argc, const Atom* args)
{
    MethodSignature* signature = resolvedSignature(env);
    checkArgumentCount(env, signature, argc);
    Toplevel* toplevel = env->toplevel();
    VmCore* core = toplevel->core();
    NativeArgumentBuffer buffer(core->gc(), uint64_t(argc) + 1);
    marshal(toplevel, signature, receiver, argc, args, buffer.slots());
    const void* entry = env->method()->machineEntry();
    Traits* returnType = signature->returnType();
    // A Number comes back in a floating-point register, so the entry has to be called through a
    // pointer type that returns double.
    if (NativeMarshaller::returnsNumber(returnType))
        return NativeMarshaller::numberResultAtom(
            core, reinterpret_cast<NativeFprThunk>(const_cast<void*>(entry))(env, argc, buffer.slots()));
    const uint64_t word = reinterpret_cast<NativeThunk>(const_cast<void*>(entry))(env, argc, buffer.slots());
    return NativeMarshaller::resultAtom(core, word, returnType);
}

Atom nativeInvoker(MethodEnv* env, int32_t argc, Atom* argv) { return invokeNativeWithArgs(env, argv[0], argc, argv + 1); }

} // namespace razuvez
