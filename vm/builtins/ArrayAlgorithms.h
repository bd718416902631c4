#pragma once

// The private statics of Array behind its AS3 methods and prototype
// functions. Each takes its receiver as the first argument and works on any
// object with a length and indexed properties, trying the dense fast paths
// of arrays first; a receiver that is no object gets a neutral answer and
// nothing changes. The first parameter of every native is the class object.

#include <cstdint>

#include "vm/core/Atom.h"

namespace razuvez {

class ArrayObject;
class CompiledFrame;
class MethodEnv;
class VmObject;

class ArrayAlgorithms {
public:
    static Atom _pop(VmObject* self, Atom o, MethodEnv* env);
    static Atom _reverse(VmObject* self, Atom o, MethodEnv* env);
    static ArrayObject* _concat(VmObject* self, Atom o, ArrayObject* args, MethodEnv* env);
    static Atom _shift(VmObject* self, Atom o, MethodEnv* env);
    static ArrayObject* _slice(VmObject* self, Atom o, double a, double b, MethodEnv* env);
    static uint32_t _unshift(VmObject* self, Atom o, ArrayObject* args, MethodEnv* env);
    static ArrayObject* _splice(VmObject* self, Atom o, ArrayObject* args, MethodEnv* env);
    static Atom _sort(VmObject* self, Atom o, ArrayObject* args, MethodEnv* env);
    static Atom _sortOn(VmObject* self, Atom o, Atom names, Atom options, MethodEnv* env);
    static int32_t _indexOf(VmObject* self, Atom o, Atom searchElement, int32_t fromIndex, MethodEnv* env);
    static int32_t _lastIndexOf(VmObject* self, Atom o, Atom searchElement, int32_t fromIndex, MethodEnv* env);
    static bool _every(VmObject* self, Atom o, VmObject* callback, Atom thisObject, MethodEnv* env);
    static ArrayObject* _filter(VmObject* self, Atom o, VmObject* callback, Atom thisObject, MethodEnv* env);
    static void _forEach(VmObject* self, Atom o, VmObject* callback, Atom thisObject, MethodEnv* env);
    static ArrayObject* _map(VmObject* self, Atom o, VmObject* callback, Atom thisObject, MethodEnv* env);
    static bool _some(VmObject* self, Atom o, VmObject* callback, Atom thisObject, MethodEnv* env);

    // push and unshift of the prototype functions on receivers that are no
    // arrays, through their script properties: the new length.
    static uint32_t pushGeneric(CompiledFrame& frame, Atom o, const Atom* values, uint32_t count);
    static uint32_t unshiftGeneric(CompiledFrame& frame, Atom o, ArrayObject* args, uint32_t count);
};

} // namespace razuvez
