// The script half of the vector classes: their constructors, which only run
// Object's (new goes through the class objects); and the registration of the
// classes and their natives.

#include "vm/builtins/ArrayAlgorithms.h"
#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/vector/TypedVectorClass.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/builtins/vector/VectorMethods.h"
#include "vm/builtins/vector/VectorPrototype.h"
#include "vm/builtins/PrototypeFunctions.h"
#include "vm/builtins/vector/VectorMutators.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

namespace methods = builtin::methods;
namespace classes = builtin::classes;

// The constructor body of the generic class. It hands self to the base initialiser found through
// env and does no work of its own. VectorClass::construct throws, so new on the generic class does
// not lead here.
Atom genericConstructor(VmObject* self, MethodEnv* env)
{
    ClassClosure::runBaseInitialiser(env, self->toAtom());
    return undefinedAtom;
}

// One function serves the four typed iinit entries, because it takes self as the common base
// VectorBaseObject and needs nothing of the element type. The uint32_t and bool parameters are
// unnamed and unread: they are there so that the signature matches the constructor's arguments,
// and neither has an effect here. A change that must act on them for new vectors belongs in the
// construct path of the class objects.
Atom typedConstructor(VectorBaseObject* self, uint32_t, bool, MethodEnv* env)
{
    ClassClosure::runBaseInitialiser(env, self->toAtom());
    return undefinedAtom;
}

// Pairs a property name with the index of the method that becomes its function. Nothing ties the
// two fields together at compile time, so a row with the wrong index still builds and puts another
// function under that name.
struct PrototypeEntry {
    // Points to a string literal in the tables below, so it lives as long as the program and is
    // not owned here.
    const char* name;
    int32_t methodIndex;
};

// Defines the table kPrototype_<kind> for one vector kind. The kind is pasted into each method
// index name: with object, the first row refers to __AS3___vec_Vector_object_closure_push. Pasting
// is also why int, uint and double can be passed although they are keywords. The rows use the
// closure methods, which take any receiver a script gives them through the prototype, not the AS3
// ones. Each table has 19 rows, and that number is repeated in the template parameter of
// vectorClassInit, so a row added or removed here must be matched there or the bindings no longer
// compile.
#define VECTOR_PROTOTYPE_TABLE(kind)                                                                                \
    constexpr PrototypeEntry kPrototype_##kind[] = {                                                                \
        {"push", methods::__AS3___vec_Vector_##kind##_closure_push},                                                \
        {"toString", methods::__AS3___vec_Vector_##kind##_closure_toString},                                        \
        {"toLocaleString", methods::__AS3___vec_Vector_##kind##_closure_toLocaleString},                            \
        {"join", methods::__AS3___vec_Vector_##kind##_closure_join},                                                \
        {"concat", methods::__AS3___vec_Vector_##kind##_closure_concat},                                            \
        {"every", methods::__AS3___vec_Vector_##kind##_closure_every},                                              \
        {"filter", methods::__AS3___vec_Vector_##kind##_closure_filter},                                            \
        {"forEach", methods::__AS3___vec_Vector_##kind##_closure_forEach},                                          \
        {"indexOf", methods::__AS3___vec_Vector_##kind##_closure_indexOf},                                          \
        {"lastIndexOf", methods::__AS3___vec_Vector_##kind##_closure_lastIndexOf},                                  \
        {"map", methods::__AS3___vec_Vector_##kind##_closure_map},                                                  \
        {"pop", methods::__AS3___vec_Vector_##kind##_closure_pop},                                                  \
        {"reverse", methods::__AS3___vec_Vector_##kind##_closure_reverse},                                          \
        {"shift", methods::__AS3___vec_Vector_##kind##_closure_shift},                                              \
        {"slice", methods::__AS3___vec_Vector_##kind##_closure_slice},                                              \
        {"some", methods::__AS3___vec_Vector_##kind##_closure_some},                                                \
        {"sort", methods::__AS3___vec_Vector_##kind##_closure_sort},                                                \
        {"splice", methods::__AS3___vec_Vector_##kind##_closure_splice},                                            \
        {"unshift", methods::__AS3___vec_Vector_##kind##_closure_unshift},                                          \
    }

// One table for each kind. The four hold the same names in the same order and differ only in the
// method indices, because each kind has its own set of closure methods. As constants at namespace
// scope they have static storage, which lets them serve as template arguments below.
VECTOR_PROTOTYPE_TABLE(object);
VECTOR_PROTOTYPE_TABLE(int);
VECTOR_PROTOTYPE_TABLE(uint);
VECTOR_PROTOTYPE_TABLE(double);

// The class initialiser: fills the prototype of self with the functions of one table. The table is
// a template argument and not a parameter, so each kind gets a function of its own while the
// signature stays the plain pair of class object and method environment that a binding can call.
// The reference to an array of exactly 19 entries keeps the size known, which the range loop
// needs, and rejects a table of another length at compile time.
template <const PrototypeEntry (&Entries)[19]>
Atom vectorClassInit(ClassClosure* self, MethodEnv* env)
{
    // Must come before the prototype helper, which is built on this frame and is destroyed before
    // it.
    CompiledFrame frame(env);
    PrototypeFunctions prototype(frame, self);
    // The entries are stored in table order, and each name is passed on with its method index.
    for (const PrototypeEntry& entry : Entries)
        prototype.store(entry.name, entry.methodIndex);
    // Runs once after the loop, when the whole table is in place; called earlier it would come
    // before the functions it is meant to cover.
    prototype.hideAll();
    return undefinedAtom;
}

// _reverse(); return this.
template <class Instance>
Atom reverse(Instance* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The mutator reverses the elements in place, so the atom returned below is the same vector,
    // not a copy. The private _reverse entry is bound directly to this mutator, while the public
    // AS3 method goes through this wrapper to get its return value.
    VectorMutators<Instance>::reverse(self, env);
    return self->toAtom();
}

// Lists the native methods of one kind. The length and fixed accessors come from VectorBaseObject
// and the every, forEach, some and sort helpers from ArrayAlgorithms, so these are the same
// functions for the four kinds; the rest are instantiated for Instance. kind and Instance must
// belong together, such as int with IntVectorObject: a mismatched pair still pastes valid index
// names but binds methods that treat self as the wrong C++ type. The last line has no trailing
// comma, as the place of use supplies it.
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
            methods::__AS3___vec_Vector_##kind##_private__spliceHelper),                                            \
        builtin::native<&VectorMethods<Instance>::mapNative>(methods::__AS3___vec_Vector_##kind##_private__map),      \
        builtin::native<&VectorMethods<Instance>::filterNative>(methods::__AS3___vec_Vector_##kind##_private__filter), \
        builtin::native<&ArrayAlgorithms::_every>(methods::__AS3___vec_Vector_##kind##_static_private__every),        \
        builtin::native<&ArrayAlgorithms::_forEach>(methods::__AS3___vec_Vector_##kind##_static_private__forEach),    \
        builtin::native<&ArrayAlgorithms::_some>(methods::__AS3___vec_Vector_##kind##_static_private__some),          \
        builtin::native<&ArrayAlgorithms::_sort>(methods::__AS3___vec_Vector_##kind##_static_private__sort)

// Lists the methods of one kind that stand for compiled script code. Three groups are mixed here:
// the class initialiser, the closure functions that the prototype table refers to, bound to
// VectorPrototype, and the AS3 and private methods, bound mainly to VectorMethods. A closure
// method needs both its row in the table and its binding here, since the table supplies only an
// index and this list the function behind it. Some public methods wrap a private one from the
// other list: map and filter call mapNative and filterNative, which are bound as natives above.
#define VECTOR_SCRIPT_METHODS(kind, Instance)                                                                       \
    builtin::compiled<&vectorClassInit<kPrototype_##kind>>(methods::__AS3___vec_Vector_##kind##_cinit),               \
        builtin::compiled<&reverse<Instance>>(methods::__AS3___vec_Vector_##kind##_AS3_reverse),                      \
        builtin::compiled<&VectorMethods<Instance>::toLocaleString>(                                                \
            methods::__AS3___vec_Vector_##kind##_AS3_toLocaleString),                                               \
        builtin::compiled<&VectorMethods<Instance>::every>(methods::__AS3___vec_Vector_##kind##_AS3_every),           \
        builtin::compiled<&VectorMethods<Instance>::some>(methods::__AS3___vec_Vector_##kind##_AS3_some),             \
        builtin::compiled<&VectorMethods<Instance>::forEach>(methods::__AS3___vec_Vector_##kind##_AS3_forEach),       \
        builtin::compiled<&VectorMethods<Instance>::map>(methods::__AS3___vec_Vector_##kind##_AS3_map),               \
        builtin::compiled<&VectorMethods<Instance>::filter>(methods::__AS3___vec_Vector_##kind##_AS3_filter),         \
        builtin::compiled<&VectorMethods<Instance>::sort>(methods::__AS3___vec_Vector_##kind##_AS3_sort),             \
        builtin::compiled<&VectorPrototype<Instance>::push>(methods::__AS3___vec_Vector_##kind##_closure_push),       \
        builtin::compiled<&VectorPrototype<Instance>::toString>(                                                    \
            methods::__AS3___vec_Vector_##kind##_closure_toString),                                                 \
        builtin::compiled<&VectorPrototype<Instance>::toLocaleString>(                                              \
            methods::__AS3___vec_Vector_##kind##_closure_toLocaleString),                                           \
        builtin::compiled<&VectorPrototype<Instance>::join>(methods::__AS3___vec_Vector_##kind##_closure_join),       \
        builtin::compiled<&VectorPrototype<Instance>::concat>(methods::__AS3___vec_Vector_##kind##_closure_concat),   \
        builtin::compiled<&VectorPrototype<Instance>::every>(methods::__AS3___vec_Vector_##kind##_closure_every),     \
        builtin::compiled<&VectorPrototype<Instance>::filter>(methods::__AS3___vec_Vector_##kind##_closure_filter),   \
        builtin::compiled<&VectorPrototype<Instance>::forEach>(methods::__AS3___vec_Vector_##kind##_closure_forEach), \
        builtin::compiled<&VectorPrototype<Instance>::indexOf>(methods::__AS3___vec_Vector_##kind##_closure_indexOf), \
        builtin::compiled<&VectorPrototype<Instance>::lastIndexOf>(                                                 \
            methods::__AS3___vec_Vector_##kind##_closure_lastIndexOf),                                              \
        builtin::compiled<&VectorPrototype<Instance>::map>(methods::__AS3___vec_Vector_##kind##_closure_map),         \
        builtin::compiled<&VectorPrototype<Instance>::pop>(methods::__AS3___vec_Vector_##kind##_closure_pop),         \
        builtin::compiled<&VectorPrototype<Instance>::reverse>(methods::__AS3___vec_Vector_##kind##_closure_reverse), \
        builtin::compiled<&VectorPrototype<Instance>::shift>(methods::__AS3___vec_Vector_##kind##_closure_shift),     \
        builtin::compiled<&VectorPrototype<Instance>::slice>(methods::__AS3___vec_Vector_##kind##_closure_slice),     \
        builtin::compiled<&VectorPrototype<Instance>::some>(methods::__AS3___vec_Vector_##kind##_closure_some),       \
        builtin::compiled<&VectorPrototype<Instance>::sort>(methods::__AS3___vec_Vector_##kind##_closure_sort),       \
        builtin::compiled<&VectorPrototype<Instance>::splice>(methods::__AS3___vec_Vector_##kind##_closure_splice),   \
        builtin::compiled<&VectorPrototype<Instance>::unshift>(methods::__AS3___vec_Vector_##kind##_closure_unshift), \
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

// Joins the pieces in three lists, in this order: native methods, compiled script methods, and
// classes. The constructors are written out by hand because the generic class has one too but none
// of the other methods, and because the typed ones share a single function. In the class list the
// generic class names only its class object type, while each typed class also names the type of
// its instances. A new vector kind needs an entry in each list, a prototype table, and an explicit
// instantiation in VectorMethods.cpp.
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
#undef VECTOR_PROTOTYPE_TABLE

} // namespace

} // namespace razuvez
