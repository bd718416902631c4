#pragma once

#include <cstdint>

namespace razuvez {

// The core's configuration record, read by the execution manager.
struct VmConfig {
    // Run modes of the "AS3JIT" setting; anything but kRunModeInterpretFirst
    // keeps methods from getting an on-stack-replacement threshold.
    static constexpr int32_t kRunModeInterpretFirst = 0;

    uint32_t verboseFlags = 0;
    // Comma-separated method rules that limit verbose output; null for all methods.
    const char* verboseOnlyRules = nullptr;
    int32_t runMode = kRunModeInterpretFirst;
    int32_t osrThreshold = 0;
    bool osrEnabled = true;
    bool verifyAll = false;
    // A verification failure ends the process.
    bool verifyOnly = false;
    // Methods are named after their ABC names and classes in messages; off,
    // they are numbered only.
    bool methodNames = true;
    // Vector classes are named as scripts write them ("Vector.<int>").
    bool readableVectorNames = true;
};

} // namespace razuvez
