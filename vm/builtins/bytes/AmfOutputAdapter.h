#pragma once

// The output of one AMF3 write: the stream's sink in a byte order of the
// write's own, big-endian unless an ObjectOutput changes it, whatever order
// the stream itself keeps for its typed writes.

#include "vm/builtins/bytes/DataOutput.h"

namespace razuvez {

class AmfOutputAdapter final : public DataOutput {
public:
    explicit AmfOutputAdapter(DataOutput& sink) : m_sink(sink) {}

    Toplevel* streamToplevel() const override { return m_sink.streamToplevel(); }
    void write(const void* source, uint32_t count) override { m_sink.write(source, count); }

private:
    DataOutput& m_sink;
};

} // namespace razuvez
