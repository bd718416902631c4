#pragma once

// Runs the bytecode of one method body: one dispatch loop over the opcodes
// with the method's registers, scope stack and operand stack in one frame.
// Entered through the interpreter invokers, which have checked (and for
// typed parameters coerced) the arguments. Shares compiled code's ways: a
// frame link on the core's list, a try frame around a body with handlers,
// errors raised through the toplevel, operations through the runtime helpers.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {

class MethodEnv;

class Interpreter {
public:
    // argv[0] is the receiver; argc counts the arguments after it.
    static Atom interpretMethod(MethodEnv* env, int32_t argc, Atom* argv);
};

} // namespace razuvez
