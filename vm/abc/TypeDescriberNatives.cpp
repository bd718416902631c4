// The describe-type natives: type names and the description of a type as a
// tree of plain objects and arrays.

#include "vm/abc/TypeDescriber.h"

#include "vm/abc/Traits.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"

namespace razuvez {

// Undefined, null and int32 atoms are answered from the builtin table; traitsOfAtom() gets what is
// left.
Traits* TypeDescriber::typeOf(Atom value)
{
    const BuiltinTraits& builtins = m_toplevel->core()->builtinTraits();
    if (value == undefinedAtom)
        return builtins.instanceTraits(BuiltinType::Void);
    if (isNull(value))
        return builtins.instanceTraits(BuiltinType::Null);
    if (atomIsInt32(value))
        return builtins.instanceTraits(BuiltinType::Int);
    return m_toplevel->traitsOfAtom(value);
}

String* TypeDescriber::getQualifiedClassName(VmObject*, Atom value, MethodEnv* env)
{
    TypeDescriber describer(env->toplevel());
    // A class object's traits name loses its trailing "$" in typeName(), so a class and its
    // instances give the same text.
    return describer.typeName(describer.typeOf(value));
}

Atom TypeDescriber::getQualifiedSuperclassName(VmObject*, Atom value, MethodEnv* env)
{
    TypeDescriber describer(env->toplevel());
    Traits* type = describer.typeOf(value);
    // Traits that have instance traits belong to a class object. Switching to them makes the base
    // below the superclass of the class's instances rather than the base of the class object's own
    // type.
    if (type && type->instanceTraits())
        type = type->instanceTraits();
    Traits* base = type ? type->base() : nullptr;
    const Traits* classType = env->core()->builtinTraits().instanceTraits(BuiltinType::Class);
    // A base of Class is reported as no base at all.
    if (!base || base == classType)
        return nullObjectAtom;
    return describer.typeName(base)->toAtom();
}

Atom TypeDescriber::describeTypeJSON(VmObject*, Atom value, uint32_t flags, MethodEnv* env)
{
    TypeDescriber describer(env->toplevel());
    Traits* type = describer.typeOf(value);
    // Worked out before type may be replaced below, since the test needs the class object's own
    // traits.
    const bool isClass = type && type->instanceTraits();
    if (flags & kUseItraits) {
        if (!isClass)
            return nullObjectAtom;
        type = type->instanceTraits();
    }
    // Static just when the class object itself is described; with kUseItraits the same value
    // yields the instance side, so the flag is false.
    return describer.describe(type, isClass && !(flags & kUseItraits), flags);
}

// Accepts null traits: the name is then "*", the three flags come out false for a value that is no
// class, and the traits property is null.
Atom TypeDescriber::describe(Traits* traits, bool isStatic, uint32_t flags)
{
    VmObject* o = newPlainObject();
    put(o, Key::Name, typeName(traits)->toAtom());
    put(o, Key::IsDynamic, booleanAtom(traits && traits->isDynamic()));
    put(o, Key::IsFinal, booleanAtom(traits && traits->isFinal()));
    put(o, Key::IsStatic, booleanAtom(isStatic));
    put(o, Key::Traits, (flags & kIncludeTraits) && traits ? traitsObject(traits, flags) : nullObjectAtom);
    return o->toAtom();
}

Atom TypeDescriber::traitsObject(Traits* traits, uint32_t flags)
{
    // Must precede the calls below, because members() reads signatures and slot types as they
    // stand.
    traits->resolveTraitsSignatures(m_toplevel);
    VmObject* t = newPlainObject();
    put(t, Key::Bases, (flags & kIncludeBases) ? namesArray(baseNames(traits)) : nullObjectAtom);
    put(t, Key::Interfaces, (flags & kIncludeInterfaces) ? namesArray(interfaceNames(traits)) : nullObjectAtom);
    const std::vector<Parameter> constructor =
        (flags & kIncludeConstructor) ? constructorParameters(traits) : std::vector<Parameter>();
    // Null stands for three cases alike: the constructor was not asked for, there is no
    // initialiser, or it takes no parameters.
    put(t, Key::Constructor, constructor.empty() ? nullObjectAtom : parametersArray(constructor));
    // Slots 0, 1 and 2 take variables, accessors and methods, matching the index chosen in the
    // loop.
    ArrayObject* sections[] = {newArray(0), newArray(0), newArray(0)};
    for (const Member& member : members(traits, flags, m_toplevel->core()->currentApiVersionValue())) {
        const uint32_t at = member.section == Key::Variables ? 0 : member.section == Key::Accessors ? 1 : 2;
        const Atom object = memberObject(member, flags);
        sections[at]->push(&object, 1);
    }
    // Null tells that a section was not requested, while an empty array tells that it was
    // requested and nothing was found. The same holds for accessors, methods and the class
    // metadata.
    put(t, Key::Variables, (flags & kIncludeVariables) ? sections[0]->toAtom() : nullObjectAtom);
    put(t, Key::Accessors, (flags & kIncludeAccessors) ? sections[1]->toAtom() : nullObjectAtom);
    put(t, Key::Methods, (flags & kIncludeMethods) ? sections[2]->toAtom() : nullObjectAtom);
    put(t, Key::Metadata, (flags & kIncludeMetadata) ? metadataArray(classMetadata(traits)) : nullObjectAtom);
    return t->toAtom();
}

Atom TypeDescriber::memberObject(const Member& member, uint32_t flags)
{
    VmObject* m = newPlainObject();
    put(m, Key::Name, member.name->toAtom());
    // The access of a method is the Empty placeholder, so it is not written out.
    if (member.section != Key::Methods)
        put(m, Key::Access, key(member.access)->toAtom());
    if (member.section == Key::Methods) {
        put(m, Key::DeclaredBy, member.declaredBy->toAtom());
        put(m, Key::ReturnType, member.type->toAtom());
        put(m, Key::Parameters, parametersArray(member.parameters));
    } else {
        put(m, Key::Type, member.type->toAtom());
        // Null for variables, whose record has no declaring type.
        if (member.declaredBy)
            put(m, Key::DeclaredBy, member.declaredBy->toAtom());
    }
    // Members without a URI lack the property altogether instead of carrying null.
    if (member.uri)
        put(m, Key::Uri, member.uri->toAtom());
    // An empty list is left out here, whereas traitsObject() writes an empty array for a class
    // without metadata.
    if ((flags & kIncludeMetadata) && !member.metadata.empty())
        put(m, Key::Metadata, metadataArray(member.metadata));
    return m->toAtom();
}

Atom TypeDescriber::parametersArray(const std::vector<Parameter>& parameters)
{
    // The size passed is a capacity; the elements are added by push(), so the parameters keep
    // their order.
    ArrayObject* array = newArray(uint32_t(parameters.size()));
    for (const Parameter& parameter : parameters) {
        VmObject* p = newPlainObject();
        put(p, Key::Type, parameter.type->toAtom());
        put(p, Key::Optional, booleanAtom(parameter.optional));
        const Atom object = p->toAtom();
        array->push(&object, 1);
    }
    return array->toAtom();
}

Atom TypeDescriber::metadataArray(const std::vector<MetadataEntry>& metadata)
{
    ArrayObject* array = newArray(uint32_t(metadata.size()));
    for (const MetadataEntry& entry : metadata) {
        // Key and value pairs go into an array of small objects rather than into properties of one
        // object, so repeated keys and their order survive.
        ArrayObject* values = newArray(uint32_t(entry.values.size()));
        for (const auto& [k, v] : entry.values) {
            VmObject* pair = newPlainObject();
            put(pair, Key::KeyName, k->toAtom());
            put(pair, Key::Value, v->toAtom());
            const Atom object = pair->toAtom();
            values->push(&object, 1);
        }
        VmObject* md = newPlainObject();
        put(md, Key::Name, entry.name->toAtom());
        put(md, Key::Value, values->toAtom());
        const Atom object = md->toAtom();
        array->push(&object, 1);
    }
    return array->toAtom();
}

// Keeps the order it is given, so the bases stay nearest first.
Atom TypeDescriber::namesArray(const std::vector<String*>& names)
{
    ArrayObject* array = newArray(uint32_t(names.size()));
    for (String* name : names) {
        const Atom value = name->toAtom();
        array->push(&value, 1);
    }
    return array->toAtom();
}

// Built directly from Object's instance table and prototype, without a call to a constructor.
VmObject* TypeDescriber::newPlainObject()
{
    ClassClosure* objectClass = ClassClosure::builtinClass(m_toplevel, ClassClosure::kObjectClassId);
    return VmObject::create(m_toplevel->core()->gc(), objectClass->instanceTable(), objectClass->prototype());
}

void TypeDescriber::put(VmObject* object, Key k, Atom value)
{
    // The name passes through key(), so a key used for many members is interned once per
    // describer.
    m_toplevel->setPublicProperty(object->toAtom(), key(k), value);
}

ArrayObject* TypeDescriber::newArray(uint32_t capacity) { return ArrayClass::of(m_toplevel)->newArray(capacity); }

} // namespace razuvez
