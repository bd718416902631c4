#pragma once

#include <cstdint>
#include <string>

namespace host {

// The kernel's virtual-memory statistics as far as the runtime asks: how
// many pages are free and how large a page is. This machine answers from
// the "MemAvailable" line of /proc/meminfo; tests put another in its place
// to steer the answer.
class MemoryStatistics {
public:
    virtual ~MemoryStatistics() = default;

    // False when the statistics cannot be read.
    virtual bool freePages(uint64_t& pages, uint64_t& pageSize) const;

    // The kilobytes of the "MemAvailable:" line of a meminfo text; false
    // without one.
    static bool availableKilobytes(const std::string& meminfo, uint64_t& kilobytes);

    static const MemoryStatistics& current();
    // Statistics that outlive their use; null brings the system's back.
    static void install(const MemoryStatistics* statistics);
};

} // namespace host
