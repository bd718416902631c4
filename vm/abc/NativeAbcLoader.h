#pragma once

// Presents one compiled-code record and its native binding tables to the ABC
// reader: which methods have a native handler, which have compiled code, and
// which classes have a native layout. Lives on the stack of one load, which a
// raised error may abandon: it holds nothing but collector memory.

#include <cstdint>

namespace TVgc {
class GC;
}

namespace razuvez {

class Domain;
class PoolObject;
class VmCore;
struct CompiledAbcRecord;
struct NativeClassBinding;
struct NativeMethodBinding;

class NativeAbcLoader {
public:
    // Counts of 2^29 or more stop the process as too-large allocations. The
    // versioned URIs (a null-terminated list, or null) enter the core's table.
    NativeAbcLoader(VmCore* core, const char* const* versionedUris, const CompiledAbcRecord* record,
                    uint32_t methodCount, uint32_t classCount);
    ~NativeAbcLoader();
    NativeAbcLoader(const NativeAbcLoader&) = delete;
    NativeAbcLoader& operator=(const NativeAbcLoader&) = delete;

    // Each table ends with an entry whose index is -1; an index beyond the
    // loader's count is not recorded.
    void addMethodBindings(const NativeMethodBinding* table);
    void addClassBindings(const NativeClassBinding* table);

    // Parses the record's block into the domain. These blocks are trusted: a
    // malformed one stops the process.
    PoolObject* parse(Domain* domain);

    // Null for an index beyond the loader's count.
    const NativeMethodBinding* methodBinding(uint32_t methodIndex) const;
    const NativeClassBinding* classBinding(uint32_t classIndex) const;
    // The method's compiled code, or null.
    const void* findCompiledCode(uint32_t methodIndex) const;
    bool hasMethodFlagEntry(uint32_t methodIndex) const;
    bool bindsNativeMethods() const { return m_bindsNativeMethods; }

    const CompiledAbcRecord* record() const { return m_record; }

private:
    static const void** allocateTable(TVgc::GC* gc, uint32_t count);

    VmCore* const m_core;
    const CompiledAbcRecord* const m_record;
    const NativeMethodBinding** m_methodBindings;
    const NativeClassBinding** m_classBindings;
    const uint32_t m_methodCount;
    const uint32_t m_classCount;
    bool m_bindsNativeMethods = false;
};

} // namespace razuvez
