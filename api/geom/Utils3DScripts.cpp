// The script half of Utils3D: a class whose instances cannot be made, and
// the registration of its static natives.

#include "api/ApiIndices.h"
#include "api/geom/Utils3D.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

const ApiBindings kUtils3DBindings{
    {
        native<&Utils3D::projectVector>(methods::zephyl_geom_Utils3D_static_projectVector),
        native<&Utils3D::projectVectors>(methods::zephyl_geom_Utils3D_static_projectVectors),
        native<&Utils3D::pointTowards>(methods::zephyl_geom_Utils3D_static_pointTowards),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_geom_Utils3D>>(methods::Utils3D_as_init),
        compiled<&emptyClassInit>(methods::zephyl_geom_Utils3D_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_geom_Utils3D_iinit),
    },
    {
        classBinding<&createClassWithInstances<&razuvez::ClassClosure::refuseInstanceFactory>, razuvez::ClassClosure>(
            classes::zephyl_geom_Utils3D),
    }};

} // namespace

} // namespace coreplayer::api
