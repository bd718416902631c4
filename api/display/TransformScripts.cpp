// The script half of Transform: its constructor (Object's, then the native
// one with the display object), and the registration of the natives.

#include "api/ApiIndices.h"
#include "api/display/TransformObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

// The instance constructor that the bindings below give to the class. It takes one script
// argument, and a null display object is passed on untested, so judging it is left to
// TransformObject::ctor.
Atom transformInstanceInit(razuvez::VmObject* self, DisplayObjectObject* displayObject, razuvez::MethodEnv* env)
{
    // The base constructor runs first, with an empty argument list, so the native half starts on
    // an object whose base is already constructed.
    constructSuper(env, self->toAtom(), {});
    // The cast holds because the class binding below creates instances through
    // TransformObject::createInstance. This is a direct call to the same function that is also
    // registered as the private ctor native.
    TransformObject::ctor(static_cast<TransformObject*>(self), displayObject, env);
    return razuvez::undefinedAtom;
}

// Three lists tie indices to functions: natives by method index, compiled script bodies by method
// index, and the class by class index. The index on a row alone decides which script method
// reaches the function, so a getter and its setter need separate rows. The class row pairs the
// factory with the native type that the casts in this class's methods rely on.
const ApiBindings kTransformBindings{
    {
        native<&TransformObject::ctor>(methods::zephyl_geom_Transform_private_ctor),
        native<&TransformObject::getMatrix>(methods::zephyl_geom_Transform_matrix_get),
        native<&TransformObject::setMatrix>(methods::zephyl_geom_Transform_matrix_set),
        native<&TransformObject::getColorTransform>(methods::zephyl_geom_Transform_colorTransform_get),
        native<&TransformObject::setColorTransform>(methods::zephyl_geom_Transform_colorTransform_set),
        native<&TransformObject::getConcatenatedMatrix>(methods::zephyl_geom_Transform_concatenatedMatrix_get),
        native<&TransformObject::getConcatenatedColorTransform>(
            methods::zephyl_geom_Transform_concatenatedColorTransform_get),
        native<&TransformObject::getPixelBounds>(methods::zephyl_geom_Transform_pixelBounds_get),
        native<&TransformObject::getMatrix3D>(methods::zephyl_geom_Transform_matrix3D_get),
        native<&TransformObject::setMatrix3D>(methods::zephyl_geom_Transform_matrix3D_set),
        native<&TransformObject::getRelativeMatrix3D>(methods::zephyl_geom_Transform_getRelativeMatrix3D),
        native<&TransformObject::getPerspectiveProjection>(methods::zephyl_geom_Transform_perspectiveProjection_get),
        native<&TransformObject::setPerspectiveProjection>(methods::zephyl_geom_Transform_perspectiveProjection_set),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_geom_Transform>>(methods::Transform_as_init),
        compiled<&emptyClassInit>(methods::zephyl_geom_Transform_cinit),
        compiled<&transformInstanceInit>(methods::zephyl_geom_Transform_iinit),
    },
    {
        classBinding<&createClassWithInstances<&TransformObject::createInstance>, razuvez::ClassClosure,
                     TransformObject>(classes::zephyl_geom_Transform),
    }};

} // namespace

} // namespace coreplayer::api
