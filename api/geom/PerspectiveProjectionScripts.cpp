// The script half of PerspectiveProjection: its constructor (Object's,
// then the native one), and the registration of the natives.

#include "api/ApiIndices.h"
#include "api/geom/PerspectiveProjectionObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using P = PerspectiveProjectionObject;

// Runs when script creates an instance. The cast relies on the object having been allocated by
// P::createInstance, which the class binding below registers as the factory.
Atom projectionInstanceInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    // The superclass constructor comes first, then the native one computes the record, so the
    // getters have values to answer before any setter has run.
    constructSuper(env, self->toAtom(), {});
    P::ctor(static_cast<P*>(self), env);
    return razuvez::undefinedAtom;
}

// Holds three lists: natives, compiled script methods and the class's instance factory. The
// constructor function is reached in two ways, as the private ctor native and through
// projectionInstanceInit, and both compute the own record over the unlinked stage. A new native
// needs its declaration in the class and an entry in the first list.
const ApiBindings kPerspectiveProjectionBindings{
    {
        native<&P::ctor>(methods::zephyl_geom_PerspectiveProjection_private_ctor),
        native<&P::getFieldOfView>(methods::zephyl_geom_PerspectiveProjection_fieldOfView_get),
        native<&P::setFieldOfView>(methods::zephyl_geom_PerspectiveProjection_fieldOfView_set),
        native<&P::getProjectionCenter>(methods::zephyl_geom_PerspectiveProjection_projectionCenter_get),
        native<&P::setProjectionCenter>(methods::zephyl_geom_PerspectiveProjection_projectionCenter_set),
        native<&P::getFocalLength>(methods::zephyl_geom_PerspectiveProjection_focalLength_get),
        native<&P::setFocalLength>(methods::zephyl_geom_PerspectiveProjection_focalLength_set),
        native<&P::toMatrix3D>(methods::zephyl_geom_PerspectiveProjection_toMatrix3D),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_geom_PerspectiveProjection>>(
            methods::PerspectiveProjection_as_init),
        compiled<&emptyClassInit>(methods::zephyl_geom_PerspectiveProjection_cinit),
        compiled<&projectionInstanceInit>(methods::zephyl_geom_PerspectiveProjection_iinit),
    },
    {
        classBinding<&createClassWithInstances<&P::createInstance>, razuvez::ClassClosure, P>(
            classes::zephyl_geom_PerspectiveProjection),
    }};

} // namespace

} // namespace coreplayer::api
