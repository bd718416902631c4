#pragma once

// The static record that ties one ABC block to the machine code compiled
// ahead of time from it: the block, one code pointer per method, the flag and
// activation tables, and, filled at run time, the pool each core made from
// the block. DoABC stubs name a record by its 20-byte identity.

#include <cstdint>

namespace razuvez {

class PoolObject;
class VmCore;

// One entry per ABC method: the compiled code, or null for a method bound to
// a native handler or without a body.
using CompiledMethodTable = const void* const*;

struct CompiledActivationEntry {
    int32_t methodId;
    int32_t reserved;
    const void* initializerCode;
};

// The debug table of a record: one entry per method, which an attached
// debugger reads in place of debug opcodes.
struct CompiledDebugEntry {
    int32_t localCount;
    int32_t scopeDepth;
    // String pool index of the source file's name; 0 for none.
    int32_t fileName;
    int32_t reserved0;
    // One string pool index per local; 0 for an unnamed one.
    const int32_t* localNames;
    int32_t lineCount;
    int32_t reserved1;
    const int32_t* lines;
};

static_assert(sizeof(CompiledDebugEntry) == 40, "debug entries are laid out as the compiled code expects them");

struct PoolCorePair {
    PoolObject* pool;
    VmCore* core;
};

// The pools made from a record, shared by every core of the process (workers
// load on their own threads), so every access takes one process-wide lock.
// Laid out as a begin, end and capacity-end triple so that records stay
// constant-initialised static data.
struct PoolsByCore {
    PoolCorePair* begin;
    PoolCorePair* end;
    PoolCorePair* capacityEnd;

    void add(PoolObject* pool, VmCore* core);
    // The pool that the core made last from the record, or null.
    PoolObject* poolFor(const VmCore* core) const;
    // A pool being destroyed leaves the list, so no pair outlives its pool.
    void remove(const PoolObject* pool);
    uint32_t size() const;
};

struct CompiledAbcRecord {
    static constexpr uint32_t kIdentityLength = 20;

    uint8_t identity[kIdentityLength];
    uint32_t reserved0;
    const uint8_t* abcBytes;
    uint64_t abcLength;
    // methodCount entries, or null.
    const CompiledDebugEntry* debugTable;
    CompiledMethodTable compiledMethods;
    uint64_t methodCount;
    const uint32_t* methodFlags;
    uint64_t reserved1[2];
    const CompiledActivationEntry* activations;
    uint64_t reserved2[4];
    // Filled at run time; the rest of the record is constant.
    mutable PoolsByCore poolsByCore;
    const char* name;

    // The code of the method, or null.
    const void* compiledCode(uint32_t methodIndex) const
    {
        return methodIndex < uint32_t(methodCount) && compiledMethods ? compiledMethods[methodIndex] : nullptr;
    }
    // A positive entry in the per-method flag table.
    bool hasMethodFlagEntry(uint32_t methodIndex) const
    {
        return methodIndex < uint32_t(methodCount) && methodFlags && int32_t(methodFlags[methodIndex]) > 0;
    }
};

static_assert(sizeof(CompiledAbcRecord) == 160, "records are laid out as the compiled code expects them");

// The records that DoABC stubs may name, searched first to last. The
// application installs its list before the first movie loads; the builtin
// and API records are not in it.
struct CompiledAbcRecordList {
    const CompiledAbcRecord* const* records = nullptr;
    uint64_t count = 0;

    // The first record whose identity equals the 20 bytes, or null.
    const CompiledAbcRecord* findByIdentity(const uint8_t* identity) const;
};

extern CompiledAbcRecordList kCompiledAbcRecords;

} // namespace razuvez
