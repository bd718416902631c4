/*
 * Provides a byte buffer with separate read and write positions, and connects a reader and a
 * writer to it through two small adapters. Bytes the writer passes on are appended by write, and
 * the reader draws them through read. The adapters refer back to the stream that owns them, and
 * exist only when a context was given.
 */
#include "player/core/telemetry/Amf3MemoryStream.h"

#include <algorithm>
#include <cstring>

#include "player/core/telemetry/TelemetryAmf3Reader.h"
#include "player/core/telemetry/TelemetryAmf3Writer.h"

namespace coreplayer {
namespace {

class StreamReader : public TelemetryAmf3Reader {
public:
    StreamReader(Amf3CodecContext& context, Amf3MemoryStream& stream) : TelemetryAmf3Reader(context), m_stream(stream)
    {
    }
    size_t readBytes(uint8_t* destination, size_t count) override { return m_stream.read(destination, count); }
    size_t available() const override { return m_stream.available(); }

private:
    Amf3MemoryStream& m_stream;
};

// Appends; a value written whole ends nothing here.
class StreamWriter : public TelemetryAmf3Writer {
public:
    StreamWriter(Amf3CodecContext& context, Amf3MemoryStream& stream) : TelemetryAmf3Writer(context), m_stream(stream)
    {
    }

protected:
    void writeBeyondWindow(const uint8_t* bytes, size_t length) override { m_stream.write(bytes, length); }


private:
    Amf3MemoryStream& m_stream;
};

} // namespace

Amf3MemoryStream::Amf3MemoryStream(Amf3CodecContext* context)
{
    if (context) {
        m_reader = std::make_unique<StreamReader>(*context, *this);
        m_writer = std::make_unique<StreamWriter>(*context, *this);
    }
}

// The read position starts at the end, so nothing is available until rewind(0) is called.
Amf3MemoryStream::Amf3MemoryStream(const uint8_t* data, size_t length)
    : m_wrapped(data), m_length(length), m_readPosition(length), m_writePosition(length), m_owns(false)
{
}

Amf3MemoryStream::~Amf3MemoryStream() = default;

void Amf3MemoryStream::write(const uint8_t* bytes, size_t count)
{
    // A wrapping stream cannot hold more than its caller's bytes, and is
    // never written over.
    if (count == 0 || !m_owns)
        return;
    const size_t needed = m_writePosition + count;
    // The vector's size serves as room, while m_length counts the valid bytes. Writing one byte to
    // an empty stream makes room for 2; a third byte makes it 6. Growth can move the storage, so a
    // pointer from data() may not survive a write.
    if (needed > m_owned.size())
        m_owned.resize(std::max(needed, m_owned.size() * 2 + 2));
    std::memcpy(m_owned.data() + m_writePosition, bytes, count);
    m_writePosition = needed;
    m_length = std::max(m_length, m_writePosition);
}

size_t Amf3MemoryStream::read(uint8_t* destination, size_t count)
{
    const size_t copied = std::min(count, available());
    // An empty stream may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (copied)
        std::memcpy(destination, data() + m_readPosition, copied);
    m_readPosition += copied;
    return copied;
}

// The storage keeps its size, so later writes reuse it from the start.
void Amf3MemoryStream::reset()
{
    m_length = 0;
    m_readPosition = 0;
    m_writePosition = 0;
    if (m_writer)
        m_writer->resetTopLevelCount();
}

void Amf3MemoryStream::rewind(size_t readPosition)
{
    // Clamping keeps the read position within the length, as the unsigned subtraction in
    // available() needs: rewind(50) on 10 bytes gives position 10.
    m_readPosition = std::min(readPosition, m_length);
    if (m_reader)
        m_reader->clearState();
}

} // namespace coreplayer
