// The script half of the vector classes: their constructors, which only run
// Object's (new goes through the class objects); and the registration of the
// classes and their natives.

#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/vector/TypedVectorClass.h"
#include "vm/builtins/vector/VectorClass.h"

namespace razuvez {

namespace {

namespace methods = builtin::methods;
namespace classes = builtin::classes;

Atom genericConstructor(VmObject* self, MethodEnv* env)
{
    ClassClosure::runBaseInitialiser(env, self->toAtom());
    return undefinedAtom;
}

Atom typedConstructor(VectorBaseObject* self, uint32_t, bool, MethodEnv* env)
{
    ClassClosure::runBaseInitialiser(env, self->toAtom());
    return undefinedAtom;
}

#define VECTOR_PROPERTY_NATIVES(kind)                                                                     \
    builtin::native<&VectorBaseObject::lengthNative>(methods::__AS3___vec_Vector_##kind##_length_get),      \
        builtin::native<&VectorBaseObject::setLengthNative>(methods::__AS3___vec_Vector_##kind##_length_set), \
        builtin::native<&VectorBaseObject::fixedNative>(methods::__AS3___vec_Vector_##kind##_fixed_get),      \
        builtin::native<&VectorBaseObject::setFixedNative>(methods::__AS3___vec_Vector_##kind##_fixed_set)

const builtin::BuiltinBindings kVectorBindings{
    {
        VECTOR_PROPERTY_NATIVES(object),
        VECTOR_PROPERTY_NATIVES(int),
        VECTOR_PROPERTY_NATIVES(uint),
        VECTOR_PROPERTY_NATIVES(double),
    },
    {
        builtin::compiled<&genericConstructor>(methods::__AS3___vec_Vector_iinit),
        builtin::compiled<&typedConstructor>(methods::__AS3___vec_Vector_object_iinit),
        builtin::compiled<&typedConstructor>(methods::__AS3___vec_Vector_int_iinit),
        builtin::compiled<&typedConstructor>(methods::__AS3___vec_Vector_uint_iinit),
        builtin::compiled<&typedConstructor>(methods::__AS3___vec_Vector_double_iinit),
    },
    {
        builtin::classBinding<&VectorClass::createClass, VectorClass>(classes::__AS3___vec_Vector),
        builtin::classBinding<&ObjectVectorClass::createClass, ObjectVectorClass, ObjectVectorObject>(
            classes::__AS3___vec_Vector_object),
        builtin::classBinding<&IntVectorClass::createClass, IntVectorClass, IntVectorObject>(
            classes::__AS3___vec_Vector_int),
        builtin::classBinding<&UIntVectorClass::createClass, UIntVectorClass, UIntVectorObject>(
            classes::__AS3___vec_Vector_uint),
        builtin::classBinding<&DoubleVectorClass::createClass, DoubleVectorClass, DoubleVectorObject>(
            classes::__AS3___vec_Vector_double),
    },
};

#undef VECTOR_PROPERTY_NATIVES

} // namespace

} // namespace razuvez
