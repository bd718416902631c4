#pragma once

// What a builtin class initialiser does with its prototype functions: each
// becomes a new function object stored by name on the class's prototype as
// it is at that moment; at the end every name on the prototype is made not
// enumerable.

#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/core/Multiname.h"

namespace razuvez {

class ClassClosure;
class CompiledFrame;

class PrototypeFunctions {
public:
    PrototypeFunctions(CompiledFrame& frame, ClassClosure* classObject);

    // TypeError 1009 when the class has no prototype.
    void store(const char* name, int32_t methodIndex);
    // One function under two names, stored in that order.
    void storeTwice(const char* first, const char* second, int32_t methodIndex);
    // Object._dontEnumPrototype of the prototype.
    void hideAll();

private:
    void storeOnPrototype(const char* name, Atom function);

    CompiledFrame& m_frame;
    ClassClosure* const m_classObject;
};

// A public name of the builtin library in every API version: the library's
// own code must reach its definitions and members whatever version the
// running content asks for.
Multiname builtinName(CompiledFrame& frame, const char* name);
// The name in the builtin AS3 namespace.
Multiname as3Name(CompiledFrame& frame, const char* name);

} // namespace razuvez
