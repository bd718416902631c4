#pragma once

// The natives that change a vector's length, the same for every element
// type but for the machine form of their values (int, uint, Number or an
// atom): each raises RangeError 1126 on a fixed vector before anything else.

#include <cstdint>
#include <type_traits>

#include "vm/builtins/vector/DoubleVectorObject.h"
#include "vm/builtins/vector/IntVectorObject.h"
#include "vm/builtins/vector/ObjectVectorObject.h"
#include "vm/builtins/vector/UIntVectorObject.h"

namespace razuvez {

class MethodEnv;

template <class Instance>
class VectorMutators {
public:
    // Atom for Object-kind vectors, else the element's machine type.
    using Value = std::conditional_t<std::is_same_v<Instance, ObjectVectorObject>, Atom,
                                     std::conditional_t<std::is_same_v<Instance, IntVectorObject>, int32_t,
                                                        std::conditional_t<std::is_same_v<Instance, UIntVectorObject>,
                                                                           uint32_t, double>>>;
    // uint for Vector.<uint>, whose 32 bits are then read as a signed index.
    using RemoveIndex = std::conditional_t<std::is_same_v<Instance, UIntVectorObject>, uint32_t, int32_t>;

    // Room for every item is opened first; a conversion that raises leaves
    // the items after it 0 or null. Answers the new length.
    static uint32_t push(Instance* self, const Atom* items, uint32_t count, MethodEnv* env);
    static uint32_t unshift(Instance* self, const Atom* items, uint32_t count, MethodEnv* env);
    // An empty vector answers 0, 0.0 or undefined.
    static Value pop(Instance* self, MethodEnv* env);
    static Value shift(Instance* self, MethodEnv* env);
    // A negative index counts from the end; one beyond the end appends. An
    // Object-kind value is converted before the fixed check.
    static void insertAt(Instance* self, int32_t index, Value value, MethodEnv* env);
    // A negative index counts from the end; RangeError 1125 at or beyond it.
    static Value removeAt(Instance* self, RemoveIndex index, MethodEnv* env);
    // Also on a fixed vector.
    static void reverse(Instance* self, MethodEnv* env);

private:
    static uint32_t insertItems(Instance* self, uint32_t at, const Atom* items, uint32_t count);
    static Value read(Instance* self, uint32_t index);
    static void write(Instance* self, uint32_t index, Value value);
    static Value removeElement(Instance* self, uint32_t index);
};

extern template class VectorMutators<IntVectorObject>;
extern template class VectorMutators<UIntVectorObject>;
extern template class VectorMutators<DoubleVectorObject>;
extern template class VectorMutators<ObjectVectorObject>;

} // namespace razuvez
