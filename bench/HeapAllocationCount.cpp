#include "HeapAllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<uint64_t> g_heapAllocations{0};
}

// Out of line, so that the compiler does not pair a visible malloc with a
// visible free across the replacement and warn of a mismatch.
[[gnu::noinline]] void* operator new(std::size_t size)
{
    g_heapAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* memory) noexcept { std::free(memory); }
[[gnu::noinline]] void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace bench {

uint64_t heapAllocations() { return g_heapAllocations.load(); }

} // namespace bench
