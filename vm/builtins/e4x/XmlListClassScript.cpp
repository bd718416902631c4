// The script half of XMLList: its initialisers, the script methods, the
// functions on XMLList.prototype; and the registration of the class, its
// natives and its compiled code.

#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/PrototypeFunctions.h"
#include "vm/builtins/e4x/XmlListClass.h"
#include "vm/builtins/e4x/XmlListMethods.h"
#include "vm/builtins/e4x/XmlListObject.h"
#include "vm/builtins/e4x/XmlPrototypeFunction.h"
#include "vm/core/MethodEnv.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

namespace methods = builtin::methods;

// Compares identity, not type: true only for the prototype of the XMLList class in the frame's own
// toplevel. The prototype of another toplevel's XMLList gives false and is treated like any other
// receiver.
bool isListPrototype(const CompiledFrame& frame, Atom self)
{
    return XmlListClass::of(frame.toplevel())->prototype()->toAtom() == self;
}

// Runs the base initialiser and nothing else. No items reach the list from here;
// XmlListClass::call and construct supply them.
Atom listConstructor(Atom self, Atom, MethodEnv* env)
{
    ClassClosure::runBaseInitialiser(env, self);
    return undefinedAtom;
}

// Sets the class object's length, then fills XMLList.prototype. The prototype must exist by then,
// which the XmlListClass constructor sees to with createPrototype.
Atom listClassInit(ClassClosure* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // This length belongs to the class object and is the fixed number 1. The length of a list is
    // the separate function stored on the prototype below.
    frame.initProperty(builtinName(frame, "length"), self->toAtom(), intAtom(1));
    ClassClosure* objectClass = ClassClosure::builtinClass(frame.toplevel(), ClassClosure::kObjectClassId);
    // The function object is read from Object.prototype and shared, not made anew, so both
    // prototypes hold the same valueOf. It is the one found at this moment; a later change on
    // Object.prototype is not followed. This is also why the bindings have no closure entry for
    // valueOf.
    frame.setProperty(builtinName(frame, "valueOf"), self->prototype()->toAtom(),
                      frame.getProperty(builtinName(frame, "valueOf"), objectClass->prototype()->toAtom()));
    PrototypeFunctions prototype(frame, self);
    // Each store pairs a script name with a method index, and the code for that index comes from
    // the compiled group of kXmlListBindings. A function added here needs an entry there with the
    // same index. This one and the next two are bound to functions written out below, because they
    // also answer for the prototype itself.
    prototype.store("hasOwnProperty", methods::XMLList_closure_hasOwnProperty);
    prototype.store("propertyIsEnumerable", methods::XMLList_closure_propertyIsEnumerable);
    prototype.store("toString", methods::XMLList_closure_toString);
    // From here on the indices are bound through onList, except those of namespace and toJSON.
    prototype.store("addNamespace", methods::XMLList_closure_addNamespace);
    prototype.store("appendChild", methods::XMLList_closure_appendChild);
    prototype.store("attribute", methods::XMLList_closure_attribute);
    prototype.store("attributes", methods::XMLList_closure_attributes);
    prototype.store("child", methods::XMLList_closure_child);
    prototype.store("childIndex", methods::XMLList_closure_childIndex);
    prototype.store("children", methods::XMLList_closure_children);
    prototype.store("comments", methods::XMLList_closure_comments);
    prototype.store("contains", methods::XMLList_closure_contains);
    prototype.store("copy", methods::XMLList_closure_copy);
    prototype.store("descendants", methods::XMLList_closure_descendants);
    prototype.store("elements", methods::XMLList_closure_elements);
    prototype.store("hasComplexContent", methods::XMLList_closure_hasComplexContent);
    prototype.store("hasSimpleContent", methods::XMLList_closure_hasSimpleContent);
    prototype.store("inScopeNamespaces", methods::XMLList_closure_inScopeNamespaces);
    prototype.store("insertChildAfter", methods::XMLList_closure_insertChildAfter);
    prototype.store("insertChildBefore", methods::XMLList_closure_insertChildBefore);
    prototype.store("length", methods::XMLList_closure_length);
    prototype.store("localName", methods::XMLList_closure_localName);
    prototype.store("name", methods::XMLList_closure_name);
    // Bound to prototypeNamespace, which passes the argument count along with the values.
    prototype.store("namespace", methods::XMLList_closure_namespace);
    prototype.store("namespaceDeclarations", methods::XMLList_closure_namespaceDeclarations);
    prototype.store("nodeKind", methods::XMLList_closure_nodeKind);
    prototype.store("normalize", methods::XMLList_closure_normalize);
    prototype.store("parent", methods::XMLList_closure_parent);
    prototype.store("processingInstructions", methods::XMLList_closure_processingInstructions);
    prototype.store("prependChild", methods::XMLList_closure_prependChild);
    prototype.store("removeNamespace", methods::XMLList_closure_removeNamespace);
    prototype.store("replace", methods::XMLList_closure_replace);
    prototype.store("setChildren", methods::XMLList_closure_setChildren);
    prototype.store("setLocalName", methods::XMLList_closure_setLocalName);
    prototype.store("setName", methods::XMLList_closure_setName);
    prototype.store("setNamespace", methods::XMLList_closure_setNamespace);
    prototype.store("text", methods::XMLList_closure_text);
    prototype.store("toXMLString", methods::XMLList_closure_toXMLString);
    // Bound to prototypeToJSON, which takes any receiver.
    prototype.store("toJSON", methods::XMLList_closure_toJSON);
    // hideAll takes no names, so it stays after the last store. valueOf was set through the frame,
    // not through this helper.
    prototype.hideAll();
    return undefinedAtom;
}

// ---- Script methods ------------------------------------------------------------------------

Atom namespaceOf(XmlListObject* self, const Atom* values, int32_t count, MethodEnv* env)
{
    // The count tells namespace() from namespace(null): the first arrives as (null, 0), the second
    // as (null, 1). Further arguments are dropped: with count = 3, only values[0] is passed on,
    // and the count given is 1. values[0] is not read when count is 0.
    if (count > 0)
        return XmlListMethods::_namespace(self, values[0], 1, env);
    return XmlListMethods::_namespace(self, nullObjectAtom, 0, env);
}

Atom toJSON(XmlListObject* self, String* k, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The function is looked up by name on the list at the time of the call; prototypeToJSON is
    // not called directly. A script that puts its own toJSON on XMLList.prototype can therefore
    // change what this method answers. The key k is handed on as an atom.
    return frame.callProperty(builtinName(frame, "toJSON"), self->toAtom(), frame.toAtom(k));
}

// The receiver comes back as it is, neither copied nor turned into text, even when the list has a
// single item.
XmlListObject* valueOf(XmlListObject* self, MethodEnv*) { return self; }

// ---- Functions on XMLList.prototype that answer for the prototype itself ---------------

String* prototypeToString(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The prototype must be caught before coerceXmlReceiver, which is asked for an XmlListObject.
    // Other receivers go to the same native that backs the AS3 method, so both ways of calling
    // toString on a list agree.
    if (isListPrototype(frame, self))
        return frame.core()->emptyString();
    return XmlListMethods::toString(coerceXmlReceiver<XmlListObject>(frame, self), env);
}

bool prototypeHasOwnProperty(Atom self, Atom p, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The AS3 name matters: the plain name is the one this function is stored under on the
    // prototype, so looking that up on self would lead back here without end. callProperty answers
    // with an atom, hence toBoolean.
    if (isListPrototype(frame, self))
        return frame.toBoolean(frame.callProperty(as3Name(frame, "hasOwnProperty"), self, p));
    return XmlListMethods::hasOwnProperty(coerceXmlReceiver<XmlListObject>(frame, self), p, env);
}

bool prototypePropertyIsEnumerable(Atom self, Atom p, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The same detour as in prototypeHasOwnProperty, for the same reason: the plain name would
    // find this function again. The question is then about the prototype object's own properties,
    // not about the items of a list.
    if (isListPrototype(frame, self))
        return frame.toBoolean(frame.callProperty(as3Name(frame, "propertyIsEnumerable"), self, p));
    return XmlListMethods::propertyIsEnumerable(coerceXmlReceiver<XmlListObject>(frame, self), p, env);
}

Atom prototypeNamespace(Atom self, const Atom* values, int32_t count, MethodEnv* env)
{
    CompiledFrame frame(env);
    // There is no branch for the prototype itself here; it goes through the coercion like any
    // other receiver. values and count are passed on unchanged, so that namespaceOf can still tell
    // a missing argument from null.
    return namespaceOf(coerceXmlReceiver<XmlListObject>(frame, self), values, count, env);
}

Atom prototypeToJSON(Atom, String*, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Receiver and key are both ignored, so the answer is the text "XMLList" for a list, for the
    // prototype and for anything else. Since nothing is coerced, the type of the receiver plays no
    // part.
    return frame.toAtom(frame.core()->internLatin1("XMLList"));
}

// Turns a method of XmlListMethods into the function to bind for XMLList.prototype. It is a
// constexpr variable template because builtin::compiled takes the function as a template argument
// and so needs its address at compile time. It suits methods that need no special answer for the
// prototype and no argument count; the others have functions written out above.
template <auto Method>
constexpr auto onList = &XmlPrototypeFunction<Method>::call;

// Three groups: the natives, the functions for compiled methods, and the class with its C++ class
// and instance types. Most XmlListMethods functions appear twice, once for the AS3 method and once
// through onList for the prototype. _namespace is bound to a private index, because the AS3
// namespace method is namespaceOf, which calls it with a count. The index on each line alone
// decides which script method gets the function, so the two must be changed together. Nothing else
// here refers to this object; constructing it is its whole effect.
const builtin::BuiltinBindings kXmlListBindings{
    {
        builtin::native<&XmlListMethods::toString>(methods::XMLList_AS3_toString),
        builtin::native<&XmlListMethods::hasOwnProperty>(methods::XMLList_AS3_hasOwnProperty),
        builtin::native<&XmlListMethods::propertyIsEnumerable>(methods::XMLList_AS3_propertyIsEnumerable),
        builtin::native<&XmlListMethods::addNamespace>(methods::XMLList_AS3_addNamespace),
        builtin::native<&XmlListMethods::appendChild>(methods::XMLList_AS3_appendChild),
        builtin::native<&XmlListMethods::attribute>(methods::XMLList_AS3_attribute),
        builtin::native<&XmlListMethods::attributes>(methods::XMLList_AS3_attributes),
        builtin::native<&XmlListMethods::child>(methods::XMLList_AS3_child),
        builtin::native<&XmlListMethods::childIndex>(methods::XMLList_AS3_childIndex),
        builtin::native<&XmlListMethods::children>(methods::XMLList_AS3_children),
        builtin::native<&XmlListMethods::comments>(methods::XMLList_AS3_comments),
        builtin::native<&XmlListMethods::contains>(methods::XMLList_AS3_contains),
        builtin::native<&XmlListMethods::copy>(methods::XMLList_AS3_copy),
        builtin::native<&XmlListMethods::descendants>(methods::XMLList_AS3_descendants),
        builtin::native<&XmlListMethods::elements>(methods::XMLList_AS3_elements),
        builtin::native<&XmlListMethods::hasComplexContent>(methods::XMLList_AS3_hasComplexContent),
        builtin::native<&XmlListMethods::hasSimpleContent>(methods::XMLList_AS3_hasSimpleContent),
        builtin::native<&XmlListMethods::inScopeNamespaces>(methods::XMLList_AS3_inScopeNamespaces),
        builtin::native<&XmlListMethods::insertChildAfter>(methods::XMLList_AS3_insertChildAfter),
        builtin::native<&XmlListMethods::insertChildBefore>(methods::XMLList_AS3_insertChildBefore),
        builtin::native<&XmlListMethods::length>(methods::XMLList_AS3_length),
        builtin::native<&XmlListMethods::localName>(methods::XMLList_AS3_localName),
        builtin::native<&XmlListMethods::name>(methods::XMLList_AS3_name),
        builtin::native<&XmlListMethods::_namespace>(methods::XMLList_private__namespace),
        builtin::native<&XmlListMethods::namespaceDeclarations>(methods::XMLList_AS3_namespaceDeclarations),
        builtin::native<&XmlListMethods::nodeKind>(methods::XMLList_AS3_nodeKind),
        builtin::native<&XmlListMethods::normalize>(methods::XMLList_AS3_normalize),
        builtin::native<&XmlListMethods::parent>(methods::XMLList_AS3_parent),
        builtin::native<&XmlListMethods::processingInstructions>(methods::XMLList_AS3_processingInstructions),
        builtin::native<&XmlListMethods::prependChild>(methods::XMLList_AS3_prependChild),
        builtin::native<&XmlListMethods::removeNamespace>(methods::XMLList_AS3_removeNamespace),
        builtin::native<&XmlListMethods::replace>(methods::XMLList_AS3_replace),
        builtin::native<&XmlListMethods::setChildren>(methods::XMLList_AS3_setChildren),
        builtin::native<&XmlListMethods::setLocalName>(methods::XMLList_AS3_setLocalName),
        builtin::native<&XmlListMethods::setName>(methods::XMLList_AS3_setName),
        builtin::native<&XmlListMethods::setNamespace>(methods::XMLList_AS3_setNamespace),
        builtin::native<&XmlListMethods::text>(methods::XMLList_AS3_text),
        builtin::native<&XmlListMethods::toXMLString>(methods::XMLList_AS3_toXMLString),
    },
    {
        builtin::compiled<&listConstructor>(methods::XMLList_iinit),
        builtin::compiled<&listClassInit>(methods::XMLList_cinit),
        builtin::compiled<&namespaceOf>(methods::XMLList_AS3_namespace),
        builtin::compiled<&toJSON>(methods::XMLList_AS3_toJSON),
        builtin::compiled<&valueOf>(methods::XMLList_AS3_valueOf),
        builtin::compiled<&prototypeHasOwnProperty>(methods::XMLList_closure_hasOwnProperty),
        builtin::compiled<&prototypePropertyIsEnumerable>(methods::XMLList_closure_propertyIsEnumerable),
        builtin::compiled<&prototypeToString>(methods::XMLList_closure_toString),
        builtin::compiled<onList<&XmlListMethods::addNamespace>>(methods::XMLList_closure_addNamespace),
        builtin::compiled<onList<&XmlListMethods::appendChild>>(methods::XMLList_closure_appendChild),
        builtin::compiled<onList<&XmlListMethods::attribute>>(methods::XMLList_closure_attribute),
        builtin::compiled<onList<&XmlListMethods::attributes>>(methods::XMLList_closure_attributes),
        builtin::compiled<onList<&XmlListMethods::child>>(methods::XMLList_closure_child),
        builtin::compiled<onList<&XmlListMethods::childIndex>>(methods::XMLList_closure_childIndex),
        builtin::compiled<onList<&XmlListMethods::children>>(methods::XMLList_closure_children),
        builtin::compiled<onList<&XmlListMethods::comments>>(methods::XMLList_closure_comments),
        builtin::compiled<onList<&XmlListMethods::contains>>(methods::XMLList_closure_contains),
        builtin::compiled<onList<&XmlListMethods::copy>>(methods::XMLList_closure_copy),
        builtin::compiled<onList<&XmlListMethods::descendants>>(methods::XMLList_closure_descendants),
        builtin::compiled<onList<&XmlListMethods::elements>>(methods::XMLList_closure_elements),
        builtin::compiled<onList<&XmlListMethods::hasComplexContent>>(methods::XMLList_closure_hasComplexContent),
        builtin::compiled<onList<&XmlListMethods::hasSimpleContent>>(methods::XMLList_closure_hasSimpleContent),
        builtin::compiled<onList<&XmlListMethods::inScopeNamespaces>>(methods::XMLList_closure_inScopeNamespaces),
        builtin::compiled<onList<&XmlListMethods::insertChildAfter>>(methods::XMLList_closure_insertChildAfter),
        builtin::compiled<onList<&XmlListMethods::insertChildBefore>>(methods::XMLList_closure_insertChildBefore),
        builtin::compiled<onList<&XmlListMethods::length>>(methods::XMLList_closure_length),
        builtin::compiled<onList<&XmlListMethods::localName>>(methods::XMLList_closure_localName),
        builtin::compiled<onList<&XmlListMethods::name>>(methods::XMLList_closure_name),
        builtin::compiled<&prototypeNamespace>(methods::XMLList_closure_namespace),
        builtin::compiled<onList<&XmlListMethods::namespaceDeclarations>>(methods::XMLList_closure_namespaceDeclarations),
        builtin::compiled<onList<&XmlListMethods::nodeKind>>(methods::XMLList_closure_nodeKind),
        builtin::compiled<onList<&XmlListMethods::normalize>>(methods::XMLList_closure_normalize),
        builtin::compiled<onList<&XmlListMethods::parent>>(methods::XMLList_closure_parent),
        builtin::compiled<onList<&XmlListMethods::processingInstructions>>(methods::XMLList_closure_processingInstructions),
        builtin::compiled<onList<&XmlListMethods::prependChild>>(methods::XMLList_closure_prependChild),
        builtin::compiled<onList<&XmlListMethods::removeNamespace>>(methods::XMLList_closure_removeNamespace),
        builtin::compiled<onList<&XmlListMethods::replace>>(methods::XMLList_closure_replace),
        builtin::compiled<onList<&XmlListMethods::setChildren>>(methods::XMLList_closure_setChildren),
        builtin::compiled<onList<&XmlListMethods::setLocalName>>(methods::XMLList_closure_setLocalName),
        builtin::compiled<onList<&XmlListMethods::setName>>(methods::XMLList_closure_setName),
        builtin::compiled<onList<&XmlListMethods::setNamespace>>(methods::XMLList_closure_setNamespace),
        builtin::compiled<onList<&XmlListMethods::text>>(methods::XMLList_closure_text),
        builtin::compiled<onList<&XmlListMethods::toXMLString>>(methods::XMLList_closure_toXMLString),
        builtin::compiled<&prototypeToJSON>(methods::XMLList_closure_toJSON),
    },
    {builtin::classBinding<&XmlListClass::createClass, XmlListClass, XmlListObject>(builtin::classes::XMLList)}};

} // namespace

} // namespace razuvez
