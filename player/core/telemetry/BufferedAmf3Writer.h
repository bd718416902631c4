#pragma once

// The session's writer: gathers the stream's small writes in a buffer
// that the session hands to the transport. Bytes reach the sink from here
// only when a write does not fit or the buffer shrinks below what it holds.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/core/telemetry/TelemetryAmf3Writer.h"

namespace coreplayer {

class Amf3ByteSink {
public:
    virtual ~Amf3ByteSink() = default;
    virtual void write(const uint8_t* bytes, size_t length) = 0;
};

class BufferedAmf3Writer : public TelemetryAmf3Writer {
public:
    static constexpr uint32_t kMinBufferLength = 256;
    static constexpr uint32_t kMaxBufferLength = 1u << 20;

    BufferedAmf3Writer(Amf3CodecContext& context, Amf3ByteSink& sink, uint32_t length);

    // The object table lasts one top-level value.
    void endTopLevelValue() override;
    // Clamped to 256 bytes to 1 MiB.
    void setBufferLength(uint32_t length);

    uint32_t capacity() const { return uint32_t(m_buffer.size()); }
    uint32_t pending() const { return uint32_t(cursor() - m_buffer.data()); }
    uint32_t requestedLength() const { return m_requested; }
    const uint8_t* buffer() const { return m_buffer.data(); }
    // The session passed the pending bytes on.
    void clearPending() { openWindow(0); }
    // Hands the pending bytes to the sink.
    void flushToSink();

protected:
    void writeBeyondWindow(const uint8_t* bytes, size_t length) override;

private:
    // The buffer's part from `pending` on is the writer's window.
    void openWindow(uint32_t pending) { setWindow(m_buffer.data() + pending, m_buffer.data() + m_buffer.size()); }

    std::vector<uint8_t> m_buffer;
    Amf3ByteSink& m_sink;
    uint32_t m_requested;
};

} // namespace coreplayer
