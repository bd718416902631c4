/*
 * Gathers what one load of a compiled block needs: two tables, indexed by method and by class,
 * that point at static binding entries, beside the record that holds the code. The add methods
 * must run before parse, since parse hands this loader to the core, which can then ask it for
 * bindings and code by index. Lookups beyond a count give null.
 */
#include "vm/abc/NativeAbcLoader.h"

#include "vm/abc/AbcByteSource.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/abc/NativeClassBinding.h"
#include "vm/abc/NativeMethodBinding.h"
#include "vm/abc/PoolObject.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"

namespace razuvez {

namespace {

constexpr uint32_t kMaxTableCount = 1u << 29;

} // namespace

// The tables are sized from the parameters because m_methodCount and m_classCount are declared,
// and so initialised, after them.
NativeAbcLoader::NativeAbcLoader(VmCore* core, const char* const* versionedUris, const CompiledAbcRecord* record,
                                 uint32_t methodCount, uint32_t classCount)
    : m_core(core),
      m_record(record),
      m_methodBindings(reinterpret_cast<const NativeMethodBinding**>(allocateTable(core->gc(), methodCount))),
      m_classBindings(reinterpret_cast<const NativeClassBinding**>(allocateTable(core->gc(), classCount))),
      m_methodCount(methodCount),
      m_classCount(classCount)
{
    if (versionedUris)
        core->addVersionedUris(versionedUris);
}

NativeAbcLoader::~NativeAbcLoader()
{
    TVgc::GC::freeObject(m_methodBindings);
    TVgc::GC::freeObject(m_classBindings);
}

// With eight-byte pointers the limit keeps a table below 4 GiB. A count of 0 still gets one entry,
// and the zeroed memory makes an unbound index read as null.
const void** NativeAbcLoader::allocateTable(TVgc::GC* gc, uint32_t count)
{
    if (count >= kMaxTableCount)
        TVgc::GCHeap::failTooLarge();
    // Collector memory, so that a load abandoned by a raised error leaves no
    // leak behind; pointer-free, as the entries point at static tables.
    const uint32_t entries = count ? count : 1;
    return static_cast<const void**>(gc->allocate(entries * sizeof(void*), TVgc::GC::Zero));
}

void NativeAbcLoader::addMethodBindings(const NativeMethodBinding* table)
{
    for (const NativeMethodBinding* entry = table; entry->methodIndex != NativeMethodBinding::kEndOfTable; ++entry) {
        // The cast turns a negative index into a large one, so one comparison rejects both ends. A
        // later entry for the same index replaces the earlier one, and the flag is set only by an
        // entry that was recorded.
        if (uint32_t(entry->methodIndex) < m_methodCount) {
            m_methodBindings[entry->methodIndex] = entry;
            m_bindsNativeMethods = true;
        }
    }
}

void NativeAbcLoader::addClassBindings(const NativeClassBinding* table)
{
    for (const NativeClassBinding* entry = table; entry->classIndex != NativeClassBinding::kEndOfTable; ++entry) {
        if (uint32_t(entry->classIndex) < m_classCount)
            m_classBindings[entry->classIndex] = entry;
    }
}

PoolObject* NativeAbcLoader::parse(Domain* domain)
{
    AbcByteSource* source = AbcByteSource::create(m_core->gc(), m_record->abcBytes, uint32_t(m_record->abcLength));
    return m_core->parseAbc(source, nullptr, domain, this, PoolObject::kNativeApiVersion);
}

const NativeMethodBinding* NativeAbcLoader::methodBinding(uint32_t methodIndex) const
{
    return methodIndex < m_methodCount ? m_methodBindings[methodIndex] : nullptr;
}

const NativeClassBinding* NativeAbcLoader::classBinding(uint32_t classIndex) const
{
    return classIndex < m_classCount ? m_classBindings[classIndex] : nullptr;
}

const void* NativeAbcLoader::findCompiledCode(uint32_t methodIndex) const
{
    // Bounded by the record's own method count, not by the loader's.
    return m_record->compiledCode(methodIndex);
}

bool NativeAbcLoader::hasMethodFlagEntry(uint32_t methodIndex) const
{
    return m_record->hasMethodFlagEntry(methodIndex);
}

} // namespace razuvez
