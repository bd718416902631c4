#pragma once

// A script data output whose bytes are appended to a byte string.

#include <cstdint>
#include <string>

#include "vm/builtins/bytes/DataOutput.h"

namespace coreplayer::api {

class StringDataOutput final : public razuvez::DataOutput {
public:
    StringDataOutput(razuvez::Toplevel* toplevel, std::string& bytes) : m_toplevel(toplevel), m_bytes(bytes) {}
    razuvez::Toplevel* streamToplevel() const override { return m_toplevel; }
    void write(const void* source, uint32_t count) override { m_bytes.append(static_cast<const char*>(source), count); }

private:
    razuvez::Toplevel* m_toplevel;
    std::string& m_bytes;
};

} // namespace coreplayer::api
