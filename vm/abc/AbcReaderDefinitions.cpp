/*
 * Decodes what follows the constant pools by moving one cursor forward through method infos,
 * metadata, instances, classes, scripts and bodies, filling the pool as it goes. Later sections
 * refer to earlier ones by index, so the order matters: initialisers and method traits need the
 * method table, and trait metadata needs the metadata positions. Instance traits wait in a list
 * shared by class index until the class pass pairs each with its class object, which class traits
 * then look up. Instances, classes, scripts and activations all describe themselves in an owner
 * record and go through the same traits-list parser.
 */
#include "vm/abc/AbcReader.h"

#include "vm/abc/AbcData.h"
#include "vm/abc/NativeAbcLoader.h"
#include "vm/abc/NativeClassBinding.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Multiname.h"
#include "vm/core/Namespace.h"
#include "vm/core/NamespaceSet.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/core/VmObject.h"
#include "vm/exec/DomainLookup.h"

// The sections after the constant pools: method infos, metadata, instances,
// classes, scripts, method bodies and the traits lists they carry.

namespace razuvez {

namespace {

// Bits of the flags byte in an instance record. The last one also changes the layout: a namespace
// index follows the byte only when it is set.
enum InstanceFlags : uint8_t {
    kSealed = 0x01,
    kFinalClass = 0x02,
    kInterfaceClass = 0x04,
    kProtectedNamespaceFlag = 0x08,
};

// The low four bits of a trait's tag byte. Value 5 and those above 6 have no case in parseTrait
// and end in error 1045.
enum TraitKind : uint8_t {
    kSlotTrait = 0,
    kMethodTrait = 1,
    kGetterTrait = 2,
    kSetterTrait = 3,
    kClassTrait = 4,
    kConstTrait = 6,
};

// The high bits of the same tag byte. Tag 0x52, for example, is a getter (2) that is final (0x10)
// and carries a metadata list (0x40).
enum TraitAttributes : uint8_t {
    kFinalAttribute = 0x10,
    kOverrideAttribute = 0x20,
    kMetadataAttribute = 0x40,
};

constexpr uint32_t kMaxInterfaceCount = 0x0FFFFFFF;
// The size of a class object's native part when no binding gives one.
constexpr uint16_t kClassObjectSize = 48;
constexpr uint16_t kPlainObjectSize = sizeof(VmObject);

} // namespace

// Filled by position in aggregate initialisers, so the field order is part of the contract:
// nativeSize and slotsOffset have the same type, and swapping them would still compile.
struct AbcReader::TraitsOwner {
    uint16_t nativeSize;
    uint16_t slotsOffset;
    Traits* base;
    Namespace* ns;
    String* name;
    // Start of the owner's whole record, not of its traits list. For an activation it is the start
    // of the method body record.
    const uint8_t* position;
    TraitsPosType kind;
    Namespace* protectedNs;
    bool isFinal;
};

// ---- Method infos ----------------------------------------------------------------

void AbcReader::parseMethodInfos()
{
    m_methodCount = readU30();
    // A count of 0 still needs one byte after it, because the metadata count must follow. A count
    // of 5 with 4 bytes left is refused here, before the pool is given the count.
    if ((m_methodCount ? m_methodCount : 1) > m_cursor.bytesLeft())
        corrupt();
    m_pool->setMethodCount(int32_t(m_methodCount));
    for (uint32_t i = 0; i < m_methodCount; ++i)
        m_pool->setMethod(int32_t(i), readMethodInfo(i));
}

// Checks the type and name indices but passes none of them on: the MethodInfo is given the start
// of the record instead. The cursor must still cross the whole record, as the next one begins
// right after it.
MethodInfo* AbcReader::readMethodInfo(uint32_t index)
{
    const uint8_t* info = m_cursor.position();
    const uint32_t paramCount = readU30();
    // The return type comes before the parameter types; 0 is accepted for either.
    checkOptionalIndex(readU30(), int32_t(m_multinameCount));
    for (uint32_t i = 0; i < paramCount; ++i)
        checkOptionalIndex(readU30(), int32_t(m_multinameCount));
    checkOptionalIndex(readU30(), m_pool->stringCount());
    const uint8_t flags = readByte();

    const NativeMethodBinding* binding = nullptr;
    const void* code = nullptr;
    // A native method must have a binding, or the load fails with 1079. Any other method gets
    // whatever compiled code the loader has for its index, so at most one of binding and code is
    // set.
    if (flags & MethodInfo::kNative) {
        binding = m_loader->methodBinding(index);
        if (!binding)
            fail(1079);
    } else {
        code = m_loader->findCompiledCode(index);
    }
    MethodInfo* method = MethodInfo::create(m_core->gc(), int32_t(index), m_pool, info, flags, binding, code);
    if (m_loader->hasMethodFlagEntry(index))
        method->setFlags2(MethodInfo::kTakesArgumentValues);
    skipOptionsAndNames(paramCount, flags);
    return method;
}

void AbcReader::skipOptionsAndNames(uint32_t paramCount, uint8_t flags)
{
    if (flags & MethodInfo::kHasOptional) {
        const uint32_t optionCount = readU30();
        // With the flag set there must be between 1 and paramCount defaults: for two parameters, 0
        // or 3 is corrupt.
        if (optionCount == 0 || optionCount > paramCount)
            corrupt();
        for (uint32_t i = 0; i < optionCount; ++i) {
            readU30();
            readByte();
        }
    }
    if (flags & MethodInfo::kHasParamNames) {
        for (uint32_t i = 0; i < paramCount; ++i)
            readU30();
    }
}

// Never returns null: an index past the table is 1027 and an empty entry is 1046. It relies on
// m_methodCount, so parseMethodInfos has to run first.
MethodInfo* AbcReader::checkedMethod(uint32_t index)
{
    if (index >= m_methodCount)
        fail(1027, text(int32_t(index)), text(int32_t(m_methodCount)));
    MethodInfo* method = m_pool->methodAt(int32_t(index));
    if (!method)
        fail(1046, text(int32_t(index)));
    return method;
}

String* AbcReader::methodText(const MethodInfo* method)
{
    return m_core->concatStrings(m_core->internLatin1("MethodInfo-"), text(method->methodId()));
}

// ---- Metadata ----------------------------------------------------------------------

void AbcReader::parseMetadata()
{
    const uint32_t count = readCount();
    m_pool->setMetadataCount(int32_t(count));
    for (uint32_t i = 0; i < count; ++i) {
        // Kept so that applyTraitMetadata and parseExecPolicy can decode the entry again from its
        // name index.
        m_pool->addMetadataPosition(m_cursor.position());
        const uint32_t name = readU30();
        // Index 0 would pass the plain range check below, but an entry must have a name, so it is
        // refused separately.
        if (name == 0)
            fail(1032, text(0), text(m_pool->stringCount()));
        checkIndex(name, m_pool->stringCount());
        const uint32_t items = readU30();
        // Two numbers per item are skipped. They are stored as all the keys and then all the
        // values, the layout parseExecPolicy depends on.
        for (uint32_t j = 0; j < items; ++j) {
            readU30();
            readU30();
        }
    }
}

// ---- Instances and classes ---------------------------------------------------------

void AbcReader::parseInstanceInfos()
{
    m_classCount = readCount();
    m_pool->setClassCount(int32_t(m_classCount));
    for (uint32_t i = 0; i < m_classCount; ++i)
        parseInstanceInfo(i);
}

void AbcReader::parseInstanceInfo(uint32_t index)
{
    const uint8_t* record = m_cursor.position();
    Multiname name;
    m_pool->parseQName(int32_t(readU30()), name, m_toplevel);
    Namespace* ns = definingNamespace(name);
    Traits* base = resolveBase(readU30(), name.name());
    const uint8_t flags = readByte();
    Namespace* protectedNs = nullptr;
    if (flags & kProtectedNamespaceFlag) {
        const uint32_t nsIndex = readU30();
        // Index 0 is accepted here, unlike a plain index.
        checkOptionalIndex(nsIndex, m_pool->namespaceCount());
        protectedNs = m_pool->namespaceAt(int32_t(nsIndex));
    }
    checkInterfaces(name.name());
    MethodInfo* init = checkedMethod(readU30());

    const NativeClassBinding* binding = m_loader->classBinding(index);
    const bool nativeLayout = binding && binding->instanceSize != 0;
    // Size and slots offset come from the binding together or not at all. Without a native layout
    // the instance takes the size found up the base chain and an offset of 0.
    const TraitsOwner owner = {
        nativeLayout ? binding->instanceSize : instanceSize(base),
        nativeLayout ? binding->instanceSlotsOffset : uint16_t(0),
        base,
        ns,
        name.name(),
        record,
        (flags & kInterfaceClass) ? TraitsPosType::Interface : TraitsPosType::Instance,
        protectedNs,
        (flags & kFinalClass) != 0,
    };
    Traits* traits = parseTraits(owner);
    // Only the first class without a base, met while the core has no object traits yet, becomes
    // Object. Later classes without a base, such as interfaces, leave it alone.
    if (!base && !m_core->objectTraits()) {
        m_core->setObjectTraits(traits);
        traits->setBuiltinType(BuiltinType::Object);
    }
    if (!(flags & kSealed))
        traits->setFlag(Traits::kDynamic);
    bindInitializer(init, traits);
    // Must be added exactly once per class and in order, since parseClassInfos fetches the entry
    // by class index.
    m_instances.add(traits);
    DomainLookup::defineClassInPool(m_pool, name.name(), ns, traits);
    // Other blocks of the domain and of derived domains see every class
    // but the private ones.
    if (m_domain && !ns->isPrivate())
        DomainLookup::defineClassInDomain(m_pool, name.name(), ns, traits);
}

// A name qualified by a namespace set is defined in the set's first namespace. An empty set counts
// as no namespace and gives 1080, so callers can use the result without a null check.
Namespace* AbcReader::definingNamespace(const Multiname& name)
{
    Namespace* ns = name.singleNamespace();
    if (const NamespaceSet* set = name.namespaceSet())
        ns = set->count() > 0 ? set->at(0) : nullptr;
    if (!ns)
        fail(1080);
    return ns;
}

// Returns null when the index resolves to no type, which callers treat as having no superclass.
// Function can be extended only from a native pool, and Class from none.
Traits* AbcReader::resolveBase(uint32_t superIndex, String* className)
{
    Traits* base = m_pool->resolveTypeName(int32_t(superIndex), m_toplevel);
    if (!base)
        return nullptr;
    const BuiltinType type = base->builtinType();
    if (base->isFinal() || type == BuiltinType::Class || (type == BuiltinType::Function && !m_pool->isNative())) {
        if (m_core->isVerbose(VmCore::kVerboseParse)) {
            m_core->console().writeStringOrNull(className).writeString(" can't extend final class ");
            m_core->console().writeStringOrNull(base->name()).writeChar('\n');
        }
        fail(1103, className);
    }
    if (base->isInterface())
        fail(1110, className, base->name());
    return base;
}

// Only verifies the list; nothing is stored from it. An entry that resolves to no type is reported
// as "*" in error 1111.
void AbcReader::checkInterfaces(String* className)
{
    const uint32_t count = readU30();
    if (count > kMaxInterfaceCount)
        corrupt();
    for (uint32_t i = 0; i < count; ++i) {
        Traits* implemented = m_pool->resolveTypeName(int32_t(readU30()), m_toplevel);
        if (!implemented || !implemented->isInterface())
            fail(1111, className, implemented ? implemented->name() : m_core->internLatin1("*"));
    }
}

// A null base, or a chain with nothing larger, gives the plain object size.
uint16_t AbcReader::instanceSize(Traits* base)
{
    for (Traits* t = base; t; t = t->base()) {
        if (t->nativeSize() > kPlainObjectSize)
            return uint16_t(t->nativeSize());
    }
    return kPlainObjectSize;
}

// An initialiser may belong to one traits only. Binding it again to the same traits is accepted,
// while one already declared by another traits is 1071.
void AbcReader::bindInitializer(MethodInfo* init, Traits* traits)
{
    Traits* declarer = init->declaringTraits();
    if (declarer && declarer != traits)
        fail(1071, methodText(init), declarer->name());
    traits->setInit(init);
    init->makeMethodOf(traits);
}

// This section has no count of its own: there is one class record for each instance record, in the
// same order.
void AbcReader::parseClassInfos()
{
    String* dollar = m_core->internLatin1("$");
    for (uint32_t i = 0; i < m_classCount; ++i) {
        const uint8_t* record = m_cursor.position();
        MethodInfo* init = checkedMethod(readU30());
        Traits* instance = m_instances.get(i);
        const NativeClassBinding* binding = m_loader->classBinding(i);
        const bool nativeLayout = binding && binding->classSize != 0;
        // Being final, a class object's traits also make each of its methods final through
        // parseMethodTrait. The name is the instance's with a dollar sign, so Foo gives Foo$.
        const TraitsOwner owner = {
            nativeLayout ? binding->classSize : kClassObjectSize,
            nativeLayout ? binding->classSlotsOffset : kClassObjectSize,
            m_core->classObjectTraits(),
            instance->ns(),
            m_core->internStringObject(m_core->concatStrings(instance->name(), dollar)),
            record,
            TraitsPosType::Class,
            instance->protectedNamespace(),
            true,
        };
        Traits* traits = parseTraits(owner);
        // The binding's flags are split between the two traits: classFlag goes to the class
        // object, the other two to its instances.
        if (binding) {
            if (binding->classFlag)
                traits->setFlag(Traits::kClassBindingFlagA);
            if (binding->restrictedInheritanceFlag)
                instance->setFlag(Traits::kRestrictedInheritance);
            if (binding->instanceFlag)
                instance->setFlag(Traits::kClassBindingFlagC);
            traits->setClassFactory(binding->factory);
        }
        bindInitializer(init, traits);
        traits->setInstanceTraits(instance);
        traits->setFlag(Traits::kDynamic);
        init->setFlags(MethodInfo::kStaticInit);
        // Stored only once the traits are complete. parseClassTrait looks classes up here and
        // answers 1059 for an entry that is null.
        m_pool->setClass(int32_t(i), traits);
    }
}

// ---- Scripts -------------------------------------------------------------------------

void AbcReader::parseScriptInfos()
{
    const uint32_t count = readCount();
    Namespace* publicNs = m_core->publicNamespaces()->at(m_pool->apiVersion());
    String* global = m_core->internLatin1("global");
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* record = m_cursor.position();
        MethodInfo* init = checkedMethod(readU30());
        const TraitsOwner owner = {
            kPlainObjectSize, 0, m_core->objectTraits(), publicNs, global, record, TraitsPosType::Script, nullptr, true,
        };
        // Set before the traits are read because parseTrait hands it to the domain with each name,
        // and cleared afterwards so that no other traits list can use it.
        m_definingScript = init;
        Traits* traits = parseTraits(owner);
        m_definingScript = nullptr;
        traits->setFlag(Traits::kDynamic);
        bindInitializer(init, traits);
        init->setFlags(MethodInfo::kStaticInit);
        m_pool->addScript(traits);
    }
}

// ---- Method bodies ---------------------------------------------------------------------

void AbcReader::parseMethodBodies()
{
    const uint32_t count = readU30();
    for (uint32_t i = 0; i < count; ++i)
        parseMethodBody();
}

// Keeps two positions: the record start, which identifies the activation traits, and the limits
// after the method index, which the method keeps as its body.
void AbcReader::parseMethodBody()
{
    const uint8_t* bodyStart = m_cursor.position();
    MethodInfo* method = checkedMethod(readU30());
    const uint8_t* limits = m_cursor.position();
    for (int i = 0; i < 4; ++i)
        readU30();
    skipBytes(readU30());
    readExceptions(method);
    // A record for a method that takes no bytecode body is still read to its end, and its
    // exceptions and activation still apply; only the body is not attached. Otherwise a body on an
    // interface method is 1122 and a second body for one method is 1121.
    if (method->hasAbcBody()) {
        if (method->declaringTraits() && method->declaringTraits()->isInterface())
            fail(1122, methodText(method));
        if (method->abcBody())
            fail(1121, methodText(method));
        method->setAbcBody(limits);
    }
    parseActivation(method, bodyStart);
}

void AbcReader::readExceptions(MethodInfo* method)
{
    const uint32_t count = readU30();
    for (uint32_t i = 0; i < count; ++i) {
        for (int offset = 0; offset < 3; ++offset)
            readU30();
        // Called for its checks alone; the resolved type is dropped.
        m_pool->resolveTypeName(int32_t(readU30()), m_toplevel);
        checkOptionalIndex(readU30(), int32_t(m_multinameCount));
    }
    if (count)
        method->setFlags(MethodInfo::kHasExceptions);
}

void AbcReader::parseActivation(MethodInfo* method, const uint8_t* bodyStart)
{
    // The count is read ahead to decide whether there is anything to build, then the cursor goes
    // back because parseTraits reads the count itself. A method flagged kNeedActivation gets
    // activation traits even when the count is 0.
    const uint8_t* countPosition = m_cursor.position();
    const uint32_t traitCount = readU30();
    if (traitCount == 0 && !(method->flags() & MethodInfo::kNeedActivation))
        return;
    m_cursor.setPosition(countPosition);
    const TraitsOwner owner = {
        kPlainObjectSize, 0, nullptr, nullptr, nullptr, bodyStart, TraitsPosType::Activation, nullptr, false,
    };
    method->setActivationTraits(parseTraits(owner));
}

// ---- Traits lists ------------------------------------------------------------------------

Traits* AbcReader::parseTraits(const TraitsOwner& owner)
{
    const uint32_t count = readCount();
    if (owner.kind == TraitsPosType::Interface && owner.base)
        fail(1110, owner.name, owner.base->name());
    if (m_core->isVerbose(VmCore::kVerboseParse))
        m_core->console().writeString("        trait_count=").writeUint(count).writeChar('\n');
    Traits* traits =
        Traits::create(m_pool, owner.base, owner.nativeSize, owner.slotsOffset, owner.position, owner.kind);
    traits->setNamespace(owner.ns);
    traits->setName(owner.name);
    traits->setProtectedNamespace(owner.protectedNs);
    TVgc::GCList<MethodInfo> methods(m_core->gc(), 0);
    for (uint32_t i = 0; i < count; ++i)
        parseTrait(owner, methods);
    if (owner.isFinal)
        traits->setFlag(Traits::kFinal);
    traits->buildTraitsBindings(m_toplevel, false);
    // Methods are claimed only after the whole list is read and the bindings are built. If
    // makeMethodOf declines, the method must already belong to these traits; one declared
    // elsewhere makes the block corrupt.
    for (uint32_t i = 0; i < methods.length(); ++i) {
        MethodInfo* method = methods.get(i);
        if (!method->makeMethodOf(traits) && method->declaringTraits() != traits)
            corrupt();
    }
    return traits;
}

void AbcReader::parseTrait(const TraitsOwner& owner, TVgc::GCList<MethodInfo>& methods)
{
    Multiname name;
    m_pool->parseQName(int32_t(readU30()), name, m_toplevel);
    Namespace* ns = definingNamespace(name);
    // Only script traits publish names to the domain, and only when there is one.
    if (owner.kind == TraitsPosType::Script && m_domain)
        DomainLookup::defineScriptInDomain(m_domain, name.name(), ns, m_definingScript);
    const uint8_t tag = readByte();
    const uint8_t kind = tag & 0x0F;
    switch (kind) {
    case kSlotTrait:
    case kConstTrait: {
        readU30();
        checkOptionalIndex(readU30(), int32_t(m_multinameCount));
        // The kind byte exists only when the value index is not 0. Reading it regardless would
        // swallow the first byte of the metadata list or of the next trait.
        if (readU30() != 0)
            readByte();
        readTraitMetadata(tag);
        break;
    }
    case kMethodTrait:
    case kGetterTrait:
    case kSetterTrait:
        parseMethodTrait(owner, tag, methods);
        break;
    case kClassTrait:
        parseClassTrait(owner, tag);
        break;
    default:
        fail(1045, text(kind));
    }
}

void AbcReader::parseClassTrait(const TraitsOwner& owner, uint8_t tag)
{
    readU30();
    const uint32_t classIndex = readU30();
    if (classIndex >= m_classCount)
        fail(1060, text(int32_t(classIndex)), text(int32_t(m_classCount)));
    Traits* classTraits = m_pool->classAt(int32_t(classIndex));
    if (!classTraits)
        fail(1059, text(int32_t(classIndex)));
    if (const uint8_t* metadata = readTraitMetadata(tag)) {
        // On a script's trait the metadata describes the class's instances; on any other owner's
        // it describes the class object.
        Traits* described = owner.kind == TraitsPosType::Script ? classTraits->instanceTraits() : classTraits;
        described->setMetadataPosition(metadata);
    }
}

void AbcReader::parseMethodTrait(const TraitsOwner& owner, uint8_t tag, TVgc::GCList<MethodInfo>& methods)
{
    readU30();
    MethodInfo* method = checkedMethod(readU30());
    const uint8_t* metadata = readTraitMetadata(tag);
    methods.add(method);
    const uint8_t kind = tag & 0x0F;
    // Compared as whole values, not as bits: getter is 2 and setter is 3, so a bit test for getter
    // would match both.
    if (kind == kGetterTrait)
        method->setFlags(MethodInfo::kIsGetter);
    if (kind == kSetterTrait)
        method->setFlags(MethodInfo::kIsSetter);
    if ((tag & kFinalAttribute) || owner.isFinal)
        method->setFlags(MethodInfo::kFinal);
    if (tag & kOverrideAttribute)
        method->setFlags(MethodInfo::kOverride);
    if (metadata)
        applyTraitMetadata(method, metadata);
}

// Moves the cursor past the list but returns where its count begins. Each index is range checked
// here, and applyTraitMetadata relies on that when it walks the list again.
const uint8_t* AbcReader::readTraitMetadata(uint8_t tag)
{
    if (!(tag & kMetadataAttribute))
        return nullptr;
    const uint8_t* list = m_cursor.position();
    const uint32_t count = readU30();
    for (uint32_t i = 0; i < count; ++i) {
        if (readU30() >= uint32_t(m_pool->metadataCount()))
            corrupt();
    }
    return list;
}

void AbcReader::applyTraitMetadata(MethodInfo* method, const uint8_t* metadata)
{
    const uint32_t count = readAbcU32(metadata);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t index = readAbcU32(metadata);
        const uint8_t* entry = m_pool->metadataAt(int32_t(index));
        String* name = m_pool->getString(int32_t(readAbcU32(entry)));
        // Names are compared by address, so this matches only if the pool's strings and the
        // reader's names are interned in the same table.
        if (name == m_needsDxnsName)
            method->setFlags(MethodInfo::kNeedsDxns);
        else if (name == m_execPolicyName)
            parseExecPolicy(method, index);
    }
}

void AbcReader::parseExecPolicy(MethodInfo* method, uint32_t metadataIndex)
{
    const uint8_t* entry = m_pool->metadataAt(int32_t(metadataIndex));
    readAbcU32(entry);
    const uint32_t items = readAbcU32(entry);
    const uint8_t* keys = entry;
    const uint8_t* values = entry;
    // For two items the numbers run k0 k1 v0 v1. Skipping two from the first key puts values on
    // v0, and the loop then pairs k0 with v0 and k1 with v1.
    skipAbcU32(values, items);
    for (uint32_t i = 0; i < items; ++i) {
        const uint32_t key = readAbcU32(keys);
        const uint32_t value = readAbcU32(values);
        // parseMetadata passed over keys and values unchecked, so their range is tested here
        // before the string lookups.
        if (key >= uint32_t(m_pool->stringCount()) || value >= uint32_t(m_pool->stringCount()))
            corrupt();
        if (m_pool->getString(int32_t(key)) != m_osrName)
            continue;
        uint32_t threshold;
        // Checked before the configuration is consulted, so a value that is not an array index
        // fails the load even where the threshold would not be used.
        if (!m_pool->getString(int32_t(value))->parseArrayIndex(threshold))
            corrupt();
        const VmConfig& config = m_core->config();
        if (config.runMode == VmConfig::kRunModeInterpretFirst && config.osrEnabled && !method->isNative()) {
            // A value of "100" sets the threshold to 100 and turns the flag on; "0" stores 0 and
            // turns it off. If the key is repeated, the last pair wins.
            method->setOsrThreshold(threshold);
            if (threshold)
                method->setFlags2(MethodInfo::kOsrEnabled);
            else
                method->clearFlags2(MethodInfo::kOsrEnabled);
        }
    }
}

} // namespace razuvez
