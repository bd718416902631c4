#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// Answers of the kernel's virtual-memory calls.
enum KernReturn : int {
    kKernSuccess = 0,
    kKernInvalidAddress = 1,
    kKernProtectionFailure = 2,
    kKernNoSpace = 3,
    kKernInvalidArgument = 4,
    kKernFailure = 5,
};

enum Protection : int {
    kProtNone = 0,
    kProtRead = 1,
    kProtWrite = 2,
    kProtExecute = 4,
    kProtAll = kProtRead | kProtWrite | kProtExecute,
};

enum Inheritance : int {
    kInheritShare = 0,
    kInheritCopy = 1,
    kInheritNone = 2,
};

// What the region query's top-information flavour tells of one region.
struct RegionTopInfo {
    uintptr_t address;
    size_t size;
    uint32_t privatePagesResident;
    uint32_t sharedPagesResident;
};

// The virtual-memory calls the runtime makes of the kernel: the mapping
// calls of the C library and the task's own calls. One process-wide instance
// serves them; tests put another in its place to steer the answers.
class VirtualMemory {
public:
    // Not a Mach value: marks a mapping call that failed.
    static constexpr uintptr_t kMapFailed = ~uintptr_t(0);

    virtual ~VirtualMemory() = default;

    // Maps `size` bytes of private, anonymous memory with `protection`. Without
    // `fixed`, `address` is a hint the kernel may ignore (null: anywhere);
    // with it, the mapping replaces whatever lies there. `tag` marks the
    // memory for the kernel's accounting (-1: none). Answers the address or
    // kMapFailed.
    virtual uintptr_t map(uintptr_t address, size_t size, int protection, bool fixed, int tag) = 0;
    virtual bool unmap(uintptr_t address, size_t size) = 0;

    // The task's calls: give a range back, and map one again at exactly the
    // same address with the given current and maximum protections.
    virtual KernReturn deallocate(uintptr_t address, size_t size) = 0;
    virtual KernReturn mapFixed(uintptr_t address, size_t size, int currentProtection, int maximumProtection,
                                Inheritance inheritance, int tag) = 0;

    // Every region of the task in address order; false when the first query fails.
    using RegionVisitor = void (*)(const RegionTopInfo& region, void* context);
    virtual bool walkRegions(RegionVisitor visit, void* context) = 0;

    // The operating system's release string ("9.3.5"); false when unknown.
    virtual bool osRelease(char* buffer, size_t length) = 0;

    static VirtualMemory& current();
    // Null puts the system's own calls back.
    static void setCurrent(VirtualMemory* replacement);
};

} // namespace host
