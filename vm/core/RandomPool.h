#pragma once

// The process-wide block of random bytes that seeds the VM. Its first word is
// the hardening cookie of the guarded fields, so that the process holds one
// cookie however its parts reach it.

#include <cstddef>
#include <cstdint>

namespace razuvez {

class RandomPool {
public:
    static constexpr size_t kSize = 4096;

    // Reads the block from the system's random source, once per process; the
    // process stops when the source fails or ends early.
    static void fill();
    // The filled block (filled now if start-up has not done it).
    static const uint8_t* bytes();
    static uint32_t cookie();
};

// Process start-up.
inline void fillRandomPool() { RandomPool::fill(); }

} // namespace razuvez
