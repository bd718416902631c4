#pragma once

// The class object of one vector type, Vector.<int>, Vector.<uint>,
// Vector.<Number> or Vector.<*>: it makes every instance itself, and called
// as a function it answers a vector of its type as it is or converts any
// other object with a length into a new one.

#include <cstdint>

#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/vector/DoubleVectorObject.h"
#include "vm/builtins/vector/IntVectorObject.h"
#include "vm/builtins/vector/ObjectVectorObject.h"
#include "vm/builtins/vector/UIntVectorObject.h"

namespace razuvez {

template <class Instance>
class TypedVectorClass final : public ClassClosure {
public:
    TypedVectorClass(DispatchTable* classTable, uint32_t classId, BuiltinType elementType);
    // An instantiation Vector.<C>: all of them share Vector.<*>'s prototype.
    TypedVectorClass(DispatchTable* classTable, Traits* elementType, VmObject* sharedPrototype);
    // The class factory of its binding.
    static ClassClosure* createClass(DispatchTable* classTable);

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;
    // One value: a vector of this type or a subtype as it is; any other
    // object converted element by element. ArgumentError 1112 for another
    // count, TypeError 1034 for a value that is no object.
    Atom call(int32_t argc, Atom* argv) override;
    // (length = 0, fixed = false); ArgumentError 1063 beyond two, after both
    // have been converted.
    Atom construct(int32_t argc, Atom* argv) override;

    Instance* createVector(uint32_t length, bool fixed);
    // The source's elements 0 to count - 1, read by index and converted.
    Instance* createFromObject(VmObject* source, uint32_t count);

    // Uncounted, traced by the class object.
    Traits* elementType() const { return m_elementType; }

private:
    Traits* m_elementType = nullptr;
};

using IntVectorClass = TypedVectorClass<IntVectorObject>;
using UIntVectorClass = TypedVectorClass<UIntVectorObject>;
using DoubleVectorClass = TypedVectorClass<DoubleVectorObject>;
using ObjectVectorClass = TypedVectorClass<ObjectVectorObject>;

extern template class TypedVectorClass<IntVectorObject>;
extern template class TypedVectorClass<UIntVectorObject>;
extern template class TypedVectorClass<DoubleVectorObject>;
extern template class TypedVectorClass<ObjectVectorObject>;

} // namespace razuvez
