#pragma once

// Turns one ABC block into a PoolObject in a single forward pass, checking
// every index, count and length against the block as it goes. Every refusal
// is a VerifyError raised through the toplevel of the load, a long jump that
// runs no destructors: the reader holds nothing but collector memory. A
// 24-byte stub (version word 0 and a 20-byte identity) stands for the block
// of the compiled-code record with that identity.

#include <cstdint>

#include "vm/abc/AbcCursor.h"
#include "vm/gc/GCList.h"

namespace razuvez {

class AbcByteSource;
class Domain;
class MethodInfo;
class Multiname;
class Namespace;
class NativeAbcLoader;
class PoolObject;
class String;
class Toplevel;
class Traits;
class VmCore;
enum class TraitsPosType : uint8_t;

class AbcReader {
public:
    static constexpr uint32_t kVersion46_16 = 0x002E0010;
    static constexpr uint32_t kVersion47_12 = 0x002F000C;
    static constexpr uint32_t kStubVersion = 0;
    static constexpr uint32_t kStubLength = 24;

    // loader: the compiled-code record and native bindings of a builtin or
    // API block, or null for a movie's block, which must then be a stub.
    // toplevel: where errors are raised; null only for trusted blocks, whose
    // corruption stops the process.
    static PoolObject* parse(VmCore* core, AbcByteSource* source, Toplevel* toplevel, Domain* domain,
                             NativeAbcLoader* loader, int32_t apiVersion);

private:
    // What a traits list describes: the arguments of parseTraits.
    struct TraitsOwner;

    AbcReader(VmCore* core, AbcByteSource* source, Toplevel* toplevel, Domain* domain, NativeAbcLoader* loader);

    static PoolObject* parseStub(VmCore* core, AbcByteSource* source, Toplevel* toplevel, Domain* domain,
                                 int32_t apiVersion);
    PoolObject* parseBlock(int32_t apiVersion);

    // ---- Constant pools ----------------------------------------------------------
    void parseConstantPools(int32_t apiVersion);
    void parseNumberPools();
    void parseStringPool();
    bool readStrings(uint32_t count);
    void parseNamespacePool();
    Namespace* readNamespace(int32_t index);
    void parseNamespaceSetPool();
    void parseMultinamePool();
    void checkMultiname(int32_t index);
    void checkTypeNameChains();

    // ---- Definitions -------------------------------------------------------------
    void parseMethodInfos();
    MethodInfo* readMethodInfo(uint32_t index);
    void skipOptionsAndNames(uint32_t paramCount, uint8_t flags);
    void parseMetadata();
    void parseInstanceInfos();
    void parseInstanceInfo(uint32_t index);
    Traits* resolveBase(uint32_t superIndex, String* className);
    void checkInterfaces(String* className);
    // The native size of the nearest ancestor larger than a plain object.
    static uint16_t instanceSize(Traits* base);
    void parseClassInfos();
    void parseScriptInfos();
    void parseMethodBodies();
    void parseMethodBody();
    void readExceptions(MethodInfo* method);
    void parseActivation(MethodInfo* method, const uint8_t* bodyStart);

    // ---- Traits lists ------------------------------------------------------------
    Traits* parseTraits(const TraitsOwner& owner);
    void parseTrait(const TraitsOwner& owner, TVgc::GCList<MethodInfo>& methods);
    void parseClassTrait(const TraitsOwner& owner, uint8_t tag);
    void parseMethodTrait(const TraitsOwner& owner, uint8_t tag, TVgc::GCList<MethodInfo>& methods);
    // The position of the trait's metadata list, or null without one.
    const uint8_t* readTraitMetadata(uint8_t tag);
    void applyTraitMetadata(MethodInfo* method, const uint8_t* metadata);
    void parseExecPolicy(MethodInfo* method, uint32_t metadataIndex);
    void bindInitializer(MethodInfo* init, Traits* traits);
    MethodInfo* checkedMethod(uint32_t index);
    Namespace* definingNamespace(const Multiname& name);

    // ---- Reading: a read past the end of the block is 1107 ----------------------
    uint8_t readByte();
    uint32_t readU30();
    uint32_t readU32();
    double readDouble();
    // A u30 count whose entries take at least a byte each.
    uint32_t readCount();
    const uint8_t* skipBytes(uint32_t length);
    // 1032 unless index < count.
    void checkIndex(uint32_t index, int32_t count);
    // The same for an index whose 0 means "none" or "any".
    void checkOptionalIndex(uint32_t index, int32_t count);

    [[noreturn]] void fail(int32_t id, String* arg1 = nullptr, String* arg2 = nullptr);
    [[noreturn]] void corrupt() { fail(kCorruptId); }
    String* text(int32_t value);
    String* methodText(const MethodInfo* method);

    static constexpr int32_t kCorruptId = 1107;

    VmCore* const m_core;
    AbcByteSource* const m_source;
    Toplevel* const m_toplevel;
    Domain* const m_domain;
    NativeAbcLoader* const m_loader;
    PoolObject* m_pool = nullptr;
    const uint8_t* const m_start;
    AbcCursor m_cursor;
    uint32_t m_multinameCount = 0;
    uint32_t m_methodCount = 0;
    uint32_t m_classCount = 0;
    // The instance traits by class index, until the class infos take them.
    TVgc::GCList<Traits> m_instances;
    // While a script's traits are read: its initialiser, which the domain
    // records as the definer of each name the script defines.
    MethodInfo* m_definingScript = nullptr;
    String* const m_execPolicyName;
    String* const m_needsDxnsName;
    String* const m_osrName;
};

} // namespace razuvez
