#pragma once

#include <cstdint>

#include "player/text/fontengine/font/FontTableReader.h"
#include "player/text/fontengine/font/TableRange.h"

namespace fontengine {

// One charstring or subroutine, its bytes locked in the table for the run.
struct CharstringBuffer {
    FontTableReader* reader = nullptr;
    int32_t* error = nullptr;
    TableRange range;
    const uint8_t* start = nullptr;
    const uint8_t* end = nullptr;
    const uint8_t* cursor = nullptr;

    // 0 on success, 1 on failure (latched). Under a held lock of the same
    // table the bytes are read through that lock.
    int32_t open(FontTableReader* tableReader, int32_t* errorWord, uint64_t offset, uint64_t length,
                 const TableRange* heldLock = nullptr);
    void release();

    bool atEnd() const { return cursor >= end; }
    uint32_t readByte()
    {
        if (cursor < end)
            return *cursor++;
        latchError(kReadPastEnd);
        return 0;
    }

    static constexpr int32_t kLengthMismatch = 0x00583207;
    static constexpr int32_t kReadPastEnd = 0x00783207;

private:
    void latchError(int32_t code);
};

} // namespace fontengine
