#pragma once

#include <cstdint>

namespace fontengine {

// A span of one table held for direct, bulk access (FontTableReader::lockRange).
struct TableRange {
    const uint8_t* pointer = nullptr; // out: start of the locked bytes
    int64_t length = -1;              // in: wanted, -1 up to the table's end; out: locked
    int64_t offset = 0;               // in: byte offset into the table
    void* lockToken = nullptr;        // out: non-null while the range holds a lock
};

} // namespace fontengine
