/*
 * Holds the constant pools, name tables and member lists of one ABC block and turns indices from
 * the block into strings, multinames, types and default values. The tables are filled first;
 * strings and multinames stay in the block as positions and offsets until they are asked for. A
 * type index goes through parseMultiname to findTraits, which tries this pool, then the domain,
 * then the void type. Checks that fail end in raiseAbcVerifyError, which does not return, so the
 * code after a check relies on it having passed.
 */
#include "vm/abc/PoolObject.h"

#include <cstring>

#include "vm/abc/AbcByteSource.h"
#include "vm/abc/AbcData.h"
#include "vm/abc/AbcVerifyError.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/abc/PoolStringTable.h"
#include "vm/abc/PrecomputedMultinames.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/BuiltinTraits.h"
#include "vm/builtins/vector/VectorSpecialization.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Multiname.h"
#include "vm/core/MultinameHashtable.h"
#include "vm/core/Namespace.h"
#include "vm/core/NamespaceSet.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DomainLookup.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

constexpr uint32_t kNameTableCapacity = 8;

// Value kinds of default values and slot constants.
enum ValueKind : uint8_t {
    kUtf8 = 0x01,
    kInt = 0x03,
    kUInt = 0x04,
    kPrivateNs = 0x05,
    kDouble = 0x06,
    kNamespace = 0x08,
    kFalse = 0x0A,
    kTrue = 0x0B,
    kNull = 0x0C,
    kPackageNamespace = 0x16,
    kStaticProtectedNs = 0x1A,
};

bool isNamespaceValueKind(uint8_t kind)
{
    return kind == kPrivateNs || kind == kNamespace || (kind >= kPackageNamespace && kind <= kStaticProtectedNs);
}

// Reads the four bytes just before the pools, lowest byte first, so poolsStart must have at least
// four bytes ahead of it: 10 00 2E 00 gives 0x002E0010.
uint32_t readVersionWord(const uint8_t* poolsStart)
{
    const uint8_t* word = poolsStart - 4;
    return uint32_t(word[0]) | uint32_t(word[1]) << 8 | uint32_t(word[2]) << 16 | uint32_t(word[3]) << 24;
}

bool holdsInt32(Atom value)
{
    if (isIntAtom(value))
        return atomIsInt32(value);
    return isDoubleAtom(value) && double(int32_t(atomDouble(value))) == atomDouble(value);
}

bool holdsUint32(Atom value)
{
    if (isIntAtom(value))
        return atomIsUint32(value);
    if (!isDoubleAtom(value))
        return false;
    const double d = atomDouble(value);
    // The range is tested before the cast because converting an out-of-range double to uint32_t is
    // undefined. NaN fails d >= 0, 4294967296.0 fails the upper bound, and 1.5 fails the round
    // trip, as it comes back as 1.0.
    return d >= 0 && d <= 4294967295.0 && double(uint32_t(d)) == d;
}

} // namespace

PoolObject::PoolObject(VmCore* core, AbcByteSource* source, const uint8_t* poolsStart, int32_t apiVersion)
    : m_core(core),
      m_integers(core->gc(), 0),
      m_unsigneds(core->gc(), 0),
      m_doubles(core->gc(), 0),
      m_namespaces(core->gc(), 0),
      m_namespaceSets(core->gc(), 0),
      m_multinameOffsets(core->gc(), 0),
      m_metadataPositions(core->gc(), 0),
      m_versionWord(readVersionWord(poolsStart)),
      m_source(source),
      m_poolsStart(poolsStart),
      m_loadedTraits(MultinameHashtable::create(core->gc(), MultinameHashtable::ValueStore::kCollectorPointer,
                                                kNameTableCapacity)),
      m_cachedTraits(MultinameHashtable::create(core->gc(), MultinameHashtable::ValueStore::kCollectorPointer,
                                                kNameTableCapacity)),
      m_classes(core->gc(), 0),
      m_scripts(core->gc(), 0),
      m_methods(core->gc(), 0),
      m_apiVersion(apiVersion)
{
    core->trackPool(this);
}

PoolObject* PoolObject::create(VmCore* core, AbcByteSource* source, const uint8_t* poolsStart, int32_t apiVersion)
{
    // Finalize has the collector run the destructor, which takes the pool off its record's list.
    return new (core->gc(), TVgc::GC::Zero | TVgc::GC::Finalize)
        PoolObject(core, source, poolsStart, apiVersion);
}

PoolObject::~PoolObject()
{
    if (m_record)
        m_record->poolsByCore.remove(this);
}

bool PoolObject::gcTrace(TVgc::GC* gc, size_t)
{
    // Collector references held by the pool must be marked here, or their targets could be freed
    // while in use. The lists of integers and offsets hold plain numbers and need no marking.
    m_doubles.gcTrace(gc);
    m_namespaces.gcTrace(gc);
    m_namespaceSets.gcTrace(gc);
    m_classes.gcTrace(gc);
    m_scripts.gcTrace(gc);
    m_methods.gcTrace(gc);
    gc->markReference(m_source);
    gc->markReference(m_domain);
    gc->markReference(m_stringTable);
    gc->markReference(m_precomputedMultinames);
    gc->markReference(m_loadedTraits);
    gc->markReference(m_cachedTraits);
    return false;
}

const uint8_t* PoolObject::abcStart() const
{
    return m_source->bytes();
}

const uint8_t* PoolObject::abcEnd() const
{
    return m_source->end();
}

void PoolObject::setRecord(const CompiledAbcRecord* record)
{
    m_record = record;
    record->poolsByCore.add(this, m_core);
}

// ---- Constant pools -------------------------------------------------------------

Atom PoolObject::doubleAtomAt(int32_t index) const
{
    // addDouble strips the tag and keeps the pointer to the boxed double; the tag is put back
    // here, so no new box is made.
    return atomFromPointer(m_doubles.get(uint32_t(index)), kDoubleType);
}

void PoolObject::addDouble(Atom boxed)
{
    m_doubles.add(static_cast<double*>(atomPtr(boxed)));
}

void PoolObject::setNumberCounts(int32_t intCount, int32_t uintCount, int32_t doubleCount)
{
    m_intCount = intCount;
    m_uintCount = uintCount;
    m_doubleCount = doubleCount;
}

void PoolObject::allocStringTable(int32_t count)
{
    // Even an empty pool gets entry 0, the empty string: counts 0 and 1 both give one entry.
    m_stringCount = count > 1 ? count : 1;
    PoolStringTable* table = PoolStringTable::create(m_core->gc(), this, m_stringCount);
    table->setString(0, m_core->emptyString());
    TVgc::GC::writeBarrier(m_core->gc(), this, &m_stringTable, table);
}

void PoolObject::setStringPosition(int32_t index, const uint8_t* lengthPrefix)
{
    // The position must lie inside the span given to setStringSpan, or getString would take it for
    // a String pointer.
    m_stringTable->setPosition(index, lengthPrefix);
}

void PoolObject::setStringSpan(const uint8_t* start, const uint8_t* end)
{
    m_stringSpanStart = start;
    m_stringSpanEnd = end;
}

void PoolObject::clearStringTable()
{
    // With the count at 0, the bounds checks in constantValue and metadataHasName turn away every
    // string index; getString itself makes no check and must not be called after this.
    m_stringSpanStart = m_stringSpanEnd = nullptr;
    m_stringTable = nullptr;
    m_stringCount = 0;
}

// A table word is null, a String pointer or a position in the block, told apart by address alone.
// With a span of 0x1000 to 0x1400, 0x1010 is a position still to be decoded and 0x9000 a String.
// While the span is unset, every non-null word counts as a String.
bool PoolObject::holdsStringObject(uintptr_t word) const
{
    const auto* position = reinterpret_cast<const uint8_t*>(word);
    return position && !(position >= m_stringSpanStart && position < m_stringSpanEnd);
}

// Decodes a string on first use and overwrites its position with the interned String, so later
// calls return the same object. The index is not checked here.
String* PoolObject::getString(int32_t index)
{
    const uintptr_t word = m_stringTable->wordAt(index);
    if (holdsStringObject(word) || !word)
        return reinterpret_cast<String*>(word);
    const uint8_t* position = reinterpret_cast<const uint8_t*>(word);
    const uint32_t length = readAbcU32(position);
    // A copy, not a view of the block: the pool does not own the bytes.
    String* s = m_core->internUtf8(reinterpret_cast<const char*>(position), int32_t(length));
    m_stringTable->setString(index, s);
    return s;
}

void PoolObject::addNamespace(Namespace* ns)
{
    m_namespaces.add(ns);
}

void PoolObject::setMethodCount(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        m_methods.add(nullptr);
}

void PoolObject::setClassCount(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        m_classes.add(nullptr);
}

// ---- Multinames ----------------------------------------------------------------

void PoolObject::parseMultiname(int32_t index, Multiname& out) const
{
    // The index must already be checked by the caller. The stored offset counts from the start of
    // the pools and leads to a kind byte followed by the operands.
    const uint8_t* position = m_poolsStart + m_multinameOffsets.get(uint32_t(index));
    const uint8_t kind = *position++;
    // getString replaces a position with its String, which changes only how the entry is stored,
    // so a const method may trigger it.
    auto* self = const_cast<PoolObject*>(this);
    // Index 0 means no name and gives null, although the string table holds the empty string at 0.
    auto stringAt = [&](uint32_t i) { return i ? self->getString(int32_t(i)) : nullptr; };
    switch (kind) {
    case 0x07:
    case 0x0D: {
        const uint32_t ns = readAbcU32(position);
        const uint32_t name = readAbcU32(position);
        out.setFlags(Multiname::kQualified | (kind == 0x0D ? Multiname::kAttribute : 0));
        out.setNamespace(ns ? namespaceAt(int32_t(ns)) : nullptr);
        out.setName(stringAt(name));
        break;
    }
    case 0x0F:
    case 0x10:
        out.setFlags(Multiname::kQualified | Multiname::kRuntimeNamespace | (kind == 0x10 ? Multiname::kAttribute : 0));
        out.setNamespace(nullptr);
        out.setName(stringAt(readAbcU32(position)));
        break;
    case 0x11:
    case 0x12:
        out.setFlags(Multiname::kQualified | Multiname::kRuntimeNamespace | Multiname::kRuntimeName
                     | (kind == 0x12 ? Multiname::kAttribute : 0));
        out.setNamespace(nullptr);
        out.setName(nullptr);
        break;
    // Here the name comes before the namespace set, whereas kinds 0x07 and 0x0D store the
    // namespace first.
    case 0x09:
    case 0x0E: {
        out.setFlags(kind == 0x0E ? Multiname::kAttribute : 0);
        out.setName(stringAt(readAbcU32(position)));
        out.setNamespaceSet(namespaceSetAt(int32_t(readAbcU32(position))));
        break;
    }
    case 0x1B:
    case 0x1C:
        out.setFlags(Multiname::kRuntimeName | (kind == 0x1C ? Multiname::kAttribute : 0));
        out.setName(nullptr);
        out.setNamespaceSet(namespaceSetAt(int32_t(readAbcU32(position))));
        break;
    case 0x1D: {
        // The number between generic and parameter is read only to step over it. The generic's
        // name fills out, and the parameter is kept as a multiname index that
        // resolveParameterizedName resolves later.
        const uint32_t generic = readAbcU32(position);
        readAbcU32(position);
        const uint32_t parameter = readAbcU32(position);
        parseMultiname(int32_t(generic), out);
        out.setTypeParameter(parameter);
        break;
    }
    default:
        break;
    }
}

// Accepts only names that are complete in the block: no attribute, no runtime part, a name, and a
// namespace or namespace set. A name that is not qualified passes only when m_native is set. Index
// 0 is refused here, unlike in resolveTypeName.
void PoolObject::parseQName(int32_t index, Multiname& out, Toplevel* toplevel) const
{
    if (index <= 0 || index >= multinameCount())
        indexOutOfRange(toplevel, index, multinameCount());
    parseMultiname(index, out);
    const bool plain = !out.isAttribute() && !out.isRuntime() && out.name()
        && (out.hasNamespaceSet() ? out.namespaceSet() != nullptr : out.singleNamespace() != nullptr);
    if (!plain || (!out.isQualified() && !m_native))
        raiseAbcVerifyError(toplevel, 1033, m_core->internInt(index));
}

// Index 0 is the untyped case and returns null without an error. Other indices give a type or
// raise: 1032 for a bad index, 1014 when nothing is found, 1022 for void where it is not allowed,
// and 1008 from findTraits for an ambiguous name.
Traits* PoolObject::resolveTypeName(int32_t index, Toplevel* toplevel, bool allowVoid)
{
    if (index == 0)
        return nullptr;
    if (index < 0 || index >= multinameCount())
        indexOutOfRange(toplevel, index, multinameCount());
    Multiname name;
    parseMultiname(index, name);
    Traits* found = name.isParameterized() ? resolveParameterizedName(toplevel, name) : findTraits(toplevel, name);
    if (!found)
        raiseAbcVerifyError(toplevel, 1014, name.name() ? name.name() : m_core->internLatin1("*"));
    if (!allowVoid && found->builtinType() == BuiltinType::Void)
        raiseAbcVerifyError(toplevel, 1022);
    return found;
}

// Vector.<T>, the only generic type: its parameter's type is resolved like
// any type name (nested vectors recurse, so the stack is checked).
Traits* PoolObject::resolveParameterizedName(Toplevel* toplevel, const Multiname& name)
{
    Traits* generic = findTraits(toplevel, name);
    if (toplevel)
        m_core->checkStack(toplevel);
    // Parameter index 0 stands for the any type and gives null, which resolveParameterizedType
    // maps to the object vector.
    Traits* parameter = name.typeParameter() ? resolveTypeName(int32_t(name.typeParameter()), toplevel) : nullptr;
    return resolveParameterizedType(generic, parameter);
}

Traits* PoolObject::resolveParameterizedType(Traits* generic, Traits* parameter)
{
    // A null result, for a generic that is missing or is not Vector, becomes error 1014 in
    // resolveTypeName.
    if (!generic || generic->builtinType() != BuiltinType::Vector)
        return nullptr;
    const BuiltinTraits& builtins = m_core->builtinTraits();
    switch (parameter ? parameter->builtinType() : BuiltinType::Any) {
    case BuiltinType::Any: return builtins.instanceTraits(BuiltinType::VectorObject);
    case BuiltinType::Int: return builtins.instanceTraits(BuiltinType::VectorInt);
    case BuiltinType::Uint: return builtins.instanceTraits(BuiltinType::VectorUint);
    case BuiltinType::Number: return builtins.instanceTraits(BuiltinType::VectorDouble);
    default: return vectorInstanceTraitsOf(generic, parameter);
    }
}

Traits* PoolObject::findTraits(Toplevel* toplevel, const Multiname& name)
{
    Namespace* foundNs = nullptr;
    uintptr_t value = m_cachedTraits->getMulti(name, foundNs);
    if (value == 0) {
        value = m_loadedTraits->getMulti(name, foundNs);
        // A single match is copied to the cached table under the namespace it was found in, so the
        // same lookup stops at the first table next time. Ambiguous results and domain hits are
        // not stored.
        if (value != 0 && value != MultinameHashtable::kAmbiguousValue)
            m_cachedTraits->add(name.name(), foundNs, value);
    }
    // Classes of the other blocks of the domain and of its base domains.
    if (value == 0 && m_domain) {
        Traits* traits = DomainLookup::lookupClassByMultiname(this, name);
        value = traits == DomainLookup::ambiguousTraits() ? MultinameHashtable::kAmbiguousValue
                                                          : reinterpret_cast<uintptr_t>(traits);
    }
    if (value == MultinameHashtable::kAmbiguousValue)
        raiseAbcVerifyError(toplevel, 1008, name.name());
    if (value == 0)
        return voidTypeNamed(name);
    return reinterpret_cast<Traits*>(value);
}

// The void type is defined by no block's domain: every other block names it
// as the builtin block does, and finds it here.
Traits* PoolObject::voidTypeNamed(const Multiname& name) const
{
    if (!name.name() || !name.containsAnyPublicNamespace() || !name.name()->equalsLatin1("void"))
        return nullptr;
    return m_core->builtinTraits().instanceTraits(BuiltinType::Void);
}

void PoolObject::initPrecomputedMultinames()
{
    // The table is built at most once per pool. This must come after the multinames are added, as
    // the table is sized from their count, and before precomputedMultiname, which uses the table
    // unchecked.
    if (m_precomputedMultinames)
        return;
    PrecomputedMultinames* table = PrecomputedMultinames::create(m_core->gc(), this, uint32_t(multinameCount()));
    TVgc::GC::writeBarrier(m_core->gc(), this, &m_precomputedMultinames, table);
}

const Multiname* PoolObject::precomputedMultiname(int32_t index) const
{
    return m_precomputedMultinames->at(uint32_t(index));
}

// ---- Default values -------------------------------------------------------------

Atom PoolObject::getDefaultValue(Toplevel* toplevel, int32_t index, uint8_t kind, Traits* type)
{
    // Index 0 means no stored value, whatever the kind: true, false and null constants therefore
    // need a non-zero index, though constantValue does not use it for them.
    if (index == 0)
        return typeDefault(type, m_core->nanAtom());
    Atom value = undefinedAtom;
    const BuiltinType builtin = type ? type->builtinType() : BuiltinType::Any;
    // A double of 2.5 or a string on an int slot raises 1102 with the type's name. With no type
    // every value is valid, so only an unknown kind fails, as 1107.
    if (!constantValue(toplevel, index, kind, value) || !isValidDefaultFor(builtin, value)) {
        if (type)
            raiseAbcVerifyError(toplevel, 1102, type->name());
        raiseAbcVerifyError(toplevel, 1107);
    }
    // A whole double on an int or uint slot is that integer.
    if ((builtin == BuiltinType::Int || builtin == BuiltinType::Uint) && isDoubleAtom(value))
        return intAtom(int64_t(atomDouble(value)));
    return value;
}

Atom PoolObject::typeDefault(Traits* type, Atom nanAtom)
{
    switch (type ? type->builtinType() : BuiltinType::Any) {
    case BuiltinType::Any:
        return undefinedAtom;
    case BuiltinType::Boolean:
        return falseAtom;
    case BuiltinType::Int:
    case BuiltinType::Uint:
        return zeroIntAtom;
    case BuiltinType::Namespace:
        return nullNsAtom;
    case BuiltinType::Number:
        return nanAtom;
    case BuiltinType::String:
        return nullStringAtom;
    default:
        return nullObjectAtom;
    }
}

bool PoolObject::constantValue(Toplevel* toplevel, int32_t index, uint8_t kind, Atom& value)
{
    auto checkIndex = [&](int32_t count) {
        if (index >= count)
            indexOutOfRange(toplevel, index, count);
    };
    if (isNamespaceValueKind(kind)) {
        checkIndex(m_namespaceCount);
        value = namespaceAt(index)->toAtom();
        return true;
    }
    switch (kind) {
    case kUtf8:
        checkIndex(m_stringCount);
        value = getString(index)->toAtom();
        return true;
    case kInt:
        checkIndex(m_intCount);
        value = intAtom(intAt(index));
        return true;
    case kUInt:
        checkIndex(m_uintCount);
        value = intAtom(uintAt(index));
        return true;
    case kDouble:
        checkIndex(m_doubleCount);
        value = doubleAtomAt(index);
        return true;
    case kFalse:
        value = falseAtom;
        return true;
    case kTrue:
        value = trueAtom;
        return true;
    case kNull:
        value = nullObjectAtom;
        return true;
    default:
        return false;
    }
}

bool PoolObject::isValidDefaultFor(BuiltinType type, Atom value)
{
    switch (type) {
    case BuiltinType::Any:
        return true;
    case BuiltinType::Boolean:
        return isBooleanAtom(value);
    case BuiltinType::Int:
        return holdsInt32(value);
    case BuiltinType::Uint:
        return holdsUint32(value);
    case BuiltinType::Number:
        return isNumberAtom(value);
    case BuiltinType::Object:
        return value != undefinedAtom;
    case BuiltinType::Namespace:
        return isNamespaceAtom(value) || isNull(value);
    case BuiltinType::String:
        return isStringAtom(value) || isNull(value);
    default:
        // The pool has no constants for other class types, so null is the only default they
        // accept.
        return isNull(value);
    }
}

void PoolObject::indexOutOfRange(Toplevel* toplevel, int32_t index, int32_t count) const
{
    raiseAbcVerifyError(toplevel, 1032, m_core->internInt(index), m_core->internInt(count));
}

// ---- Metadata ---------------------------------------------------------------------

bool PoolObject::metadataHasName(const uint8_t* position, String* name)
{
    // The position leads to a count followed by that many metadata indices; each metadata entry
    // begins with the string index of its name.
    const uint32_t count = readAbcU32(position);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t index = readAbcU32(position);
        // An index past the metadata ends the search instead of raising.
        if (index >= uint32_t(m_metadataCount))
            return false;
        const uint8_t* entry = metadataAt(int32_t(index));
        const uint32_t nameIndex = readAbcU32(entry);
        // Names are compared by pointer, which works because getString returns interned strings;
        // the name passed in must be interned too. Name index 0 never matches.
        if (nameIndex > 0 && nameIndex < uint32_t(m_stringCount) && getString(int32_t(nameIndex)) == name)
            return true;
    }
    return false;
}

} // namespace razuvez
