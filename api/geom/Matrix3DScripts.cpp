// The script half of Matrix3D: its constructor (Object's, then the native
// one with the optional raw data), and the registration of the natives.

#include "api/ApiIndices.h"
#include "api/geom/Matrix3DObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using M = Matrix3DObject;

// Runs once the instance exists, so it fills in self rather than making it. The optional vector
// arrives as a typed pointer and is handed on untouched, with no test for null or length here;
// whatever is decided about its contents is decided in the native constructor.
Atom matrix3DInstanceInit(razuvez::VmObject* self, razuvez::DoubleVectorObject* v, razuvez::MethodEnv* env)
{
    // The empty braces pass no arguments up: v belongs to this class alone. The base goes first so
    // that its part of the object is set up before the native step works on the matrix.
    constructSuper(env, self->toAtom(), {});
    // The cast is unchecked. It holds because the class binding below creates instances through
    // M::createInstance, so a change of creator there must still yield a Matrix3DObject. This is a
    // direct call to the same function the table registers as the private ctor, so a change to it
    // affects both routes.
    M::ctor(static_cast<M*>(self), v, env);
    // The result of construction is self, already in the caller's hands, so there is no value to
    // give back.
    return razuvez::undefinedAtom;
}

// Three lists: native functions, compiled script bodies, then the class with its instance creator.
// Each row pairs a function with a method index, and the pairing rests on the row alone: append
// and prepend, or copyRowTo and copyColumnTo, have identical signatures, so their types cannot
// reveal swapped indices. Natives take the receiver first, then the script's arguments, then env;
// for interpolate, which is static in script, the receiver is the class object instead of a
// matrix. Properties take one row per accessor, so rawData and position have a get and a set row,
// while determinant has only a get.
const ApiBindings kMatrix3DBindings{
    {
        native<&M::ctor>(methods::zephyl_geom_Matrix3D_private_ctor),
        native<&M::clone>(methods::zephyl_geom_Matrix3D_clone),
        native<&M::copyToMatrix3D>(methods::zephyl_geom_Matrix3D_copyToMatrix3D),
        native<&M::getRawData>(methods::zephyl_geom_Matrix3D_rawData_get),
        native<&M::setRawData>(methods::zephyl_geom_Matrix3D_rawData_set),
        native<&M::append>(methods::zephyl_geom_Matrix3D_append),
        native<&M::prepend>(methods::zephyl_geom_Matrix3D_prepend),
        native<&M::invert>(methods::zephyl_geom_Matrix3D_invert),
        native<&M::identity>(methods::zephyl_geom_Matrix3D_identity),
        native<&M::decompose>(methods::zephyl_geom_Matrix3D_decompose),
        native<&M::recompose>(methods::zephyl_geom_Matrix3D_recompose),
        native<&M::getPosition>(methods::zephyl_geom_Matrix3D_position_get),
        native<&M::setPosition>(methods::zephyl_geom_Matrix3D_position_set),
        native<&M::appendTranslation>(methods::zephyl_geom_Matrix3D_appendTranslation),
        native<&M::appendRotation>(methods::zephyl_geom_Matrix3D_appendRotation),
        native<&M::appendScale>(methods::zephyl_geom_Matrix3D_appendScale),
        native<&M::prependTranslation>(methods::zephyl_geom_Matrix3D_prependTranslation),
        native<&M::prependRotation>(methods::zephyl_geom_Matrix3D_prependRotation),
        native<&M::prependScale>(methods::zephyl_geom_Matrix3D_prependScale),
        native<&M::transformVector>(methods::zephyl_geom_Matrix3D_transformVector),
        native<&M::deltaTransformVector>(methods::zephyl_geom_Matrix3D_deltaTransformVector),
        native<&M::transformVectors>(methods::zephyl_geom_Matrix3D_transformVectors),
        native<&M::getDeterminant>(methods::zephyl_geom_Matrix3D_determinant_get),
        native<&M::transpose>(methods::zephyl_geom_Matrix3D_transpose),
        native<&M::pointAt>(methods::zephyl_geom_Matrix3D_pointAt),
        native<&M::interpolateTo>(methods::zephyl_geom_Matrix3D_interpolateTo),
        native<&M::copyFrom>(methods::zephyl_geom_Matrix3D_copyFrom),
        native<&M::copyRawDataTo>(methods::zephyl_geom_Matrix3D_copyRawDataTo),
        native<&M::copyRawDataFrom>(methods::zephyl_geom_Matrix3D_copyRawDataFrom),
        native<&M::copyRowTo>(methods::zephyl_geom_Matrix3D_copyRowTo),
        native<&M::copyColumnTo>(methods::zephyl_geom_Matrix3D_copyColumnTo),
        native<&M::copyRowFrom>(methods::zephyl_geom_Matrix3D_copyRowFrom),
        native<&M::copyColumnFrom>(methods::zephyl_geom_Matrix3D_copyColumnFrom),
        native<&M::interpolate>(methods::zephyl_geom_Matrix3D_static_interpolate),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_geom_Matrix3D>>(methods::Matrix3D_as_init),
        compiled<&emptyClassInit>(methods::zephyl_geom_Matrix3D_cinit),
        compiled<&matrix3DInstanceInit>(methods::zephyl_geom_Matrix3D_iinit),
    },
    {
        classBinding<&createClassWithInstances<&M::createInstance>, razuvez::ClassClosure, M>(
            classes::zephyl_geom_Matrix3D),
    }};

} // namespace

} // namespace coreplayer::api
