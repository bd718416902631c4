/*
 * Builds and parses debugger frames and moves them over blocking sockets guarded by poll. A frame
 * is a u32 payload length, a u32 type and then the payload. Received bytes collect in m_input,
 * from which next cuts whole frames, so a frame may arrive in pieces or several at once. Call
 * listen before acceptPlayer, or use connectTo alone.
 */
#include "DebuggerTestClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace coreplayer::debugger_test {

Payload& Payload::u8(uint8_t value)
{
    m_bytes.push_back(value);
    return *this;
}

// Wider values are written as two halves, low half first, so the result does not depend on the
// host's byte order: 0x1234 becomes 34 12.
Payload& Payload::u16(uint16_t value) { return u8(uint8_t(value)).u8(uint8_t(value >> 8)); }
Payload& Payload::u32(uint32_t value) { return u16(uint16_t(value)).u16(uint16_t(value >> 16)); }
Payload& Payload::u64(uint64_t value) { return u32(uint32_t(value)).u32(uint32_t(value >> 32)); }

// Empty text is a single zero byte. A zero inside the value would end the field early for the
// reader.
Payload& Payload::text(const std::string& value)
{
    m_bytes.insert(m_bytes.end(), value.begin(), value.end());
    return u8(0);
}

// Input that runs out leaves the missing high bytes zero: 01 02 read as a u32 gives 513. The cast
// comes before the shift because a shift of up to 56 bits does not fit an int.
uint64_t PayloadFields::number(size_t width)
{
    uint64_t value = 0;
    for (size_t i = 0; i < width && m_at < m_bytes.size(); ++i)
        value |= uint64_t(m_bytes[m_at++]) << (8 * i);
    return value;
}

uint8_t PayloadFields::u8() { return uint8_t(number(1)); }
uint16_t PayloadFields::u16() { return uint16_t(number(2)); }
uint32_t PayloadFields::u32() { return uint32_t(number(4)); }
uint64_t PayloadFields::u64() { return number(8); }

std::string PayloadFields::text()
{
    std::string value;
    while (m_at < m_bytes.size() && m_bytes[m_at] != 0)
        value += char(m_bytes[m_at++]);
    // Steps over the terminator so the next field starts after it; unterminated text simply ends
    // with the data.
    if (m_at < m_bytes.size())
        ++m_at;
    return value;
}

Bytes frameBytes(uint32_t type, const Bytes& payload)
{
    Payload frame;
    // The length leaves out the eight header bytes.
    frame.u32(uint32_t(payload.size())).u32(type);
    Bytes bytes = frame.bytes();
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

DebuggerTestClient::~DebuggerTestClient()
{
    close();
    if (m_listener >= 0)
        ::close(m_listener);
}

uint16_t DebuggerTestClient::listen()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // On failure the result is 0 and the destructor closes the socket. The backlog lets a player
    // connect before acceptPlayer is called.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(m_listener, 4) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    return ntohs(address.sin_port);
}

bool DebuggerTestClient::acceptPlayer()
{
    pollfd waiting{m_listener, POLLIN, 0};
    // Polling first bounds the wait, since accept alone could block forever.
    if (::poll(&waiting, 1, kWaitMilliseconds) != 1)
        return false;
    m_socket = ::accept(m_listener, nullptr, nullptr);
    return m_socket >= 0;
}

bool DebuggerTestClient::connectTo(uint16_t port)
{
    m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return m_socket >= 0 && ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

bool DebuggerTestClient::sendRaw(const Bytes& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a signal
        // that would kill the test process. A partial send continues from where it stopped.
        const ssize_t count = ::send(m_socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (count <= 0 && errno != EINTR)
            return false;
        sent += count > 0 ? size_t(count) : 0;
    }
    return true;
}

bool DebuggerTestClient::send(uint32_t type, const Bytes& payload) { return sendRaw(frameBytes(type, payload)); }

bool DebuggerTestClient::readSome(int waitMilliseconds)
{
    if (m_socket < 0 || m_ended)
        return false;
    pollfd waiting{m_socket, POLLIN, 0};
    if (::poll(&waiting, 1, waitMilliseconds) != 1)
        return false;
    uint8_t buffer[65536];
    const ssize_t count = ::recv(m_socket, buffer, sizeof buffer, 0);
    // End of stream and a read error both count as ended; a timeout above does not.
    if (count <= 0) {
        m_ended = true;
        return false;
    }
    m_input.insert(m_input.end(), buffer, buffer + count);
    return true;
}

std::optional<Frame> DebuggerTestClient::next(int waitMilliseconds)
{
    // Buffered frames are returned even after the player has closed. The wait applies to each
    // read, not to the whole frame.
    for (;;) {
        if (m_input.size() >= 8) {
            PayloadFields header(m_input);
            const uint32_t length = header.u32();
            if (m_input.size() >= size_t(length) + 8) {
                // The payload is copied out before the erase, because header refers to m_input
                // itself.
                Frame frame{header.u32(), Bytes(m_input.begin() + 8, m_input.begin() + 8 + length)};
                m_input.erase(m_input.begin(), m_input.begin() + 8 + length);
                return frame;
            }
        }
        if (!readSome(waitMilliseconds))
            return std::nullopt;
    }
}

std::optional<Frame> DebuggerTestClient::nextOfType(uint32_t type, std::vector<Frame>* skipped)
{
    while (std::optional<Frame> frame = next()) {
        if (frame->type == type)
            return frame;
        if (skipped)
            skipped->push_back(*frame);
    }
    return std::nullopt;
}

bool DebuggerTestClient::peerClosed(int waitMilliseconds)
{
    // Data ahead of the close is read into m_input, where next can still find it.
    while (!m_ended && readSome(waitMilliseconds)) {
    }
    return m_ended;
}

void DebuggerTestClient::close()
{
    if (m_socket >= 0)
        ::close(m_socket);
    // Resetting the descriptor makes a second close, such as the destructor's, do nothing.
    m_socket = -1;
}

} // namespace coreplayer::debugger_test
