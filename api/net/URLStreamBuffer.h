#pragma once

// What a script URLStream reads from: the bytes a load delivered, in a
// chained buffer, read with the stream's byte order and object encoding.
// While the response URL is authorised again the buffer is held: it shows
// nothing and every read raises EOFError 2030. It keeps at most its cap of
// unread bytes, so that a script that never reads does not grow it without
// bound.

#include <cstdint>

#include "player/core/util/ChainedByteBuffer.h"
#include "vm/builtins/bytes/DataInput.h"

namespace coreplayer::api {

class URLStreamBuffer final : public razuvez::DataInput {
public:
    URLStreamBuffer(razuvez::Toplevel* toplevel, uint64_t capBytes) : m_toplevel(toplevel), m_capBytes(capBytes) {}

    razuvez::Toplevel* streamToplevel() const override { return m_toplevel; }
    // 0 while held; at most 2^32 - 1.
    uint32_t available() override;
    void read(void* destination, uint32_t count) override;

    // False, keeping nothing, when the unread bytes would pass the cap.
    bool append(const uint8_t* bytes, uint32_t count);
    uint64_t unread() const { return m_bytes.available(); }
    bool held() const { return m_held; }
    void setHeld(bool on) { m_held = on; }

private:
    ChainedByteBuffer m_bytes;
    razuvez::Toplevel* m_toplevel;
    uint64_t m_capBytes;
    bool m_held = false;
};

} // namespace coreplayer::api
