// The class of a registered cursor's data: its natives and the class
// binding that gives its instances their native part.

#include "api/ApiIndices.h"
#include "api/events/MouseCursorDataObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;
using razuvez::builtin::native;

const ApiBindings kMouseCursorDataBindings{
    {
        native<&MouseCursorDataObject::getHotSpot>(methods::zephyl_ui_MouseCursorData_hotSpot_get),
        native<&MouseCursorDataObject::setHotSpot>(methods::zephyl_ui_MouseCursorData_hotSpot_set),
        native<&MouseCursorDataObject::getFrameRate>(methods::zephyl_ui_MouseCursorData_frameRate_get),
        native<&MouseCursorDataObject::setFrameRate>(methods::zephyl_ui_MouseCursorData_frameRate_set),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_ui_MouseCursorData>>(methods::MouseCursorData_as_init),
        compiled<&emptyClassInit>(methods::zephyl_ui_MouseCursorData_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_ui_MouseCursorData_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&MouseCursorDataObject::createInstance>,
                                       razuvez::ClassClosure, MouseCursorDataObject>(
            classes::zephyl_ui_MouseCursorData),
    }};

} // namespace

} // namespace coreplayer::api
