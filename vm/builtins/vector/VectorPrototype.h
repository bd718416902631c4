#pragma once

// The functions on the prototype of each vector class, for calls whose
// receiver compiled code does not know to be a vector: each first casts its
// receiver to the class's kind (TypeError 1034 for anything else). "Absent"
// arguments are undefined, null or not passed.

#include <cstdint>

#include "vm/builtins/vector/VectorMethods.h"

namespace razuvez {

class ClassClosure;
class MethodEnv;
class String;

template <class Instance>
class VectorPrototype {
public:
    static uint32_t push(Atom self, const Atom* items, int32_t count, MethodEnv* env);
    static String* toString(Atom self, MethodEnv* env);
    static String* toLocaleString(Atom self, MethodEnv* env);
    static String* join(Atom self, Atom separator, MethodEnv* env);
    static Instance* concat(Atom self, const Atom* items, int32_t count, MethodEnv* env);
    static bool every(Atom self, Atom callback, Atom thisObject, MethodEnv* env);
    static Instance* filter(Atom self, Atom callback, Atom thisObject, MethodEnv* env);
    static Atom forEach(Atom self, Atom callback, Atom thisObject, MethodEnv* env);
    static double indexOf(Atom self, Atom value, Atom from, MethodEnv* env);
    static double lastIndexOf(Atom self, Atom value, Atom from, MethodEnv* env);
    // The mapped vector, whatever the compatibility bits say.
    static Atom map(Atom self, Atom callback, Atom thisObject, MethodEnv* env);
    static Atom pop(Atom self, MethodEnv* env);
    static Instance* reverse(Atom self, MethodEnv* env);
    static Atom shift(Atom self, MethodEnv* env);
    static Instance* slice(Atom self, Atom start, Atom end, MethodEnv* env);
    static bool some(Atom self, Atom callback, Atom thisObject, MethodEnv* env);
    static Atom sort(Atom self, Atom compare, MethodEnv* env);
    static Instance* splice(Atom self, Atom start, Atom deleteCount, const Atom* items, int32_t count, MethodEnv* env);
    static uint32_t unshift(Atom self, const Atom* items, int32_t count, MethodEnv* env);
};

extern template class VectorPrototype<IntVectorObject>;
extern template class VectorPrototype<UIntVectorObject>;
extern template class VectorPrototype<DoubleVectorObject>;
extern template class VectorPrototype<ObjectVectorObject>;

} // namespace razuvez
