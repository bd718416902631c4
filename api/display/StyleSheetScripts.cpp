// The script half of StyleSheet as far as the display side reaches it: the
// class, its constructor, and the refresh of the text fields using the sheet.

#include "api/ApiIndices.h"
#include "api/display/StyleSheetObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

const ApiBindings kStyleSheetBindings{
    {
        native<&StyleSheetObject::update>(methods::zephyl_text_StyleSheet_private__update),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_text_StyleSheet>>(methods::StyleSheet_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_StyleSheet_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_text_StyleSheet_iinit),
    },
    {
        classBinding<&createClassWithInstances<&StyleSheetObject::createInstance>, razuvez::ClassClosure,
                     StyleSheetObject>(classes::zephyl_text_StyleSheet),
    }};

} // namespace

} // namespace coreplayer::api
