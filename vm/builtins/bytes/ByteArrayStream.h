#pragma once

// The byte-stream interfaces over a ByteArray's storage: reads and writes at
// the array's position, writes growing the array.

#include <cstdint>

#include "vm/builtins/bytes/DataInput.h"
#include "vm/builtins/bytes/DataOutput.h"

namespace razuvez {

class ByteArray;

class ByteArrayStream final : public DataInput, public DataOutput {
public:
    explicit ByteArrayStream(ByteArray& array);

    Toplevel* streamToplevel() const override;
    // 0 while the position is past the length.
    uint32_t available() override;
    void read(void* destination, uint32_t count) override;
    // MemoryError 1000 when the end would pass 32 bits.
    void write(const void* source, uint32_t count) override;

private:
    void copyIn(const void* source, uint32_t count);

    ByteArray& m_array;
};

} // namespace razuvez
