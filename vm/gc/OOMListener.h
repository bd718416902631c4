#pragma once

#include <cstdint>

namespace TVgc {

// Told of the page heap's memory-status changes (codes of MemoryStatus), and
// asked to free memory with the code 0 as both values.
class OOMListener {
public:
    virtual ~OOMListener() = default;
    virtual void memoryStatusChange(uint32_t from, uint32_t to) = 0;
};

} // namespace TVgc
