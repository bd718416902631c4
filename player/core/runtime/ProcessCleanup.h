#pragma once

// Process-wide objects of the player that the runtime's destruction deletes,
// in the order they registered. An object registers itself when constructed.

#include <cstdint>

namespace coreplayer {

class ProcessCleanup {
public:
    ProcessCleanup();
    virtual ~ProcessCleanup() = default;
    ProcessCleanup(const ProcessCleanup&) = delete;
    ProcessCleanup& operator=(const ProcessCleanup&) = delete;

    // Deletes every registered object and empties the registry.
    static void runAll();
    static int32_t registeredCount();
};

} // namespace coreplayer
