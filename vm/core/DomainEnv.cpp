/*
 * Creates environments that carry a flat copy of their parent chain, guards the base and size of
 * domain memory, and finds script environments along the chain. The plain base and size and their
 * masked copies are written together by storeMemory(), and the checked getters abort when they
 * disagree. Memory comes either from a private scratch buffer or from a caller that passes its own
 * base to setDomainMemory().
 */
#include "vm/core/DomainEnv.h"

#include <cstdlib>

#include "vm/abc/PoolObject.h"
#include "vm/core/Domain.h"
#include "vm/core/DomainMemoryProvider.h"
#include "vm/core/HeapHashtable.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/ScriptEnv.h"
#include "vm/core/Telemetry.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/gc/FixedMalloc.h"
#include "vm/gc/HardeningCookie.h"
#include "vm/gc/SystemAlloc.h"
#include "vm/gc/WriteBarrier.h"

namespace razuvez {

namespace {

constexpr int32_t kOutOfMemoryId = 1000;
constexpr const char* kMemoryMetricName = ".mem.bytearray.Brevane";

// The cookie spread over the whole word, so that no bit of a pointer is kept
// in the clear.
uintptr_t cookieWord()
{
    const uintptr_t cookie = TVgc::hardeningCookie();
    // A 32-bit cookie 0x12345678 becomes 0x1234567812345678 in a 64-bit word. Shifting by 16 twice
    // keeps the expression valid where the word has 32 bits, since one shift by 32 would be
    // undefined there.
    return sizeof(uintptr_t) > 4 ? (cookie << 16 << 16) | cookie : cookie;
}

uintptr_t hide(const void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer) ^ cookieWord();
}

uintptr_t hide(uint32_t value)
{
    return uintptr_t(value) ^ cookieWord();
}

uintptr_t hidePair(const uint8_t* base, uint32_t size)
{
    // The sum ties both values together: base 0x10000 with size 0x400 is stored as 0x10400 before
    // masking. Reading just one of them therefore also notices a change in the other.
    return (reinterpret_cast<uintptr_t>(base) + size) ^ cookieWord();
}

} // namespace

// Masked copies of the environment's memory fields, held in a separate FixedMalloc block that is
// reached through the masked m_guard.
struct DomainEnv::MemoryGuard {
    uintptr_t scratch;
    uintptr_t base;
    uintptr_t size;
    uintptr_t pair;
};

DomainEnv* DomainEnv::create(VmCore* core, Domain* domain, DomainEnv* parent)
{
    const int32_t baseCount = parent ? parent->baseCount() + 1 : 1;
    const size_t size = sizeof(DomainEnv) + size_t(baseCount) * sizeof(DomainEnv*);
    const uint32_t flags = TVgc::GC::Zero | TVgc::GC::ContainsPointers | TVgc::GC::Finalize | TVgc::GC::ExactTrace;
    DomainEnv* env = new (core->gc()->allocate(size, flags)) DomainEnv(core, domain, parent, baseCount);
    // Needs the chain filled in by the constructor, because findToplevel() walks it. The new
    // environment's own toplevel is still null here, so only an ancestor can supply one.
    env->allocateMemoryState();
    TVgc::GC::writeBarrier(core->gc(), env, &env->m_scriptEnvs, HeapHashtable::create(core->gc()));
    core->addDomainEnv(env);
    return env;
}

DomainEnv::DomainEnv(VmCore* core, Domain* domain, DomainEnv* parent, int32_t baseCount)
    : m_core(core), m_domain(domain), m_baseCount(baseCount)
{
    DomainEnv** chain = bases();
    chain[0] = this;
    for (int32_t i = 1; i < baseCount; ++i)
        chain[i] = parent->base(i - 1);
}

// Only an environment with a toplevel up its chain can raise the error; any
// other takes the heap's out-of-memory abort.
void DomainEnv::allocateMemoryState()
{
    Toplevel* toplevel = findToplevel();
    const int mayFail = toplevel ? TVgc::FixedMalloc::kCanFail : 0;
    auto* record = static_cast<MemoryGuard*>(TVgc::FixedMalloc::instance()->alloc(sizeof(MemoryGuard), mayFail));
    if (!record)
        toplevel->throwMemoryError(kOutOfMemoryId);
    // Must be set before storeMemory(), which finds the record through guard().
    m_guard = hide(record);
    m_scratch = static_cast<uint8_t*>(TVgc::systemAlloc(kMinimumMemorySize, TVgc::kSystemAllocZero));
    record->scratch = hide(m_scratch);
    storeMemory(m_scratch, kMinimumMemorySize);
}

DomainEnv::~DomainEnv()
{
    // Tests the masked word, since unmasking 0 would yield the cookie word and not null.
    if (m_guard)
        TVgc::FixedMalloc::instance()->free(guard());
    m_guard = 0;
    TVgc::systemFree(m_scratch);
    m_scratch = nullptr;
    m_memoryBase = nullptr;
    m_memorySize = 0;
    m_provider = nullptr;
    TVgc::GC::clearRCSlot(&m_providerOwner);
    m_domain = nullptr;
    m_toplevel = nullptr;
}

void DomainEnv::setToplevel(Toplevel* toplevel)
{
    TVgc::GC::writeBarrier(m_core->gc(), this, &m_toplevel, toplevel);
}

Toplevel* DomainEnv::findToplevel() const
{
    for (int32_t i = 0; i < m_baseCount; ++i) {
        if (Toplevel* toplevel = base(i)->toplevel())
            return toplevel;
    }
    return nullptr;
}

DomainEnv::MemoryGuard* DomainEnv::guard() const
{
    return reinterpret_cast<MemoryGuard*>(m_guard ^ cookieWord());
}

uint8_t* DomainEnv::checkedScratch() const
{
    if (guard()->scratch != hide(m_scratch))
        stopOnCorruption();
    return m_scratch;
}

uint8_t* DomainEnv::memoryBase() const
{
    const MemoryGuard* record = guard();
    if (record->base != hide(m_memoryBase))
        stopOnCorruption();
    checkMemoryPair(record);
    return m_memoryBase;
}

uint32_t DomainEnv::memorySize() const
{
    const MemoryGuard* record = guard();
    if (record->size != hide(m_memorySize))
        stopOnCorruption();
    checkMemoryPair(record);
    return m_memorySize;
}

void DomainEnv::checkMemoryPair(const MemoryGuard* record) const
{
    if (record->pair != hidePair(m_memoryBase, m_memorySize))
        stopOnCorruption();
}

void DomainEnv::setDomainMemory(uint8_t* base, uint32_t size)
{
    // The scratch pointer is checked on every change, even when the caller's own buffer ends up
    // being used.
    uint8_t* scratch = checkedScratch();
    if (size < kMinimumMemorySize) {
        base = scratch;
        size = kMinimumMemorySize;
    }
    // Sizes from 0x80000000 up are cut to 0x7fffffff, so the stored size always fits a signed
    // 32-bit integer.
    if (size & 0x80000000u)
        size = kLargestMemorySize;
    storeMemory(base, size);
    reportMemorySize(size);
}

void DomainEnv::storeMemory(uint8_t* base, uint32_t size)
{
    MemoryGuard* record = guard();
    m_memoryBase = base;
    m_memorySize = size;
    record->base = hide(base);
    record->size = hide(size);
    record->pair = hidePair(base, size);
}

void DomainEnv::reportMemorySize(uint32_t size) const
{
    Toplevel* toplevel = findToplevel();
    if (!toplevel)
        return;
    Telemetry* telemetry = toplevel->core()->telemetry();
    // The metric counts whole units of 1024 bytes, so the scratch buffer is reported as 1.
    if (telemetry && telemetry->isActive())
        telemetry->recordMemoryMetric(kMemoryMetricName, size >> 10);
}

bool DomainEnv::setProvider(DomainMemoryProvider* provider)
{
    if (!provider) {
        dropProvider();
        // 1024 is not below the minimum, so the base passed here is stored as it is, after
        // setDomainMemory() has checked m_scratch against its copy.
        setDomainMemory(m_scratch, kMinimumMemorySize);
        return true;
    }
    // Subscribing comes before leaving the old provider, so a refusal keeps the old one in place.
    // For a non-null provider this method does not itself set the base and size.
    if (!provider->addSubscriber(this))
        return false;
    // Without this return, the removal below would act on the provider just subscribed to.
    if (provider == m_provider)
        return true;
    if (m_provider)
        m_provider->removeSubscriber(this);
    m_provider = provider;
    // gcTrace() marks this owner and not m_provider, which is a plain pointer.
    TVgc::GC::writeBarrierRC(m_core->gc(), this, &m_providerOwner, provider->bufferOwner());
    return true;
}

void DomainEnv::dropProvider()
{
    if (m_provider)
        m_provider->removeSubscriber(this);
    m_provider = nullptr;
    TVgc::GC::writeBarrierRC(m_core->gc(), this, &m_providerOwner, nullptr);
}

bool DomainEnv::gcTrace(TVgc::GC* gc, size_t)
{
    gc->markReference(m_scriptEnvs);
    gc->markReference(m_domain);
    gc->markReference(m_toplevel);
    gc->markReference(m_providerOwner);
    // Slot 0 is this object itself, so marking starts at its parent.
    for (int32_t i = 1; i < m_baseCount; ++i)
        gc->markReference(base(i));
    return false;
}

namespace {

Atom tagged(const void* pointer)
{
    // Sets the kind bits on keys and values alike. The pointer must have those bits clear, as
    // ownScriptEnv() masks them off to get the address back.
    return Atom(reinterpret_cast<uintptr_t>(pointer) | kAtomKindMask);
}

} // namespace

ScriptEnv* DomainEnv::ownScriptEnv(MethodInfo* script) const
{
    const Atom found = m_scriptEnvs->get(tagged(script));
    return found == undefinedAtom ? nullptr : reinterpret_cast<ScriptEnv*>(uintptr_t(found & kAtomPointerMask));
}

void DomainEnv::addScriptEnv(MethodInfo* script, ScriptEnv* env)
{
    m_scriptEnvs->add(tagged(script), tagged(env));
}

ScriptEnv* DomainEnv::findScriptEnv(MethodInfo* script)
{
    if (ScriptEnv* env = ownScriptEnv(script))
        return env;
    Domain* scriptDomain = script->pool()->domain();
    // The nearest base with the script's domain decides: if it has no environment for the script,
    // the result is null and bases further out are not asked. A hit is copied into this table, so
    // the next lookup ends at the first step, while a miss is not recorded and a later
    // registration can still be found.
    for (int32_t i = 1; i < m_baseCount; ++i) {
        DomainEnv* candidate = base(i);
        if (candidate->domain() != scriptDomain)
            continue;
        ScriptEnv* env = candidate->ownScriptEnv(script);
        if (env)
            addScriptEnv(script, env);
        return env;
    }
    return nullptr;
}

// Nothing is printed: the process may be under attack, and a report would
// only run more code on corrupted memory.
void DomainEnv::stopOnCorruption()
{
    std::abort();
}

} // namespace razuvez
