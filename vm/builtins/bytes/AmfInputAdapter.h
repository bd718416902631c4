#pragma once

// The input of one AMF3 read: the stream's bytes in a byte order of the
// read's own, big-endian unless an ObjectInput changes it, whatever order
// the stream itself keeps for its typed reads.

#include "vm/builtins/bytes/DataInput.h"

namespace razuvez {

class AmfInputAdapter final : public DataInput {
public:
    explicit AmfInputAdapter(DataInput& source) : m_source(source) {}

    Toplevel* streamToplevel() const override { return m_source.streamToplevel(); }
    uint32_t available() override { return m_source.available(); }
    void read(void* destination, uint32_t count) override { m_source.read(destination, count); }

private:
    DataInput& m_source;
};

} // namespace razuvez
