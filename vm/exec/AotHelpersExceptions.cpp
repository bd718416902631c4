/*
 * Throws values and standard errors, finds the handler for an exception that reached a compiled
 * try block, and builds the Traits of catch scopes. Matching works on the current exception of
 * VmCore: the first handler that takes it is returned by index, otherwise the exception is raised
 * again. Catch Traits need slot declarations that outlive the caller, and these come from a
 * process-wide list that threads read and extend without a lock.
 */
#include "vm/exec/AotHelpers.h"

#include <atomic>

#include "vm/abc/AbcData.h"
#include "vm/abc/PoolObject.h"
#include "vm/abc/Traits.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Multiname.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotFrameLink.h"
#include "vm/exec/CompiledHandlerMatch.h"
#include "vm/gc/SpinLock.h"
#include "vm/gc/SystemAlloc.h"

namespace razuvez {

namespace {

constexpr uint32_t kMaxU30Bytes = 5;

// The catch Traits keep the position of their slot declaration and read it
// again whenever their bindings are rebuilt, long after the descriptor on the
// compiled method's stack is gone. So the declaration they get is a
// process-lifetime copy, one per type index.
struct StableDeclaration {
    StableDeclaration* next;
    uint32_t typeIndex;
    uint8_t bytes[kMaxU30Bytes];
};

std::atomic<StableDeclaration*> gStableDeclarations{nullptr};

StableDeclaration* findStableDeclaration(StableDeclaration* first, uint32_t typeIndex)
{
    for (StableDeclaration* d = first; d; d = d->next) {
        if (d->typeIndex == typeIndex)
            return d;
    }
    return nullptr;
}

// Entries are only ever prepended, so a reader never needs a lock.
const uint8_t* stableSlotDeclaration(const uint8_t* declaration)
{
    const uint8_t* p = declaration;
    // readAbcU32 moves p past the number, so the difference is its encoded length: index 300 takes
    // two bytes.
    const uint32_t typeIndex = readAbcU32(p);
    const size_t length = size_t(p - declaration);
    // Acquire pairs with the release in the exchange below, so an entry that is seen is seen fully
    // filled in.
    StableDeclaration* first = gStableDeclarations.load(std::memory_order_acquire);
    if (StableDeclaration* found = findStableDeclaration(first, typeIndex))
        return found->bytes;
    auto* made = static_cast<StableDeclaration*>(TVgc::systemAlloc(sizeof(StableDeclaration)));
    *made = StableDeclaration{nullptr, typeIndex, {}};
    for (size_t i = 0; i < length && i < kMaxU30Bytes; ++i)
        made->bytes[i] = declaration[i];
    // A failed exchange loads the current head into first, so the search is repeated over what
    // other threads added meanwhile. If one of them published the same index, its entry is used
    // and ours, never visible to anyone, can be freed. Otherwise the loop links to the new head
    // and tries again.
    for (;;) {
        made->next = first;
        if (gStableDeclarations.compare_exchange_weak(first, made, std::memory_order_acq_rel))
            return made->bytes;
        if (StableDeclaration* found = findStableDeclaration(first, typeIndex)) {
            TVgc::systemFreeNonNull(made);
            return found->bytes;
        }
    }
}

} // namespace

void aotThrow(AotFrameLink* link, Atom value) { link->env()->core()->throwValue(value); }

void aotThrowNullReference(MethodEnv* env) { env->toplevel()->throwTypeError(kErrNullObjectReference); }

void aotThrowNullOrUndefined(MethodEnv* env, Atom value)
{
    if (isNullOrUndefined(value))
        env->throwNullOrUndefined(value);
    env->toplevel()->throwTypeError(kErrNullObjectReference);
}

int32_t aotMatchCatchHandler(MethodEnv* env, TryFrame* frame, int32_t position, int32_t handlerCount,
                             const AotHandlerRecord* handlers, Traits* const* handlerTypes, Atom* caught)
{
    VmCore* core = env->core();
    frame->resumeInCatch();
    ExceptionRecord* record = core->currentException();
    for (int32_t i = 0; i < handlerCount; ++i) {
        if (compiledHandlerTakes(core, handlers[i], handlerTypes[i], position, record)) {
            // The frame is entered again only for a handler that takes the exception; without a
            // match caught is left unwritten and the same record travels on.
            frame->enter(core);
            *caught = record->value();
            return i;
        }
    }
    core->raiseException(record);
}

Traits* aotCatchScopeTraits(MethodEnv* env, const AotCatchScopeDescriptor* descriptor)
{
    VmCore* core = env->core();
    // Index 0 means the catch has no named variable, so plain object Traits do and no slot
    // declaration is needed.
    if (descriptor->nameIndex == 0)
        return core->objectTraits();
    PoolObject* pool = env->method()->pool();
    if (descriptor->nameIndex >= uint32_t(pool->multinameCount()))
        env->toplevel()->throwVerifyError(kErrCorruptAbc);
    Multiname name;
    pool->parseMultiname(int32_t(descriptor->nameIndex), name);
    return Traits::newCatchTraits(env->toplevel(), pool, stableSlotDeclaration(descriptor->slotDeclaration),
                                  name.namespaceAt(0), name.name());
}

} // namespace razuvez
