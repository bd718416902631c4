#pragma once

#include <cstdint>

namespace razuvez {

// Capacities of the core's bounded caches.
struct CacheSizes {
    uint16_t bindings = 32;
    uint16_t metadata = 1;
    uint16_t methods = 32;
};

// What the settings files say about the VM core, applied key by key.
struct VmCoreInitialSettings {
    // Run mode given to the core's configuration when "AS3JIT" is not set.
    static constexpr int32_t kDefaultRunMode = 2;

    uint32_t verboseFlags = 0;
    int32_t traceLevel = 0;
    bool allocationTracking = false;
    CacheSizes cacheSizes;
    int32_t runMode = kDefaultRunMode;
    // Verbose words that switch on memory reports of the collector and the page heap.
    bool memoryStatistics = false;
    bool heapOccupancy = false;

    // Applies one setting; the value may start with blanks and equals signs.
    // Answers whether the key is one of the core's.
    bool apply(const char* key, const char* value);
};

} // namespace razuvez
