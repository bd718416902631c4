// The bindings of zephyl.display::MorphShape: its script defines the class
// and its constructor only runs DisplayObject's.

#include "api/ApiIndices.h"
#include "api/display/MorphShapeObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;

const ApiBindings kMorphShapeBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_display_MorphShape>>(methods::MorphShape_as_init),
        compiled<&emptyClassInit>(methods::zephyl_display_MorphShape_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_display_MorphShape_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&MorphShapeObject::createInstance>,
                                       razuvez::ClassClosure, MorphShapeObject>(classes::zephyl_display_MorphShape),
    }};

} // namespace

} // namespace coreplayer::api
