#pragma once

// A byte buffer of the telemetry stream: a byte array value, and the
// storage of an array's encoded elements, with a reader over its bytes and
// a writer that appends to them. Either it owns its bytes and grows, or it
// wraps bytes its caller owns (the data of a record), which it cannot grow
// and keeps out of the writer's object table.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "player/core/telemetry/Amf3RefObject.h"

namespace coreplayer {

class Amf3CodecContext;
class TelemetryAmf3Reader;
class TelemetryAmf3Writer;

class Amf3MemoryStream : public Amf3RefObject {
public:
    // Owning and empty; its reader and writer use the context.
    explicit Amf3MemoryStream(Amf3CodecContext* context = nullptr);
    // Wraps the caller's bytes, positioned at their end.
    Amf3MemoryStream(const uint8_t* data, size_t length);
    ~Amf3MemoryStream() override;
    int32_t kind() const override { return 12; }

    // A write that does not fit a wrapping stream is dropped.
    void write(const uint8_t* bytes, size_t count);
    // The bytes copied: at most what is left to read.
    size_t read(uint8_t* destination, size_t count);
    size_t available() const { return m_length - m_readPosition; }
    // Empties the stream; its writer's count of values starts again.
    void reset();
    // Reading starts again there, with the reader's state cleared.
    void rewind(size_t readPosition);

    const uint8_t* data() const { return m_owns ? m_owned.data() : m_wrapped; }
    size_t length() const { return m_length; }
    size_t readPosition() const { return m_readPosition; }
    bool ownsBytes() const { return m_owns; }

    // Only for a stream made with a context.
    TelemetryAmf3Reader& reader() { return *m_reader; }
    TelemetryAmf3Writer& writer() { return *m_writer; }

private:
    std::vector<uint8_t> m_owned;
    const uint8_t* m_wrapped = nullptr;
    size_t m_length = 0;
    size_t m_readPosition = 0;
    size_t m_writePosition = 0;
    bool m_owns = true;
    std::unique_ptr<TelemetryAmf3Reader> m_reader;
    std::unique_ptr<TelemetryAmf3Writer> m_writer;
};

} // namespace coreplayer
