#pragma once

// A script data input over a span of a byte string, read in place; the
// next byte may be looked at.

#include <cstdint>
#include <cstring>
#include <string>

#include "vm/builtins/bytes/DataInput.h"

namespace coreplayer::api {

class StringDataInput final : public razuvez::DataInput {
public:
    StringDataInput(razuvez::Toplevel* toplevel, const std::string& bytes, size_t start, size_t end)
        : m_toplevel(toplevel), m_bytes(bytes), m_position(start), m_end(end)
    {
    }
    razuvez::Toplevel* streamToplevel() const override { return m_toplevel; }
    uint32_t available() override { return static_cast<uint32_t>(m_end - m_position); }
    void read(void* destination, uint32_t count) override
    {
        checkAvailable(count);
        std::memcpy(destination, m_bytes.data() + m_position, count);
        m_position += count;
    }
    bool atEnd() const { return m_position >= m_end; }
    uint8_t peek() const { return static_cast<uint8_t>(m_bytes[m_position]); }

private:
    razuvez::Toplevel* m_toplevel;
    const std::string& m_bytes;
    size_t m_position;
    size_t m_end;
};

} // namespace coreplayer::api
