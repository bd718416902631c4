/*
 * Prepares calls into the interpreter: checks the argument count, coerces typed arguments in place
 * and, for initializers, fills slot defaults before the body runs. Callers holding atoms enter
 * through the invoker that choose picks for the method. Callers holding machine values use one of
 * the two machine entries, which box the slots into atoms, run the method's own invoker and
 * convert the result back. Both routes resolve the signature on demand.
 */
#include "vm/exec/InterpreterInvokers.h"

#include <cstring>

#include "vm/abc/Traits.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodSignature.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/Interpreter.h"
#include "vm/exec/NativeArgumentBuffer.h"
#include "vm/exec/NativeMarshaller.h"
#include "vm/exec/RuntimeHelpers.h"

namespace razuvez {

namespace {

// Resolves the signature on first use, so a call may do resolution work before its arguments are
// even counted.
MethodSignature* signatureOf(MethodEnv* env)
{
    MethodInfo* method = env->method();
    if (!method->isResolved())
        method->resolveSignature(env->toplevel());
    return method->getMethodSignature();
}

void checkArgumentCount(MethodEnv* env, const MethodSignature* signature, int32_t argc)
{
    // argc leaves out the receiver. With one required and two declared parameters, 0 and 3
    // arguments raise the error, but 3 pass if the method needs an argument array.
    if (argc < signature->requiredParamCount() || (argc > signature->paramCount() && !signature->needsArgArray()))
        env->throwArgumentCountError(argc);
}

double slotDouble(uint64_t slot)
{
    double value;
    // Copies the bits instead of converting the integer: 0x3FF0000000000000 becomes 1.0.
    std::memcpy(&value, &slot, sizeof value);
    return value;
}

} // namespace

MethodInvoker InterpreterInvokers::choose(MethodInfo* method)
{
    const bool untyped = method->flags() & MethodInfo::kAllParamsUntyped;
    if (method->isInitializerOf(method->declaringTraits()))
        return untyped ? &constructUntyped : &constructTyped;
    return untyped ? &invokeUntyped : &invokeTyped;
}

// The two entries differ in how the result comes back, as a double or as an integer-sized word, so
// the flag must match the method's return type.
const void* InterpreterInvokers::machineEntry(bool returnsNumber)
{
    return returnsNumber ? reinterpret_cast<const void*>(&enterFromMachineFpr)
                         : reinterpret_cast<const void*>(&enterFromMachine);
}

Atom InterpreterInvokers::invokeUntyped(MethodEnv* env, int32_t argc, Atom* argv)
{
    checkArgumentCount(env, signatureOf(env), argc);
    return Interpreter::interpretMethod(env, argc, argv);
}

Atom InterpreterInvokers::invokeTyped(MethodEnv* env, int32_t argc, Atom* argv)
{
    coerceArguments(env, argc, argv);
    return Interpreter::interpretMethod(env, argc, argv);
}

Atom InterpreterInvokers::constructUntyped(MethodEnv* env, int32_t argc, Atom* argv)
{
    checkArgumentCount(env, signatureOf(env), argc);
    // Runs after the count check, so a rejected call leaves the receiver's slots alone, and before
    // the body, which may read them.
    initSlotDefaults(env, argv[0]);
    return Interpreter::interpretMethod(env, argc, argv);
}

Atom InterpreterInvokers::constructTyped(MethodEnv* env, int32_t argc, Atom* argv)
{
    // Coercion overwrites the caller's argv and can fail, so it precedes any change to the
    // receiver.
    coerceArguments(env, argc, argv);
    initSlotDefaults(env, argv[0]);
    return Interpreter::interpretMethod(env, argc, argv);
}

void InterpreterInvokers::coerceArguments(MethodEnv* env, int32_t argc, Atom* argv)
{
    MethodSignature* signature = signatureOf(env);
    checkArgumentCount(env, signature, argc);
    Toplevel* toplevel = env->toplevel();
    VmCore* core = toplevel->core();
    // With three arguments and two declared parameters, argv[1] and argv[2] are coerced and
    // argv[3] stays as passed.
    const int32_t declared = argc < signature->paramCount() ? argc : signature->paramCount();
    for (int32_t i = 1; i <= declared; ++i)
        argv[i] = coerceArgument(core, argv[i], signature->paramType(i), toplevel);
}

void InterpreterInvokers::initSlotDefaults(MethodEnv* env, Atom receiver)
{
    // The traits come from the method, not the receiver, so a base initializer run on a derived
    // object applies the base's defaults.
    env->method()->declaringTraits()->initSlotDefaults(atomObject(receiver), env->toplevel());
}

Atom InterpreterInvokers::coerceArgument(VmCore* core, Atom value, Traits* declared, Toplevel* toplevel)
{
    // No declared type means any value passes, undefined included.
    if (!declared)
        return value;
    switch (declared->builtinType()) {
    case BuiltinType::Boolean:
        return isBooleanAtom(value) ? value : VmCore::convertToBooleanAtom(value);
    case BuiltinType::Int:
        // An int atom can lie outside the int32 range, hence the second test. Conversion wraps:
        // 4294967295 becomes -1.
        return isIntAtom(value) && atomIsInt32(value) ? value : intAtom(int32_t(core->convertToUint32(value)));
    case BuiltinType::Uint:
        return isIntAtom(value) && atomIsUint32(value) ? value : VmCore::atomFromUint32(core->convertToUint32(value));
    case BuiltinType::Number:
        return isDoubleAtom(value) ? value : core->numberAtom(value);
    case BuiltinType::Object:
        // An Object parameter cannot hold undefined, so it becomes null; other values keep their
        // type.
        return value == undefinedAtom ? nullObjectAtom : value;
    default:
        return coerceToType(toplevel, value, declared);
    }
}

// Slots of the declared parameters are machine values of their types; the
// receiver's and the extra ones' are taken as the marshaller gives them.
Atom InterpreterInvokers::boxAndRun(MethodEnv* env, int32_t argc, uint64_t* slots)
{
    MethodSignature* signature = signatureOf(env);
    VmCore* core = env->core();
    // Widened before adding one for the receiver, so the sum cannot overflow int32_t.
    NativeArgumentBuffer atoms(core->gc(), uint64_t(argc) + 1);
    Atom* argv = reinterpret_cast<Atom*>(atoms.slots());
    const int32_t declared = argc < signature->paramCount() ? argc : signature->paramCount();
    // Starts at 0 to box the receiver too. The count is not yet checked here, so the bound keeps
    // paramType within the declared parameters.
    for (int32_t i = 0; i <= declared; ++i) {
        Traits* type = signature->paramType(i);
        argv[i] = NativeMarshaller::returnsNumber(type) ? NativeMarshaller::numberResultAtom(core, slotDouble(slots[i]))
                                                        : NativeMarshaller::resultAtom(core, slots[i], type);
    }
    // Extra arguments have no declared type and already arrive as atoms.
    for (int32_t i = declared + 1; i <= argc; ++i)
        argv[i] = Atom(slots[i]);
    // Going through the invoker applies the count check, coercion and slot defaults that calling
    // the interpreter directly would skip.
    return env->method()->invoker()(env, argc, argv);
}

uintptr_t InterpreterInvokers::enterFromMachine(MethodEnv* env, int32_t argc, uint64_t* slots)
{
    const Atom result = boxAndRun(env, argc, slots);
    return uintptr_t(NativeMarshaller::argumentSlot(env->toplevel(), result, signatureOf(env)->returnType()));
}

double InterpreterInvokers::enterFromMachineFpr(MethodEnv* env, int32_t argc, uint64_t* slots)
{
    return env->core()->convertToNumber(boxAndRun(env, argc, slots));
}

} // namespace razuvez
