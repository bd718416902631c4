/*
 * Fills and answers two tables of Traits pointers, one by builtin type code and one by class type.
 * The instance pass takes Object from the core, makes null and void itself and looks the rest up
 * by name; the class pass scans the pool's classes for interned names. The instance pass has to
 * come first, because it gives the core the Traits that class types extend. A name that is not
 * found leaves null in its entry, so callers must test the answer.
 */
#include "vm/builtins/BuiltinTraits.h"

#include <cstdio>
#include <cstdlib>

#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/core/CoreStrings.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DomainLookup.h"

namespace razuvez {

namespace {

struct NamedType {
    const char* name;
    BuiltinType type;
};

// Names without a package, as the lookup goes by name only. Object, null and void are absent
// because initInstanceTypes stores them itself.
constexpr NamedType kInstanceTypes[] = {
    {"Array", BuiltinType::Array},
    {"Boolean", BuiltinType::Boolean},
    {"Class", BuiltinType::Class},
    {"Date", BuiltinType::Date},
    {"Error", BuiltinType::Error},
    {"Function", BuiltinType::Function},
    {"int", BuiltinType::Int},
    {"Math", BuiltinType::Math},
    {"MethodClosure", BuiltinType::MethodClosure},
    {"Namespace", BuiltinType::Namespace},
    {"Number", BuiltinType::Number},
    {"QName", BuiltinType::QName},
    {"RegExp", BuiltinType::RegExp},
    {"String", BuiltinType::String},
    {"uint", BuiltinType::Uint},
    {"Vector", BuiltinType::Vector},
    {"Vector$double", BuiltinType::VectorDouble},
    {"Vector$int", BuiltinType::VectorInt},
    {"Vector$object", BuiltinType::VectorObject},
    {"Vector$uint", BuiltinType::VectorUint},
    {"XMLList", BuiltinType::XMLList},
    {"XML", BuiltinType::XML},
};

struct NamedClassType {
    const char* name;
    BuiltinTraits::ClassType type;
};

// The order of the rows is free, since each row carries its own index into m_classes.
constexpr NamedClassType kClassTypes[] = {
    {"Object$", BuiltinTraits::ClassType::Object}, {"Class$", BuiltinTraits::ClassType::Class},
    {"Math$", BuiltinTraits::ClassType::Math},     {"Number$", BuiltinTraits::ClassType::Number},
    {"int$", BuiltinTraits::ClassType::Int},       {"uint$", BuiltinTraits::ClassType::Uint},
    {"Boolean$", BuiltinTraits::ClassType::Boolean}, {"String$", BuiltinTraits::ClassType::String},
    {"Vector$", BuiltinTraits::ClassType::Vector},
};

// Entry i holds the type of code i + 1.
uint32_t entryOf(BuiltinType type) { return uint32_t(type) - 1; }

// Array and XML bound the codes that have an entry. This test must come before entryOf: for code 0
// the subtraction there would wrap to 4294967295.
bool hasEntry(BuiltinType type) { return type >= BuiltinType::Array && type <= BuiltinType::XML; }

} // namespace

void BuiltinTraits::clear()
{
    for (Traits*& t : m_instances)
        t = nullptr;
    for (Traits*& t : m_classes)
        t = nullptr;
}

Traits* BuiltinTraits::instanceTraits(BuiltinType type) const
{
    return hasEntry(type) ? m_instances[entryOf(type)] : nullptr;
}

// Stores the Traits and stamps them with the code. Null is allowed and empties the entry. A code
// outside Array to XML stops the process, as its index would lie outside the table; Object, Null
// and Void pass through here too, so their codes must stay inside that range.
void BuiltinTraits::setInstanceTraits(BuiltinType type, Traits* traits)
{
    if (!hasEntry(type)) {
        std::fprintf(stderr, "No builtin traits entry for type code %u\n", unsigned(type));
        std::abort();
    }
    m_instances[entryOf(type)] = traits;
    if (traits)
        traits->setBuiltinType(type);
}

void BuiltinTraits::initInstanceTypes(PoolObject* pool)
{
    VmCore* core = pool->core();
    setInstanceTraits(BuiltinType::Object, core->objectTraits());
    setInstanceTraits(BuiltinType::Null, makeSingletonType(pool, "null", BuiltinType::Null));
    Traits* voidType = makeSingletonType(pool, "void", BuiltinType::Void);
    setInstanceTraits(BuiltinType::Void, voidType);
    // Declarations name it as a return type.
    DomainLookup::defineClassInPool(pool, voidType->name(), voidType->ns(), voidType);
    for (const NamedType& named : kInstanceTypes)
        setInstanceTraits(named.type, DomainLookup::lookupClassByNameOnly(pool, core->internLatin1(named.name)));
    // Class objects are instances of Class: the class types read next
    // extend it.
    if (Traits* classType = instanceTraits(BuiltinType::Class))
        core->setClassObjectTraits(classType);
    // Their objects answer dynamic names themselves.
    for (BuiltinType xmlType : {BuiltinType::XML, BuiltinType::XMLList}) {
        if (Traits* t = instanceTraits(xmlType))
            t->clearFlag(Traits::kDynamic);
    }
    // The lookups above need the declared names, such as "Vector$double", so the display names are
    // set last. A type that was not loaded is skipped.
    renameForDisplay(BuiltinType::VectorDouble, CoreStrings::kVectorNumber);
    renameForDisplay(BuiltinType::VectorInt, CoreStrings::kVectorInt);
    renameForDisplay(BuiltinType::VectorUint, CoreStrings::kVectorUint);
    renameForDisplay(BuiltinType::VectorObject, CoreStrings::kVectorAny);
}

// The Traits get their namespace, name, final flag and code before the signatures are resolved.
// They are not entered in any lookup table here; the caller does that for void alone.
Traits* BuiltinTraits::makeSingletonType(PoolObject* pool, const char* name, BuiltinType type)
{
    VmCore* core = pool->core();
    Traits* traits = Traits::create(pool, nullptr, 0, 0, nullptr, TraitsPosType::Singleton);
    traits->setNamespace(core->publicNamespace());
    traits->setName(core->internLatin1(name));
    traits->setFlag(Traits::kFinal);
    traits->setBuiltinType(type);
    traits->resolveTraitsSignatures(nullptr);
    return traits;
}

void BuiltinTraits::renameForDisplay(BuiltinType type, int32_t coreString)
{
    if (Traits* t = instanceTraits(type))
        t->setName(t->core()->coreStrings().get(CoreStrings::Name(coreString)));
}

void BuiltinTraits::initClassTypes(PoolObject* pool)
{
    VmCore* core = pool->core();
    for (const NamedClassType& named : kClassTypes)
        m_classes[uint32_t(named.type)] = findClassTraits(pool, core->internLatin1(named.name));
}

Traits* BuiltinTraits::findClassTraits(PoolObject* pool, String* name)
{
    for (int32_t i = 0; i < pool->classCount(); ++i) {
        Traits* t = pool->classAt(i);
        // Names are compared by pointer, which works because both are interned; a string with
        // equal text that is not interned would not match. Empty class entries are skipped.
        if (t && t->name() == name)
            return t;
    }
    return nullptr;
}

} // namespace razuvez
