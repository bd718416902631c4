#pragma once

#include <cstdint>
#include <limits>

namespace TVgc {

// The configuration of the page heap, copied whole into it at start-up. The
// collector's policy values ride along so that one record configures both.
struct HeapSettings {
    static constexpr int kLoadSteps = 7;

    uint64_t initialSize = 512;                                   // pages
    uint64_t heapLimit = std::numeric_limits<uint64_t>::max();    // pages; all ones: none
    uint64_t heapSoftLimit = 0;                                   // pages; 0: none
    uint32_t oomExitCode = 0;                                     // 0: do not exit
    bool useVirtualMemory = true;
    bool trimVirtualMemory = false;
    bool mergeContiguousRegions = true;
    bool sloppyCommit = true;                                     // commit a merged run at once
    bool verbose = false;
    bool returnMemory = true;
    bool gcstats = false;
    bool eagerSweeping = false;
    double gcLoad[kLoadSteps] = {2.5, 2.0, 1.75, 1.5, 1.25, 1.2, 1.125};
    double gcLoadCutoff[kLoadSteps] = {10, 25, 50, 75, 150, 300, std::numeric_limits<double>::max()};
    double gcLoadCeiling = 1.15;
    double gcEfficiency = 0.25;
};

// Defaults, then the limits named by TVGC_HEAP_LIMIT and TVGC_HEAP_SOFT_LIMIT
// (decimal page counts) when those are set.
void readHeapLimitEnvironment(HeapSettings& settings);

} // namespace TVgc
