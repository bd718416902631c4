#pragma once

// The class objects of a compiled method's own block, by their index in the
// block, for code that reaches a class of its block at every call: the
// block's environment keeps each class object its definition made, so the
// common case is a few loads with nothing looked up or allocated.

#include <cstdint>

namespace razuvez {

class CompiledFrame;
class VmObject;

// Before the class's definition has run, its own name is looked up, which
// runs the script that defines it.
VmObject* blockClass(CompiledFrame& frame, int32_t classIndex);

} // namespace razuvez
