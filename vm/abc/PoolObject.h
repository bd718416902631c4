#pragma once

// Everything one loaded ABC block defines: its constant pools, the MethodInfo
// of every method, the class, instance and script traits, and the names it
// defines. The reader fills it in one pass; afterwards it answers lookups by
// index. Strings and multinames are decoded lazily, straight from the ABC
// bytes, on first use.

#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/gc/DataList.h"
#include "vm/gc/GCList.h"
#include "vm/gc/GCTraceableObject.h"
#include "vm/gc/RCList.h"
#include "vm/gc/UnmanagedPointerList.h"

namespace razuvez {

class AbcByteSource;
class Domain;
class MethodInfo;
class Multiname;
class MultinameHashtable;
class Namespace;
class NamespaceSet;
class PoolStringTable;
class PrecomputedMultinames;
class String;
class Toplevel;
class Traits;
class VmCore;
enum class BuiltinType : uint8_t;
struct CompiledAbcRecord;


class PoolObject : public TVgc::GCTraceableObject {
public:
    // API version of the builtin and API blocks.
    static constexpr int32_t kNativeApiVersion = 66;

    // poolsStart: the first byte after the version word.
    static PoolObject* create(VmCore* core, AbcByteSource* source, const uint8_t* poolsStart, int32_t apiVersion);
    ~PoolObject() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    VmCore* core() const { return m_core; }
    AbcByteSource* byteSource() const { return m_source; }
    const uint8_t* poolsStart() const { return m_poolsStart; }
    const uint8_t* abcStart() const;
    const uint8_t* abcEnd() const;
    uint32_t versionWord() const { return m_versionWord; }
    int32_t apiVersion() const { return m_apiVersion; }
    Domain* domain() const { return m_domain; }
    void setDomain(Domain* domain) { m_domain = domain; }

    // The record the block came from; the pool joins its list of pools.
    const CompiledAbcRecord* record() const { return m_record; }
    void setRecord(const CompiledAbcRecord* record);
    // The loader bound at least one native method.
    bool isNative() const { return m_native; }
    void setNative(bool native) { m_native = native; }
    // Core-wide number of the first method; -1 until the load succeeds.
    int32_t methodIdBase() const { return m_methodIdBase; }
    void setMethodIdBase(int32_t base) { m_methodIdBase = base; }

    // ---- Constant pools --------------------------------------------------------
    // Index 0 of every pool is its default entry; counts are at least 1 once
    // the pool has been read, except the metadata count.

    int32_t intCount() const { return m_intCount; }
    int32_t uintCount() const { return m_uintCount; }
    int32_t doubleCount() const { return m_doubleCount; }
    int32_t stringCount() const { return m_stringCount; }
    int32_t namespaceCount() const { return m_namespaceCount; }
    int32_t namespaceSetCount() const { return m_namespaceSetCount; }
    int32_t multinameCount() const { return int32_t(m_multinameOffsets.length()); }
    int32_t metadataCount() const { return m_metadataCount; }
    int32_t methodCount() const { return int32_t(m_methods.length()); }
    int32_t classCount() const { return int32_t(m_classes.length()); }
    int32_t scriptCount() const { return int32_t(m_scripts.length()); }

    int32_t intAt(int32_t index) const { return m_integers.get(uint32_t(index)); }
    uint32_t uintAt(int32_t index) const { return m_unsigneds.get(uint32_t(index)); }
    // The boxed double as an atom; entry 0 is the core's NaN.
    Atom doubleAtomAt(int32_t index) const;
    Namespace* namespaceAt(int32_t index) const { return m_namespaces.get(uint32_t(index)); }
    NamespaceSet* namespaceSetAt(int32_t index) const { return m_namespaceSets.get(uint32_t(index)); }
    MethodInfo* methodAt(int32_t index) const { return m_methods.get(uint32_t(index)); }
    // Class traits by class index; null for a class not read yet.
    Traits* classAt(int32_t index) const { return m_classes.get(uint32_t(index)); }
    Traits* scriptAt(int32_t index) const { return m_scripts.get(uint32_t(index)); }
    // Position of a metadata entry in the block.
    const uint8_t* metadataAt(int32_t index) const { return m_metadataPositions.get(uint32_t(index)); }

    // The string at 0 <= index < stringCount, interned on first use; the same
    // index always gives the same String.
    String* getString(int32_t index);
    // Whether a word of the string table is a String rather than a position
    // in the block's string bytes (or null).
    bool holdsStringObject(uintptr_t word) const;

    // ---- Multinames ------------------------------------------------------------

    // Decodes the multiname at index, 0 < index < multinameCount.
    void parseMultiname(int32_t index, Multiname& out) const;
    // The multiname at index, which must be a plain qualified name (1032, 1033).
    void parseQName(int32_t index, Multiname& out, Toplevel* toplevel) const;
    // The traits a type name names, or null for "*" (index 0). Unknown names
    // raise 1014, void where not allowed 1022, an index out of range 1032.
    Traits* resolveTypeName(int32_t index, Toplevel* toplevel, bool allowVoid = false);
    // The decoded multinames that compiled code addresses; built once.
    void initPrecomputedMultinames();
    const Multiname* precomputedMultiname(int32_t index) const;

    // ---- Default values --------------------------------------------------------

    // The value of a slot or an optional parameter of the given type (null for
    // "*"): index 0 gives the type's default; a value the type cannot hold
    // raises 1102 (1107 without a type).
    Atom getDefaultValue(Toplevel* toplevel, int32_t index, uint8_t kind, Traits* type);
    static bool isValidDefaultFor(BuiltinType type, Atom value);

    // ---- Metadata ----------------------------------------------------------------

    // Whether a trait's metadata list (count, then indexes) names an entry
    // whose name is the interned string.
    bool metadataHasName(const uint8_t* position, String* name);

    // ---- Filled by the reader ----------------------------------------------------

    // Entry 0 first: 0, 0 and the core's NaN box.
    void addInteger(int32_t value) { m_integers.add(value); }
    void addUnsigned(uint32_t value) { m_unsigneds.add(value); }
    void addDouble(Atom boxed);
    void setNumberCounts(int32_t intCount, int32_t uintCount, int32_t doubleCount);
    // One word per string index (count 0 taken as 1); word 0 is the empty string.
    void allocStringTable(int32_t count);
    // Word i points at the length prefix of string i inside [spanStart, spanEnd).
    void setStringPosition(int32_t index, const uint8_t* lengthPrefix);
    void setStringSpan(const uint8_t* start, const uint8_t* end);
    void clearStringTable();
    void addNamespace(Namespace* ns);
    void setNamespaceCount(int32_t count) { m_namespaceCount = count; }
    void addNamespaceSet(NamespaceSet* set) { m_namespaceSets.add(set); }
    void setNamespaceSetCount(int32_t count) { m_namespaceSetCount = count; }
    void addMultinameOffset(uint32_t offset) { m_multinameOffsets.add(offset); }
    // Offset of a multiname entry from the start of the pools.
    uint32_t multinameOffset(int32_t index) const { return m_multinameOffsets.get(uint32_t(index)); }
    void setMethodCount(int32_t count);
    void setMethod(int32_t index, MethodInfo* method) { m_methods.set(uint32_t(index), method); }
    void setMetadataCount(int32_t count) { m_metadataCount = count; }
    void addMetadataPosition(const uint8_t* position) { m_metadataPositions.add(position); }
    void setClassCount(int32_t count);
    void setClass(int32_t index, Traits* traits) { m_classes.set(uint32_t(index), traits); }
    void addScript(Traits* traits) { m_scripts.add(traits); }

    // ---- Names the block defines -------------------------------------------------

    // The instance traits of the block's classes by namespace and name.
    MultinameHashtable* loadedTraits() const { return m_loadedTraits; }
    // Traits this block's names were found to denote elsewhere.
    MultinameHashtable* cachedTraits() const { return m_cachedTraits; }

private:
    PoolObject(VmCore* core, AbcByteSource* source, const uint8_t* poolsStart, int32_t apiVersion);

    Traits* findTraits(Toplevel* toplevel, const Multiname& name);
    Traits* resolveParameterizedName(Toplevel* toplevel, const Multiname& name);
    // The instantiation of the generic type over the parameter (null for
    // "*"); null when the generic is not Vector.
    Traits* resolveParameterizedType(Traits* generic, Traits* parameter);
    Traits* voidTypeNamed(const Multiname& name) const;
    // The constant of a default value; false for a kind that names none.
    bool constantValue(Toplevel* toplevel, int32_t index, uint8_t kind, Atom& value);
    static Atom typeDefault(Traits* type, Atom nanAtom);
    [[noreturn]] void indexOutOfRange(Toplevel* toplevel, int32_t index, int32_t count) const;

    VmCore* const m_core;
    TVgc::DataList<int32_t> m_integers;
    TVgc::DataList<uint32_t> m_unsigneds;
    TVgc::GCList<double> m_doubles;
    TVgc::RCList<Namespace> m_namespaces;
    TVgc::GCList<NamespaceSet> m_namespaceSets;
    TVgc::DataList<uint32_t> m_multinameOffsets;
    TVgc::UnmanagedPointerList<const uint8_t> m_metadataPositions;
    Domain* m_domain = nullptr;
    int32_t m_metadataCount = 0;
    int32_t m_intCount = 0;
    int32_t m_uintCount = 0;
    int32_t m_doubleCount = 0;
    int32_t m_stringCount = 0;
    int32_t m_namespaceCount = 0;
    int32_t m_namespaceSetCount = 0;
    PrecomputedMultinames* m_precomputedMultinames = nullptr;
    uint32_t m_versionWord;
    AbcByteSource* const m_source;
    const uint8_t* const m_poolsStart;
    const uint8_t* m_stringSpanStart = nullptr;
    const uint8_t* m_stringSpanEnd = nullptr;
    PoolStringTable* m_stringTable = nullptr;
    MultinameHashtable* m_loadedTraits;
    MultinameHashtable* m_cachedTraits;
    TVgc::GCList<Traits> m_classes;
    TVgc::GCList<Traits> m_scripts;
    TVgc::GCList<MethodInfo> m_methods;
    const int32_t m_apiVersion;
    int32_t m_methodIdBase = -1;
    const CompiledAbcRecord* m_record = nullptr;
    bool m_native = false;
};

} // namespace razuvez
