// The script half of XML: its initialisers, the settings functions, the
// script methods, the functions on XML.prototype; and the registration of
// the class, its natives and its compiled code.

#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/PrototypeFunctions.h"
#include "vm/builtins/e4x/XmlClass.h"
#include "vm/builtins/e4x/XmlListClass.h"
#include "vm/builtins/e4x/XmlListObject.h"
#include "vm/builtins/e4x/XmlMethods.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/builtins/e4x/XmlPrototypeFunction.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

namespace methods = builtin::methods;

// Pairs a setting's script name with its bit in XmlClass. setSettings walks the table for both the
// reset and the update, but settings and defaultSettings spell the names out, so a new flag has to
// be entered in all three places.
struct BooleanSetting {
    const char* name;
    uint8_t flag;
};

// In the order the settings objects list them; prettyIndent comes last.
constexpr BooleanSetting kBooleanSettings[] = {
    {"ignoreComments", XmlClass::kIgnoreComments},
    {"ignoreProcessingInstructions", XmlClass::kIgnoreProcessingInstructions},
    {"ignoreWhitespace", XmlClass::kIgnoreWhitespace},
    {"prettyPrinting", XmlClass::kPrettyPrinting},
};

XmlClass* xmlClass(const CompiledFrame& frame) { return XmlClass::of(frame.toplevel()); }

// Atoms are compared by identity, so only the XML.prototype of the frame's own toplevel matches;
// that of another toplevel is treated like any other receiver.
bool isXmlPrototype(const CompiledFrame& frame, Atom self) { return xmlClass(frame)->prototype()->toAtom() == self; }

// The value given to `new` is not used here, since its conversion belongs to XmlClass::construct;
// this initialiser only hands the object on to the base class's.
Atom xmlConstructor(Atom self, Atom, MethodEnv* env)
{
    ClassClosure::runBaseInitialiser(env, self);
    return undefinedAtom;
}

// Reads whatever function Object.prototype.valueOf holds at the time of the call. xmlClassInit
// calls this once, so replacing Object.prototype.valueOf later does not change the function on
// XML.prototype.
Atom objectPrototypeValueOf(CompiledFrame& frame)
{
    ClassClosure* objectClass = ClassClosure::builtinClass(frame.toplevel(), ClassClosure::kObjectClassId);
    return frame.getProperty(builtinName(frame, "valueOf"), objectClass->prototype()->toAtom());
}

// The static initialiser: it fills in what scripts find on XML itself and on XML.prototype.
// Functions are created from method ids, and an id used here needs its entry in kXmlBindings to
// have code behind it.
Atom xmlClassInit(ClassClosure* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // length is a constant, so it gets its value through initProperty; the plain assignment used
    // for the properties below is not meant for constants.
    frame.initProperty(builtinName(frame, "length"), self->toAtom(), intAtom(1));
    // These three go on the class object and not on the prototype, as scripts call them without an
    // instance: XML.settings().
    frame.setProperty(builtinName(frame, "settings"), self->toAtom(), frame.newFunction(methods::XML_closure_settings));
    frame.setProperty(builtinName(frame, "setSettings"), self->toAtom(),
                      frame.newFunction(methods::XML_closure_setSettings));
    frame.setProperty(builtinName(frame, "defaultSettings"), self->toAtom(),
                      frame.newFunction(methods::XML_closure_defaultSettings));
    frame.setProperty(builtinName(frame, "valueOf"), self->prototype()->toAtom(), objectPrototypeValueOf(frame));
    PrototypeFunctions prototype(frame, self);
    // The first three names have functions of their own below, because they also answer when the
    // receiver is XML.prototype itself.
    prototype.store("hasOwnProperty", methods::XML_closure_hasOwnProperty);
    prototype.store("propertyIsEnumerable", methods::XML_closure_propertyIsEnumerable);
    prototype.store("toString", methods::XML_closure_toString);
    prototype.store("addNamespace", methods::XML_closure_addNamespace);
    prototype.store("appendChild", methods::XML_closure_appendChild);
    prototype.store("attribute", methods::XML_closure_attribute);
    prototype.store("attributes", methods::XML_closure_attributes);
    prototype.store("child", methods::XML_closure_child);
    prototype.store("childIndex", methods::XML_closure_childIndex);
    prototype.store("children", methods::XML_closure_children);
    prototype.store("comments", methods::XML_closure_comments);
    prototype.store("contains", methods::XML_closure_contains);
    prototype.store("copy", methods::XML_closure_copy);
    prototype.store("descendants", methods::XML_closure_descendants);
    prototype.store("elements", methods::XML_closure_elements);
    prototype.store("hasComplexContent", methods::XML_closure_hasComplexContent);
    prototype.store("hasSimpleContent", methods::XML_closure_hasSimpleContent);
    prototype.store("inScopeNamespaces", methods::XML_closure_inScopeNamespaces);
    prototype.store("insertChildAfter", methods::XML_closure_insertChildAfter);
    prototype.store("insertChildBefore", methods::XML_closure_insertChildBefore);
    // Bound to the length function below, which answers 1 for any XML object, so code written for
    // a list of elements also works with a single one.
    prototype.store("length", methods::XML_closure_length);
    prototype.store("localName", methods::XML_closure_localName);
    prototype.store("name", methods::XML_closure_name);
    prototype.store("namespace", methods::XML_closure_namespace);
    prototype.store("namespaceDeclarations", methods::XML_closure_namespaceDeclarations);
    prototype.store("nodeKind", methods::XML_closure_nodeKind);
    prototype.store("normalize", methods::XML_closure_normalize);
    prototype.store("parent", methods::XML_closure_parent);
    prototype.store("processingInstructions", methods::XML_closure_processingInstructions);
    prototype.store("prependChild", methods::XML_closure_prependChild);
    prototype.store("removeNamespace", methods::XML_closure_removeNamespace);
    prototype.store("replace", methods::XML_closure_replace);
    prototype.store("setChildren", methods::XML_closure_setChildren);
    prototype.store("setLocalName", methods::XML_closure_setLocalName);
    prototype.store("setName", methods::XML_closure_setName);
    prototype.store("setNamespace", methods::XML_closure_setNamespace);
    prototype.store("text", methods::XML_closure_text);
    prototype.store("toXMLString", methods::XML_closure_toXMLString);
    prototype.store("toJSON", methods::XML_closure_toJSON);
    // Has to follow the last store, so that all the names stored above are there to be hidden.
    prototype.hideAll();
    return undefinedAtom;
}

// ---- Settings -----------------------------------------------------------------------------

Atom settings(Atom, MethodEnv* env)
{
    CompiledFrame frame(env);
    XmlClass* xml = xmlClass(frame);
    // A new object on each call, holding a snapshot: changing it does nothing until it is passed
    // to setSettings, which takes the same five names. A script can thus save the settings, change
    // them, and restore them with XML.setSettings(saved).
    return frame.newObject({
        {"ignoreComments", booleanAtom(xml->setting(XmlClass::kIgnoreComments))},
        {"ignoreProcessingInstructions", booleanAtom(xml->setting(XmlClass::kIgnoreProcessingInstructions))},
        {"ignoreWhitespace", booleanAtom(xml->setting(XmlClass::kIgnoreWhitespace))},
        {"prettyPrinting", booleanAtom(xml->setting(XmlClass::kPrettyPrinting))},
        {"prettyIndent", intAtom(xml->prettyIndent())},
    });
}

// Built from constants without looking at the class, so the answer is the same whatever has been
// set. The values have to agree with the initial m_flags and m_prettyIndent in XmlClass and with
// the reset branch of setSettings.
Atom defaultSettings(Atom, MethodEnv* env)
{
    CompiledFrame frame(env);
    return frame.newObject({
        {"ignoreComments", trueAtom},
        {"ignoreProcessingInstructions", trueAtom},
        {"ignoreWhitespace", trueAtom},
        {"prettyPrinting", trueAtom},
        {"prettyIndent", intAtom(XmlClass::kDefaultPrettyIndent)},
    });
}

// Only properties of the setting's own type count; others are passed over.
Atom setSettings(Atom, Atom o, MethodEnv* env)
{
    CompiledFrame frame(env);
    XmlClass* xml = xmlClass(frame);
    Toplevel* toplevel = frame.toplevel();
    VmCore* core = frame.core();
    // No object means a full reset: the four flags on and the indent back to 2. An object with
    // none of the five names is different, as it changes nothing.
    if (isNullOrUndefined(o)) {
        for (const BooleanSetting& setting : kBooleanSettings)
            xml->setSetting(setting.flag, true);
        xml->setPrettyIndent(XmlClass::kDefaultPrettyIndent);
        return undefinedAtom;
    }
    // Each setting is looked at on its own, so a partial object is a partial update:
    // {prettyPrinting: false} clears that one bit and leaves the other flags and the indent alone.
    for (const BooleanSetting& setting : kBooleanSettings) {
        String* name = core->internLatin1(setting.name);
        // hasProperty comes first, so an absent name is skipped before its value is read. The type
        // test then keeps values from being converted: {ignoreComments: "false"} leaves the flag
        // as it was, whereas toBoolean would have made true of that text.
        if (toplevel->hasProperty(name->toAtom(), o) && isBooleanAtom(toplevel->getPublicProperty(o, name)))
            xml->setSetting(setting.flag, frame.toBoolean(toplevel->getPublicProperty(o, name)));
    }
    String* indent = core->internLatin1("prettyIndent");
    // toInt32 drops a fraction, so 3.7 is stored as 3. A negative number is kept, and a numeric
    // text such as "4" is passed over.
    if (toplevel->hasProperty(indent->toAtom(), o) && isNumberAtom(toplevel->getPublicProperty(o, indent)))
        xml->setPrettyIndent(frame.toInt32(toplevel->getPublicProperty(o, indent)));
    return undefinedAtom;
}

// The public functions forward to the ones bound as AS3 statics, so both names give the same
// result.
Atom publicSettings(Atom self, MethodEnv* env) { return settings(self, env); }

Atom publicSetSettings(Atom self, Atom o, MethodEnv* env)
{
    // Undefined becomes null, which setSettings takes as the request for a full reset.
    return setSettings(self, o == undefinedAtom ? nullObjectAtom : o, env);
}

Atom publicDefaultSettings(Atom self, MethodEnv* env) { return defaultSettings(self, env); }

// ---- Script methods ------------------------------------------------------------------------

int32_t length(XmlObject*, MethodEnv*) { return 1; }

// Serves the AS3 method and, through prototypeNamespace, the prototype's function. Only the first
// of the values is used; with three arguments the native still gets a count of 1.
Atom namespaceOf(XmlObject* self, const Atom* values, int32_t count, MethodEnv* env)
{
    if (count > 0)
        return XmlMethods::_namespace(self, values[0], 1, env);
    // The count of 0 tells the native that no prefix was given, and the null atom merely fills the
    // parameter. A call namespace(null) is a different case: it takes the branch above with a
    // count of 1.
    return XmlMethods::_namespace(self, nullObjectAtom, 0, env);
}

Atom toJSON(XmlObject* self, String* k, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The call goes to the public name, so a toJSON that a script puts on XML.prototype takes
    // effect here. Until then that name holds prototypeToJSON.
    return frame.callProperty(builtinName(frame, "toJSON"), self->toAtom(), frame.toAtom(k));
}

// Gives back the object itself, not its text. The prototype does not use this function but the one
// taken from Object.prototype in xmlClassInit.
XmlObject* valueOf(XmlObject* self, MethodEnv*) { return self; }

// ---- Functions on XML.prototype that answer for the prototype itself -------------------

String* prototypeToString(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Has to come before the coercion, which asks for an XmlObject. Any other receiver is coerced
    // and then gets the same answer as from the AS3 method.
    if (isXmlPrototype(frame, self))
        return frame.core()->emptyString();
    return XmlMethods::toString(coerceXmlReceiver<XmlObject>(frame, self), env);
}

bool prototypeHasOwnProperty(Atom self, Atom p, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The AS3 name matters: the public hasOwnProperty on XML.prototype is this very function, so
    // calling it by that name would recurse without end.
    if (isXmlPrototype(frame, self))
        return frame.toBoolean(frame.callProperty(as3Name(frame, "hasOwnProperty"), self, p));
    return XmlMethods::hasOwnProperty(coerceXmlReceiver<XmlObject>(frame, self), p, env);
}

bool prototypePropertyIsEnumerable(Atom self, Atom p, MethodEnv* env)
{
    CompiledFrame frame(env);
    // As in prototypeHasOwnProperty, the AS3 name avoids a call back into this function.
    if (isXmlPrototype(frame, self))
        return frame.toBoolean(frame.callProperty(as3Name(frame, "propertyIsEnumerable"), self, p));
    return XmlMethods::propertyIsEnumerable(coerceXmlReceiver<XmlObject>(frame, self), p, env);
}

// Coerces the receiver itself instead of going through onXml, then passes the argument array and
// its count on unchanged, so the rule in namespaceOf about a missing argument holds here too.
Atom prototypeNamespace(Atom self, const Atom* values, int32_t count, MethodEnv* env)
{
    CompiledFrame frame(env);
    return namespaceOf(coerceXmlReceiver<XmlObject>(frame, self), values, count, env);
}

// Ignores both the receiver and the key and coerces nothing, so the answer is the text "XML"
// whatever the object contains.
Atom prototypeToJSON(Atom, String*, MethodEnv* env)
{
    CompiledFrame frame(env);
    return frame.toAtom(frame.core()->internLatin1("XML"));
}

NativeClassBinding xmlClassBinding()
{
    NativeClassBinding binding = builtin::classBinding<&XmlClass::createClass, XmlClass, XmlObject>(builtin::classes::XML);
    // Makes room for the slot of the constant length behind the native part, as
    // XmlClass::kSlotAreaSize explains. The cast is needed because the sum is computed in size_t
    // while the field is narrower.
    binding.classSize = uint16_t(binding.classSize + XmlClass::kSlotAreaSize);
    return binding;
}

// Names the prototype function made from one method. The method is a template argument, so each
// instantiation is a function of its own that can be bound to a method id.
template <auto Method>
constexpr auto onXml = &XmlPrototypeFunction<Method>::call;

// The three groups are the natives, the functions bound as compiled code, and the class itself.
// Many methods appear twice: XmlMethods::appendChild is bound under XML_AS3_appendChild and,
// wrapped by onXml, under XML_closure_appendChild, so a change to it reaches both. For namespace
// the AS3 entry is namespaceOf, which calls the native bound as XML_private__namespace.
// notification and setNotification have an AS3 entry alone, and xmlClassInit puts nothing on the
// prototype for them.
const builtin::BuiltinBindings kXmlBindings{
    {
        builtin::native<&XmlMethods::getIgnoreComments>(methods::XML_static_ignoreComments_get),
        builtin::native<&XmlMethods::setIgnoreComments>(methods::XML_static_ignoreComments_set),
        builtin::native<&XmlMethods::getIgnoreProcessingInstructions>(
            methods::XML_static_ignoreProcessingInstructions_get),
        builtin::native<&XmlMethods::setIgnoreProcessingInstructions>(
            methods::XML_static_ignoreProcessingInstructions_set),
        builtin::native<&XmlMethods::getIgnoreWhitespace>(methods::XML_static_ignoreWhitespace_get),
        builtin::native<&XmlMethods::setIgnoreWhitespace>(methods::XML_static_ignoreWhitespace_set),
        builtin::native<&XmlMethods::getPrettyPrinting>(methods::XML_static_prettyPrinting_get),
        builtin::native<&XmlMethods::setPrettyPrinting>(methods::XML_static_prettyPrinting_set),
        builtin::native<&XmlMethods::getPrettyIndent>(methods::XML_static_prettyIndent_get),
        builtin::native<&XmlMethods::setPrettyIndent>(methods::XML_static_prettyIndent_set),
        builtin::native<&XmlMethods::toString>(methods::XML_AS3_toString),
        builtin::native<&XmlMethods::hasOwnProperty>(methods::XML_AS3_hasOwnProperty),
        builtin::native<&XmlMethods::propertyIsEnumerable>(methods::XML_AS3_propertyIsEnumerable),
        builtin::native<&XmlMethods::addNamespace>(methods::XML_AS3_addNamespace),
        builtin::native<&XmlMethods::appendChild>(methods::XML_AS3_appendChild),
        builtin::native<&XmlMethods::attribute>(methods::XML_AS3_attribute),
        builtin::native<&XmlMethods::attributes>(methods::XML_AS3_attributes),
        builtin::native<&XmlMethods::child>(methods::XML_AS3_child),
        builtin::native<&XmlMethods::childIndex>(methods::XML_AS3_childIndex),
        builtin::native<&XmlMethods::children>(methods::XML_AS3_children),
        builtin::native<&XmlMethods::comments>(methods::XML_AS3_comments),
        builtin::native<&XmlMethods::contains>(methods::XML_AS3_contains),
        builtin::native<&XmlMethods::copy>(methods::XML_AS3_copy),
        builtin::native<&XmlMethods::descendants>(methods::XML_AS3_descendants),
        builtin::native<&XmlMethods::elements>(methods::XML_AS3_elements),
        builtin::native<&XmlMethods::hasComplexContent>(methods::XML_AS3_hasComplexContent),
        builtin::native<&XmlMethods::hasSimpleContent>(methods::XML_AS3_hasSimpleContent),
        builtin::native<&XmlMethods::inScopeNamespaces>(methods::XML_AS3_inScopeNamespaces),
        builtin::native<&XmlMethods::insertChildAfter>(methods::XML_AS3_insertChildAfter),
        builtin::native<&XmlMethods::insertChildBefore>(methods::XML_AS3_insertChildBefore),
        builtin::native<&XmlMethods::localName>(methods::XML_AS3_localName),
        builtin::native<&XmlMethods::name>(methods::XML_AS3_name),
        builtin::native<&XmlMethods::_namespace>(methods::XML_private__namespace),
        builtin::native<&XmlMethods::namespaceDeclarations>(methods::XML_AS3_namespaceDeclarations),
        builtin::native<&XmlMethods::nodeKind>(methods::XML_AS3_nodeKind),
        builtin::native<&XmlMethods::normalize>(methods::XML_AS3_normalize),
        builtin::native<&XmlMethods::parent>(methods::XML_AS3_parent),
        builtin::native<&XmlMethods::processingInstructions>(methods::XML_AS3_processingInstructions),
        builtin::native<&XmlMethods::prependChild>(methods::XML_AS3_prependChild),
        builtin::native<&XmlMethods::removeNamespace>(methods::XML_AS3_removeNamespace),
        builtin::native<&XmlMethods::replace>(methods::XML_AS3_replace),
        builtin::native<&XmlMethods::setChildren>(methods::XML_AS3_setChildren),
        builtin::native<&XmlMethods::setLocalName>(methods::XML_AS3_setLocalName),
        builtin::native<&XmlMethods::setName>(methods::XML_AS3_setName),
        builtin::native<&XmlMethods::setNamespace>(methods::XML_AS3_setNamespace),
        builtin::native<&XmlMethods::text>(methods::XML_AS3_text),
        builtin::native<&XmlMethods::toXMLString>(methods::XML_AS3_toXMLString),
        builtin::native<&XmlMethods::notification>(methods::XML_AS3_notification),
        builtin::native<&XmlMethods::setNotification>(methods::XML_AS3_setNotification),
    },
    {
        builtin::compiled<&xmlConstructor>(methods::XML_iinit),
        builtin::compiled<&xmlClassInit>(methods::XML_cinit),
        builtin::compiled<&settings>(methods::XML_static_AS3_settings),
        builtin::compiled<&setSettings>(methods::XML_static_AS3_setSettings),
        builtin::compiled<&defaultSettings>(methods::XML_static_AS3_defaultSettings),
        builtin::compiled<&length>(methods::XML_AS3_length),
        builtin::compiled<&namespaceOf>(methods::XML_AS3_namespace),
        builtin::compiled<&toJSON>(methods::XML_AS3_toJSON),
        builtin::compiled<&valueOf>(methods::XML_AS3_valueOf),
        builtin::compiled<&publicSettings>(methods::XML_closure_settings),
        builtin::compiled<&publicSetSettings>(methods::XML_closure_setSettings),
        builtin::compiled<&publicDefaultSettings>(methods::XML_closure_defaultSettings),
        builtin::compiled<&prototypeHasOwnProperty>(methods::XML_closure_hasOwnProperty),
        builtin::compiled<&prototypePropertyIsEnumerable>(methods::XML_closure_propertyIsEnumerable),
        builtin::compiled<&prototypeToString>(methods::XML_closure_toString),
        builtin::compiled<onXml<&XmlMethods::addNamespace>>(methods::XML_closure_addNamespace),
        builtin::compiled<onXml<&XmlMethods::appendChild>>(methods::XML_closure_appendChild),
        builtin::compiled<onXml<&XmlMethods::attribute>>(methods::XML_closure_attribute),
        builtin::compiled<onXml<&XmlMethods::attributes>>(methods::XML_closure_attributes),
        builtin::compiled<onXml<&XmlMethods::child>>(methods::XML_closure_child),
        builtin::compiled<onXml<&XmlMethods::childIndex>>(methods::XML_closure_childIndex),
        builtin::compiled<onXml<&XmlMethods::children>>(methods::XML_closure_children),
        builtin::compiled<onXml<&XmlMethods::comments>>(methods::XML_closure_comments),
        builtin::compiled<onXml<&XmlMethods::contains>>(methods::XML_closure_contains),
        builtin::compiled<onXml<&XmlMethods::copy>>(methods::XML_closure_copy),
        builtin::compiled<onXml<&XmlMethods::descendants>>(methods::XML_closure_descendants),
        builtin::compiled<onXml<&XmlMethods::elements>>(methods::XML_closure_elements),
        builtin::compiled<onXml<&XmlMethods::hasComplexContent>>(methods::XML_closure_hasComplexContent),
        builtin::compiled<onXml<&XmlMethods::hasSimpleContent>>(methods::XML_closure_hasSimpleContent),
        builtin::compiled<onXml<&XmlMethods::inScopeNamespaces>>(methods::XML_closure_inScopeNamespaces),
        builtin::compiled<onXml<&XmlMethods::insertChildAfter>>(methods::XML_closure_insertChildAfter),
        builtin::compiled<onXml<&XmlMethods::insertChildBefore>>(methods::XML_closure_insertChildBefore),
        builtin::compiled<onXml<&length>>(methods::XML_closure_length),
        builtin::compiled<onXml<&XmlMethods::localName>>(methods::XML_closure_localName),
        builtin::compiled<onXml<&XmlMethods::name>>(methods::XML_closure_name),
        builtin::compiled<&prototypeNamespace>(methods::XML_closure_namespace),
        builtin::compiled<onXml<&XmlMethods::namespaceDeclarations>>(methods::XML_closure_namespaceDeclarations),
        builtin::compiled<onXml<&XmlMethods::nodeKind>>(methods::XML_closure_nodeKind),
        builtin::compiled<onXml<&XmlMethods::normalize>>(methods::XML_closure_normalize),
        builtin::compiled<onXml<&XmlMethods::parent>>(methods::XML_closure_parent),
        builtin::compiled<onXml<&XmlMethods::processingInstructions>>(methods::XML_closure_processingInstructions),
        builtin::compiled<onXml<&XmlMethods::prependChild>>(methods::XML_closure_prependChild),
        builtin::compiled<onXml<&XmlMethods::removeNamespace>>(methods::XML_closure_removeNamespace),
        builtin::compiled<onXml<&XmlMethods::replace>>(methods::XML_closure_replace),
        builtin::compiled<onXml<&XmlMethods::setChildren>>(methods::XML_closure_setChildren),
        builtin::compiled<onXml<&XmlMethods::setLocalName>>(methods::XML_closure_setLocalName),
        builtin::compiled<onXml<&XmlMethods::setName>>(methods::XML_closure_setName),
        builtin::compiled<onXml<&XmlMethods::setNamespace>>(methods::XML_closure_setNamespace),
        builtin::compiled<onXml<&XmlMethods::text>>(methods::XML_closure_text),
        builtin::compiled<onXml<&XmlMethods::toXMLString>>(methods::XML_closure_toXMLString),
        builtin::compiled<&prototypeToJSON>(methods::XML_closure_toJSON),
    },
    {xmlClassBinding()}};

} // namespace

} // namespace razuvez
