#pragma once

// The class object of the generic __AS3__.vec::Vector: never constructed
// itself, it gives the class object of Vector.<T> when a type is applied.

#include <cstdint>

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class VectorBaseObject;
class WeakValueHashtable;

class VectorClass final : public ClassClosure {
public:
    static constexpr uint32_t kClassId = 10;

    explicit VectorClass(DispatchTable* classTable);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;
    // The class factory of its binding.
    static ClassClosure* createClass(DispatchTable* classTable);
    // Made on first use.
    static VectorClass* of(Toplevel* toplevel);

    // TypeError 1007.
    Atom construct(int32_t argc, Atom* argv) override;
    // One type argument, a class object or null for *: TypeError 1128 for
    // another count, VerifyError 1107 for a value that is no class.
    Atom applyTypeArgs(int32_t argc, Atom* argv) override;

    // The class object of Vector.<element> (null: Vector.<*>).
    ClassClosure* applyType(ClassClosure* element);
    // A new vector of that type with length elements.
    VectorBaseObject* newVector(ClassClosure* element, uint32_t length);

private:
    ClassClosure* instantiate(ClassClosure* element);

    // Element class object -> weakly held Vector.<C> class object: the
    // same class while anything holds it, made again after it has died.
    WeakValueHashtable* m_instantiations = nullptr;
};

} // namespace razuvez
