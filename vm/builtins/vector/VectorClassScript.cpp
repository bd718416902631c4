// The script half of the vector classes: their constructors, which only run
// Object's (new goes through the class objects); and the registration of the
// classes and their natives.

#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/vector/TypedVectorClass.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/builtins/vector/VectorMethods.h"
#include "vm/builtins/vector/VectorMutators.h"
#include "vm/exec/CompiledFrame.h"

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

// _reverse(); return this.
template <class Instance>
Atom reverse(Instance* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    VectorMutators<Instance>::reverse(self, env);
    return self->toAtom();
}

#define VECTOR_NATIVES(kind, Instance)                                                                              \
    builtin::native<&VectorBaseObject::lengthNative>(methods::__AS3___vec_Vector_##kind##_length_get),                \
        builtin::native<&VectorBaseObject::setLengthNative>(methods::__AS3___vec_Vector_##kind##_length_set),         \
        builtin::native<&VectorBaseObject::fixedNative>(methods::__AS3___vec_Vector_##kind##_fixed_get),              \
        builtin::native<&VectorBaseObject::setFixedNative>(methods::__AS3___vec_Vector_##kind##_fixed_set),           \
        builtin::native<&VectorMutators<Instance>::push>(methods::__AS3___vec_Vector_##kind##_AS3_push),              \
        builtin::native<&VectorMutators<Instance>::pop>(methods::__AS3___vec_Vector_##kind##_AS3_pop),                \
        builtin::native<&VectorMutators<Instance>::shift>(methods::__AS3___vec_Vector_##kind##_AS3_shift),            \
        builtin::native<&VectorMutators<Instance>::unshift>(methods::__AS3___vec_Vector_##kind##_AS3_unshift),        \
        builtin::native<&VectorMutators<Instance>::insertAt>(methods::__AS3___vec_Vector_##kind##_AS3_insertAt),      \
        builtin::native<&VectorMutators<Instance>::removeAt>(methods::__AS3___vec_Vector_##kind##_AS3_removeAt),      \
        builtin::native<&VectorMutators<Instance>::reverse>(methods::__AS3___vec_Vector_##kind##_private__reverse),   \
        builtin::native<&VectorMethods<Instance>::newThisType>(methods::__AS3___vec_Vector_##kind##_private_newThisType), \
        builtin::native<&VectorMethods<Instance>::spliceHelper>(                                                    \
            methods::__AS3___vec_Vector_##kind##_private__spliceHelper)

#define VECTOR_SCRIPT_METHODS(kind, Instance)                                                                       \
    builtin::compiled<&reverse<Instance>>(methods::__AS3___vec_Vector_##kind##_AS3_reverse),                          \
        builtin::compiled<&VectorMethods<Instance>::toString>(methods::__AS3___vec_Vector_##kind##_AS3_toString),     \
        builtin::compiled<&VectorMethods<Instance>::join>(methods::__AS3___vec_Vector_##kind##_AS3_join),             \
        builtin::compiled<&VectorMethods<Instance>::indexOf>(methods::__AS3___vec_Vector_##kind##_AS3_indexOf),       \
        builtin::compiled<&VectorMethods<Instance>::lastIndexOf>(methods::__AS3___vec_Vector_##kind##_AS3_lastIndexOf), \
        builtin::compiled<&VectorMethods<Instance>::slice>(methods::__AS3___vec_Vector_##kind##_AS3_slice),           \
        builtin::compiled<&VectorMethods<Instance>::splice>(methods::__AS3___vec_Vector_##kind##_AS3_splice),         \
        builtin::compiled<&VectorMethods<Instance>::concat>(methods::__AS3___vec_Vector_##kind##_AS3_concat),         \
        builtin::compiled<&VectorMethods<Instance>::sliceNative>(methods::__AS3___vec_Vector_##kind##_private__slice), \
        builtin::compiled<&VectorMethods<Instance>::spliceNative>(methods::__AS3___vec_Vector_##kind##_private__splice), \
        builtin::compiled<&VectorMethods<Instance>::concatNative>(                                                  \
            methods::__AS3___vec_Vector_##kind##_private__concat),                                                  \
        builtin::compiled<&VectorMethods<Instance>::clamp>(methods::__AS3___vec_Vector_##kind##_private_clamp),       \
        builtin::compiled<&VectorMethods<Instance>::castToThisType>(                                                \
            methods::__AS3___vec_Vector_##kind##_static_private_castToThisType)

const builtin::BuiltinBindings kVectorBindings{
    {
        VECTOR_NATIVES(object, ObjectVectorObject),
        VECTOR_NATIVES(int, IntVectorObject),
        VECTOR_NATIVES(uint, UIntVectorObject),
        VECTOR_NATIVES(double, DoubleVectorObject),
    },
    {
        builtin::compiled<&genericConstructor>(methods::__AS3___vec_Vector_iinit),
        builtin::compiled<&typedConstructor>(methods::__AS3___vec_Vector_object_iinit),
        builtin::compiled<&typedConstructor>(methods::__AS3___vec_Vector_int_iinit),
        builtin::compiled<&typedConstructor>(methods::__AS3___vec_Vector_uint_iinit),
        builtin::compiled<&typedConstructor>(methods::__AS3___vec_Vector_double_iinit),
        VECTOR_SCRIPT_METHODS(object, ObjectVectorObject),
        VECTOR_SCRIPT_METHODS(int, IntVectorObject),
        VECTOR_SCRIPT_METHODS(uint, UIntVectorObject),
        VECTOR_SCRIPT_METHODS(double, DoubleVectorObject),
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

#undef VECTOR_NATIVES
#undef VECTOR_SCRIPT_METHODS

} // namespace

} // namespace razuvez
