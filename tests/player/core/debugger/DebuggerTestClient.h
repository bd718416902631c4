#pragma once

// The debugger's side of the connection in tests: it listens on a free
// loopback port for a player that connects, or connects to a player that
// listens, and sends and reads whole frames. Every wait is bounded, so a
// player that never answers fails the test instead of hanging it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace coreplayer::debugger_test {

using Bytes = std::vector<uint8_t>;

struct Frame {
    uint32_t type = 0;
    Bytes payload;
};

// Builds a payload field by field, little-endian.
class Payload {
public:
    Payload& u8(uint8_t value);
    Payload& u16(uint16_t value);
    Payload& u32(uint32_t value);
    Payload& u64(uint64_t value);
    Payload& text(const std::string& value);
    const Bytes& bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// Fields of a received payload, in order.
class PayloadFields {
public:
    explicit PayloadFields(const Bytes& bytes) : m_bytes(bytes) {}
    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    uint64_t u64();
    std::string text();
    bool done() const { return m_at == m_bytes.size(); }

private:
    uint64_t number(size_t width);
    const Bytes& m_bytes;
    size_t m_at = 0;
};

Bytes frameBytes(uint32_t type, const Bytes& payload);

class DebuggerTestClient {
public:
    static constexpr int kWaitMilliseconds = 5000;

    DebuggerTestClient() = default;
    ~DebuggerTestClient();
    DebuggerTestClient(const DebuggerTestClient&) = delete;
    DebuggerTestClient& operator=(const DebuggerTestClient&) = delete;

    // Listens on 127.0.0.1 at a port the system picks; the port.
    uint16_t listen();
    bool acceptPlayer();
    bool connectTo(uint16_t port);

    bool send(uint32_t type, const Bytes& payload = {});
    bool sendRaw(const Bytes& bytes);
    // The next whole frame, or nothing when the player closed or was silent
    // for the whole wait.
    std::optional<Frame> next(int waitMilliseconds = kWaitMilliseconds);
    // Frames until one of this type (inclusive); nothing when it never came.
    std::optional<Frame> nextOfType(uint32_t type, std::vector<Frame>* skipped = nullptr);
    // The player closed its end: a read returns end of stream.
    bool peerClosed(int waitMilliseconds = kWaitMilliseconds);
    void close();

private:
    bool readSome(int waitMilliseconds);

    int m_listener = -1;
    int m_socket = -1;
    Bytes m_input;
    bool m_ended = false;
};

} // namespace coreplayer::debugger_test
