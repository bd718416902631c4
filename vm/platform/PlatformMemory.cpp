/*
 * Reserves, commits, decommits and releases address ranges through the host's virtual memory
 * layer, with page-aligned C library blocks as a separate path. A range starts inaccessible in
 * reserveMemory, may pass between commitMemory and decommitMemory, and ends in releaseMemory. Each
 * mapping call carries the tag from vmTag, and reservations without a required address take their
 * hint from one generator shared by all threads.
 */
#include "vm/platform/PlatformMemory.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "host/mach/VirtualMemory.h"

namespace TVgc {

namespace {

constexpr int kNoTag = -1;
constexpr int kHeapTag = static_cast<int>(0xf0000000u);  // tag 240 in the top byte
constexpr long kFirstTaggingRelease = 9;
constexpr uintptr_t kHintBase = 0x1000000000;
constexpr uintptr_t kHintPageBits = 0xfffff000;
constexpr size_t kPageSize = 4096;

// The small fast generator (32-bit, rotations 27 and 17) that spreads the
// heap's reservations over the address space.
class AddressHintGenerator {
public:
    uint32_t next()
    {
        // The state words are plain integers, so callers spin here and take turns; seeding also
        // happens under this lock and therefore once.
        while (m_busy.exchange(true, std::memory_order_acquire)) {
        }
        if (!m_seeded)
            seed();
        const uint32_t value = step();
        m_busy.store(false, std::memory_order_release);
        return value;
    }

private:
    // Needs k from 1 to 31: with 0 the right shift would be by 32, which is undefined.
    static uint32_t rotate(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

    uint32_t step()
    {
        const uint32_t e = m_a - rotate(m_b, 27);
        m_a = m_b ^ rotate(m_c, 17);
        m_b = m_c + m_d;
        m_c = m_d + e;
        m_d = e + m_a;
        return m_d;
    }

    void seed()
    {
        int onTheStack = 0;
        const uint32_t seed = static_cast<uint32_t>(::getpid()) ^ static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&onTheStack));
        m_a = 0xf1ea5eed;
        m_b = m_c = m_d = seed;
        // Three words start out equal, so twenty discarded rounds mix the seed through the state
        // before the first value is used.
        for (int i = 0; i < 20; ++i)
            step();
        m_seeded = true;
    }

    std::atomic<bool> m_busy{false};
    bool m_seeded = false;
    uint32_t m_a = 0;
    uint32_t m_b = 0;
    uint32_t m_c = 0;
    uint32_t m_d = 0;
};

AddressHintGenerator g_hints;

uintptr_t address(void* pointer)
{
    return reinterpret_cast<uintptr_t>(pointer);
}

void addPrivatePages(const host::RegionTopInfo& region, void* total)
{
    *static_cast<size_t*>(total) += region.privatePagesResident;
}

} // namespace

int vmTag()
{
    char release[64];
    if (!host::VirtualMemory::current().osRelease(release, sizeof release))
        return kNoTag;
    char* end = nullptr;
    // Parsing stops at the first non-digit, so "10.8.0" gives 10; without a leading number, end
    // stays at release and no tag is used.
    const long major = std::strtol(release, &end, 10);
    if (end == release || major < kFirstTaggingRelease)
        return kNoTag;
    return kHeapTag;
}

uintptr_t randomAddressHint()
{
    // The mask clears the low 12 bits to keep the hint page-aligned: 0x12345678 becomes
    // 0x12345000, and the result is 0x1012345000.
    return (g_hints.next() & kHintPageBits) + kHintBase;
}

void* reserveMemory(void* required, size_t size)
{
    host::VirtualMemory& vm = host::VirtualMemory::current();
    const uintptr_t wanted = required ? address(required) : randomAddressHint();
    const uintptr_t result = vm.map(wanted, size, host::kProtNone, false, vmTag());
    if (result == host::VirtualMemory::kMapFailed)
        return nullptr;
    if (required && result != wanted) {
        // Somewhere else is no use to a caller that needs this address; if
        // even giving it back fails, the range is lost to us either way.
        vm.unmap(result, size);
        return nullptr;
    }
    return reinterpret_cast<void*>(result);
}

bool commitMemory(void* at, size_t size)
{
    const uintptr_t wanted = address(at);
    return host::VirtualMemory::current().map(wanted, size, host::kProtRead | host::kProtWrite, true, vmTag()) == wanted;
}

bool decommitMemory(void* at, size_t size)
{
    host::VirtualMemory& vm = host::VirtualMemory::current();
    if (vm.deallocate(address(at), size) != host::kKernSuccess)
        return false;
    // Deallocating gave up the range itself, so it is mapped again at the same address without
    // access, ready for a later commit.
    return vm.mapFixed(address(at), size, host::kProtNone, host::kProtAll, host::kInheritNone, vmTag()) == host::kKernSuccess;
}

bool releaseMemory(void* at, size_t size)
{
    return host::VirtualMemory::current().unmap(address(at), size);
}

void* allocAligned(size_t size)
{
    void* result = nullptr;
    if (::posix_memalign(&result, kPageSize, size) != 0)
        return nullptr;
    return result;
}

void freeAligned(void* pointer)
{
    std::free(pointer);
}

size_t privateResidentPages()
{
    size_t total = 0;
    // The callback adds to total region by region; a failed walk drops the partial sum.
    if (!host::VirtualMemory::current().walkRegions(addPrivatePages, &total))
        return 0;
    return total;
}

} // namespace TVgc
