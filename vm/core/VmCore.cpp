/*
 * Builds and tears down the core and runs its verbose switches, caches and interrupts. The
 * constructor ends by attaching the core to its collector, where currentPlayerVmCore finds it; the
 * destructor undoes the set-up in a deliberate order. Interrupts use two atomic words:
 * raiseInterrupt normally sets the first, but puts its reason in the second while a safepoint
 * request holds the first. A failed stack check with either word set leads to handleInterrupt,
 * which serves the safepoint and then delivers or postpones the reason.
 */
#include "vm/core/VmCore.h"

#include "vm/builtins/Isolate.h"
#include "vm/core/BoundedCache.h"
#include "vm/core/Sampler.h"
#include "vm/core/VmCoreInitialSettings.h"
#include "vm/exec/ExecutionManager.h"
#include "vm/gc/GC.h"
#include "vm/gc/Safepoint.h"
#include "vm/gc/SafepointRecord.h"
#include "vm/platform/RegisterArea.h"

namespace razuvez {

namespace {

struct VerboseName {
    std::string_view name;
    uint32_t bit;
};

// Entries with a 0 bit are known words, so they are not reported as unrecognised;
// parseVerboseFlags checks for "memstats" and "occupancy" by name.
constexpr VerboseName kVerboseNames[] = {
    {"builtins", VmCore::kVerboseBuiltins},
    {"parse", VmCore::kVerboseParse},
    {"verify", VmCore::kVerboseVerify},
    {"interp", VmCore::kVerboseInterp},
    {"traits", VmCore::kVerboseTraits},
    {"execpolicy", VmCore::kVerboseExecPolicy},
    {"memstats", 0},
    {"occupancy", 0},
    {"sweep", 0},
};

// A space does not end a word, so in "parse, verify" the second word begins with a space and
// matches nothing. The cast keeps bytes of 0x80 and above from counting as control characters
// where char is signed.
bool endsWord(char c)
{
    return c == ',' || static_cast<unsigned char>(c) < ' ';
}

const VerboseName* findVerboseName(std::string_view word)
{
    for (const VerboseName& entry : kVerboseNames) {
        if (word.starts_with(entry.name))
            return &entry;
    }
    return nullptr;
}

} // namespace

VmCore::VmCore(TVgc::GC* gc, int32_t apiSeries)
    : TVgc::GCRoot(gc),
      m_gc(gc),
      m_apiSeries(apiSeries),
      m_apiSeriesMask(1u << apiSeries),
      m_sweepListener(gc, this)
{
    const CacheSizes defaults;
    m_bindingsCache = BoundedCache::create(gc, defaults.bindings);
    m_metadataCache = BoundedCache::create(gc, defaults.metadata);
    m_signatureCache = BoundedCache::create(gc, defaults.methods);
    m_execMgr = new ExecutionManager(this);
    // Attached last, once the caches and the execution manager exist, because currentPlayerVmCore
    // hands out whatever core is attached.
    gc->setAttachedCore(this);
}

VmCore::~VmCore()
{
    // The sampler goes first: it observes the collector and holds strings.
    if (m_ownSampler) {
        // setSampler may have put another sampler in place; only a pointer to the one about to be
        // destroyed is cleared.
        if (m_sampler == m_ownSampler.get())
            m_sampler = nullptr;
        m_ownSampler.reset();
    }
    flushCaches();
    m_bindingsCache = m_metadataCache = m_signatureCache = nullptr;
    // Another core may have been attached since; its attachment is left alone.
    if (m_gc->attachedCore() == this)
        m_gc->setAttachedCore(nullptr);
    m_regExpCache.clear();
    delete m_execMgr;
    destroyPoolRecords();
    m_isolate.set(nullptr);
}

// ---- Hooks ---------------------------------------------------------------------

void VmCore::presweep()
{
    dropDeadPoolRecords();
    m_regExpCache.clear();
}

// The base answers language 0 and remembers it in place of the -1 that means not yet asked.
int32_t VmCore::errorMessageLanguage()
{
    if (m_errorMessageLanguage < 0)
        m_errorMessageLanguage = 0;
    return m_errorMessageLanguage;
}

// ---- Verbose switches and caches -------------------------------------------------

VmCore::VerboseWords VmCore::parseVerboseFlags(std::string_view text)
{
    VerboseWords result;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && !endsWord(text[end]))
            ++end;
        const std::string_view word = text.substr(start, end - start);
        // Skips the separator; after the last word start lies beyond the text and ends the loop.
        // Two separators in a row give an empty word, which is passed over.
        start = end + 1;
        if (word.empty())
            continue;
        const VerboseName* entry = findVerboseName(word);
        if (!entry) {
            // A view into the caller's text, valid only as long as that text is.
            result.unrecognised = word;
            continue;
        }
        result.flags |= entry->bit;
        result.memoryStatistics |= entry->name == "memstats";
        result.heapOccupancy |= entry->name == "occupancy";
    }
    return result;
}

void VmCore::setCacheSize(const CacheSizes& sizes)
{
    if (isVerbose(kVerboseTraits)) {
        m_console.writeString("setCacheSize: bindings ")
            .writeHexWord64(sizes.bindings)
            .writeString(" metadata ")
            .writeHexWord64(sizes.metadata)
            .writeChar('\n');
    }
    m_bindingsCache->setMaximum(sizes.bindings);
    m_metadataCache->setMaximum(sizes.metadata);
    m_signatureCache->setMaximum(sizes.methods);
}

void VmCore::flushCaches()
{
    m_bindingsCache->flush();
    m_metadataCache->flush();
    m_signatureCache->flush();
}

void VmCore::setConsoleStream(TextSink* sink)
{
    m_console.setRedirect(sink);
}

// ---- Stack checks and interrupts -------------------------------------------------

void VmCore::onStackCheckFailed(Toplevel* toplevel)
{
    // Both hooks need a toplevel. Without one the check lets the code go on, and a pending
    // interrupt stays set for a later check.
    if (!toplevel)
        return;
    // A pending interrupt goes before the overflow, even if the stack really is short.
    if (interruptPending())
        handleInterrupt(toplevel, true);
    else
        stackOverflow(toplevel);
}

void VmCore::setStackLimit(uintptr_t limit)
{
    // Raising an interrupt leaves the limit alone, so the effective limit
    // follows every request.
    m_requestedStackLimit = limit;
    m_stackLimit = limit;
}

void VmCore::raiseInterrupt(int32_t reason)
{
    // A compare-and-swap, not a plain store: the safepoint manager may turn the
    // word from 0 to 3 at the same moment, and its request must not be lost.
    int32_t current = m_interruptReason.load(std::memory_order_acquire);
    for (;;) {
        // A safepoint request is not overwritten; the reason waits in the second word. With 3 in
        // the first word, raising 1 leaves the 3 and stores 1 as pending, and handleInterrupt
        // serves both in turn.
        if (current == kSafepointRequest) {
            m_pendingInterruptReason.store(reason, std::memory_order_release);
            return;
        }
        if (m_interruptReason.compare_exchange_weak(current, reason, std::memory_order_acq_rel))
            return;
    }
}

void VmCore::clearInterrupt()
{
    int32_t current = m_interruptReason.load(std::memory_order_acquire);
    // Leaves a safepoint request standing, since the manager still waits for this thread; the
    // pending reason is dropped in either case.
    while (current != kSafepointRequest
           && !m_interruptReason.compare_exchange_weak(current, kNoInterrupt, std::memory_order_acq_rel)) {
    }
    m_pendingInterruptReason.store(kNoInterrupt, std::memory_order_release);
}

void VmCore::handleInterrupt(Toplevel* toplevel, bool now)
{
    int32_t reason = m_interruptReason.exchange(kNoInterrupt, std::memory_order_acq_rel);
    // Served even when now is false: code exempt from interrupts must still stop for the
    // collector's safepoint.
    if (reason == kSafepointRequest) {
        waitAtSafepoint();
        reason = kNoInterrupt;
    }
    if (!now) {
        // Storing 0 here would wipe out a reason that is already pending.
        if (reason != kNoInterrupt)
            m_pendingInterruptReason.store(reason, std::memory_order_release);
        return;
    }
    // Both words are emptied before the hook runs, because the player's hook does not return. When
    // both held a reason, the first word's is delivered and the pending one is dropped.
    const int32_t pending = m_pendingInterruptReason.exchange(kNoInterrupt, std::memory_order_acq_rel);
    if (reason == kNoInterrupt)
        reason = pending;
    if (reason != kNoInterrupt)
        interrupt(toplevel, reason);
}

void VmCore::waitAtSafepoint()
{
    // A thread without a safepoint record does not wait.
    if (!TVgc::SafepointRecord::current())
        return;
    callWithRegisterArea(TVgc::safepointWaitCallback, nullptr, nullptr);
}

// ---- The current core ------------------------------------------------------------

VmCore* currentPlayerVmCore()
{
    TVgc::GC* gc = TVgc::GC::currentCollector();
    if (!gc)
        return nullptr;
    // The cast relies on the attached core being a VmCore, as the constructor makes it; null stays
    // null.
    return static_cast<VmCore*>(gc->attachedCore());
}

} // namespace razuvez
