#pragma once

#include "host/mach/VirtualMemory.h"

namespace host {

// The virtual-memory calls of the device, carried out by Linux: mmap and its
// relatives for the mapping and task calls, /proc for the region walk and
// uname for the release string. Linux has no memory tags and no maximum
// protection, so those arguments change nothing here.
class SystemVirtualMemory : public VirtualMemory {
public:
    uintptr_t map(uintptr_t address, size_t size, int protection, bool fixed, int tag) override;
    bool unmap(uintptr_t address, size_t size) override;
    KernReturn deallocate(uintptr_t address, size_t size) override;
    KernReturn mapFixed(uintptr_t address, size_t size, int currentProtection, int maximumProtection,
                        Inheritance inheritance, int tag) override;
    bool walkRegions(RegionVisitor visit, void* context) override;
    bool osRelease(char* buffer, size_t length) override;

    static SystemVirtualMemory& instance();
};

} // namespace host
