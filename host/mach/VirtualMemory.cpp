/*
 * Hands out the virtual memory in use: the replacement if one is set, else the system's.
 */
#include "host/mach/VirtualMemory.h"

#include <atomic>

#include "host/mach/SystemVirtualMemory.h"

namespace host {

namespace {
std::atomic<VirtualMemory*> g_replacement{nullptr};
}

VirtualMemory& VirtualMemory::current()
{
    if (VirtualMemory* replacement = g_replacement.load(std::memory_order_acquire))
        return *replacement;
    return SystemVirtualMemory::instance();
}

void VirtualMemory::setCurrent(VirtualMemory* replacement)
{
    // Pairs with the acquire in current(): a thread that sees the pointer also sees the object as
    // it was set up beforehand.
    g_replacement.store(replacement, std::memory_order_release);
}

} // namespace host
