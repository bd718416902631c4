// The script half of type description: describeType and the functions it
// calls assemble the XML form of describeTypeJSON's tree from copies of the
// element templates; and the registration of the describe-type natives.

#include "vm/abc/TypeDescriber.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/PrototypeFunctions.h"
#include "vm/builtins/e4x/XmlListObject.h"
#include "vm/builtins/e4x/XmlMethods.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/core/Namespace.h"
#include "vm/core/ScriptEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

namespace methods = builtin::methods;

// ---- Reading the description and writing the elements ----------------------------

Atom read(CompiledFrame& frame, Atom object, const char* name)
{
    // Looks the name up as an ordinary script property, because the description is a tree of
    // script objects and arrays.
    return frame.getProperty(builtinName(frame, name), object);
}

Atom at(CompiledFrame& frame, Atom array, uint32_t index)
{
    // The "0" is only a placeholder that gives the Multiname its namespace; the next line puts the
    // real index in its place, so index 3 is read as the property "3".
    Multiname name = builtinName(frame, "0");
    name.setName(frame.core()->internUint(index));
    return frame.getProperty(name, array);
}

// The Array an entry of the description holds (null or undefined: none).
ArrayObject* asArray(Atom value) { return isNullOrUndefined(value) ? nullptr : atomObject(value)->asArrayObject(); }

// Reading a property of null or undefined raises an error in AVM2, so arrays that may be missing
// have to be tested before this call.
uint32_t lengthOf(CompiledFrame& frame, Atom array) { return frame.toUint32(read(frame, array, "length")); }

void setAttribute(CompiledFrame& frame, Atom element, const char* name, Atom value)
{
    Multiname attribute = builtinName(frame, name);
    // Marks the name as an attribute. Without the flag the store would address a child element of
    // that name instead.
    attribute.setAttribute(true);
    frame.setProperty(attribute, element, value);
}

// A copy of one of the entry script's element templates.
Atom copyOf(CompiledFrame& frame, const char* name)
{
    VmCore* core = frame.core();
    // The templates are looked up under the package-internal namespace with the empty name.
    // Interning yields the shared instance, so that the lookup can match the one under which they
    // are defined.
    Namespace* internal = core->internNamespace(
        Namespace::create(core->gc(), undefinedAtom, core->emptyString(), Namespace::kPackageInternal, 0));
    const Atom global = frame.toplevel()->scriptEnv()->global()->toAtom();
    const Atom xmlTemplate = frame.getProperty(Multiname(internal, core->internCString(name)), global);
    // The template is shared by all calls, so callers may change only a copy. The AS3 name reaches
    // the method, where a plain name on XML could mean a child element.
    return frame.callProperty(as3Name(frame, "copy"), xmlTemplate);
}

// x.*[x.*.length()] = child
void appendToChildren(CompiledFrame& frame, Atom x, Atom child)
{
    XmlListObject* children = XmlMethods::children(XmlObject::fromAtom(x), frame.env());
    // The length is one past the last child, so the store appends: with two children the new one
    // goes to index 2. The list is bound to x, so x itself gains the child.
    children->setByIndex(children->length(), child);
}

// ---- The functions of the description ---------------------------------------------

Atom describeMetadata(VmObject*, XmlObject* x, ArrayObject* metadata, MethodEnv* env)
{
    CompiledFrame frame(env);
    // A missing list adds nothing, which lets callers pass the result of asArray without testing
    // it.
    if (!metadata)
        return undefinedAtom;
    const Atom list = metadata->toAtom();
    for (uint32_t i = 0, n = lengthOf(frame, list); i < n; ++i) {
        const Atom md = at(frame, list, i);
        const Atom element = copyOf(frame, "metadataXml");
        setAttribute(frame, element, "name", read(frame, md, "name"));
        const Atom values = read(frame, md, "value");
        // Each key and value pair becomes a child of the metadata element, which is attached to x
        // only once all its arguments are in place.
        for (uint32_t k = 0, count = lengthOf(frame, values); k < count; ++k) {
            const Atom kv = at(frame, values, k);
            const Atom arg = copyOf(frame, "argXml");
            setAttribute(frame, arg, "key", read(frame, kv, "key"));
            setAttribute(frame, arg, "value", read(frame, kv, "value"));
            frame.callProperty(as3Name(frame, "appendChild"), element, arg);
        }
        appendToChildren(frame, x->toAtom(), element);
    }
    return undefinedAtom;
}

Atom describeParams(VmObject*, XmlObject* x, Atom parameters, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Covers methods described without parameters; describeTraits passes their entry on untested.
    if (isNullOrUndefined(parameters))
        return undefinedAtom;
    for (uint32_t i = 0, n = lengthOf(frame, parameters); i < n; ++i) {
        const Atom p = at(frame, parameters, i);
        const Atom element = copyOf(frame, "parameterXml");
        // Positions count from 1 in the XML, while the array counts from 0: the first parameter
        // gets index 1.
        setAttribute(frame, element, "index", intAtom(int32_t(i) + 1));
        setAttribute(frame, element, "type", read(frame, p, "type"));
        setAttribute(frame, element, "optional", read(frame, p, "optional"));
        appendToChildren(frame, x->toAtom(), element);
    }
    return undefinedAtom;
}

Atom finish(VmObject* global, XmlObject* e, Atom i, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom uri = read(frame, i, "uri");
    // The attribute is left out altogether when there is no uri, rather than written as the text
    // of null.
    if (!isNullOrUndefined(uri))
        setAttribute(frame, e->toAtom(), "uri", uri);
    const Atom metadata = read(frame, i, "metadata");
    // Metadata elements are added as children of e, so they follow whatever the caller has already
    // put there, such as a method's parameters.
    if (!isNullOrUndefined(metadata))
        describeMetadata(global, e, asArray(metadata), env);
    return undefinedAtom;
}

// Each of the arrays' entries becomes one element of x's.
Atom describeTraits(VmObject* global, XmlObject* x, Atom t, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The groups are written in a fixed order: bases, interfaces, constructor, variables,
    // accessors, methods and metadata. For each array the count is 0 when it is missing, so its
    // length is not read. Two bases give two elements in array order.
    const Atom bases = read(frame, t, "bases");
    for (uint32_t i = 0, n = isNullOrUndefined(bases) ? 0 : lengthOf(frame, bases); i < n; ++i) {
        const Atom element = copyOf(frame, "extendsXml");
        setAttribute(frame, element, "type", at(frame, bases, i));
        appendToChildren(frame, x->toAtom(), element);
    }
    const Atom interfaces = read(frame, t, "interfaces");
    for (uint32_t i = 0, n = isNullOrUndefined(interfaces) ? 0 : lengthOf(frame, interfaces); i < n; ++i) {
        const Atom element = copyOf(frame, "implementsXml");
        setAttribute(frame, element, "type", at(frame, interfaces, i));
        appendToChildren(frame, x->toAtom(), element);
    }
    const Atom constructor = read(frame, t, "constructor");
    // The entry is itself the array of parameters. When it is missing no constructor element is
    // made, while an empty array still gives an element without children.
    if (!isNullOrUndefined(constructor)) {
        const Atom element = copyOf(frame, "constructorXml");
        describeParams(global, XmlObject::fromAtom(element), constructor, env);
        appendToChildren(frame, x->toAtom(), element);
    }
    const Atom variables = read(frame, t, "variables");
    for (uint32_t i = 0, n = isNullOrUndefined(variables) ? 0 : lengthOf(frame, variables); i < n; ++i) {
        const Atom v = at(frame, variables, i);
        // The access value chooses the template and is not written as an attribute: "readonly"
        // gives a constant element, anything else a variable element.
        const bool constant = frame.toString(read(frame, v, "access"))->equalsLatin1("readonly");
        const Atom element = copyOf(frame, constant ? "constantXml" : "variableXml");
        setAttribute(frame, element, "name", read(frame, v, "name"));
        setAttribute(frame, element, "type", read(frame, v, "type"));
        finish(global, XmlObject::fromAtom(element), v, env);
        appendToChildren(frame, x->toAtom(), element);
    }
    const Atom accessors = read(frame, t, "accessors");
    for (uint32_t i = 0, n = isNullOrUndefined(accessors) ? 0 : lengthOf(frame, accessors); i < n; ++i) {
        const Atom a = at(frame, accessors, i);
        const Atom element = copyOf(frame, "accessorXml");
        // These fields have the same names in the tree and in the XML, so each is copied straight
        // across. The order of the list is the order in which the attributes are set.
        for (const char* name : {"name", "access", "type", "declaredBy"})
            setAttribute(frame, element, name, read(frame, a, name));
        finish(global, XmlObject::fromAtom(element), a, env);
        appendToChildren(frame, x->toAtom(), element);
    }
    const Atom methodsArray = read(frame, t, "methods");
    for (uint32_t i = 0, n = isNullOrUndefined(methodsArray) ? 0 : lengthOf(frame, methodsArray); i < n; ++i) {
        const Atom m = at(frame, methodsArray, i);
        const Atom element = copyOf(frame, "methodXml");
        for (const char* name : {"name", "declaredBy", "returnType"})
            setAttribute(frame, element, name, read(frame, m, name));
        // Parameters go in before finish adds the metadata, which fixes the order of the method's
        // children.
        describeParams(global, XmlObject::fromAtom(element), read(frame, m, "parameters"), env);
        finish(global, XmlObject::fromAtom(element), m, env);
        appendToChildren(frame, x->toAtom(), element);
    }
    // Metadata of the type itself goes directly under x, after all its members. If there is none,
    // asArray gives a null pointer and the call returns at once.
    describeMetadata(global, x, asArray(read(frame, t, "metadata")), env);
    return undefinedAtom;
}

// Describes the value in two passes over the same code: first the value's own traits, written
// directly into the type element, then those obtained with kUseItraits, written into a nested
// factory element.
XmlObject* describeType(VmObject* global, Atom value, uint32_t flags, MethodEnv* env)
{
    CompiledFrame frame(env);
    Atom o = TypeDescriber::describeTypeJSON(nullptr, value, flags, env);
    const Atom x = copyOf(frame, "typeXml");
    setAttribute(frame, x, "name", read(frame, o, "name"));
    const Atom bases = read(frame, read(frame, o, "traits"), "bases");
    // The base attribute is the first entry of bases. A type without bases gets no such attribute,
    // though bases must still be an array here, as its length is read without a test.
    if (lengthOf(frame, bases) != 0)
        setAttribute(frame, x, "base", at(frame, bases, 0));
    for (const char* name : {"isDynamic", "isFinal", "isStatic"})
        setAttribute(frame, x, name, read(frame, o, name));
    describeTraits(global, XmlObject::fromAtom(x), read(frame, o, "traits"), env);
    // Asks again with the caller's flags plus kUseItraits. A null answer means there is nothing
    // for a factory element, and the type element is returned as it stands.
    o = TypeDescriber::describeTypeJSON(nullptr, value, flags | TypeDescriber::kUseItraits, env);
    if (isNull(o))
        return XmlObject::fromAtom(x);
    const Atom factory = copyOf(frame, "factoryXml");
    // The name of the second description goes into the attribute "type", not "name", and the
    // factory element gets none of the three flags written above.
    setAttribute(frame, factory, "type", read(frame, o, "name"));
    describeTraits(global, XmlObject::fromAtom(factory), read(frame, o, "traits"), env);
    frame.callProperty(as3Name(frame, "appendChild"), x, factory);
    return XmlObject::fromAtom(x);
}

// The helper functions are bound as script methods as well, so calls from script reach the same
// code that describeType calls directly in C++. Their signatures must therefore keep the receiver
// first and the MethodEnv last.
const builtin::BuiltinBindings kTypeDescriptionBindings{
    {
        builtin::native<&TypeDescriber::getQualifiedClassName>(methods::razuvez_getQualifiedClassName),
        builtin::native<&TypeDescriber::getQualifiedSuperclassName>(methods::razuvez_getQualifiedSuperclassName),
        builtin::native<&TypeDescriber::describeTypeJSON>(methods::razuvez_describeTypeJSON),
    },
    {
        builtin::compiled<&describeType>(methods::razuvez_describeType),
        builtin::compiled<&describeTraits>(methods::razuvez_describeTraits),
        builtin::compiled<&describeParams>(methods::razuvez_describeParams),
        builtin::compiled<&describeMetadata>(methods::razuvez_describeMetadata),
        builtin::compiled<&finish>(methods::razuvez_finish),
    }};

} // namespace

} // namespace razuvez
