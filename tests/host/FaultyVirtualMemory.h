/*
 * Installs itself as the current virtual memory while it lives and passes requests on to the
 * system's, except those told to fail. A test sets the public switches, runs the code that maps
 * memory and then reads the counters. map() serves two kinds of request: a fixed one is a commit,
 * any other a reservation, and each has its own count and faults.
 */
#pragma once

#include <cstdio>

#include "host/mach/SystemVirtualMemory.h"

namespace host {

// The system's virtual memory with faults on request: reservations that land
// elsewhere or find no address space, commits and decommits the system
// refuses, another release string. It counts what it was asked to do.
class FaultyVirtualMemory : public SystemVirtualMemory {
public:
    bool reservationsLandElsewhere = false;
    bool addressSpaceExhausted = false;
    // Counts down with each commit let through and stays at 0: with 2, two commits succeed and
    // each later one fails until it is set again.
    int commitsBeforeFailure = -1;   // -1: never fail
    bool decommitsFail = false;
    const char* release = nullptr;   // null: the system's

    // Refused requests count too, since the counters go up before a fault is looked at.
    int reservations = 0;
    int commits = 0;
    int unmaps = 0;
    uintptr_t lastRelocated = 0;
    size_t lastRelocatedSize = 0;

    // The destructor sets null, not the instance that was current before, so instances should not
    // be nested.
    FaultyVirtualMemory() { VirtualMemory::setCurrent(this); }
    ~FaultyVirtualMemory() override { VirtualMemory::setCurrent(nullptr); }

    uintptr_t map(uintptr_t address, size_t size, int protection, bool fixed, int tag) override
    {
        if (fixed)
            return commit(address, size, protection, tag);
        ++reservations;
        if (addressSpaceExhausted)
            return kMapFailed;
        // Address 0 states no wish, so there is no "elsewhere" and the request goes through as it
        // is.
        if (!reservationsLandElsewhere || address == 0)
            return SystemVirtualMemory::map(address, size, protection, false, tag);
        // Asking again with address 0 leaves the place to the system. The result is kept so that a
        // test can compare it with later calls.
        lastRelocated = SystemVirtualMemory::map(0, size, protection, false, tag);
        lastRelocatedSize = size;
        return lastRelocated;
    }

    bool unmap(uintptr_t address, size_t size) override
    {
        ++unmaps;
        return SystemVirtualMemory::unmap(address, size);
    }

    KernReturn deallocate(uintptr_t address, size_t size) override
    {
        // Returns before the system is asked, so the pages stay as they were.
        if (decommitsFail)
            return kKernInvalidAddress;
        return SystemVirtualMemory::deallocate(address, size);
    }

    bool osRelease(char* buffer, size_t length) override
    {
        if (!release)
            return SystemVirtualMemory::osRelease(buffer, length);
        // A release longer than the buffer is cut to length - 1 characters and terminated, and the
        // call still reports success.
        std::snprintf(buffer, length, "%s", release);
        return true;
    }

private:
    uintptr_t commit(uintptr_t address, size_t size, int protection, int tag)
    {
        ++commits;
        if (commitsBeforeFailure == 0)
            return kMapFailed;
        if (commitsBeforeFailure > 0)
            --commitsBeforeFailure;
        return SystemVirtualMemory::map(address, size, protection, true, tag);
    }
};

} // namespace host
