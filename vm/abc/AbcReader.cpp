/*
 * Turns the bytes of an ABC block into a pool, checking counts, indices and lengths as it goes.
 * parse checks the version word and reads the block or, without a loader, lets parseStub find the
 * compiled block and call parse again with one. The sections share one cursor that moves forward,
 * and the constant pools come first because later entries refer to them by index. Errors leave
 * through corrupt, fail or raiseAbcVerifyError, and the code after such a call counts on it not
 * returning.
 */
#include "vm/abc/AbcReader.h"

#include <cstring>

#include "vm/abc/AbcByteSource.h"
#include "vm/abc/AbcData.h"
#include "vm/abc/AbcVerifyError.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/abc/NativeAbcLoader.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/core/Namespace.h"
#include "vm/core/NamespaceSet.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/gc/BitSet.h"

namespace razuvez {

namespace {

enum NamespaceKindByte : uint8_t {
    kPrivateNs = 0x05,
    kNamespace = 0x08,
    kPackageNamespace = 0x16,
    kPackageInternalNs = 0x17,
    kProtectedNamespace = 0x18,
    kExplicitNamespace = 0x19,
    kStaticProtectedNs = 0x1A,
};

enum MultinameKindByte : uint8_t {
    kQName = 0x07,
    kQNameA = 0x0D,
    kRTQName = 0x0F,
    kRTQNameA = 0x10,
    kRTQNameL = 0x11,
    kRTQNameLA = 0x12,
    kMultiname = 0x09,
    kMultinameA = 0x0E,
    kMultinameL = 0x1B,
    kMultinameLA = 0x1C,
    kTypeName = 0x1D,
};

uint32_t readWord(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// The public kinds 0x08 and 0x16 come out of the default. It would also take private and unknown
// bytes, so readNamespace deals with those before it calls this.
Namespace::Kind namespaceKindOf(uint8_t kindByte)
{
    switch (kindByte) {
    case kPackageInternalNs:
        return Namespace::kPackageInternal;
    case kProtectedNamespace:
        return Namespace::kProtected;
    case kExplicitNamespace:
        return Namespace::kExplicit;
    case kStaticProtectedNs:
        return Namespace::kStaticProtected;
    default:
        return Namespace::kPublic;
    }
}

} // namespace

AbcReader::AbcReader(VmCore* core, AbcByteSource* source, Toplevel* toplevel, Domain* domain,
                     NativeAbcLoader* loader)
    : m_core(core),
      m_source(source),
      m_toplevel(toplevel),
      m_domain(domain),
      m_loader(loader),
      m_start(source->bytes()),
      m_cursor(source->bytes() + 4, source->end()),
      m_instances(core->gc(), 0),
      m_execPolicyName(core->internLatin1("ExecPolicy")),
      m_needsDxnsName(core->internLatin1("NeedsDxns")),
      m_osrName(core->internLatin1("OSR"))
{
}

// With a loader the block itself is read. Without one the source must be a stub, and a full block
// is refused as corrupt even though its version passes the test here.
PoolObject* AbcReader::parse(VmCore* core, AbcByteSource* source, Toplevel* toplevel, Domain* domain,
                             NativeAbcLoader* loader, int32_t apiVersion)
{
    if (source->length() < 4)
        raiseAbcVerifyError(toplevel, kCorruptId);
    const uint32_t version = readWord(source->bytes());
    if (version != kVersion46_16 && version != kVersion47_12 && version != kStubVersion)
        raiseAbcVerifyError(toplevel, 1042, core->internInt(int32_t(version >> 16)),
                            core->internInt(int32_t(version & 0xFFFF)));
    if (core->isVerbose(VmCore::kVerboseParse)) {
        core->console().writeString("major=").writeInt(int32_t(version >> 16)).writeString(" minor=");
        core->console().writeInt(int32_t(version & 0xFFFF)).writeChar('\n');
    }
    if (!loader)
        return parseStub(core, source, toplevel, domain, apiVersion);
    AbcReader reader(core, source, toplevel, domain, loader);
    PoolObject* pool = reader.parseBlock(apiVersion);
    // Method ids are taken only once the whole block has been read, so a refused block uses none
    // up.
    pool->setMethodIdBase(core->takeMethodIds(pool->methodCount()));
    return pool;
}

PoolObject* AbcReader::parseStub(VmCore* core, AbcByteSource* source, Toplevel* toplevel, Domain* domain,
                                 int32_t apiVersion)
{
    const CompiledAbcRecord* record = nullptr;
    if (source->length() == kStubLength && readWord(source->bytes()) == kStubVersion)
        record = kCompiledAbcRecords.findByIdentity(source->bytes() + 4);
    if (!record)
        raiseAbcVerifyError(toplevel, kCorruptId);
    AbcByteSource* block = AbcByteSource::create(core->gc(), record->abcBytes, uint32_t(record->abcLength));
    // This loader ends the recursion, as parse turns to parseStub only when it has none. It lives
    // on the stack of this call, so nothing may keep a pointer to it afterwards.
    NativeAbcLoader loader(core, nullptr, record, 0, 0);
    return parse(core, block, toplevel, domain, &loader, apiVersion);
}

PoolObject* AbcReader::parseBlock(int32_t apiVersion)
{
    parseConstantPools(apiVersion);
    parseMethodInfos();
    parseMetadata();
    parseInstanceInfos();
    // The block that defines Object is the builtin block, whose types the
    // core knows by code from here on.
    const bool builtinBlock =
        m_pool->isNative() && m_core->objectTraits() && m_core->objectTraits()->pool() == m_pool;
    if (builtinBlock)
        m_core->builtinTraits().initInstanceTypes(m_pool);
    parseClassInfos();
    if (builtinBlock)
        m_core->builtinTraits().initClassTypes(m_pool);
    parseScriptInfos();
    parseMethodBodies();
    return m_pool;
}

// ---- Reading ----------------------------------------------------------------------

uint8_t AbcReader::readByte()
{
    uint8_t value;
    if (!m_cursor.readByte(value))
        corrupt();
    return value;
}

uint32_t AbcReader::readU30()
{
    uint32_t value;
    if (!m_cursor.readU30(value))
        corrupt();
    return value;
}

uint32_t AbcReader::readU32()
{
    uint32_t value;
    if (!m_cursor.readU32(value))
        corrupt();
    return value;
}

double AbcReader::readDouble()
{
    double value;
    if (!m_cursor.readDouble(value))
        corrupt();
    return value;
}

// Bounds a table's size by the bytes that remain: with 10 bytes left a count of 1000 is refused
// here, before a caller allocates for it. readU30 keeps the count below 2^30, so the callers'
// casts to int32_t lose nothing.
uint32_t AbcReader::readCount()
{
    const uint32_t count = readU30();
    if (count > m_cursor.bytesLeft())
        corrupt();
    return count;
}

const uint8_t* AbcReader::skipBytes(uint32_t length)
{
    const uint8_t* start;
    if (!m_cursor.skip(length, start))
        corrupt();
    return start;
}

// Accepts 0 to count - 1. Index 0 thus passes in a filled table, and callers for which entry 0 is
// no valid choice must test for it themselves.
void AbcReader::checkIndex(uint32_t index, int32_t count)
{
    if (index >= uint32_t(count))
        fail(1032, text(int32_t(index)), text(count));
}

void AbcReader::checkOptionalIndex(uint32_t index, int32_t count)
{
    if (index != 0)
        checkIndex(index, count);
}

void AbcReader::fail(int32_t id, String* arg1, String* arg2)
{
    raiseAbcVerifyError(m_toplevel, id, arg1, arg2);
}

String* AbcReader::text(int32_t value)
{
    return m_core->internInt(value);
}

// ---- Constant pools ---------------------------------------------------------------

void AbcReader::parseConstantPools(int32_t apiVersion)
{
    m_pool = PoolObject::create(m_core, m_source, m_start + 4, apiVersion);
    m_pool->setDomain(m_domain);
    // Must be set before the namespace pool is read, since readNamespace picks API versions by it.
    m_pool->setNative(m_loader->bindsNativeMethods());
    m_pool->setRecord(m_loader->record());
    parseNumberPools();
    parseStringPool();
    parseNamespacePool();
    parseNamespaceSetPool();
    parseMultinamePool();
    checkTypeNameChains();
}

void AbcReader::parseNumberPools()
{
    // A stored count includes entry 0, which has no bytes in the block: a count of 3 is followed
    // by two values, and 0 and 1 both by none. Entry 0 is added by hand in each pool.
    const uint32_t intCount = readCount();
    m_pool->addInteger(0);
    for (uint32_t i = 1; i < intCount; ++i)
        m_pool->addInteger(int32_t(readU32()));

    const uint32_t uintCount = readCount();
    m_pool->addUnsigned(0);
    for (uint32_t i = 1; i < uintCount; ++i)
        m_pool->addUnsigned(readU32());

    const uint32_t doubleCount = readCount();
    m_pool->addDouble(m_core->nanAtom());
    for (uint32_t i = 1; i < doubleCount; ++i)
        m_pool->addDouble(boxDouble(m_core->gc(), readDouble()));
    m_pool->setNumberCounts(int32_t(intCount), int32_t(uintCount), int32_t(doubleCount));
}

void AbcReader::parseStringPool()
{
    const uint32_t count = readCount();
    m_pool->allocStringTable(int32_t(count));
    if (!readStrings(count)) {
        // Done before the error leaves, so that the pool does not keep a table with only some
        // positions set.
        m_pool->clearStringTable();
        corrupt();
    }
}

// Answers false instead of raising, so that parseStringPool can clear the table first. That is why
// it uses m_cursor directly and not readU30 and skipBytes, which would raise.
bool AbcReader::readStrings(uint32_t count)
{
    // Until the last string is read, the whole rest of the block counts as
    // string bytes, so that no recorded position is ever taken for a String.
    const uint8_t* first = m_cursor.position();
    m_pool->setStringSpan(first, m_cursor.end());
    for (uint32_t i = 1; i < count; ++i) {
        const uint8_t* lengthPrefix = m_cursor.position();
        uint32_t length;
        const uint8_t* bytes;
        if (!m_cursor.readU30(length) || !m_cursor.skip(length, bytes))
            return false;
        // Recorded only after the length and all the bytes proved to lie in the block, so a later
        // read from the prefix can do without bounds checks.
        m_pool->setStringPosition(int32_t(i), lengthPrefix);
    }
    m_pool->setStringSpan(first, m_cursor.position());
    return true;
}

void AbcReader::parseNamespacePool()
{
    const uint32_t count = readCount();
    m_pool->setNamespaceCount(int32_t(count));
    m_pool->addNamespace(nullptr);
    for (uint32_t i = 1; i < count; ++i)
        m_pool->addNamespace(readNamespace(int32_t(i)));
}

Namespace* AbcReader::readNamespace(int32_t index)
{
    const uint8_t kindByte = readByte();
    const uint32_t uriIndex = readU30();
    checkIndex(uriIndex, m_pool->stringCount());
    switch (kindByte) {
    case kPrivateNs: {
        // Private namespaces skip internNamespace, so two entries with the same URI are not merged
        // here. URI index 0 becomes the empty string.
        String* uri = uriIndex ? m_pool->getString(int32_t(uriIndex)) : m_core->emptyString();
        return Namespace::create(m_core->gc(), nullStringAtom, uri, Namespace::kPrivate, 0);
    }
    case kNamespace:
    case kPackageNamespace:
    case kPackageInternalNs:
    case kProtectedNamespace:
    case kExplicitNamespace:
    case kStaticProtectedNs:
        break;
    default:
        fail(1033, text(index));
    }
    const Namespace::Kind kind = namespaceKindOf(kindByte);
    // For the other kinds URI index 0 gives undefinedAtom, not an empty string, and no API version
    // is worked out.
    if (uriIndex == 0)
        return m_core->internNamespace(m_core->newNamespaceFromUri(undefinedAtom, kind));
    String* uri = m_pool->getString(int32_t(uriIndex));
    int32_t markedVersion = 0;
    const bool marked = m_core->stripApiVersionMark(uri, markedVersion);
    // The mark's version stands for kinds other than public. A public namespace takes the pool's
    // version when the block is not native, whatever its mark says. In a native block a marked URI
    // keeps its mark, and an unmarked one gets kNativeApiVersion if the URI is versioned.
    int32_t apiIndex = markedVersion;
    if (kind == Namespace::kPublic) {
        if (!m_pool->isNative())
            apiIndex = m_pool->apiVersion();
        else if (!marked && m_core->isVersionedUri(uri))
            apiIndex = PoolObject::kNativeApiVersion;
    }
    return m_core->internNamespace(m_core->newNamespace(uri, kind, apiIndex));
}

void AbcReader::parseNamespaceSetPool()
{
    const uint32_t count = readCount();
    m_pool->setNamespaceSetCount(int32_t(count));
    m_pool->addNamespaceSet(nullptr);
    for (uint32_t i = 1; i < count; ++i) {
        // Each member takes a byte at least: a larger count cannot be honest,
        // and must not become a huge allocation.
        const uint32_t members = readCount();
        NamespaceSet* set = NamespaceSet::create(m_core->gc(), int32_t(members));
        for (uint32_t j = 0; j < members; ++j) {
            const uint32_t nsIndex = readU30();
            // Entry 0 is the null placeholder and would pass checkIndex, so it is refused
            // separately.
            if (nsIndex == 0)
                fail(1080);
            checkIndex(nsIndex, m_pool->namespaceCount());
            set->setAt(int32_t(j), m_pool->namespaceAt(int32_t(nsIndex)));
        }
        m_pool->addNamespaceSet(set);
    }
}

void AbcReader::parseMultinamePool()
{
    // Kept in a member because a type name may refer to entries further on: checkMultiname
    // compares with the full count, not with the entries read so far.
    m_multinameCount = readCount();
    m_pool->addMultinameOffset(0);
    for (uint32_t i = 1; i < m_multinameCount; ++i) {
        m_pool->addMultinameOffset(uint32_t(m_cursor.position() - m_pool->poolsStart()));
        checkMultiname(int32_t(i));
    }
}

// Checks one entry and leaves the cursor at the next, so each case must read exactly the fields
// its kind stores, in their order: a QName has the namespace before the name, a Multiname the name
// before the set.
void AbcReader::checkMultiname(int32_t index)
{
    const uint8_t kind = readByte();
    auto checkNamespaceSet = [&]() {
        const uint32_t set = readU30();
        checkIndex(set, m_pool->namespaceSetCount());
        // checkIndex lets 0 through, but a set is required here, so 0 fails with the same error
        // id.
        if (set == 0)
            fail(1032, text(0), text(m_pool->namespaceSetCount()));
    };
    switch (kind) {
    case kQName:
    case kQNameA:
        checkOptionalIndex(readU30(), m_pool->namespaceCount());
        checkOptionalIndex(readU30(), m_pool->stringCount());
        break;
    case kRTQName:
    case kRTQNameA:
        checkOptionalIndex(readU30(), m_pool->stringCount());
        break;
    case kRTQNameL:
    case kRTQNameLA:
        break;
    case kMultiname:
    case kMultinameA:
        checkOptionalIndex(readU30(), m_pool->stringCount());
        checkNamespaceSet();
        break;
    case kMultinameL:
    case kMultinameLA:
        checkNamespaceSet();
        break;
    case kTypeName: {
        const uint32_t generic = readU30();
        if (generic == 0)
            fail(1032, text(0), text(int32_t(m_multinameCount)));
        checkIndex(generic, int32_t(m_multinameCount));
        // Exactly one type parameter is accepted. Its index may be 0, unlike the generic's, and
        // checkTypeNameChains treats that 0 as the end of a chain.
        if (readU30() != 1)
            corrupt();
        checkIndex(readU30(), int32_t(m_multinameCount));
        break;
    }
    default:
        fail(1033, text(index));
    }
}

// Refuses type names that reach themselves through their parameters. If 5 has parameter 7 and 7
// has the plain name 3, the walk from 5 marks 5 and 7, stops at 3 and then finishes both, so the
// later start at 7 is skipped. If 7 has parameter 5 instead, the walk meets 5 again and the block
// is corrupt.
void AbcReader::checkTypeNameChains()
{
    // Each entry is walked once: a walk stops at an entry known to end well,
    // and meeting an entry of the walk itself is a cycle.
    const uint8_t* poolsStart = m_pool->poolsStart();
    // Reads without bounds checks, which is possible only because parseMultinamePool has already
    // checked the entries. False means that a chain ends here, at index 0 or at another kind.
    auto typeNameAt = [&](uint32_t index, uint32_t& generic, uint32_t& parameter) {
        if (index == 0)
            return false;
        const uint8_t* entry = poolsStart + m_pool->multinameOffset(int32_t(index));
        if (*entry++ != kTypeName)
            return false;
        generic = readAbcU32(entry);
        readAbcU32(entry);
        parameter = readAbcU32(entry);
        return true;
    };
    TVgc::BitSet finished;
    // Not cleared between walks: the entries of earlier walks are finished as well, and the loop
    // below stops at those before it looks here.
    TVgc::BitSet onWalk;
    uint32_t generic;
    uint32_t parameter;
    uint32_t unused;
    for (uint32_t start = 1; start < m_multinameCount; ++start) {
        if (finished.get(start) || !typeNameAt(start, generic, parameter))
            continue;
        for (uint32_t index = start; !finished.get(index) && typeNameAt(index, generic, parameter);
             index = parameter) {
            // A generic that is itself a type name is refused too, so chains can grow only through
            // the parameter.
            if (onWalk.get(index) || typeNameAt(generic, unused, unused))
                corrupt();
            onWalk.set(index);
        }
        for (uint32_t index = start; onWalk.get(index) && !finished.get(index); index = parameter) {
            finished.set(index);
            // Reads the parameter again, because the first loop has overwritten it with those of
            // later entries.
            typeNameAt(index, generic, parameter);
        }
    }
}

} // namespace razuvez
