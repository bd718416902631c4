#pragma once

// A domain bound to a toplevel, and the domain memory that compiled code
// reads and writes. The memory's base and size are the words an attacker
// would forge to reach outside it, so each is kept with a copy combined with
// the process-wide cookie and checked whenever it is read.

#include <cstddef>
#include <cstdint>

#include "vm/gc/GCTraceableObject.h"

namespace TVgc {
class RCObject;
}

namespace razuvez {

class Domain;
class DomainMemoryProvider;
class HeapHashtable;
class MethodInfo;
class ScriptEnv;
class Toplevel;
class VmCore;

class DomainEnv : public TVgc::GCTraceableObject {
public:
    // Domain memory is never shorter, so accesses below this need no check.
    static constexpr uint32_t kMinimumMemorySize = 1024;
    static constexpr uint32_t kLargestMemorySize = 0x7fffffff;

    static DomainEnv* create(VmCore* core, Domain* domain, DomainEnv* parent);
    ~DomainEnv() override;

    VmCore* core() const { return m_core; }
    Domain* domain() const { return m_domain; }
    Toplevel* toplevel() const { return m_toplevel; }
    void setToplevel(Toplevel* toplevel);
    // This environment's toplevel, else the nearest one up the chain; null
    // when none has one.
    Toplevel* findToplevel() const;

    // This environment first, then the parent's chain.
    int32_t baseCount() const { return m_baseCount; }
    DomainEnv* base(int32_t index) const { return bases()[index]; }

    // The environment of the script with this initialiser; one registered
    // with the nearest base environment of the script's own domain is
    // remembered here. Null when none has it.
    ScriptEnv* findScriptEnv(MethodInfo* script);
    void addScriptEnv(MethodInfo* script, ScriptEnv* env);

    // Checked against the guard: a forged value stops the process.
    uint8_t* memoryBase() const;
    uint32_t memorySize() const;

    // A size below the minimum stands for no domain memory and selects the
    // scratch buffer.
    void setDomainMemory(uint8_t* base, uint32_t size);
    // False, with nothing changed, when the provider refuses; null restores
    // the scratch buffer.
    bool setProvider(DomainMemoryProvider* provider);
    DomainMemoryProvider* provider() const { return m_provider; }

    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

private:
    struct MemoryGuard;

    DomainEnv(VmCore* core, Domain* domain, DomainEnv* parent, int32_t baseCount);
    DomainEnv** bases() const { return reinterpret_cast<DomainEnv**>(const_cast<DomainEnv*>(this) + 1); }

    void allocateMemoryState();
    MemoryGuard* guard() const;
    uint8_t* checkedScratch() const;
    void storeMemory(uint8_t* base, uint32_t size);
    void checkMemoryPair(const MemoryGuard* record) const;
    void reportMemorySize(uint32_t size) const;
    void dropProvider();
    [[noreturn]] static void stopOnCorruption();

    ScriptEnv* ownScriptEnv(MethodInfo* script) const;

    VmCore* const m_core;
    HeapHashtable* m_scriptEnvs = nullptr;
    Domain* m_domain;
    Toplevel* m_toplevel = nullptr;
    uint8_t* m_scratch = nullptr;
    uint8_t* m_memoryBase = nullptr;
    uint32_t m_memorySize = 0;
    // The guard record's address combined with the cookie.
    uintptr_t m_guard = 0;
    DomainMemoryProvider* m_provider = nullptr;
    // Counted.
    TVgc::RCObject* m_providerOwner = nullptr;
    const int32_t m_baseCount;
};

} // namespace razuvez
