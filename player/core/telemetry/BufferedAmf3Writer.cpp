#include "player/core/telemetry/BufferedAmf3Writer.h"

#include <algorithm>
#include <cstring>

#include "player/core/telemetry/Amf3CodecContext.h"
#include "player/core/telemetry/Amf3WriteTables.h"

namespace coreplayer {

BufferedAmf3Writer::BufferedAmf3Writer(Amf3CodecContext& context, Amf3ByteSink& sink, uint32_t length)
    : TelemetryAmf3Writer(context), m_buffer(length), m_sink(sink), m_requested(length)
{
    openWindow(0);
}

void BufferedAmf3Writer::flushToSink()
{
    if (const uint32_t pending = this->pending(); pending > 0)
        m_sink.write(m_buffer.data(), pending);
    openWindow(0);
}

void BufferedAmf3Writer::writeBeyondWindow(const uint8_t* bytes, size_t length)
{
    if (length == 0)
        return;
    if (const uint32_t pending = this->pending(); capacity() - pending >= length) {
        std::memcpy(m_buffer.data() + pending, bytes, length);
        openWindow(pending + uint32_t(length));
        return;
    }
    flushToSink();
    if (length <= capacity()) {
        std::memcpy(m_buffer.data(), bytes, length);
        openWindow(uint32_t(length));
    } else {
        m_sink.write(bytes, length);
    }
}

void BufferedAmf3Writer::endTopLevelValue()
{
    context().writeTables()->clearObjects();
}

void BufferedAmf3Writer::setBufferLength(uint32_t length)
{
    m_requested = length;
    const uint32_t size = std::clamp(length, kMinBufferLength, kMaxBufferLength);
    if (size == capacity())
        return;
    if (size < capacity() && pending() >= size)
        flushToSink();
    const uint32_t pending = this->pending();
    std::vector<uint8_t> resized(size);
    std::memcpy(resized.data(), m_buffer.data(), pending);
    m_buffer = std::move(resized);
    openWindow(pending);
}

} // namespace coreplayer
