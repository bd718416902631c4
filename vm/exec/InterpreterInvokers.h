#pragma once

// The entries of a method that runs in the interpreter. The invokers take
// atoms, check the argument count and, where a parameter is typed, coerce
// each passed argument to its declared type; those of an initialiser then
// store the declared values of its class's slots in the receiver before the
// body runs. The machine entries take the unboxed slots that compiled code
// and the call thunks pass: they box them by the declared types, run the
// invoker and unbox the result, so that compiled code can call an
// interpreted method as it calls any other.

#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/core/MethodInfo.h"

namespace razuvez {

class MethodEnv;
class Toplevel;
class Traits;
class VmCore;

class InterpreterInvokers {
public:
    static MethodInvoker choose(MethodInfo* method);
    static const void* machineEntry(bool returnsNumber);

    static Atom invokeUntyped(MethodEnv* env, int32_t argc, Atom* argv);
    static Atom invokeTyped(MethodEnv* env, int32_t argc, Atom* argv);
    static Atom constructUntyped(MethodEnv* env, int32_t argc, Atom* argv);
    static Atom constructTyped(MethodEnv* env, int32_t argc, Atom* argv);

    // The value as the interpreter receives a parameter of the declared type
    // (null: any).
    static Atom coerceArgument(VmCore* core, Atom value, Traits* declared, Toplevel* toplevel);

private:
    static void coerceArguments(MethodEnv* env, int32_t argc, Atom* argv);
    static void initSlotDefaults(MethodEnv* env, Atom receiver);
    static uintptr_t enterFromMachine(MethodEnv* env, int32_t argc, uint64_t* slots);
    static double enterFromMachineFpr(MethodEnv* env, int32_t argc, uint64_t* slots);
    static Atom boxAndRun(MethodEnv* env, int32_t argc, uint64_t* slots);
};

} // namespace razuvez
