#pragma once

// The session's reader of the peer's commands: received bytes go into a
// ring, and only a value that has arrived whole is consumed; one cut short
// is rolled back, bytes and tables alike, and read again when more bytes
// have come. The ring doubles while one value is larger than it, up to a
// cap past which the peer's stream is broken for good.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "player/core/telemetry/TelemetryAmf3Reader.h"

namespace coreplayer {

class CommandInputListener {
public:
    virtual ~CommandInputListener() = default;
    // Fed bytes do not fit: the commands waiting are to be handled now.
    virtual void inputReady() = 0;
};

class Amf3RingReader : public TelemetryAmf3Reader {
public:
    static constexpr uint32_t kMaxCapacity = 4u << 20;

    Amf3RingReader(Amf3CodecContext& context, CommandInputListener& listener, uint32_t capacity);

    size_t readBytes(uint8_t* destination, size_t count) override;
    size_t available() const override { return m_available; }

    void feed(const uint8_t* bytes, size_t length);
    // A retained object when one whole top-level object could be read.
    bool parseNext(Amf3Object*& object);

    bool broken() const { return m_broken; }
    uint32_t capacity() const { return uint32_t(m_ring.size()); }

private:
    void commit();
    void restoreMarks();
    void grow();

    std::vector<uint8_t> m_ring;
    uint32_t m_readPosition = 0;
    uint32_t m_writePosition = 0;
    uint32_t m_available = 0;
    CommandInputListener& m_listener;
    uint32_t m_markedReadPosition = 0;
    uint32_t m_markedAvailable = 0;
    bool m_broken = false;
};

} // namespace coreplayer
