// The script half of TextSnapshot, and the container getter that makes a
// snapshot of the container's static text.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/text/TextSnapshotObject.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::classBinding;
using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Snapshot = TextSnapshotObject;

// Ties method and class indexes to code in three groups: natives, script bodies and the class
// itself. The first native belongs to the container class but stands here because it makes the
// snapshot. The class binding names createInstance as the maker of instances, which is what lets
// ofContainer cast the constructed object to TextSnapshotObject. The instance initializer runs
// just the super constructor and attaches no core, so an object that script constructs itself
// keeps answering the empty values. A native added to the class needs its own entry here.
const ApiBindings kTextSnapshotBindings{
    {
        native<&Snapshot::ofContainer>(methods::zephyl_display_DisplayObjectContainer_textSnapshot_get),
        native<&Snapshot::getCharCount>(methods::zephyl_text_TextSnapshot_charCount_get),
        native<&Snapshot::findText>(methods::zephyl_text_TextSnapshot_findText),
        native<&Snapshot::getSelected>(methods::zephyl_text_TextSnapshot_getSelected),
        native<&Snapshot::getSelectedText>(methods::zephyl_text_TextSnapshot_getSelectedText),
        native<&Snapshot::getText>(methods::zephyl_text_TextSnapshot_getText),
        native<&Snapshot::getTextRunInfo>(methods::zephyl_text_TextSnapshot_getTextRunInfo),
        native<&Snapshot::hitTestTextNearPos>(methods::zephyl_text_TextSnapshot_hitTestTextNearPos),
        native<&Snapshot::setSelectColor>(methods::zephyl_text_TextSnapshot_setSelectColor),
        native<&Snapshot::setSelected>(methods::zephyl_text_TextSnapshot_setSelected),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_text_TextSnapshot>>(methods::TextSnapshot_as_init),
        compiled<&emptyClassInit>(methods::zephyl_text_TextSnapshot_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_text_TextSnapshot_iinit),
    },
    {
        classBinding<&createClassWithInstances<&Snapshot::createInstance>, razuvez::ClassClosure, Snapshot>(
            classes::zephyl_text_TextSnapshot),
    }};

} // namespace

} // namespace coreplayer::api
