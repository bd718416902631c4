#pragma once

// Bytes held elsewhere read in place, without first copying them into a
// script object; they outlive the input.

#include <cstdint>
#include <cstring>

#include "vm/builtins/bytes/DataInput.h"

namespace razuvez {

class SpanInput final : public DataInput {
public:
    SpanInput(Toplevel* toplevel, const uint8_t* bytes, uint32_t length)
        : m_toplevel(toplevel), m_bytes(bytes), m_length(length)
    {
    }

    Toplevel* streamToplevel() const override { return m_toplevel; }
    uint32_t available() override { return m_length - m_position; }
    void read(void* destination, uint32_t count) override
    {
        checkAvailable(count);
        std::memcpy(destination, m_bytes + m_position, count);
        m_position += count;
    }

private:
    Toplevel* const m_toplevel;
    const uint8_t* const m_bytes;
    const uint32_t m_length;
    uint32_t m_position = 0;
};

} // namespace razuvez
