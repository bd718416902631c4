/*
 * Joins the input and output interfaces over one growing buffer, so a test can read back what it
 * wrote without rewinding. Writes leave the cursor alone, and consumed bytes stay in the buffer
 * for inspection.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "vm/builtins/bytes/DataInput.h"
#include "vm/builtins/bytes/DataOutput.h"

namespace razuvez {

// A byte stream over a vector: writes append, reads consume from the front.
class MemoryStream final : public DataInput, public DataOutput {
public:
    explicit MemoryStream(Toplevel* toplevel, std::vector<uint8_t> bytes = {})
        : m_toplevel(toplevel), m_bytes(std::move(bytes))
    {
    }

    Toplevel* streamToplevel() const override { return m_toplevel; }
    uint32_t available() override { return uint32_t(m_bytes.size() - m_position); }
    void read(void* destination, uint32_t count) override
    {
        // This has to come before the copy: it raises when fewer than count bytes remain, which
        // leaves the cursor unmoved and keeps it from passing the end, where available() would
        // wrap.
        checkAvailable(count);
        std::memcpy(destination, m_bytes.data() + m_position, count);
        m_position += count;
    }
    void write(const void* source, uint32_t count) override
    {
        const auto* bytes = static_cast<const uint8_t*>(source);
        m_bytes.insert(m_bytes.end(), bytes, bytes + count);
    }

    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    size_t position() const { return m_position; }

private:
    Toplevel* m_toplevel;
    std::vector<uint8_t> m_bytes;
    size_t m_position = 0;
};

} // namespace razuvez
