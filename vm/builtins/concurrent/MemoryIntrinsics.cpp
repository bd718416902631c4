/*
 * Runs a sequentially consistent fence and a compare-and-swap on the calling code's domain memory,
 * checking the offset against that memory's size first.
 */
#include "vm/builtins/concurrent/MemoryIntrinsics.h"

#include <atomic>

#include "vm/core/CodeContext.h"
#include "vm/core/DomainEnv.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace {

constexpr int32_t kErrInvalidRange = 1506;

DomainEnv* callingDomain(MethodEnv* env)
{
    if (CodeContext* context = env->core()->findCodeContext())
        return context->domainEnv();
    return env->toplevel()->runningDomainEnv();
}

} // namespace

void MemoryIntrinsics::mfence(VmObject*, MethodEnv*) { std::atomic_thread_fence(std::memory_order_seq_cst); }

int32_t MemoryIntrinsics::casi32(VmObject*, int32_t offset, int32_t expected, int32_t newValue, MethodEnv* env)
{
    DomainEnv* domain = callingDomain(env);
    const uint32_t size = domain->memorySize();
    // The size test comes before the subtraction, which would wrap below 4. With 16 bytes, offset
    // 12 passes and 16 throws.
    if (offset < 0 || offset % 4 != 0 || size < 4 || uint32_t(offset) > size - 4)
        env->toplevel()->throwRangeError(kErrInvalidRange);
    auto* word = reinterpret_cast<int32_t*>(domain->memoryBase() + offset);
    // A failed exchange overwrites this with the word in memory; a successful one leaves it at
    // expected.
    int32_t found = expected;
    std::atomic_ref<int32_t>(*word).compare_exchange_strong(found, newValue, std::memory_order_seq_cst);
    return found;
}

} // namespace razuvez
