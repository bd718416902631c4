// The registration of the XML and XMLList classes: their class objects and
// the native layout of their instances.

#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/e4x/XmlClass.h"
#include "vm/builtins/e4x/XmlListClass.h"
#include "vm/builtins/e4x/XmlListObject.h"
#include "vm/builtins/e4x/XmlObject.h"

namespace razuvez {

namespace {

const builtin::BuiltinBindings kXmlBindings{
    {},
    {},
    {builtin::classBinding<&XmlClass::createClass, XmlClass, XmlObject>(builtin::classes::XML),
     builtin::classBinding<&XmlListClass::createClass, XmlListClass, XmlListObject>(builtin::classes::XMLList)}};

} // namespace

} // namespace razuvez
