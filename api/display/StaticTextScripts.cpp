// The bindings of zephyl.text::StaticText: its script defines the class, its
// constructor only runs DisplayObject's, and its text is native.

#include "api/ApiIndices.h"
#include "api/display/StaticTextObject.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;

const ApiBindings kStaticTextBindings{
    {
        razuvez::builtin::native<&StaticTextObject::getText>(methods::zephyl_text_StaticText_text_get),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_text_StaticText>>(methods::StaticText_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_StaticText_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_text_StaticText_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&StaticTextObject::createInstance>,
                                       razuvez::ClassClosure, StaticTextObject>(classes::zephyl_text_StaticText),
    }};

} // namespace

} // namespace coreplayer::api
