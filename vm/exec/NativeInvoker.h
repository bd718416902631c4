#pragma once

// The invoker of every native and compiled method: converts the atom
// arguments into the unboxed array by the declared types, calls the
// method's machine entry and converts the result back into an atom.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {

class MethodEnv;

// argv[0] is the receiver, argv[1..argc] the arguments.
Atom nativeInvoker(MethodEnv* env, int32_t argc, Atom* argv);
// The same with the receiver apart from the arguments.
Atom invokeNativeWithArgs(MethodEnv* env, Atom receiver, int32_t argc, const Atom* args);

} // namespace razuvez
