/*
 * Holds the process's one entry lock and a flag whose atomic exchange lets a single initEntryLock
 * call unlock it, so later calls cannot release it under a holder.
 */
#include "vm/gc/HeapEntryLock.h"

#include <atomic>

#include "vm/gc/SpinLock.h"

namespace TVgc {

namespace {
SpinLock g_entryLock;
std::atomic<bool> g_entryLockInitialized{false};
}

void initEntryLock()
{
    if (!g_entryLockInitialized.exchange(true, std::memory_order_acq_rel))
        g_entryLock.unlock();
}

void resetEntryLock()
{
    g_entryLock.unlock();
    g_entryLockInitialized.store(false, std::memory_order_release);
}

bool entryLockInitialized()
{
    return g_entryLockInitialized.load(std::memory_order_acquire);
}

SpinLock& entryLock()
{
    return g_entryLock;
}

} // namespace TVgc
